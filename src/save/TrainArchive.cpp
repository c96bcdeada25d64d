/*
 * Writes and reads a train together with its cars, each car carrying its own passengers. The train
 * functions call the car functions, and reading must follow the order of writing exactly. A bad
 * value marks the reader as failed instead of returning at once, so one test at the end decides
 * whether a record comes back.
 */
#include "save/TrainArchive.h"

#include "base/BinaryWriter.h"
#include "save/RecordChecks.h"

#include <cmath>

bool RailcarArchive::ToStream(BinaryWriter& writer) const {
    writer.WriteInt32(id);
    writer.WriteInt32(static_cast<std::int32_t>(peeps.size()));
    for (const PeepArchive& peep : peeps) {
        peep.ToStream(writer);
    }
    return true;
}

std::optional<RailcarArchive> RailcarArchive::FromStream(BinaryReader& reader) {
    RailcarArchive archive;
    archive.id = reader.ReadInt32();
    RecordChecks::InRange(reader, archive.id, 0, RecordChecks::MaxCounterId);
    int count = reader.ReadCount(MaxPeeps, PeepArchive::Bytes);
    // The passenger list is read just when the id and the count were both accepted.
    if (reader.Ok()) {
        PeepArchive::ReadList(reader, static_cast<std::size_t>(count), archive.peeps);
    }
    if (!reader.Ok()) {
        return std::nullopt;
    }
    return archive;
}

// A train without cars takes 29 bytes: 12 for three int32, 8 for two floats, 1 for the bool and 8
// for two more int32. MinBytes states this sum and has to follow any change of layout.
bool TrainArchive::ToStream(BinaryWriter& writer) const {
    writer.WriteInt32(id);
    writer.WriteInt32(linkId);
    writer.WriteInt32(static_cast<std::int32_t>(linkDirection));
    writer.WriteSingle(linkDistance);
    writer.WriteSingle(speed);
    writer.WriteBool(pendingDeletion);
    writer.WriteInt32(static_cast<std::int32_t>(assetType));
    writer.WriteInt32(static_cast<std::int32_t>(railcars.size()));
    for (const RailcarArchive& railcar : railcars) {
        railcar.ToStream(writer);
    }
    return true;
}

std::optional<TrainArchive> TrainArchive::FromStream(BinaryReader& reader) {
    TrainArchive archive;
    archive.id = reader.ReadInt32();
    RecordChecks::InRange(reader, archive.id, 0, RecordChecks::MaxCounterId);
    archive.linkId = reader.ReadInt32();
    // The lower bound is -1 here, not 0, because a train whose link was never set holds -1.
    RecordChecks::InRange(reader, archive.linkId, -1, RecordChecks::MaxCounterId);
    std::int32_t direction = reader.ReadInt32();
    RecordChecks::InRange(reader, direction, 0, 1);
    archive.linkDirection = static_cast<::LineDirection>(direction);
    archive.linkDistance = reader.ReadSingle();
    RecordChecks::Require(reader, std::isfinite(archive.linkDistance));
    archive.speed = reader.ReadSingle();
    RecordChecks::Require(reader, std::isfinite(archive.speed));
    archive.pendingDeletion = reader.ReadBool();
    std::int32_t assetType = reader.ReadInt32();
    RecordChecks::Require(reader, IsLocomotiveKind(static_cast<::AssetType>(assetType)));
    archive.assetType = static_cast<::AssetType>(assetType);
    int count = reader.ReadCount(MaxRailcars, RailcarArchive::MinBytes);
    // Runs even after a failure, so it needs a count that is not negative: cast to size_t, -1
    // would become a huge size and reserve would throw.
    archive.railcars.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count && reader.Ok(); ++i) {
        if (std::optional<RailcarArchive> railcar = RailcarArchive::FromStream(reader)) {
            archive.railcars.push_back(std::move(*railcar));
        }
    }
    if (!reader.Ok()) {
        return std::nullopt;
    }
    return archive;
}
