#pragma once
// One achievement's description: its id (the key of the profile's completion record), the city whose games
// can complete it, what it asks of such a game (a score or a day to reach; other kinds are judged by the
// edition's achievement panel) and the limits the network must keep meanwhile. Immutable once made; the database
// owns it for the whole run.

#include "content/AchievementRestrictionDefinition.h"

#include <string>
#include <utility>
#include <vector>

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

class AchievementDefinition {
public:
    AchievementDefinition(std::string achievementId, std::string achievementCityId, bool fromUgc = false)
        : id(std::move(achievementId)), cityId(std::move(achievementCityId)), isUgc(fromUgc) {}
    AchievementDefinition(std::string achievementId, std::string achievementCityId, AchievementType achievementType,
                          int score, int day, std::vector<AchievementRestrictionDefinition> restrictionList)
        : id(std::move(achievementId)), cityId(std::move(achievementCityId)), type(achievementType),
          scoreGoal(score), dayGoal(day), restrictions(std::move(restrictionList)) {}

    const std::string& Id() const { return id; }
    // A city's own id, or the base id that its variants share.
    const std::string& CityId() const { return cityId; }
    // Read from a user-made content folder.
    bool IsUgc() const { return isUgc; }
    AchievementType Type() const { return type; }
    // The goal of a Score achievement, and of a Day achievement.
    int Score() const { return scoreGoal; }
    int Day() const { return dayGoal; }
    int RestrictionCount() const { return static_cast<int>(restrictions.size()); }
    const AchievementRestrictionDefinition& GetRestriction(int index) const {
        return restrictions.at(static_cast<std::size_t>(index));
    }

private:
    std::string id;
    std::string cityId;
    bool isUgc = false;
    AchievementType type = AchievementType::Custom;
    int scoreGoal = 0;
    int dayGoal = 0;
    std::vector<AchievementRestrictionDefinition> restrictions;
};
