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

std::optional<PeepArchive> PeepArchive::FromStream(BinaryReader& reader) {
    PeepArchive archive;
    archive.id = reader.ReadInt32();
    RecordChecks::InRange(reader, archive.id, 0, INT32_MAX);
    archive.type = RecordChecks::ReadShape(reader, false);
    archive.index = reader.ReadInt32();
    RecordChecks::InRange(reader, archive.index, -1, INT32_MAX);
    archive.stationAbandonTime = RecordChecks::ReadFinite(reader);
    if (!reader.Ok()) {
        return std::nullopt;
    }
    return archive;
}
