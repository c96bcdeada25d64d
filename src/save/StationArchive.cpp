/*
 * Writes one station to a binary stream and reads it back with checks. The two functions mirror
 * each other field by field, so a field added, removed or moved in one has to change in the other.
 * Reading does not stop at a bad value: it goes on with a failed reader, whose state is tested
 * before the lists are read and again at the end, where a failure discards the whole record.
 */
#include "save/StationArchive.h"

#include "base/BinaryWriter.h"
#include "base/Debug.h"
#include "save/RecordChecks.h"

#include <cmath>

// The vector comes into being with the first direction, so a station without one stays absent
// rather than empty, which operator== would count as different.
void StationArchive::AddFerryDirection(CardinalDirection direction) {
    if (!ferryDirections) {
        ferryDirections.emplace();
    }
    ferryDirections->push_back(direction);
}

bool StationArchive::ToStream(BinaryWriter& writer) const {
    writer.WriteInt32(id);
    writer.WriteInt32(static_cast<std::int32_t>(originalType));
    writer.WriteInt32(static_cast<std::int32_t>(scheduledType));
    writer.WriteSingle(scheduledTypeChangeTime);
    writer.WriteSingle(position.x);
    writer.WriteSingle(position.y);
    writer.WriteInt32(activeHour);
    writer.WriteBool(isInterchange);
    writer.WriteBool(isOvercrowding);
    writer.WriteSingle(overcrowdTimer);
    writer.WriteBool(pendingDeletion);
    writer.WriteBool(arePeepSpawnsBoosted);
    writer.WriteBool(areSpawnsSuppressed);
    // An absent list is written as count 0. Reading 0 makes no call to AddFerryDirection, so the
    // list comes back absent.
    if (ferryDirections) {
        writer.WriteInt32(static_cast<std::int32_t>(ferryDirections->size()));
        for (CardinalDirection direction : *ferryDirections) {
            writer.WriteInt32(static_cast<std::int32_t>(direction));
        }
    } else {
        writer.WriteInt32(0);
    }
    writer.WriteInt32(static_cast<std::int32_t>(peeps.size()));
    for (const PeepArchive& peep : peeps) {
        peep.ToStream(writer);
    }
    return true;
}

std::optional<StationArchive> StationArchive::FromStream(BinaryReader& reader) {
    StationArchive archive;
    archive.id = reader.ReadInt32();
    RecordChecks::InRange(reader, archive.id, 0, INT32_MAX);
    archive.originalType = RecordChecks::ReadShape(reader, false);
    archive.scheduledType = RecordChecks::ReadShape(reader, true);
    archive.scheduledTypeChangeTime = RecordChecks::ReadFinite(reader);
    archive.position.x = reader.ReadSingle();
    archive.position.y = reader.ReadSingle();
    // Written as a negated <= because comparisons with NaN are false, so a NaN coordinate is
    // refused too. Testing Ok() first avoids logging a position from a record that has already
    // failed.
    if (reader.Ok() && !(std::fabs(archive.position.x) <= RecordChecks::MaxCoordinate &&
                         std::fabs(archive.position.y) <= RecordChecks::MaxCoordinate)) {
        Veldra::Debug::Log("StationArchive: Station {0} stands at ({1}, {2}), outside every city.", archive.id,
                           archive.position.x, archive.position.y);
        reader.Fail();
    }
    archive.activeHour = reader.ReadInt32();
    RecordChecks::InRange(reader, archive.activeHour, -1, INT32_MAX);
    archive.isInterchange = reader.ReadBool();
    archive.isOvercrowding = reader.ReadBool();
    archive.overcrowdTimer = RecordChecks::ReadFinite(reader);
    archive.pendingDeletion = reader.ReadBool();
    archive.arePeepSpawnsBoosted = reader.ReadBool();
    archive.areSpawnsSuppressed = reader.ReadBool();
    int directionCount = reader.ReadCount(MaxFerryDirections, 4);
    for (int i = 0; i < directionCount && reader.Ok(); ++i) {
        std::int32_t raw = reader.ReadInt32();
        // Checked before the cast, so that just 0 to 7 become directions: 7 is added, 8 is not.
        if (RecordChecks::InRange(reader, raw, 0, 7)) {
            archive.AddFerryDirection(static_cast<CardinalDirection>(raw));
        }
    }
    int peepCount = reader.ReadCount(MaxPeeps, PeepArchive::Bytes);
    if (reader.Ok()) {
        PeepArchive::ReadList(reader, static_cast<std::size_t>(peepCount), archive.peeps);
    }
    if (!reader.Ok()) {
        return std::nullopt;
    }
    return archive;
}
