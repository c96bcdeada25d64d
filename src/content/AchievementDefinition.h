#pragma once
// One achievement's description: its id (the key of the profile's completion record) and the city whose games
// can complete it. Immutable once made; the database owns it for the whole run.

#include <string>
#include <utility>

class AchievementDefinition {
public:
    AchievementDefinition(std::string achievementId, std::string achievementCityId, bool fromUgc = false)
        : id(std::move(achievementId)), cityId(std::move(achievementCityId)), isUgc(fromUgc) {}

    const std::string& Id() const { return id; }
    // A city's own id, or the base id that its variants share.
    const std::string& CityId() const { return cityId; }
    // Read from a user-made content folder.
    bool IsUgc() const { return isUgc; }

private:
    std::string id;
    std::string cityId;
    bool isUgc = false;
};
