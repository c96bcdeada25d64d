/*
 * Keeps daily values in one flat vector used as a ring of rows, one row per day and one float per
 * statistic. `start` is the row of the oldest day and `length` the number of finished days, so the
 * current day is always day `length`. SetStatistic fills that row and NextDay moves on to the
 * next, first by growing the history and then, once it is full, by advancing `start`. Reading,
 * saving and the text table all rely on the same two numbers.
 */
#include "simulation/GameStatistics.h"

#include "base/Debug.h"
#include "engine/Storage.h"
#include "save/StatisticsArchive.h"

#include <algorithm>
#include <charconv>

namespace {

// Bounds the search for a free name: the plain name first, then suffixes -1 to -9999.
constexpr int MaxDumpAttempts = 10000;

StatisticDefinition Define(StringId label, StringId descriptor, int decimals, AggregationType aggregation,
                           StatisticUnit unit = StatisticUnit::OTHER) {
    return StatisticDefinition(true, label, descriptor, decimals, 0, aggregation, unit);
}

bool IsStored(Statistic statistic) {
    return statistic >= Statistic::TRIPS && statistic < Statistic::COUNT;
}

// The shortest text that reads back as the same float ("1", "0.5", "0.33333334"), whatever the process locale.
std::string FloatText(float value) {
    // The shortest form of a float needs far fewer than 32 characters, so the conversion cannot
    // run out of room. to_chars writes no terminating zero, which is why the string is built up to
    // result.ptr.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

GameStatistics::GameStatistics() : statistics(static_cast<std::size_t>(MAX_HISTORY_LENGTH * StatisticCount), 0.0f) {
    using A = AggregationType;
    // The position in the array is the Statistic's numeric value, because GetStatisticDefinition
    // indexes by it. Reordering the enum means reordering these entries too.
    auto& d = statisticDefinitions;
    d[0] = Define(StringId::STATISTIC_DAILY_TRIPS, StringId::STATISTIC_TRIP, 0, A::AVERAGE);
    d[1] = Define(StringId::STATISTIC_TOTAL_TRIPS, StringId::STATISTIC_TRIP, 0, A::AVERAGE);
    d[2] = Define(StringId::STATISTIC_IMPATIENT_PASSENGERS, StringId::STATISTIC_PASSENGER, 0, A::MAXIMUM);
    d[3] = Define(StringId::STATISTIC_POPULATION, StringId::STATISTIC_PEOPLE, 0, A::AVERAGE);
    d[4] = Define(StringId::STATISTIC_STATIONS, StringId::STATISTIC_STATION, 0, A::AVERAGE);
    d[5] = Define(StringId::STATISTIC_TRACK_LENGTH, StringId::STATISTIC_DISTANCE, 2, A::AVERAGE);
    d[6] = Define(StringId::STATISTIC_AVERAGE_TRIP_DISTANCE, StringId::STATISTIC_DISTANCE, 2, A::AVERAGE);
    d[7] = Define(StringId::STATISTIC_AVERAGE_WAITING_TIME, StringId::MINUTES, 2, A::AVERAGE, StatisticUnit::TIME);
    d[8] = Define(StringId::STATISTIC_AVERAGE_NUM_TRANSFERS, StringId::STATISTIC_TRANSFER, 2, A::AVERAGE);
    d[9] = Define(StringId::STATISTIC_TOTAL_CAPACITY, StringId::STATISTIC_SEAT, 0, A::MAXIMUM);
    d[10] = Define(StringId::STATISTIC_USED_CAPACITY, StringId::STATISTIC_SEAT, 0, A::AVERAGE);
    // The link is entered on both sides, since GetStatisticsSharingAxis asks only the definition
    // of the statistic it is given.
    d[9].ShareAxisWithStatistic(Statistic::USED_CAPACITY);
    d[10].ShareAxisWithStatistic(Statistic::TOTAL_CAPACITY);
}

// Maps a day counted from the oldest to its place in the vector. With 11 statistics, day 3 and
// ringStart 364 give row 367 % 365 = 2, so statistic 4 is at 4 + 2 * 11 = 26.
int GameStatistics::Index(Statistic statistic, int day, int ringStart) {
    return static_cast<int>(statistic) + ((day + ringStart) % MAX_HISTORY_LENGTH) * StatisticCount;
}

void GameStatistics::SetStatistic(Statistic statistic, float value) {
    if (IsStored(statistic)) {
        statistics[static_cast<std::size_t>(Index(statistic, length, start))] = value;
    }
}

float GameStatistics::GetStatistic(Statistic statistic, int day) const {
    // Day 365 is allowed because it is the current day of a full history; it wraps onto the row of
    // day 0. A day beyond `length` but within the limit is not refused and reads whatever its row
    // last held.
    if (!IsStored(statistic) || day < 0 || day > MAX_HISTORY_LENGTH) {
        return 0.0f;
    }
    return statistics[static_cast<std::size_t>(Index(statistic, day, start))];
}

// The new current row is not cleared, so it keeps old values until SetStatistic replaces them. In
// a full ring with start 0 the current day is in row 0; after this call start is 1, row 0 is read
// as day 364 and row 1 becomes current.
void GameStatistics::NextDay() {
    if (length < MAX_HISTORY_LENGTH) {
        ++length;
    } else {
        start = (start + 1) % MAX_HISTORY_LENGTH;
    }
}

void GameStatistics::Reset() {
    start = 0;
    length = 0;
}

const StatisticDefinition& GameStatistics::GetStatisticDefinition(Statistic statistic) const {
    // Gives callers a valid reference for a statistic that has no definition; being static, it
    // outlives the call.
    static const StatisticDefinition none;
    return IsStored(statistic) ? statisticDefinitions[static_cast<std::size_t>(statistic)] : none;
}

std::vector<Statistic> GameStatistics::GetStatisticsSharingAxis(Statistic statistic) const {
    std::vector<Statistic> result;
    const StatisticDefinition& definition = GetStatisticDefinition(statistic);
    for (int i = 0; i < StatisticCount; ++i) {
        const auto s = static_cast<Statistic>(i);
        if (s == statistic || definition.DoesShareAxisWithStatistic(s)) {
            result.push_back(s);
        }
    }
    return result;
}

void GameStatistics::FromArchive(const StatisticsArchive& archive) {
    archive.RestoreInto(statistics);
    // The record's reader bounds both; a record built in memory is held to the ring all the same.
    start = archive.Start() >= 0 && archive.Start() < MAX_HISTORY_LENGTH ? archive.Start() : 0;
    // `length` may equal 365, a full ring, whereas `start` has to be a real row, 0 to 364. A value
    // out of range becomes 0 on its own, without touching the other.
    length = archive.Length() >= 0 && archive.Length() <= MAX_HISTORY_LENGTH ? archive.Length() : 0;
}

StatisticsArchive GameStatistics::CreateArchive() const {
    StatisticsArchive archive;
    // The whole vector goes in as it lies, unrotated, so it is only meaningful together with the
    // start and length saved beside it.
    archive.SetStatistics(statistics);
    archive.SetStart(start);
    archive.SetLength(length);
    return archive;
}

std::string GameStatistics::ToCsv() const {
    std::string text;
    for (int i = 0; i < StatisticCount; ++i) {
        text += i == 0 ? "" : ",";
        text += EnumName(static_cast<Statistic>(i));
    }
    text += '\n';
    // With a full history the current day shares the oldest day's row, so it is the last line that counts.
    for (int day = 0; day <= length; ++day) {
        for (int i = 0; i < StatisticCount; ++i) {
            text += i == 0 ? "" : ",";
            text += FloatText(GetStatistic(static_cast<Statistic>(i), day));
        }
        text += '\n';
    }
    return text;
}

std::optional<std::string> GameStatistics::Dump(const Storage& storage) const {
    if (!storage.EnsureFolder()) {
        Veldra::Debug::LogWarning("GameStatistics: Cannot create the data folder '{0}'.", storage.Folder());
        return std::nullopt;
    }
    const std::string text = ToCsv();
    for (int attempt = 0; attempt < MaxDumpAttempts; ++attempt) {
        // Built by appending: g++ 12 warns (-Wrestrict, wrongly) on a literal joined to a temporary string.
        std::string name = "quelmir-statistics";
        if (attempt > 0) {
            name += '-';
            name += std::to_string(attempt);
        }
        name += ".csv";
        // A name already in use is skipped, so earlier dumps are kept. A failed write, by
        // contrast, ends the search at once instead of trying the next name.
        if (storage.Exists(name)) {
            continue;
        }
        if (!storage.WriteAtomic(name, text)) {
            Veldra::Debug::LogWarning("GameStatistics: Cannot write '{0}'.", storage.PathOf(name));
            return std::nullopt;
        }
        return name;
    }
    Veldra::Debug::LogWarning("GameStatistics: No free name for the statistics in '{0}'.", storage.Folder());
    return std::nullopt;
}
