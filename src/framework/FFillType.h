/*
 * Numbers the fill choices and gives each its text name in a compile-time table; the values are
 * alternatives, not bits (3 is HalfColumn, not 1 and 2 combined), so isFlags is false.
 */
#pragma once
// How FPath::Fill triangulates the area of a path.

#include "engine/EnumTable.h"

enum class FFillType : int { TriangleFan = 0, TriangleFanMidpoint = 1, Concave = 2, HalfColumn = 3 };

template <> struct EnumInfo<FFillType> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<FFillType> entries[] = {{FFillType::TriangleFan, "TriangleFan"},
                                                       {FFillType::TriangleFanMidpoint, "TriangleFanMidpoint"},
                                                       {FFillType::Concave, "Concave"},
                                                       {FFillType::HalfColumn, "HalfColumn"}};
};
