#pragma once
// What a game keeps of the achievements while it is played (GameAchievements.cpp): the achievement played as a
// challenge (its definition, and its id as the saved game holds it: empty for none; a resumed game whose id
// names no loaded definition keeps the id and plays no challenge), the challenges earned in this game (the
// completion screen opens once per game), and per restriction kind (7) and scope (5) the least and greatest
// counts seen while unpaused (a resumed game keeps what its record held). Main thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class AchievementDefinition;

class AchievementPlayState {
public:
    using RestrictedAssetTable = std::array<std::array<std::int32_t, 5>, 7>;

    // A table of minimums with nothing recorded yet (the saved game's "no minimum" in every cell).
    static RestrictedAssetTable FreshRestrictedMinimum();

    const AchievementDefinition* activeAchievementModeDefinition = nullptr;
    std::string activeChallengeAchievementId;
    std::vector<const AchievementDefinition*> achievementsAccomplishedThisGame;
    RestrictedAssetTable restrictedAssetMinimum = FreshRestrictedMinimum();
    RestrictedAssetTable restrictedAssetMaximum{};
};
