#pragma once
// One achievement's description: its id (the key of the profile's completion record), the city whose games
// can complete it, what it asks of such a game (a score or a day to reach; the other kinds are judged by the
// edition's achievement panel) and the limits the network must keep meanwhile. Immutable once read, but for the
// failure-logged flag that each game clears; the database owns it for the whole run.

#include "base/JSON.h"
#include "content/AchievementRestrictionDefinition.h"
#include "content/GameMode.h"
#include "engine/EnumTable.h"
#include "text/LocalizedString.h"
#include "text/StringId.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CityDefinition;

enum class AchievementType : std::int32_t {
    Custom = 0,
    Score = 1,
    Day = 2,
    UNLOCKCOUNT = 3,
    UnlockAllCityAnyMode = 4,
    UnlockAllCityAllMode = 5,
    UnlockAnyCityAllMode = 6,
    FinishMession = 7,
    ScoreLimit = 8
};

template <> struct EnumInfo<AchievementType> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<AchievementType> entries[] = {
        {AchievementType::Custom, "Custom"},
        {AchievementType::Score, "Score"},
        {AchievementType::Day, "Day"},
        {AchievementType::UNLOCKCOUNT, "UNLOCKCOUNT"},
        {AchievementType::UnlockAllCityAnyMode, "UnlockAllCityAnyMode"},
        {AchievementType::UnlockAllCityAllMode, "UnlockAllCityAllMode"},
        {AchievementType::UnlockAnyCityAllMode, "UnlockAnyCityAllMode"},
        {AchievementType::FinishMession, "FinishMession"},
        {AchievementType::ScoreLimit, "ScoreLimit"}};
};

class AchievementDefinition {
public:
    // Maps an id read from the built-in file to the id the game uses (the edition's English-to-Chinese table).
    using IdMap = std::function<std::string(const std::string&)>;

    AchievementDefinition(std::string achievementId, std::string achievementCityId, bool fromUgc = false)
        : id(std::move(achievementId)), cityId(std::move(achievementCityId)), isUgc(fromUgc) {}
    AchievementDefinition(std::string achievementId, std::string achievementCityId, AchievementType achievementType,
                          int score, int day, std::vector<AchievementRestrictionDefinition> restrictionList)
        : id(std::move(achievementId)), cityId(std::move(achievementCityId)), type(achievementType),
          scoreGoal(score), dayGoal(day), restrictions(std::move(restrictionList)) {}

    // One entry of the built-in file; none (logged) when it has no known "type", or a "scores" or "citys" list
    // that does not read as two parallel lists of city ids and whole numbers. Never throws.
    static std::unique_ptr<AchievementDefinition> FromJSON(const JSON::Dictionary& json, const IdMap& translateId);
    // Entry `count` of a user-made folder's "achievements.json" (the folder's name is `ugcId`), checked against the
    // user-made city it names; none, after one logged line for the file's author, when it cannot work there.
    // Failed limits are logged and dropped. Never throws.
    static std::unique_ptr<AchievementDefinition> FromUGC(const JSON::Dictionary* dictionary, const std::string& ugcId,
                                                          int count);

    const std::string& Id() const { return id; }
    // A city's own id, or the base id that its variants share.
    const std::string& CityId() const { return cityId; }
    // Read from a user-made content folder.
    bool IsUgc() const { return isUgc; }
    AchievementType Type() const { return type; }
    // The goal of a Score achievement, and of a Day achievement (day numbers as the clock counts them, from 0).
    int Score() const { return scoreGoal; }
    int Day() const { return dayGoal; }
    int RestrictionCount() const { return static_cast<int>(restrictions.size()); }
    bool HasRestrictions() const { return !restrictions.empty(); }
    const AchievementRestrictionDefinition& GetRestriction(int index) const {
        return restrictions.at(static_cast<std::size_t>(index));
    }

    // The store id for a platform ("play", "appgallery", ...); empty when the platform has none.
    std::string GetIdForPlatform(std::string_view platformId) const;
    const std::vector<std::pair<std::string, std::string>>& PlatformIds() const { return platformIds; }
    // Upper case: an icon or an upgrade kind drawn for the achievement.
    const std::string& IconId() const { return iconId; }
    void SetIconId(std::string value) { iconId = std::move(value); }
    int DifficultyPriority() const { return difficultyPriority; }
    // The text of "ACHIEVEMENT_DESCRIPTION_" and the upper-case id; none when the game has no such text.
    std::optional<StringId> Description() const;
    // A user-made achievement's own description (its file's "customDescription", or the sentence made from its
    // goal); empty for the built-in ones.
    const LocalizedString& CustomDescription() const { return customDescription; }
    // The text describing the limits; none when the file names none (or a text the game does not have).
    std::optional<StringId> RestrictionDescription() const { return restrictionDescription; }

    // The edition panel's kinds.
    const std::vector<std::string>& CityIdList() const { return cityIdList; }
    const std::vector<int>& ScoreList() const { return scoreList; }
    int UnlockCount() const { return unlockCount; }
    bool IsDone() const { return isDone; }
    const std::map<GameMode, int>& UnlockCountDic() const { return unlockCountDic; }
    const std::map<GameMode, bool>& TargetModeDic() const { return targetModeDic; }

    // The playable cities, in the city database's order, that need this achievement to unlock in `mode`.
    std::vector<const CityDefinition*> GetDependentCities(GameMode mode) const;

    // Set by a game once it has logged this achievement's failure; every new game clears it.
    bool HasLoggedFailure() const { return hasLoggedFailure; }
    void SetHasLoggedFailure(bool value) const { hasLoggedFailure = value; }

private:
    AchievementDefinition() = default;

    std::vector<std::pair<std::string, std::string>> platformIds;
    std::string id;
    std::string cityId;
    bool isUgc = false;
    AchievementType type = AchievementType::Custom;
    int scoreGoal = 0;
    int dayGoal = 0;
    std::vector<std::string> cityIdList;
    std::vector<int> scoreList;
    int unlockCount = 0;
    bool isDone = false;
    std::map<GameMode, int> unlockCountDic;
    std::map<GameMode, bool> targetModeDic;
    std::optional<StringId> restrictionDescription;
    LocalizedString customDescription;
    std::string iconId;
    int difficultyPriority = 0;
    mutable bool hasLoggedFailure = false;
    std::vector<AchievementRestrictionDefinition> restrictions;
};
