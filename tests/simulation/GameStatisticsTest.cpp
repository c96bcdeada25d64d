/*
 * Exercises a table with a row of eleven values per day, kept as a ring of 365 days. Values go
 * into the current row, NextDay() moves on to the next one, and day indexes count from the start
 * of the ring, so an index names a later day once the ring has wrapped. The table leaves either
 * through an archive, which is read back here, or as CSV text dumped into a folder.
 */
#include "simulation/GameStatistics.h"

#include "TestSupport.h"
#include "engine/Storage.h"
#include "save/StatisticsArchive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

TEST(GameStatistics, ADayIsRecordedIntoTheCurrentRowAndTheRingKeepsTheLastYear) {
    GameStatistics statistics;
    statistics.SetStatistic(Statistic::TRIPS, 4.0f);
    EXPECT_EQ(statistics.GetNumDays(), 0);
    EXPECT_FLOAT_EQ(statistics.GetStatistic(Statistic::TRIPS, 0), 4.0f);

    // 400 days run 35 past the 365 that fit, which is where Start() ends up. Index i then reads
    // day 35 + i: 1 gives day 36, 364 gives day 399 and 365 the current day 400.
    for (int day = 1; day <= 400; ++day) {
        statistics.NextDay();
        statistics.SetStatistic(Statistic::TRIPS, static_cast<float>(day));
        // The opposite sign exposes a value read from the wrong column.
        statistics.SetStatistic(Statistic::USED_CAPACITY, static_cast<float>(-day));
    }
    EXPECT_EQ(statistics.GetNumDays(), 365);
    EXPECT_EQ(statistics.Start(), 35);
    // The oldest day kept is day 35 of the game; the current day (400) took the row of day 35's predecessor.
    EXPECT_FLOAT_EQ(statistics.GetStatistic(Statistic::TRIPS, 1), 36.0f);
    EXPECT_FLOAT_EQ(statistics.GetStatistic(Statistic::TRIPS, 365), 400.0f);
    EXPECT_FLOAT_EQ(statistics.GetStatistic(Statistic::USED_CAPACITY, 364), -399.0f);
    // Outside the table: nothing written, nothing read.
    statistics.SetStatistic(Statistic::NONE, 9.0f);
    statistics.SetStatistic(Statistic::COUNT, 9.0f);
    EXPECT_FLOAT_EQ(statistics.GetStatistic(Statistic::COUNT, 0), 0.0f);
    EXPECT_FLOAT_EQ(statistics.GetStatistic(Statistic::TRIPS, -1), 0.0f);

    statistics.Reset();
    EXPECT_EQ(statistics.GetNumDays(), 0);
    EXPECT_EQ(statistics.Start(), 0);
}

TEST(GameStatistics, DefinitionsAndSharedAxes) {
    GameStatistics statistics;
    EXPECT_EQ(statistics.GetStatisticDefinition(Statistic::TRACK_LENGTH).DecimalPlaces(), 2);
    EXPECT_EQ(statistics.GetStatisticDefinition(Statistic::AVERAGE_WAITING_TIME).Unit(), StatisticUnit::TIME);
    EXPECT_EQ(statistics.GetStatisticDefinition(Statistic::AVERAGE_WAITING_TIME).Descriptor(), StringId::MINUTES);
    EXPECT_EQ(statistics.GetStatisticDefinition(Statistic::IMPATIENT_PASSENGERS).Aggregation(),
              AggregationType::MAXIMUM);
    EXPECT_EQ(statistics.GetStatisticDefinition(Statistic::TOTAL_PASSENGERS).Label(), StringId::STATISTIC_POPULATION);
    // Comparing vectors checks the order as well: both statistics give the same list, total before
    // used, whichever one is asked about. One without a partner gets a list of just itself.
    const std::vector<Statistic> capacity{Statistic::TOTAL_CAPACITY, Statistic::USED_CAPACITY};
    EXPECT_EQ(statistics.GetStatisticsSharingAxis(Statistic::USED_CAPACITY), capacity);
    EXPECT_EQ(statistics.GetStatisticsSharingAxis(Statistic::TOTAL_CAPACITY), capacity);
    EXPECT_EQ(statistics.GetStatisticsSharingAxis(Statistic::TRIPS), std::vector<Statistic>{Statistic::TRIPS});
}

