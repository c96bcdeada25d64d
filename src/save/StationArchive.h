#pragma once
// The saved record of one station. Layout: id, original type, scheduled type (int32 each), scheduled change
// time (float), position (2 floats), active hour (int32), interchange, overcrowding (bools), overcrowd timer
// (float), pending deletion, boosted, suppressed (bools), ferry directions (count, int32 each), waiting
// passengers (count, PeepArchive each).

#include "content/StationType.h"
#include "engine/Vector2.h"
#include "math/CardinalDirection.h"
#include "save/PeepArchive.h"

#include <memory>
#include <optional>
#include <vector>

class BinaryReader;
class BinaryWriter;

class StationArchive {
public:
    // Bounds of what a record may hold: a station shows at most a few dozen passengers, and has eight directions.
    static constexpr int MaxPeeps = 4096;
    static constexpr int MaxFerryDirections = 8;

    int Id() const { return id; }
    void SetId(int value) { id = value; }
    StationType OriginalType() const { return originalType; }
    void SetOriginalType(StationType value) { originalType = value; }
    // NONE when no change is scheduled.
    StationType ScheduledType() const { return scheduledType; }
    void SetScheduledType(StationType value) { scheduledType = value; }
    float ScheduledTypeChangeTime() const { return scheduledTypeChangeTime; }
    void SetScheduledTypeChangeTime(float value) { scheduledTypeChangeTime = value; }
    Vector2 Position() const { return position; }
    void SetPosition(Vector2 value) { position = value; }
    // -1 in a sandbox game.
    int ActiveHour() const { return activeHour; }
    void SetActiveHour(int value) { activeHour = value; }
    bool IsInterchange() const { return isInterchange; }
    void SetIsInterchange(bool value) { isInterchange = value; }
    bool IsOvercrowding() const { return isOvercrowding; }
    void SetIsOvercrowding(bool value) { isOvercrowding = value; }
    float OvercrowdTimer() const { return overcrowdTimer; }
    void SetOvercrowdTimer(float value) { overcrowdTimer = value; }
    bool PendingDeletion() const { return pendingDeletion; }
    void SetPendingDeletion(bool value) { pendingDeletion = value; }
    bool ArePeepSpawnsBoosted() const { return arePeepSpawnsBoosted; }
    void SetArePeepSpawnsBoosted(bool value) { arePeepSpawnsBoosted = value; }
    bool AreSpawnsSuppressed() const { return areSpawnsSuppressed; }
    void SetAreSpawnsSuppressed(bool value) { areSpawnsSuppressed = value; }

    // Absent when the station touches no water.
    const std::optional<std::vector<CardinalDirection>>& FerryDirections() const { return ferryDirections; }
    void AddFerryDirection(CardinalDirection direction);

    void AddPeep(const PeepArchive& peep) { peeps.push_back(peep); }
    const PeepArchive& GetPeep(int index) const { return peeps.at(static_cast<std::size_t>(index)); }
    int PeepCount() const { return static_cast<int>(peeps.size()); }

    bool ToStream(BinaryWriter& writer) const;
    // Nothing (and a failed reader) for a short record, a negative id, a type that is not one shape (NONE
    // allowed for the scheduled type), a position or time that is no number, an active hour below -1, a
    // direction outside NORTH..NORTHWEST, a count out of bounds or a malformed passenger. Ids of 128 and above are kept
    // for the city to repair.
    static std::optional<StationArchive> FromStream(BinaryReader& reader);

    bool operator==(const StationArchive&) const = default;

private:
    int id = 0;
    StationType originalType = StationType::NONE;
    StationType scheduledType = StationType::NONE;
    float scheduledTypeChangeTime = 0.0f;
    Vector2 position;
    int activeHour = 0;
    bool isInterchange = false;
    bool isOvercrowding = false;
    float overcrowdTimer = 0.0f;
    bool pendingDeletion = false;
    bool arePeepSpawnsBoosted = false;
    bool areSpawnsSuppressed = false;
    std::optional<std::vector<CardinalDirection>> ferryDirections;
    std::vector<PeepArchive> peeps;
};
