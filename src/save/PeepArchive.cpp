/*
 * Writes a passenger record and reads it back, singly or as a list. Both ways of reading go
 * through the one helper Read, so they accept and refuse the same records.
 */
#include "save/PeepArchive.h"

#include "base/BinaryWriter.h"
#include "save/RecordChecks.h"

bool PeepArchive::ToStream(BinaryWriter& writer) const {
    writer.WriteInt32(id);
    writer.WriteInt32(static_cast<std::int32_t>(type));
    writer.WriteInt32(index);
    writer.WriteSingle(stationAbandonTime);
    return true;
}

namespace {
// One record's fields into `archive`; false (and a failed reader) for one FromStream refuses.
bool Read(BinaryReader& reader, PeepArchive& archive) {
    const std::int32_t id = reader.ReadInt32();
    RecordChecks::InRange(reader, id, 0, INT32_MAX);
    archive.SetId(id);
    archive.SetType(RecordChecks::ReadShape(reader, false));
    const std::int32_t index = reader.ReadInt32();
    RecordChecks::InRange(reader, index, -1, INT32_MAX);
    archive.SetIndex(index);
    archive.SetStationAbandonTime(RecordChecks::ReadFinite(reader));
    return reader.Ok();
}
} // namespace

std::optional<PeepArchive> PeepArchive::FromStream(BinaryReader& reader) {
    PeepArchive archive;
    if (!Read(reader, archive)) {
        return std::nullopt;
    }
    return archive;
}

bool PeepArchive::ReadList(BinaryReader& reader, std::size_t count, std::vector<PeepArchive>& peeps) {
    // The list is sized before a single record is read, so the caller must have bounded `count`.
    // After a failure `peeps` still has `count` entries, the unread ones at their defaults, and
    // has to be discarded.
    peeps.resize(count);
    for (PeepArchive& peep : peeps) {
        if (!Read(reader, peep)) {
            return false;
        }
    }
    return reader.Ok();
}
