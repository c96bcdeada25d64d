#pragma once
// The device's own record of one played daily challenge.

struct DailyChallengeResult {
    int Score = 0;
    // In-game days the player lasted; 0 when taken over from a leaderboard row, -1 when a stored result had none.
    int DayCount = -1;
};
