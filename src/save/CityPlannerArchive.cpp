/*
 * Writes and reads the planner's state in one fixed order: the last spawn time, the number of
 * boost times, then the times themselves.
 */
#include "save/CityPlannerArchive.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "save/RecordChecks.h"

bool CityPlannerArchive::ToStream(BinaryWriter& writer) const {
    writer.WriteSingle(lastStationSpawnTime);
    writer.WriteInt32(static_cast<std::int32_t>(peepSpawnBoostTimes.size()));
    for (float time : peepSpawnBoostTimes) {
        writer.WriteSingle(time);
    }
    return true;
}

std::optional<CityPlannerArchive> CityPlannerArchive::FromStream(BinaryReader& reader) {
    CityPlannerArchive archive;
    archive.lastStationSpawnTime = RecordChecks::ReadFinite(reader);
    int count = reader.ReadCount(MaxBoostTimes, 4);
    archive.peepSpawnBoostTimes.reserve(static_cast<std::size_t>(count));
    // The loop does not stop at a failed read; the count is bounded, and the check below rejects
    // the whole record.
    for (int i = 0; i < count; ++i) {
        archive.peepSpawnBoostTimes.push_back(RecordChecks::ReadFinite(reader));
    }
    if (!reader.Ok()) {
        return std::nullopt;
    }
    return archive;
}
