/*
 * Keeps the better of two daily challenge results and converts a result to and from the profile's
 * JSON.
 */
#include "save/DailyChallengeResult.h"

#include "base/JSONTree.h"

MergeResult DailyChallengeResult::Merge(const DailyChallengeResult& other) {
    if (Score < other.Score) {
        Score = other.Score;
        // The days stay with the score they came with: 900 in 12 days merged into 500 in 20 days
        // gives 900 and 12.
        DayCount = other.DayCount;
        return MergeResult::Changes;
    }
    return MergeResult::NoChanges;
}

JSON::Tree DailyChallengeResult::ToJSON() const {
    JSON::Tree tree = JSON::Tree::object();
    tree["score"] = Score;
    tree["dayCount"] = DayCount;
    return tree;
}

namespace {

int ReadInt(const JSON::Dictionary& json, const char* key, int fallback) {
    try {
        return json.GetInt(key, fallback);
    } catch (const JSON::Error&) {
        return fallback; // beyond 32 bits
    }
}

} // namespace

DailyChallengeResult DailyChallengeResult::FromJSON(const JSON::Dictionary& jsonData) {
    return DailyChallengeResult{ReadInt(jsonData, "score", 0), ReadInt(jsonData, "dayCount", -1)};
}
