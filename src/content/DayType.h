/*
 * Gives each weekday its own bit, so that a set of days fits in one integer, and lists the names
 * that go with the values.
 */
#pragma once
// Weekday flags, one bit per day from Monday.

#include "engine/EnumTable.h"

#include <cstdint>

enum class DayType : std::int32_t {
    MONDAY = 1,
    TUESDAY = 2,
    WEDNESDAY = 4,
    THURSDAY = 8,
    FRIDAY = 16,
    SATURDAY = 32,
    SUNDAY = 64,
    // Monday to Friday: 1 + 2 + 4 + 8 + 16 = 31. The weekend is 32 + 64 = 96, and both together
    // make 127.
    WEEKDAY = 31,
    WEEKEND = 96,
    ANY = 127,
    ALL = 127,
};
QUELMIR_FLAGS(DayType)

template <> struct EnumInfo<DayType> {
    static constexpr bool isFlags = true;
    static constexpr EnumEntry<DayType> entries[] = {
        {DayType::MONDAY, "MONDAY"},     {DayType::TUESDAY, "TUESDAY"}, {DayType::WEDNESDAY, "WEDNESDAY"},
        {DayType::THURSDAY, "THURSDAY"}, {DayType::FRIDAY, "FRIDAY"},   {DayType::SATURDAY, "SATURDAY"},
        {DayType::SUNDAY, "SUNDAY"},     {DayType::WEEKDAY, "WEEKDAY"}, {DayType::WEEKEND, "WEEKEND"},
        {DayType::ANY, "ANY"},           {DayType::ALL, "ALL"},
    };
};
