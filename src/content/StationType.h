#pragma once
// Station shapes as single-bit flags, so that sets of shapes are plain masks, and their dense numbering
// StationTypeIndex for tables. StationTypes converts between the two and reads shape names from content.

#include "engine/EnumTable.h"

#include <array>
#include <cstdint>
#include <string_view>

enum class StationType : std::int32_t {
    NONE = 0,
    CIRCLE = 1,
    TRIANGLE = 2,
    SQUARE = 4,
    CROSS = 8,
    DIAMOND = 16,
    EGG = 32,
    GEM = 64,
    PENTAGON = 128,
    STAR = 256,
    WEDGE = 512,
    REPLACEABLE = 3,
    STANDARD = 7,
    SPECIAL = 1016,
};
QUELMIR_FLAGS(StationType)

template <> struct EnumInfo<StationType> {
    static constexpr bool isFlags = true;
    static constexpr EnumEntry<StationType> entries[] = {
        {StationType::NONE, "NONE"},         {StationType::CIRCLE, "CIRCLE"},
        {StationType::TRIANGLE, "TRIANGLE"}, {StationType::SQUARE, "SQUARE"},
        {StationType::CROSS, "CROSS"},       {StationType::DIAMOND, "DIAMOND"},
        {StationType::EGG, "EGG"},           {StationType::GEM, "GEM"},
        {StationType::PENTAGON, "PENTAGON"}, {StationType::STAR, "STAR"},
        {StationType::WEDGE, "WEDGE"},       {StationType::REPLACEABLE, "REPLACEABLE"},
        {StationType::STANDARD, "STANDARD"}, {StationType::SPECIAL, "SPECIAL"},
    };
};

enum class StationTypeIndex : std::int32_t {
    NONE = 0,
    CIRCLE = 1,
    TRIANGLE = 2,
    SQUARE = 3,
    CROSS = 4,
    DIAMOND = 5,
    EGG = 6,
    GEM = 7,
    PENTAGON = 8,
    STAR = 9,
    WEDGE = 10,
    MAX = 11, // the size of a table indexed by it
};

// Every bit that some shape uses; a stored type with any other bit set is malformed.
constexpr std::int32_t StationTypeMask = 1023;
constexpr bool IsValidStationTypeMask(std::int64_t raw) {
    return raw >= 0 && (raw & ~std::int64_t{StationTypeMask}) == 0;
}

struct StationTypes {
    // The ten shapes in ascending order, CIRCLE to WEDGE.
    static constexpr std::array<StationType, 10> allStationTypes = {
        StationType::CIRCLE, StationType::TRIANGLE, StationType::SQUARE,   StationType::CROSS, StationType::DIAMOND,
        StationType::EGG,    StationType::GEM,      StationType::PENTAGON, StationType::STAR,  StationType::WEDGE};
    static constexpr const std::array<StationType, 10>& Enumerator() { return allStationTypes; }

    // The index of a single shape flag; NONE for anything else, the named sets included.
    static constexpr StationTypeIndex GetIndexForStationType(StationType type) {
        for (std::size_t i = 0; i < allStationTypes.size(); ++i) {
            if (allStationTypes[i] == type) {
                return static_cast<StationTypeIndex>(i + 1);
            }
        }
        return StationTypeIndex::NONE;
    }

    // A shape name or one of the group names "standard" and "special", without regard to case; NONE otherwise.
    static StationType Parse(std::string_view name);
    // Spacing adjustment between two neighbouring passenger shapes in a row, either order; 0 for pairs that
    // need none. The layout multiplies it by 15.
    static float GetKerning(StationType left, StationType right);
};
