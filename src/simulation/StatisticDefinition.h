#pragma once
// The daily statistics a game keeps, and how each one is presented: its name and unit word, the decimals kept,
// how the days behind one graph point are folded, how a value is written, and which statistics share a vertical
// axis. The game's statistics store owns one definition per statistic; the statistics graph and screen read them.

#include "engine/EnumTable.h"
#include "text/StringId.h"
#include "text/StringKey.h"

#include <string>
#include <vector>

enum class Statistic : int {
    NONE = -1,
    TRIPS = 0,
    TOTAL_TRIPS = 1,
    IMPATIENT_PASSENGERS = 2,
    TOTAL_PASSENGERS = 3,
    TOTAL_STATIONS = 4,
    TRACK_LENGTH = 5,
    AVERAGE_TRIP_DISTANCE = 6,
    AVERAGE_WAITING_TIME = 7,
    AVERAGE_NUM_TRANSFERS = 8,
    TOTAL_CAPACITY = 9,
    USED_CAPACITY = 10,
    COUNT = 11,
};

template <> struct EnumInfo<Statistic> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<Statistic> entries[] = {
        {Statistic::NONE, "NONE"},
        {Statistic::TRIPS, "TRIPS"},
        {Statistic::TOTAL_TRIPS, "TOTAL_TRIPS"},
        {Statistic::IMPATIENT_PASSENGERS, "IMPATIENT_PASSENGERS"},
        {Statistic::TOTAL_PASSENGERS, "TOTAL_PASSENGERS"},
        {Statistic::TOTAL_STATIONS, "TOTAL_STATIONS"},
        {Statistic::TRACK_LENGTH, "TRACK_LENGTH"},
        {Statistic::AVERAGE_TRIP_DISTANCE, "AVERAGE_TRIP_DISTANCE"},
        {Statistic::AVERAGE_WAITING_TIME, "AVERAGE_WAITING_TIME"},
        {Statistic::AVERAGE_NUM_TRANSFERS, "AVERAGE_NUM_TRANSFERS"},
        {Statistic::TOTAL_CAPACITY, "TOTAL_CAPACITY"},
        {Statistic::USED_CAPACITY, "USED_CAPACITY"},
        {Statistic::COUNT, "COUNT"},
    };
};

enum class AggregationType : int { AVERAGE = 0, MAXIMUM = 1 };
enum class StatisticUnit : int { TIME = 0, OTHER = 1 };

class StatisticDefinition {
public:
    // Hidden, unnamed: what a statistic outside the table is given.
    StatisticDefinition() = default;
    StatisticDefinition(bool visible, StringId label, StringId descriptor, int decimalPlaces, int smoothingSize,
                        AggregationType aggregationType, StatisticUnit unit);

    // Offered on the statistics screen.
    bool IsVisible() const { return isVisible; }
    StringId Label() const { return label; }
    // The unit word, plural by the value, with the value text as its NUM parameter.
    StringId Descriptor() const { return descriptor; }
    int DecimalPlaces() const { return decimalPlaces; }
    // Neighbouring graph points averaged on each side (0: none).
    int SmoothingSize() const { return smoothingSize; }
    AggregationType Aggregation() const { return aggregation; }
    StatisticUnit Unit() const { return unit; }
    // The other statistics drawn on the same vertical scale.
    const std::vector<Statistic>& SharedAxes() const { return sharedAxes; }

    void ShareAxisWithStatistic(Statistic statistic);
    bool DoesShareAxisWithStatistic(Statistic statistic) const;

    // OTHER: fixed-point with DecimalPlaces decimals, trailing zeros and then a trailing point dropped ("12.5",
    // "3"). TIME: whole minutes, a colon, then the seconds of the fraction, two digits at least and at most 59
    // ("1:30", "0:03"). A value that is not finite is written as 0.
    std::string ValueText(float value) const;
    // The descriptor for `value`: plural count 1 only for exactly 1 (below 1 rounded down, above rounded up),
    // NUM the value text.
    StringKey DescriptorKey(float value) const;

private:
    bool isVisible = false;
    StringId label = StringId::NONE;
    StringId descriptor = StringId::NONE;
    int decimalPlaces = 0;
    int smoothingSize = 0;
    AggregationType aggregation = AggregationType::AVERAGE;
    StatisticUnit unit = StatisticUnit::OTHER;
    std::vector<Statistic> sharedAxes;
};
