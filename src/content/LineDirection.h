/*
 * Gives the two ways along a line the fixed values 0 and 1, and lists their names for the enum
 * helpers.
 */
#pragma once
// Travel direction along a line's links.

#include "engine/EnumTable.h"

#include <cstdint>

enum class LineDirection : std::int32_t {
    FORWARDS = 0,
    BACKWARDS = 1,
};

template <> struct EnumInfo<LineDirection> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<LineDirection> entries[] = {
        {LineDirection::FORWARDS, "FORWARDS"},
        {LineDirection::BACKWARDS, "BACKWARDS"},
    };
};
