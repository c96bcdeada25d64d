#pragma once
// The device's own record of one played daily challenge: the score and the in-game days the player lasted. The
// profile keeps one per daily challenge id under "challenges" as {"score": integer, "dayCount": integer}.

#include "base/JSON.h"
#include "content/MergeResult.h"

struct DailyChallengeResult {
    int Score = 0;
    // In-game days the player lasted; 0 when taken over from a leaderboard row, -1 when a stored result had none.
    int DayCount = -1;

    // Takes the other's score and day count when its score is higher (Changes); an equal or lower score
    // changes nothing. The day count is never compared on its own.
    MergeResult Merge(const DailyChallengeResult& other);
    // {"score": Score, "dayCount": DayCount}, in that order.
    JSON::Tree ToJSON() const;
    // "score" (0 when missing or not a 32-bit integer) and "dayCount" (-1 likewise).
    static DailyChallengeResult FromJSON(const JSON::Dictionary& jsonData);

    bool operator==(const DailyChallengeResult&) const = default;
};
