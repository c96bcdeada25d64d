#pragma once
// One language: its string table, plural rule, number grouping, first day of the week, line-break rules and
// character set, read from a locale file by FromJSON. Resolves StringKeys into LocalizedStrings (texts it lacks come
// from the database's fallback locale) and formats numbers, durations, dates and the case endings of names.
// Locales are immutable once read and shared: LocalizedStrings keep the locale they came from.

#include "text/DateTime.h"
#include "text/LocaleTypes.h"
#include "text/LocalizedString.h"
#include "text/StringId.h"
#include "text/StringKey.h"
#include "base/JSON.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class Locale : public std::enable_shared_from_this<Locale> {
    struct PassKey {};

public:
    // Only FromJSON makes locales; the key keeps other code from building half-filled ones.
    explicit Locale(PassKey) {}

    // The locale a parsed locale file describes, or nullptr when it lacks a string "id" or an object
    // "stringTable". Enumeration members that name no value keep their default (and are logged).
    static std::shared_ptr<Locale> FromJSON(const JSON::Dictionary& json);

    const std::string& Id() const { return id; }
    const std::optional<std::string>& Name() const { return name; }
    bool IsComplete() const { return isComplete; }
    ::TextDirection TextDirection() const { return textDirection; }
    ::DigitGrouping DigitGrouping() const { return digitGrouping; }
    ::StartOfWeek StartOfWeek() const { return startOfWeek; }
    ::PluralForm PluralForm() const { return pluralForm; }
    bool CapitaliseNouns() const { return capitaliseNouns; }
    // The character set of locales whose file names none (and of the fonts that have only one, Font's).
    static constexpr const char* DefaultCharset = "latin";
    // The font character set the locale needs; none when the file gave a charset that is not a string.
    const std::optional<std::string>& Charset() const { return charset; }
    const std::optional<std::string>& CannotStartLines() const { return cannotStartLines; }
    const std::optional<std::string>& CannotEndLines() const { return cannotEndLines; }
    const std::optional<std::string>& CannotSplit() const { return cannotSplit; }

    // A locale without a name is not offered to the player and never matched to a device locale.
    bool IsSelectable() const { return name.has_value(); }
    // Whether any line-break rule text is present.
    bool LineBreakRule() const { return cannotStartLines || cannotEndLines || cannotSplit; }

    // ---- texts ----

    // The key's text: its plural variant (the last one the locale gives when it gives fewer; the first non-empty
    // one when the chosen one is empty) with the parameters filled in. A key this locale lacks comes from the
    // fallback locale, and failing that is its StringId name.
    LocalizedString GetString(const StringKey& key) const;
    // The resolved text, lower-cased unless the locale capitalises nouns.
    std::string GetNoun(const StringKey& key) const;
    // Whether this locale's own table has the key's id (no fallback).
    bool HasString(const StringKey& key) const;
    // The variants this locale's table holds for an id, or nullptr.
    const std::vector<std::string>* GetTexts(StringId stringId) const;

    // The variant index a count selects under this locale's plural rule.
    int GetPluralForm(int count) const { return GetPluralVariant(pluralForm, count); }
    static int GetPluralVariant(::PluralForm form, int count);
    // Fills the placeholders of `text` with the parameters, in the order they were set. Each occurrence is
    // replaced once (a value holding its own placeholder is not expanded again), and a value ending in '.' right
    // before a '.' in the text swallows that second full stop.
    static std::string SubstituteParameters(std::string text, const StringParameters& parameters);

    // ---- numbers, durations, dates ----

    std::string FormatNumber(int number) const { return FormatNumber(number, digitGrouping); }
    static std::string FormatNumber(int number, ::DigitGrouping grouping);
    // A plural key for a duration: MINUTES below 120 minutes, else HOURS (whole hours), with NUM the count.
    StringKey FormatMinutes(int numMinutes) const;

    // Dates and times in the short patterns of the locale's culture; see LocaleCulture.cpp.
    std::string FormatDate(const DateTime& dateTime) const;
    std::string FormatTime(const DateTime& dateTime) const;
    std::string FormatDateTime(const DateTime& dateTime) const;
    // A standard format code ("d", "t", "g", "D", "T", "G", "s", "u") or a custom pattern ("yyyy-MM-dd HH:mm").
    std::string FormatDateTime(const DateTime& dateTime, std::string_view formatCode) const;
    // The culture whose patterns the locale's dates use ("de", "ar-EG", "en-US").
    std::string CultureName() const;
    // The device's culture name ("en-AU"); an English locale with a region follows it when it is English too.
    // Empty (the default) when the platform does not tell.
    static void SetDeviceCultureName(std::string cultureName);
    static const std::string& DeviceCultureName();

    // The weekday name key for a column of a week that starts on the locale's first day (any column index).
    StringId GetDayLabel(int columnIndex) const;

    // ---- names in sentences ----

    // A name with the case ending of this locale's language; unchanged in languages without one.
    std::string DativeFormat(std::string_view noun) const;
    std::string LocativeFormat(std::string_view noun) const;
    std::string IllativeFormat(std::string_view noun) const;
    // The endings themselves, on one word or the whole noun.
    std::string ChangeEndingToDative(std::string_view noun) const;
    std::string ChangeEndingToLocative(std::string_view noun) const;
    std::string ChangeEndingToIllative(std::string_view noun) const;

    // ---- line breaking ----

    // The next unbreakable piece of `text` from the byte offset `nextCharIndex`, which moves past it (always by
    // whole UTF-8 sequences). Without line-break rules a piece runs up to a space or line feed (not taken) or up
    // to and including a '-'; at a space, a line feed or the end it is empty and the offset stays. With rules a
    // piece grows one character at a time for as long as a line may not break before the next character.
    std::string_view GetNextToken(std::string_view text, int& nextCharIndex) const;
    static bool IsLatin(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }

private:
    bool MayBreakBetween(char32_t last, char32_t next) const;
    std::string LocalizeDateText(std::string text) const;

    std::unordered_map<StringId, std::vector<std::string>> stringTable; // lists never empty
    ::PluralForm pluralForm = ::PluralForm::Latin;
    std::optional<std::string> cannotStartLines;
    std::optional<std::string> cannotEndLines;
    std::optional<std::string> cannotSplit;
    std::u32string cannotStartChars; // the three rule texts as code points
    std::u32string cannotEndChars;
    std::u32string cannotSplitChars;
    std::string id;
    std::optional<std::string> name;
    bool isComplete = true;
    ::TextDirection textDirection = ::TextDirection::LEFT_TO_RIGHT;
    ::DigitGrouping digitGrouping = ::DigitGrouping::COMMA_THOUSANDS;
    ::StartOfWeek startOfWeek = ::StartOfWeek::MONDAY;
    bool capitaliseNouns = false;
    std::optional<std::string> charset;
};
