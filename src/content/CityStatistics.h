#pragma once
// One city's totals and records in one game mode, as the player's profile keeps them. Scores are passengers
// delivered; durations are game days; play time is whole seconds.

#include "content/MergeResult.h"
#include "base/JSON.h"

class CityStatistics {
public:
    CityStatistics() = default;

    int MaxTrips() const { return maxTrips; }
    void SetMaxTrips(int value) { maxTrips = value; }
    // Days that the best-scoring game lasted.
    int MaxTripsDayCount() const { return maxTripsDayCount; }
    void SetMaxTripsDayCount(int value) { maxTripsDayCount = value; }
    // Highest peak rolling score of a game.
    int MaxAverageTrips() const { return maxAverageTrips; }
    void SetMaxAverageTrips(int value) { maxAverageTrips = value; }
    int TotalTrips() const { return totalTrips; }
    void SetTotalTrips(int value) { totalTrips = value; }
    int MaxDuration() const { return maxDuration; }
    void SetMaxDuration(int value) { maxDuration = value; }
    int TotalDuration() const { return totalDuration; }
    void SetTotalDuration(int value) { totalDuration = value; }
    int TotalPlayTime() const { return totalPlayTime; }
    void SetTotalPlayTime(int value) { totalPlayTime = value; }

    // Adds one finished game; Changes when it lasted, scored or took time.
    MergeResult RecordGame(int numTrips, int peakAverageTrips, int duration, int playTime);
    // Every field becomes the larger of the two; Changes when any grew.
    MergeResult Merge(const CityStatistics& other);
    // The larger value; `mergeResult` becomes Changes when `theirValue` is the larger.
    static int MergeMax(int ourValue, int theirValue, MergeResult& mergeResult);
    void ResetStatistics() { *this = CityStatistics(); }

    // The seven keys ("maxScore", ...) with their values.
    JSON::Tree ToJSON() const;
    // Each key with default 0; an integer beyond 32 bits raises JSON::OverflowError.
    static CityStatistics FromJSON(const JSON::Dictionary& jsonData);

    bool operator==(const CityStatistics&) const = default;

private:
    int maxTrips = 0;
    int maxTripsDayCount = 0;
    int maxAverageTrips = 0;
    int totalTrips = 0;
    int maxDuration = 0;
    int totalDuration = 0;
    int totalPlayTime = 0;
};
