/*
 * Builds a Locale from parsed JSON and answers text, plural, number and weekday queries from it.
 * FromJSON fills the fields and the string table once; the later methods leave the object
 * unchanged. A lookup goes from GetString to the table, picks a variant through GetPluralVariant
 * and hands it to SubstituteParameters. A missing key takes the same path again in the fallback
 * locale. GetString calls shared_from_this, so a Locale must be owned by a shared_ptr, as FromJSON
 * arranges.
 */
#include "text/Locale.h"

#include "base/Debug.h"
#include "text/LocaleDatabase.h"
#include "base/Utf8.h"

#include <cstdlib>

namespace {

// An enumeration member of a locale file: absent or not a string gives the default; a name that matches no value
// is logged and gives the default too, so that one bad member does not cost the whole language.
template <typename E>
E ReadEnum(const JSON::Dictionary& json, std::string_view key, E fallback, const std::string& localeId) {
    std::optional<std::string> text = json.GetString(key);
    if (!text) {
        return fallback;
    }
    if (std::optional<E> value = EnumParse<E>(*text)) {
        return *value;
    }
    Veldra::Debug::LogWarning("Locale.FromJSON: Unknown {0} '{1}' in locale '{2}'.", key, *text, localeId);
    return fallback;
}

std::optional<std::string> ReadText(const JSON::Dictionary& json, std::string_view key) {
    return json.GetString(key);
}

std::string KeyName(StringId id) {
    std::string_view name = StringIdName(id);
    if (!name.empty()) {
        return std::string(name);
    }
    return std::to_string(static_cast<std::int32_t>(id));
}

} // namespace

std::shared_ptr<Locale> Locale::FromJSON(const JSON::Dictionary& json) {
    std::optional<std::string> localeId = json.GetString("id");
    if (!localeId) {
        return nullptr;
    }
    auto locale = std::make_shared<Locale>(PassKey{});
    locale->id = *localeId;
    locale->isComplete = json.ContainsKey("isComplete") ? json.GetBool("isComplete") : true;
    locale->textDirection = ReadText(json, "textDirection") == std::optional<std::string>("rtl")
                                ? ::TextDirection::RIGHT_TO_LEFT
                                : ::TextDirection::LEFT_TO_RIGHT;
    locale->digitGrouping = ReadEnum(json, "digitGrouping", ::DigitGrouping::COMMA_THOUSANDS, locale->id);
    locale->pluralForm = ReadEnum(json, "pluralForm", ::PluralForm::Latin, locale->id);
    locale->startOfWeek = ReadEnum(json, "startOfWeek", ::StartOfWeek::MONDAY, locale->id);
    locale->capitaliseNouns = json.GetBool("capitaliseNouns");
    if (json.ContainsKey("charset")) {
        locale->charset = json.GetString("charset");
    } else {
        locale->charset = std::string(DefaultCharset);
    }
    locale->name = json.GetString("name");
    if (std::optional<JSON::Dictionary> rules = json.GetDictionary("lineBreakRules")) {
        locale->cannotStartLines = rules->GetString("cannotStartLines");
        locale->cannotEndLines = rules->GetString("cannotEndLines");
        locale->cannotSplit = rules->GetString("cannotSplit");
        locale->cannotStartChars = Utf8::ToCodePoints(locale->cannotStartLines.value_or(""));
        locale->cannotEndChars = Utf8::ToCodePoints(locale->cannotEndLines.value_or(""));
        locale->cannotSplitChars = Utf8::ToCodePoints(locale->cannotSplit.value_or(""));
    }
    std::optional<JSON::Dictionary> table = json.GetDictionary("stringTable");
    if (!table) {
        return nullptr;
    }
    // One pass over the file's members, each looked up among the key names: names that are no key are ignored.
    table->ForEach([&](std::string_view keyName, const JSON::Value& value) {
        std::optional<StringId> stringId = ParseStringId(keyName);
        if (!stringId) {
            return;
        }
        std::vector<std::string> texts;
        if (std::optional<std::string> single = JSON::ToString(value)) {
            texts.push_back(std::move(*single));
        } else if (std::optional<JSON::Array> variants = JSON::ToArray(value)) {
            for (int i = 0; i < variants->Count(); ++i) {
                // Entries that yield no string are left out and the later ones move down an index,
                // which changes the plural variant they stand for.
                if (std::optional<std::string> text = variants->GetString(i)) {
                    texts.push_back(std::move(*text));
                }
            }
        }
        // Ids with no usable text get no entry, so GetString falls back for them and can rely on
        // size() - 1 being at least 0. If two member names parse to one id, the later one wins.
        if (!texts.empty()) {
            locale->stringTable[*stringId] = std::move(texts);
        }
    });
    return locale;
}

// ---- texts ----

