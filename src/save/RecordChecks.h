#pragma once
// Checks shared by the saved-game record readers: a failed check fails the reader, so that the record is
// refused as a whole.

#include "base/BinaryReader.h"
#include "content/StationType.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace RecordChecks {

// Station slots of a city; a station id read from a record must name one.
constexpr int MaxStationId = 127;
// Largest id a record may give an object that the city numbers from a counter (links, trains, cars): the
// restored counter goes on from one above it for the rest of the game (end bars alone take two at once), so an
// id near INT32_MAX would leave it no room. A game hands out far fewer than this.
constexpr int MaxCounterId = 1 << 30;

// Fails the reader unless `condition` holds; returns it.
inline bool Require(BinaryReader& reader, bool condition) {
    if (!condition) {
        reader.Fail();
    }
    return condition;
}

// Adds `id` to the sorted list unless it is there already; returns whether it was new. A record's ids are
// checked this way (a few hundred at most) without a node per id.
inline bool InsertNewId(std::vector<int>& sortedIds, int id) {
    auto at = std::lower_bound(sortedIds.begin(), sortedIds.end(), id);
    if (at != sortedIds.end() && *at == id) {
        return false;
    }
    sortedIds.insert(at, id);
    return true;
}

// Fails the reader unless `value` lies in [low, high]; returns whether it does.
inline bool InRange(BinaryReader& reader, std::int64_t value, std::int64_t low, std::int64_t high) {
    return Require(reader, value >= low && value <= high);
}

// A stored float that must be a number (not NaN, not infinite); returns it.
inline float Finite(BinaryReader& reader, float value) {
    Require(reader, std::isfinite(value));
    return value;
}

// Reads a float that must be a number within [low, high].
inline float ReadSingleIn(BinaryReader& reader, float low, float high) {
    const float value = reader.ReadSingle();
    Require(reader, std::isfinite(value) && value >= low && value <= high);
    return value;
}

inline float ReadFinite(BinaryReader& reader) {
    return Finite(reader, reader.ReadSingle());
}

// `count` floats as ReadSingle reads them one by one, into `values` (replaced); on a short record the reader
// fails and `values` is left empty. The record is little-endian, as the machines the game runs on: there the
// bytes are the floats and go over at once (a saved game holds tens of thousands).
inline void ReadSingles(BinaryReader& reader, std::size_t count, std::vector<float>& values) {
    values.clear();
    if constexpr (std::endian::native == std::endian::little) {
        if (count == 0 || !reader.Ok()) {
            return;
        }
        if (count > reader.Remaining() / sizeof(float)) {
            reader.Fail();
            return;
        }
        const std::vector<std::uint8_t> bytes = reader.ReadBytes(count * sizeof(float));
        values.resize(count);
        std::memcpy(values.data(), bytes.data(), bytes.size());
    } else {
        values.reserve(count);
        for (std::size_t i = 0; i < count && reader.Ok(); ++i) {
            values.push_back(reader.ReadSingle());
        }
        if (!reader.Ok()) {
            values.clear();
        }
    }
}

// City coordinates a saved position may hold: the built-in maps span a few thousand units, so this is far
// beyond every city's extent and keeps distances and areas worked out from positions well inside a float.
constexpr float MaxCoordinate = 1.0e5f;

// Clock seconds a saved game may stand at: a day is 20 s, so this is far beyond any game played, and every
// day and hour counted from it fits an int32.
constexpr float MaxClockTime = 1.0e8f;

// Exactly one shape flag (NONE too when `allowNone`).
inline StationType ReadShape(BinaryReader& reader, bool allowNone) {
    std::int32_t raw = reader.ReadInt32();
    StationType type = static_cast<StationType>(raw);
    bool single = StationTypes::GetIndexForStationType(type) != StationTypeIndex::NONE;
    if (!Require(reader, single || (allowNone && raw == 0))) {
        return StationType::NONE;
    }
    return type;
}

} // namespace RecordChecks
