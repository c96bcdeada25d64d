#pragma once
// One step of a city's station-spawn schedule: how many days it spans, how much its spawn times are randomised
// (0 to 1) and which station types it spawns, in order.
// Binary record: days (int32), randomness (float), type count (int32), each type (int32).

#include "content/StationType.h"
#include "base/JSON.h"

#include <optional>
#include <vector>

class BinaryReader;
class BinaryWriter;

class ScheduleDefinition {
public:
    // Bounds the type count a record may claim.
    static constexpr int MaxTypes = 1024;

    ScheduleDefinition() = default;

    int NumDays() const { return numDays; }
    void SetNumDays(int value) { numDays = value; }
    float Randomness() const { return randomness; }
    void SetRandomness(float value) { randomness = value; }
    const std::vector<StationType>& Types() const { return types; }
    void SetTypes(std::vector<StationType> value) { types = std::move(value); }

    bool ToStream(BinaryWriter& writer) const;
    // Nothing on a short record, a type count outside 0..MaxTypes or a type with bits no shape uses.
    static std::optional<ScheduleDefinition> FromStream(BinaryReader& reader);

    // Content form, unchecked; a "types" element that is no text raises.
    static ScheduleDefinition FromJSON(const JSON::Dictionary& dictionary);
    // A user-made step: bad values are logged and fall back; nothing when no type is left. A "types" element
    // that is no text raises ContentError, which rejects the whole city.
    static std::optional<ScheduleDefinition> FromUGC(const JSON::Dictionary& dictionary);

private:
    int numDays = 0;
    float randomness = 0.0f;
    std::vector<StationType> types;
};