const std::vector<std::string>* Locale::GetTexts(StringId stringId) const {
    auto found = stringTable.find(stringId);
    return found == stringTable.end() ? nullptr : &found->second;
}

bool Locale::HasString(const StringKey& key) const {
    return stringTable.count(key.Id()) != 0;
}

LocalizedString Locale::GetString(const StringKey& key) const {
    const std::vector<std::string>* texts = GetTexts(key.Id());
    if (!texts) {
        std::shared_ptr<const Locale> fallback = LocaleDatabase::Instance().FallbackLocale();
        // The fallback locale itself must stop here, or a key it lacks would recurse without end.
        // Otherwise the fallback picks the variant by its own plural rule, and the result carries
        // that locale, not this one.
        if (fallback && fallback.get() != this) {
            return fallback->GetString(key);
        }
        return LocalizedString(fallback, KeyName(key.Id()));
    }
    // Example: in Polish a count of 5 selects variant 2; with only two texts, last is 1 and
    // variant becomes 1.
    int variant = key.IsPlural() ? GetPluralForm(key.Count()) : 0;
    int last = static_cast<int>(texts->size()) - 1;
    variant = variant < 0 ? 0 : (variant > last ? last : variant);
    const std::string* text = &(*texts)[static_cast<std::size_t>(variant)];
    if (text->empty()) {
        for (const std::string& candidate : *texts) {
            if (!candidate.empty()) {
                text = &candidate;
                break;
            }
        }
    }
    std::string resolved = *text;
    if (key.Parameters()) {
        resolved = SubstituteParameters(std::move(resolved), *key.Parameters());
    }
    return LocalizedString(shared_from_this(), std::move(resolved));
}

std::string Locale::GetNoun(const StringKey& key) const {
    std::string text = GetString(key).Text();
    if (capitaliseNouns) {
        return text;
    }
    return Utf8::ToLower(text, id == "tr" || id == "az");
}

std::string Locale::SubstituteParameters(std::string text, const StringParameters& parameters) {
    // Each parameter makes its own pass from the start of the text, so a value containing the
    // placeholder of a later parameter is expanded by that later pass.
    for (const auto& [parameter, value] : parameters.Entries()) {
        std::string placeholder = "{";
        placeholder += EnumName(parameter);
        placeholder += '}';
        bool endsWithStop = !value.empty() && value.back() == '.';
        std::size_t pos = text.find(placeholder);
        while (pos != std::string::npos) {
            text.replace(pos, placeholder.size(), value);
            pos += value.size();
            // The text "Meet {X}." with the value "Bob Jr." gives "Meet Bob Jr." with a single
            // full stop.
            if (endsWithStop && pos < text.size() && text[pos] == '.') {
                text.erase(pos, 1);
            }
            pos = text.find(placeholder, pos);
        }
    }
    return text;
}

int Locale::GetPluralVariant(::PluralForm form, int n) {
    // % truncates, so remainders keep the sign of n as the rules expect.
    int mod10 = n % 10;
    int mod100 = n % 100;
    switch (form) {
    case ::PluralForm::Asian:
        return 0;
    case ::PluralForm::French:
        return n > 1 ? 1 : 0;
    // Index 2 is not used: 1 gives 0, 2 to 4 give 1, and 0 or 5 give 3, which in a list of three
    // texts clamps to the last.
    case ::PluralForm::Czech:
        if (n == 1) {
            return 0;
        }
        return (n >= 2 && n <= 4) ? 1 : 3;
    case ::PluralForm::Polish:
        if (n == 1) {
            return 0;
        }
        // 22 gives 1, but 12 fails the teens test and falls through to 2, as do 5, 21 and 100.
        if (mod10 >= 2 && mod10 <= 4 && !(mod100 >= 12 && mod100 <= 14)) {
            return 1;
        }
        if (mod10 == 0 || mod10 == 1 || (mod10 >= 5 && mod10 <= 9) || (mod100 >= 12 && mod100 <= 14)) {
            return 2;
        }
        // Reached only by negative counts, whose remainders are negative: -5 ends here.
        return 3;
    case ::PluralForm::Serbian:
        if (mod10 == 1 && mod100 != 11) {
            return 0;
        }
        if (mod10 >= 2 && mod10 <= 4 && !(mod100 >= 10 && mod100 <= 19)) {
            return 1;
        }
        return 2;
    case ::PluralForm::Romanian:
        if (n == 1) {
            return 0;
        }
        // 0 and 2 to 19 give 1, 20 and 100 give 2, and 101 gives 1 again because the last two
        // digits decide.
        if (mod100 > 19 || (mod100 == 0 && n != 0)) {
            return 2;
        }
        return 1;
    case ::PluralForm::Welsh:
        if (n >= 0 && n <= 3) {
            return n;
        }
        return n == 6 ? 4 : 5;
    // The last two digits decide: 21 gives 0, 11 gives 2, 24 gives 1 and 112 gives 2.
    case ::PluralForm::Ukrainian:
    case ::PluralForm::Russian:
        if (mod10 == 1 && mod100 != 11) {
            return 0;
        }
        if (mod10 >= 2 && mod10 <= 4 && !(mod100 >= 12 && mod100 <= 14)) {
            return 1;
        }
        if (mod10 == 0 || (mod10 >= 5 && mod10 <= 9) || (mod100 >= 11 && mod100 <= 14)) {
            return 2;
        }
        return 3;
    case ::PluralForm::Slovenian:
        if (mod100 == 1) {
            return 1;
        }
        if (mod100 == 2) {
            return 2;
        }
        return (mod100 == 3 || mod100 == 4) ? 3 : 0;
    case ::PluralForm::Gaelic:
        if (n == 1) {
            return 0;
        }
        if (n == 2) {
            return 1;
        }
        if (n < 7) {
            return 2;
        }
        return n <= 10 ? 3 : 4;
    case ::PluralForm::Arabic:
        if (n >= 0 && n <= 2) {
            return n;
        }
        if (mod100 >= 3 && mod100 <= 10) {
            return 3;
        }
        // 100, 101 and 102 leave a remainder below 3 and give 5, while 111 gives 4.
        return mod100 >= 11 ? 4 : 5;
    case ::PluralForm::Latin:
    default:
        return n == 1 ? 0 : 1;
    }
}

