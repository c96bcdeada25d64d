#pragma once
// The history of a game's daily statistics: a ring of the last 365 game days, 11 values a day, recorded when the
// game starts and at every new day (Game::RecordStatistics). Saved with the game; written out as a table for
// development. Main thread only.

#include "simulation/StatisticDefinition.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

class StatisticsArchive;
class Storage;

class GameStatistics {
public:
    static constexpr int MAX_HISTORY_LENGTH = 365;
    static constexpr int StatisticCount = static_cast<int>(Statistic::COUNT);

    GameStatistics();

    // Into the current day's row; a statistic outside TRIPS..USED_CAPACITY is ignored.
    void SetStatistic(Statistic statistic, float value);
    // Day 0 is the oldest day kept; 0 for a statistic or day outside the ring.
    float GetStatistic(Statistic statistic, int day) const;
    int GetNumDays() const { return length; }
    int Start() const { return start; }
    void NextDay();
    // Forgets the history; the values stay until overwritten.
    void Reset();

    const StatisticDefinition& GetStatisticDefinition(Statistic statistic) const;
    // The statistic itself and those sharing its axis, in statistic order.
    std::vector<Statistic> GetStatisticsSharingAxis(Statistic statistic) const;

    void FromArchive(const StatisticsArchive& archive);
    StatisticsArchive CreateArchive() const;

    // The table as text: a header of the statistic names, then one line per day 0..length (the current day
    // last), values comma-separated, every line ending in a line feed.
    std::string ToCsv() const;
    // Writes the table into `storage`'s folder under the first free name of "quelmir-statistics.csv",
    // "quelmir-statistics-1.csv", ...; the file's name, or nothing when the folder could not be written.
    std::optional<std::string> Dump(const Storage& storage) const;

private:
    static int Index(Statistic statistic, int day, int start);

    std::array<StatisticDefinition, StatisticCount> statisticDefinitions;
    std::vector<float> statistics;
    int start = 0;
    int length = 0;
};
