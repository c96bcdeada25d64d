/*
 * Checks how statistic values become text, which count their descriptor carries and which
 * statistics share an axis. Definitions come from a default GameStatistics store, which shows how
 * the real set is configured, or are built by hand to reach one rule without depending on that
 * set. ValueText is central, since the descriptor key must carry the same text it returns. Each
 * test builds its own objects, so none depends on another having run.
 */
#include "simulation/StatisticDefinition.h"

#include "simulation/GameStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// One row of the table: `value` goes through the definition of `statistic` and must come out as
// exactly `text`. The waiting-time rows hold minutes: 1.5 is 1 minute and 0.5 * 60 = 30 seconds,
// while 2.999 leaves 59.94 seconds, which are cut to 59 so that the text cannot read 2:60.
struct ValueTextCase {
    Statistic statistic;
    float value;
    const char* text;
};

// Every definition the store holds, through its own decimals and unit.
const ValueTextCase valueTextCases[] = {
    {Statistic::TRIPS, 0.0f, "0"},
    {Statistic::TRIPS, 41.0f, "41"},
    {Statistic::TRIPS, 2.5f, "2"}, // no decimals: halves go to even
    {Statistic::TRIPS, 3.5f, "4"},
    {Statistic::TOTAL_TRIPS, 1234.0f, "1234"},
    {Statistic::IMPATIENT_PASSENGERS, 7.0f, "7"},
    {Statistic::TOTAL_PASSENGERS, 99.6f, "100"},
    {Statistic::TOTAL_STATIONS, 12.0f, "12"},
    {Statistic::TRACK_LENGTH, 12.0f, "12"},
    {Statistic::TRACK_LENGTH, 12.25f, "12.25"},
    {Statistic::TRACK_LENGTH, 12.5f, "12.5"},
    {Statistic::TRACK_LENGTH, 3.001f, "3"},
    {Statistic::TRACK_LENGTH, 100.0f, "100"}, // the zeros of the whole part stay
    {Statistic::AVERAGE_TRIP_DISTANCE, 0.1f, "0.1"},
    {Statistic::AVERAGE_TRIP_DISTANCE, 7.049f, "7.05"},
    {Statistic::AVERAGE_WAITING_TIME, 1.5f, "1:30"},
    {Statistic::AVERAGE_WAITING_TIME, 0.05f, "0:03"},
    {Statistic::AVERAGE_WAITING_TIME, 2.999f, "2:59"},
    {Statistic::AVERAGE_WAITING_TIME, 0.0f, "0:00"},
    {Statistic::AVERAGE_WAITING_TIME, 10.25f, "10:15"},
    {Statistic::AVERAGE_NUM_TRANSFERS, 0.75f, "0.75"},
    {Statistic::AVERAGE_NUM_TRANSFERS, 2.0f, "2"},
    {Statistic::TOTAL_CAPACITY, 360.0f, "360"},
    {Statistic::USED_CAPACITY, 18.4f, "18"},
};

} // namespace

TEST(StatisticDefinition, EveryStatisticWritesItsValueByItsDecimalsAndUnit) {
    GameStatistics store;
    for (const ValueTextCase& c : valueTextCases) {
        EXPECT_EQ(store.GetStatisticDefinition(c.statistic).ValueText(c.value), c.text)
            << EnumName(c.statistic) << " " << c.value;
    }
}

TEST(StatisticDefinition, AValueThatIsNotFiniteIsWrittenAsZero) {
    const StatisticDefinition other(true, StringId::STATISTIC_TRACK_LENGTH, StringId::STATISTIC_DISTANCE, 2, 0,
                                    AggregationType::AVERAGE, StatisticUnit::OTHER);
    const StatisticDefinition time(true, StringId::STATISTIC_AVERAGE_WAITING_TIME, StringId::MINUTES, 2, 0,
                                   AggregationType::AVERAGE, StatisticUnit::TIME);
    // NaN compares false against any bound, so a range check alone need not catch it; it is tried
    // beside both infinities.
    for (float v : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
        EXPECT_EQ(other.ValueText(v), "0");
        EXPECT_EQ(time.ValueText(v), "0:00");
    }
    // The largest float is written out whole, not cut off or overflowed.
    EXPECT_EQ(other.ValueText(std::numeric_limits<float>::max()).size(), 39u);
    // 3.0e9 is above 2147483647, the limit of a signed 32-bit int, and a float holds it exactly,
    // so every expected digit is exact.
    EXPECT_EQ(time.ValueText(3.0e9f), "3000000000:00");
}

TEST(StatisticDefinition, TheDescriptorIsSingularOnlyForExactlyOne) {
    GameStatistics store;
    const StatisticDefinition& trips = store.GetStatisticDefinition(Statistic::AVERAGE_NUM_TRANSFERS);
    const struct {
        float value;
        int count;
    } cases[] = {{0.5f, 0}, {1.0f, 1}, {1.25f, 2}, {3.0f, 3}};
    // The count picks the plural form while NUM carries the displayed number. 1.25 must count as
    // 2, because cutting it to 1 would select the singular beside a number that is not one.
    for (const auto& c : cases) {
        const StringKey key = trips.DescriptorKey(c.value);
        EXPECT_EQ(key.Id(), StringId::STATISTIC_TRANSFER);
        EXPECT_TRUE(key.IsPlural());
        EXPECT_EQ(key.Count(), c.count) << c.value;
        ASSERT_TRUE(key.Parameters());
        ASSERT_TRUE(key.Parameters()->Get(StringParameterId::NUM));
        EXPECT_EQ(*key.Parameters()->Get(StringParameterId::NUM), trips.ValueText(c.value));
    }
}

TEST(StatisticDefinition, SharedAxesAreListedBothWays) {
    StatisticDefinition definition(true, StringId::STATISTIC_TOTAL_CAPACITY, StringId::STATISTIC_SEAT, 0, 0,
                                   AggregationType::MAXIMUM, StatisticUnit::OTHER);
    EXPECT_FALSE(definition.DoesShareAxisWithStatistic(Statistic::USED_CAPACITY));
    definition.ShareAxisWithStatistic(Statistic::USED_CAPACITY);
    EXPECT_TRUE(definition.DoesShareAxisWithStatistic(Statistic::USED_CAPACITY));
    EXPECT_FALSE(definition.DoesShareAxisWithStatistic(Statistic::TRIPS));

    GameStatistics store;
    // The list includes the statistic asked about, and comparing vectors fixes the order too; one
    // without a partner gets itself alone.
    EXPECT_EQ(store.GetStatisticsSharingAxis(Statistic::TOTAL_CAPACITY),
              (std::vector<Statistic>{Statistic::TOTAL_CAPACITY, Statistic::USED_CAPACITY}));
    EXPECT_EQ(store.GetStatisticsSharingAxis(Statistic::TRIPS), std::vector<Statistic>{Statistic::TRIPS});
    // The cast relies on the statistics being numbered from 0 without gaps; NONE has to lie
    // outside that range, as it is expected to be invisible.
    for (int i = 0; i < GameStatistics::StatisticCount; ++i) {
        EXPECT_TRUE(store.GetStatisticDefinition(static_cast<Statistic>(i)).IsVisible());
        EXPECT_EQ(store.GetStatisticDefinition(static_cast<Statistic>(i)).SmoothingSize(), 0);
    }
    EXPECT_FALSE(store.GetStatisticDefinition(Statistic::NONE).IsVisible());
}
