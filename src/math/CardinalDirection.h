/*
 * Numbers the compass directions so that turning is plain arithmetic modulo 8, and pairs each
 * value with its name.
 */
#pragma once
// The eight compass directions in 45-degree steps clockwise from north (+y). Arithmetic on them is Direction.

#include "engine/EnumTable.h"

// Direction relies on these numbers: an opposite is 4 steps away, so EAST (2) faces WEST (6). NONE
// lies outside the 0 to 7 cycle.
enum class CardinalDirection : int {
    NONE = -1,
    NORTH = 0,
    NORTHEAST = 1,
    EAST = 2,
    SOUTHEAST = 3,
    SOUTH = 4,
    SOUTHWEST = 5,
    WEST = 6,
    NORTHWEST = 7,
};

template <> struct EnumInfo<CardinalDirection> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<CardinalDirection> entries[] = {
        {CardinalDirection::NONE, "NONE"},           {CardinalDirection::NORTH, "NORTH"},
        {CardinalDirection::NORTHEAST, "NORTHEAST"}, {CardinalDirection::EAST, "EAST"},
        {CardinalDirection::SOUTHEAST, "SOUTHEAST"}, {CardinalDirection::SOUTH, "SOUTH"},
        {CardinalDirection::SOUTHWEST, "SOUTHWEST"}, {CardinalDirection::WEST, "WEST"},
        {CardinalDirection::NORTHWEST, "NORTHWEST"},
    };
};
