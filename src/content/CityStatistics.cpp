/*
 * Keeps a city's game records and running totals up to date, and copies them to and from JSON.
 * RecordGame folds one finished game into the fields: records by maximum, totals by saturating
 * addition. Merge combines two copies of the same statistics, taking the larger value field by
 * field through MergeMax. ToJSON and FromJSON must agree on their keys, which say "Score" where
 * the fields say trips.
 */
#include "content/CityStatistics.h"

#include "base/JSONTree.h"

#include <limits>

namespace {

// Totals saturate instead of wrapping.
int AddSaturated(int a, int b) {
    // The sum is formed in 64 bits because signed int overflow is undefined. For example,
    // 2147483600 + 100 gives 2147483700, which is above the int maximum, so 2147483647 is
    // returned.
    long long sum = static_cast<long long>(a) + b;
    if (sum > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (sum < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(sum);
}

} // namespace

MergeResult CityStatistics::RecordGame(int numTrips, int peakAverageTrips, int duration, int playTime) {
    // The day count belongs to the best-scoring game, so both fields change together. A tie keeps
    // the earlier game's days: after 620 trips in 40 days, another 620 in 90 days leaves 40.
    if (numTrips > maxTrips) {
        maxTrips = numTrips;
        maxTripsDayCount = duration;
    }
    totalTrips = AddSaturated(totalTrips, numTrips);
    if (peakAverageTrips > maxAverageTrips) {
        maxAverageTrips = peakAverageTrips;
    }
    if (duration > maxDuration) {
        maxDuration = duration;
    }
    totalDuration = AddSaturated(totalDuration, duration);
    totalPlayTime = AddSaturated(totalPlayTime, playTime);
    // Judged by the game's own figures, not by the fields, so a game that beats no record still
    // reports Changes.
    return duration > 0 || numTrips > 0 || playTime > 0 ? MergeResult::Changes : MergeResult::NoChanges;
}

int CityStatistics::MergeMax(int ourValue, int theirValue, MergeResult& mergeResult) {
    if (theirValue > ourValue) {
        // Set only on growth and never reset, so one result variable can collect the outcome of
        // several calls.
        mergeResult = MergeResult::Changes;
        return theirValue;
    }
    return ourValue;
}

MergeResult CityStatistics::Merge(const CityStatistics& other) {
    MergeResult result = MergeResult::NoChanges;
    maxTrips = MergeMax(maxTrips, other.maxTrips, result);
    maxTripsDayCount = MergeMax(maxTripsDayCount, other.maxTripsDayCount, result);
    maxAverageTrips = MergeMax(maxAverageTrips, other.maxAverageTrips, result);
    // Totals are not summed, since both copies may count the same games: 1200 and 900 give 1200,
    // and merging the same copy again changes nothing.
    totalTrips = MergeMax(totalTrips, other.totalTrips, result);
    maxDuration = MergeMax(maxDuration, other.maxDuration, result);
    totalDuration = MergeMax(totalDuration, other.totalDuration, result);
    totalPlayTime = MergeMax(totalPlayTime, other.totalPlayTime, result);
    return result;
}

JSON::Tree CityStatistics::ToJSON() const {
    JSON::Tree tree = JSON::Tree::object();
    tree["maxScore"] = maxTrips;
    tree["maxScoreDayCount"] = maxTripsDayCount;
    tree["maxAverageScore"] = maxAverageTrips;
    tree["totalScore"] = totalTrips;
    tree["maxDuration"] = maxDuration;
    tree["totalDuration"] = totalDuration;
    tree["totalPlayTime"] = totalPlayTime;
    return tree;
}

CityStatistics CityStatistics::FromJSON(const JSON::Dictionary& jsonData) {
    CityStatistics statistics;
    statistics.maxTrips = jsonData.GetInt("maxScore", 0);
    statistics.maxTripsDayCount = jsonData.GetInt("maxScoreDayCount", 0);
    statistics.maxAverageTrips = jsonData.GetInt("maxAverageScore", 0);
    statistics.totalTrips = jsonData.GetInt("totalScore", 0);
    statistics.maxDuration = jsonData.GetInt("maxDuration", 0);
    statistics.totalDuration = jsonData.GetInt("totalDuration", 0);
    statistics.totalPlayTime = jsonData.GetInt("totalPlayTime", 0);
    return statistics;
}
