#pragma once
// How one city area spawns one set of station types: the area's weight for them, the most stations of them it
// may hold, and the first day on which the entry applies.
// Binary record: type (int32), weight (float), maximum (int32), active day (int32).

#include "content/StationType.h"
#include "base/JSON.h"

#include <optional>

class BinaryReader;
class BinaryWriter;

class StationSpawnDefinition {
public:
    static constexpr std::size_t RecordBytes = 16;

    StationSpawnDefinition() = default;

    // The types the entry covers; any overlap matches.
    StationType Type() const { return type; }
    void SetType(StationType value) { type = value; }
    float Weight() const { return weight; }
    void SetWeight(float value) { weight = value; }
    // -1: no maximum.
    int Maximum() const { return maximum; }
    void SetMaximum(int value) { maximum = value; }
    // -1: from the start.
    int ActiveDay() const { return activeDay; }
    void SetActiveDay(int value) { activeDay = value; }

    bool ToStream(BinaryWriter& writer) const;
    // Nothing on a short record or a type with bits no shape uses.
    static std::optional<StationSpawnDefinition> FromStream(BinaryReader& reader);

    // Content form, unchecked; a missing "type" text raises.
    static StationSpawnDefinition FromJSON(const JSON::Dictionary& dictionary);
    // A user-made entry, never nothing: each bad value is logged and falls back. A missing "type" text raises
    // ContentError, which rejects the whole city.
    static StationSpawnDefinition FromUGC(const JSON::Dictionary& dictionary);

private:
    StationType type = StationType::NONE;
    float weight = 0.0f;
    int maximum = 0;
    int activeDay = 0;
};
