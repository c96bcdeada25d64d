#pragma once
// The saved per-day statistics of a game: a ring of 365 days x 11 statistics, the slot of its oldest day and
// the number of days stored. Layout: values (count, float each), start (int32), length (int32).

#include <optional>
#include <vector>

class BinaryReader;
class BinaryWriter;

class StatisticsArchive {
public:
    static constexpr int DayCount = 365;
    static constexpr int StatisticCount = 11;
    static constexpr int ValueCount = DayCount * StatisticCount;
    // A record may hold more values than the live ring (only the first ValueCount are restored), within reason.
    static constexpr int MaxValues = 1 << 16;

    const std::vector<float>& Statistics() const { return statistics; }
    void SetStatistics(std::vector<float> value) { statistics = std::move(value); }
    int Start() const { return start; }
    void SetStart(int value) { start = value; }
    int Length() const { return length; }
    void SetLength(int value) { length = value; }

    // Copies as many values as both the record and `ring` hold into the front of `ring`.
    void RestoreInto(std::vector<float>& ring) const;

    bool ToStream(BinaryWriter& writer) const;
    // Nothing (and a failed reader) for a short record, a count out of bounds, a start outside 0..364 or a
    // length outside 0..365.
    static std::optional<StatisticsArchive> FromStream(BinaryReader& reader);

    bool operator==(const StatisticsArchive&) const = default;

private:
    std::vector<float> statistics;
    int start = 0;
    int length = 0;
};