// ---- numbers and durations ----

std::string Locale::FormatNumber(int number, ::DigitGrouping grouping) {
    // Widened first, because the absolute value of the smallest int does not fit in an int.
    long long magnitude = std::llabs(static_cast<long long>(number));
    std::string digits = std::to_string(magnitude);
    std::string grouped;
    switch (grouping) {
    case ::DigitGrouping::COMMA_TEN_THOUSANDS: {
        std::string rest = digits;
        // Takes four digits at a time from the right: "123456789" becomes "1,2345,6789". One to
        // four digits stay in rest, so no comma leads.
        while (rest.size() > 4) {
            grouped.insert(0, rest, rest.size() - 4, 4);
            grouped.insert(grouped.begin(), ',');
            rest.resize(rest.size() - 4);
        }
        grouped.insert(0, rest);
        break;
    }
    case ::DigitGrouping::COMMA_THOUSANDS_HUNDREDS: {
        if (digits.size() <= 3) {
            grouped = digits;
            break;
        }
        // The last three digits stay together and the rest goes in pairs: "12345678" splits into
        // "12345" and "678" and ends as "1,23,45,678".
        std::string rest = digits.substr(0, digits.size() - 3);
        grouped = digits.substr(digits.size() - 3);
        while (rest.size() > 2) {
            grouped.insert(0, rest.substr(rest.size() - 2) + ",");
            rest.resize(rest.size() - 2);
        }
        grouped.insert(0, rest + ",");
        break;
    }
    default: {
        char separator = grouping == ::DigitGrouping::SPACE_THOUSANDS    ? ' '
                         : grouping == ::DigitGrouping::PERIOD_THOUSANDS ? '.'
                                                                         : ',';
        for (std::size_t i = 0; i < digits.size(); ++i) {
            // A separator goes in wherever the number of digits left is a multiple of three: for
            // "1234567" before the 2 and the 5.
            if (i > 0 && (digits.size() - i) % 3 == 0) {
                grouped += separator;
            }
            grouped += digits[i];
        }
        break;
    }
    }
    return number < 0 ? "-" + grouped : grouped;
}

// 119 gives MINUTES with 119; 150 gives HOURS with 2, the remaining half hour being dropped. The
// same count drives both the plural choice and the shown number.
StringKey Locale::FormatMinutes(int numMinutes) const {
    bool inHours = numMinutes >= 120;
    int count = inHours ? numMinutes / 60 : numMinutes;
    return StringKey(inHours ? StringId::HOURS : StringId::MINUTES, count,
                     MakeStringParameters({{StringParameterId::NUM, FormatNumber(count)}}));
}

StringId Locale::GetDayLabel(int columnIndex) const {
    // The second remainder step keeps negative columns in range: -1 becomes 6.
    int column = ((columnIndex % 7) + 7) % 7;
    // Offsets count from Monday as 0, so with a Sunday start column 0 becomes 6, Sunday, and
    // column 1 becomes 0. This needs the weekday ids to follow MONDAY in order.
    int weekday = startOfWeek == ::StartOfWeek::SUNDAY ? (column + 6) % 7 : column;
    return StringIdOffset(StringId::MONDAY, weekday);
}