TEST(GameStatistics, TheArchiveRestoresAsManyValuesAsTheRingHolds) {
    GameStatistics statistics;
    for (int day = 0; day < 3; ++day) {
        // Written before the day ends, so index 0 holds 3, index 1 holds 4 and index 2 holds 5.
        statistics.SetStatistic(Statistic::TOTAL_STATIONS, static_cast<float>(day + 3));
        statistics.NextDay();
    }
    const StatisticsArchive archive = statistics.CreateArchive();
    // The whole table is saved however few days are filled: 365 rows of 11 values make 4015.
    EXPECT_EQ(archive.Statistics().size(), 4015u);
    EXPECT_EQ(archive.Length(), 3);

    StatisticsArchive longer = archive;
    std::vector<float> values = archive.Statistics();
    // The 985 values beyond 4015 must be dropped on loading, without disturbing the days in front
    // of them.
    values.resize(5000, 77.0f);
    longer.SetStatistics(values);
    GameStatistics restored;
    restored.FromArchive(longer);
    EXPECT_EQ(restored.GetNumDays(), 3);
    EXPECT_FLOAT_EQ(restored.GetStatistic(Statistic::TOTAL_STATIONS, 2), 5.0f);
    EXPECT_EQ(restored.CreateArchive().Statistics().size(), 4015u);

    // A record built in memory with a start outside the ring is not trusted.
    StatisticsArchive broken = archive;
    // The restored object still holds three days at this point, so the zeros below show that
    // loading replaced them.
    broken.SetStart(9999);
    broken.SetLength(-4);
    restored.FromArchive(broken);
    EXPECT_EQ(restored.Start(), 0);
    EXPECT_EQ(restored.GetNumDays(), 0);
}

namespace {

// Gives each test process its own temporary folder, named by process id. SetUp only clears what an
// earlier run left and does not create the folder; TearDown removes it and ignores errors.
class StatisticsDumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("quelmir-statistics-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path folder;
};

} // namespace

TEST_F(StatisticsDumpTest, TheTableGoesToTheDataFolderUnderAFreeName) {
    GameStatistics statistics;
    statistics.SetStatistic(Statistic::TRIPS, 2.0f);
    statistics.SetStatistic(Statistic::TRACK_LENGTH, 1.5f);
    statistics.NextDay();
    statistics.SetStatistic(Statistic::TRIPS, 7.0f);
    statistics.SetStatistic(Statistic::AVERAGE_NUM_TRANSFERS, 1.0f / 3.0f);

    // One row for the finished day and one for the current day, where statistics not set since
    // NextDay() read 0. One third prints with eight digits, while 2 and 1.5 get no padding.
    const std::string expected = "TRIPS,TOTAL_TRIPS,IMPATIENT_PASSENGERS,TOTAL_PASSENGERS,TOTAL_STATIONS,TRACK_LENGTH,"
                                 "AVERAGE_TRIP_DISTANCE,AVERAGE_WAITING_TIME,AVERAGE_NUM_TRANSFERS,TOTAL_CAPACITY,"
                                 "USED_CAPACITY\n"
                                 "2,0,0,0,0,1.5,0,0,0,0,0\n"
                                 "7,0,0,0,0,0,0,0,0.33333334,0,0\n";
    EXPECT_EQ(statistics.ToCsv(), expected);

    Storage storage(folder.string());
    // The first dump takes the plain name; the second finds it in use and adds a number, leaving
    // the first file as it was.
    EXPECT_EQ(statistics.Dump(storage), "quelmir-statistics.csv");
    EXPECT_EQ(statistics.Dump(storage), "quelmir-statistics-1.csv");
    EXPECT_EQ(storage.ReadText("quelmir-statistics.csv", 1 << 20), expected);
    EXPECT_EQ(storage.ReadText("quelmir-statistics-1.csv", 1 << 20), expected);
    // Nothing else was left behind (no temporary files).
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 2);
}

TEST_F(StatisticsDumpTest, AFolderThatCannotBeWrittenIsReportedAsAFailure) {
    std::filesystem::create_directories(folder);
    // A file where the data folder should be.
    const std::filesystem::path blocked = folder / "blocked";
    { std::ofstream(blocked) << "x"; }
    LogCapture log;
    GameStatistics statistics;
    // No folder can be made below a regular file, so the dump fails whatever permissions the user
    // running the test has.
    EXPECT_FALSE(statistics.Dump(Storage(blocked.string())));
    EXPECT_FALSE(std::filesystem::exists(folder / "blocked" / "quelmir-statistics.csv"));
}
