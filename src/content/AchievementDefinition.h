#pragma once
// What an achievement asks of a game on its city: a score or a day to reach (other kinds are judged by the
// edition's achievement panel), and the limits the network must keep meanwhile. Immutable once made. This build
// reads no achievement content yet, so nothing makes these outside tests; the developer achievement overlay
// shows whichever a game is given.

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
    AchievementDefinition(std::string achievementId, std::string cityId, AchievementType achievementType, int score,
                          int day, std::vector<AchievementRestrictionDefinition> restrictionList)
        : id(std::move(achievementId)), city(std::move(cityId)), type(achievementType), scoreGoal(score),
          dayGoal(day), restrictions(std::move(restrictionList)) {}

    const std::string& Id() const { return id; }
    const std::string& CityId() const { return city; }
    AchievementType Type() const { return type; }
    int Score() const { return scoreGoal; }
    int Day() const { return dayGoal; }
    int RestrictionCount() const { return static_cast<int>(restrictions.size()); }
    const AchievementRestrictionDefinition& GetRestriction(int index) const {
        return restrictions.at(static_cast<std::size_t>(index));
    }

private:
    std::string id;
    std::string city;
    AchievementType type;
    int scoreGoal;
    int dayGoal;
    std::vector<AchievementRestrictionDefinition> restrictions;
};
