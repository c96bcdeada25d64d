#pragma once
// What a game knows of the daily challenge it plays: whether it is one, when the challenge expires (Unix seconds;
// -1 for any other game), whether this is the player's first attempt at it, and the challenge's board its score
// goes to (nothing for another game, or for a resumed challenge until its score is submitted). Main thread only.

#include "simulation/DailyScoreBoard.h"

#include <cstdint>
#include <optional>

class GameDailyChallenge {
public:
    GameDailyChallenge() = default;
    explicit GameDailyChallenge(bool value) : isDailyChallenge(value) {}

    bool isDailyChallenge = false;
    std::int64_t dailyChallengeExpiry = -1;
    bool isFirstDailyChallengeAttempt = false;
    std::optional<DailyScoreBoard> dailyChallengeLeaderboard;
};
