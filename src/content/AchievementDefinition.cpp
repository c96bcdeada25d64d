/*
 * Turns one JSON entry into an achievement definition and answers questions that need its id: its
 * store id, its description text and the cities that depend on it. FromJSON reads the type first,
 * then the common fields, then those of that type, and last the restrictions and their
 * description. Some errors refuse the whole entry by returning null, while others are logged and
 * leave a default or skip one part. The id is translated on reading, and the later lookups use
 * that translated form.
 */
#include "content/AchievementDefinition.h"

#include "base/Debug.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"

#include <cctype>
#include <charconv>
#include <limits>

namespace {

// Gives one piece more than there are commas, so empty text yields one empty piece and "a,,b"
// yields "a", "" and "b". The pieces are views into the caller's text, which must outlive them.
std::vector<std::string_view> SplitAtCommas(std::string_view text) {
    std::vector<std::string_view> pieces;
    for (;;) {
        const std::size_t comma = text.find(',');
        pieces.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) {
            return pieces;
        }
        text.remove_prefix(comma + 1);
    }
}

// A decimal 32-bit whole number, blanks around it and a sign allowed.
std::optional<int> ParseWholeNumber(std::string_view text) {
    // The cast matters because isspace is undefined for negative char values.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    // from_chars takes a minus but no plus, so the plus is removed by hand. The check after it
    // keeps "+-5" from being read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text: "12x" stops early and is refused, "3000000000" is out
    // of range for int, and text of blanks alone is empty by now.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Works on its own copy, byte by byte, so the caller's text stays as it was.
std::string UpperCase(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// The order counts: FromJSON keeps the count of the last key present as the single unlock count.
constexpr std::pair<const char*, GameMode> UnlockCountKeys[] = {{"classicUnlockCount", GameMode::CLASSIC},
                                                                {"zenUnlockCount", GameMode::ZEN},
                                                                {"extremeUnlockCount", GameMode::EXTREME},
                                                                {"sandboxUnlockCount", GameMode::SANDBOX}};
// The order counts here too, as the last key present decides isDone.
constexpr std::pair<const char*, GameMode> TargetModeKeys[] = {{"classic", GameMode::CLASSIC},
                                                               {"zen", GameMode::ZEN},
                                                               {"extreme", GameMode::EXTREME},
                                                               {"sandbox", GameMode::SANDBOX}};

} // namespace

// Returns nothing for a missing or unknown type. A JSON::Error from a number is not caught here;
// it reaches the catch in AchievementDefinition::FromJSON and refuses the whole achievement, not
// just this restriction.
std::optional<AchievementRestrictionDefinition> AchievementRestrictionDefinition::FromJSON(const JSON::Dictionary& json) {
    const std::optional<std::string> typeName = json.GetString("type");
    const std::optional<RestrictionType> restrictionType =
        typeName ? EnumParse<RestrictionType>(*typeName) : std::nullopt;
    if (!restrictionType) {
        return std::nullopt;
    }
    // Only an absent scope means Global. One that is present but unreadable refuses the
    // restriction, so a misspelt scope does not quietly become a global one.
    std::optional<RestrictionScope> restrictionScope = RestrictionScope::Global;
    if (json.ContainsKey("scope")) {
        const std::optional<std::string> scopeName = json.GetString("scope");
        restrictionScope = scopeName ? EnumParse<RestrictionScope>(*scopeName) : std::nullopt;
        if (!restrictionScope) {
            return std::nullopt;
        }
    }
    AchievementRestrictionDefinition restriction;
    restriction.type = *restrictionType;
    restriction.scope = *restrictionScope;
    // An absent bound is stored as -1, so code that applies the bounds has to treat -1 as none
    // given.
    restriction.minimumCount = json.GetInt("min", -1);
    restriction.maximumCount = json.GetInt("max", -1);
    return restriction;
}

// Returns null for a missing or unknown type, for unusable score lists and for a JSON::Error. The
// half-filled definition is then freed with its unique_ptr.
std::unique_ptr<AchievementDefinition> AchievementDefinition::FromJSON(const JSON::Dictionary& json,
                                                                       const IdMap& translateId) {
    const std::optional<std::string> typeName = json.GetString("type");
    const std::optional<AchievementType> achievementType =
        typeName ? EnumParse<AchievementType>(*typeName) : std::nullopt;
    if (!achievementType) {
        return nullptr;
    }
    std::unique_ptr<AchievementDefinition> d(new AchievementDefinition());
    d->type = *achievementType;
    // The definition is made outside the try block so that the catch can still name its id, which
    // is why the id is also read first.
    try {
        const std::string readId = json.GetString("id").value_or(std::string());
        d->id = translateId ? translateId(readId) : readId;
        if (std::optional<JSON::Dictionary> platforms = json.GetDictionary("platformIds")) {
            platforms->ForEach([&d](std::string_view platform, const JSON::Value& value) {
                std::optional<std::string> storeId = JSON::ToString(value);
                // Empty store ids are not kept, so an empty result from GetIdForPlatform means the
                // platform has none.
                if (storeId && !storeId->empty()) {
                    d->platformIds.emplace_back(std::string(platform), std::move(*storeId));
                }
            });
        }
        d->cityId = json.GetString("city").value_or(std::string());
        d->iconId = UpperCase(json.GetString("icon").value_or(std::string()));
        d->difficultyPriority = json.GetInt("difficultyPriority", 0);
        switch (d->type) {
        case AchievementType::Score:
            // A missing goal is only logged: the achievement is kept and scoreGoal stays at its
            // default.
            if (json.ContainsKey("score")) {
                d->scoreGoal = json.GetInt("score", 0);
            } else {
                Veldra::Debug::Log("WARNING: Failed to find score in achievement {0}.", d->id);
            }
            break;
        case AchievementType::Day:
            if (json.ContainsKey("day")) {
                d->dayGoal = json.GetInt("day", 0);
            } else {
                Veldra::Debug::Log("WARNING: Failed to find day in achievement {0}.", d->id);
            }
            break;
        case AchievementType::UNLOCKCOUNT:
        case AchievementType::UnlockAllCityAnyMode:
        case AchievementType::UnlockAllCityAllMode:
            for (const auto& [key, mode] : UnlockCountKeys) {
                if (json.ContainsKey(key)) {
                    // With classic 3 and zen 5 the dictionary holds both, while unlockCount ends
                    // as 5, the last one read and not the sum.
                    const int count = json.GetInt(key, 0);
                    d->unlockCountDic[mode] = count;
                    d->unlockCount = count;
                }
            }
            break;
        case AchievementType::UnlockAnyCityAllMode:
            for (const auto& [key, mode] : TargetModeKeys) {
                if (json.ContainsKey(key)) {
                    // With classic true and zen false, isDone ends as false; the value for each
                    // mode stays in targetModeDic.
                    const bool target = json.GetBool(key);
                    d->targetModeDic[mode] = target;
                    d->isDone = target;
                }
            }
            break;
        case AchievementType::FinishMession:
            d->isDone = json.GetBool("TurtorailIsDone");
            break;
        case AchievementType::ScoreLimit: {
            // The panel reads the two lists side by side: a list it cannot read whole is refused, not guessed.
            const std::optional<std::string> cities = json.GetString("citys");
            const std::optional<std::string> scores = json.GetString("scores");
            if (!cities || !scores) {
                Veldra::Debug::LogWarning("AchievementDefinition: Achievement {0} needs \"citys\" and \"scores\" "
                                          "texts; it is left out.",
                                          d->id);
                return nullptr;
            }
            // City ids are copied as written, blanks included, so "a, b" gives " b". Scores, in
            // contrast, have the blanks around them removed.
            for (std::string_view piece : SplitAtCommas(*cities)) {
                d->cityIdList.emplace_back(piece);
            }
            int position = 0;
            for (std::string_view piece : SplitAtCommas(*scores)) {
                // A trailing comma in the scores leaves an empty last piece, which is no number
                // and refuses the achievement.
                const std::optional<int> score = ParseWholeNumber(piece);
                if (!score) {
                    Veldra::Debug::LogWarning("AchievementDefinition: Score {0} of achievement {1} is no whole "
                                              "number; the achievement is left out.",
                                              position, d->id);
                    return nullptr;
                }
                d->scoreList.push_back(*score);
                ++position;
            }
            // City i belongs to score i, so three cities with two scores cannot be paired. A
            // trailing comma in the cities counts as one more, empty city.
            if (d->scoreList.size() != d->cityIdList.size()) {
                Veldra::Debug::LogWarning("AchievementDefinition: Achievement {0} lists {1} cities and {2} scores; "
                                          "the achievement is left out.",
                                          d->id, d->cityIdList.size(), d->scoreList.size());
                return nullptr;
            }
            break;
        }
        case AchievementType::Custom:
            break;
        }
        // Read for every type that gets past the switch. A restriction that does not read is
        // logged and skipped, and the others keep their order.
        if (std::optional<JSON::Array> list = json.GetArray("restrictions")) {
            for (int i = 0; i < list->Count(); ++i) {
                std::optional<JSON::Dictionary> element = list->GetDictionary(i);
                std::optional<AchievementRestrictionDefinition> restriction =
                    element ? AchievementRestrictionDefinition::FromJSON(*element) : std::nullopt;
                if (!restriction) {
                    Veldra::Debug::Log("WARNING: Failed to restriction {0} in achievement {1}.", i, d->id);
                    continue;
                }
                d->restrictions.push_back(*restriction);
            }
        }
        // An unknown text name leaves the description empty but keeps the achievement.
        if (std::optional<std::string> name = json.GetString("restrictionDescription")) {
            d->restrictionDescription = ParseStringId(*name);
            if (!d->restrictionDescription) {
                Veldra::Debug::LogWarning("AchievementDefinition: Achievement {0} names the unknown text {1}.", d->id,
                                          *name);
            }
        }
    } catch (const JSON::Error& error) {
        // A number beyond 32 bits.
        Veldra::Debug::LogWarning("AchievementDefinition: Achievement {0} does not read: {1}", d->id, error.what());
        return nullptr;
    }
    return d;
}

// Platform names must match exactly, case included, and the first match wins.
std::string AchievementDefinition::GetIdForPlatform(std::string_view platformId) const {
    for (const auto& [platform, storeId] : platformIds) {
        if (platform == platformId) {
            return storeId;
        }
    }
    return std::string();
}

// The text's name is built from the id: "abc" looks up ACHIEVEMENT_DESCRIPTION_ABC. The result is
// empty if ParseStringId does not know that name.
std::optional<StringId> AchievementDefinition::Description() const {
    return ParseStringId("ACHIEVEMENT_DESCRIPTION_" + UpperCase(id));
}

// Asks each playable city about this id in the given mode and keeps the city database's order. The
// pointers are the database's own, and the list is empty if no city depends on the achievement.
std::vector<const CityDefinition*> AchievementDefinition::GetDependentCities(GameMode mode) const {
    std::vector<const CityDefinition*> dependent;
    for (const CityDefinition* city : CityDatabase::Instance().PlayableCities()) {
        if (city->IsDependentOnAchievement(mode, id)) {
            dependent.push_back(city);
        }
    }
    return dependent;
}
