#pragma once
// The kinds of upgrade. Per-kind counters are arrays of AssetType::Count cells indexed by the kind's value, so
// every value read from outside data is checked with IsValidAssetType before it is used as an index.

#include "engine/EnumTable.h"

#include <cstdint>

enum class AssetType : std::int32_t {
    None = 0,
    Line = 1,
    Locomotive = 2,
    Shinkansen = 3,
    Tram = 4,
    Ferry = 5,
    Carriage = 6,
    Crossing = 7,
    Interchange = 8,
    Bridge = 9,
    Count = 10,
};

template <> struct EnumInfo<AssetType> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<AssetType> entries[] = {
        {AssetType::None, "None"},
        {AssetType::Line, "Line"},
        {AssetType::Locomotive, "Locomotive"},
        {AssetType::Shinkansen, "Shinkansen"},
        {AssetType::Tram, "Tram"},
        {AssetType::Ferry, "Ferry"},
        {AssetType::Carriage, "Carriage"},
        {AssetType::Crossing, "Crossing"},
        {AssetType::Interchange, "Interchange"},
        {AssetType::Bridge, "Bridge"},
        {AssetType::Count, "Count"},
    };
};

constexpr int AssetTypeCount = static_cast<int>(AssetType::Count);

// The kinds that put another train on a line: a weekly offer's first row (upgrade group 0) holds only these.
constexpr bool IsLocomotiveKind(AssetType type) {
    return type == AssetType::Locomotive || type == AssetType::Shinkansen || type == AssetType::Tram;
}

// A real kind, None to Bridge: usable as an index into per-kind arrays. Count itself is not.
constexpr bool IsValidAssetType(std::int64_t raw) {
    return raw >= 0 && raw < AssetTypeCount;
}
constexpr bool IsValidAssetType(AssetType type) {
    return IsValidAssetType(static_cast<std::int64_t>(type));
}
constexpr int AssetIndex(AssetType type) {
    return static_cast<int>(type);
}
