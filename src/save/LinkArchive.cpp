/*
 * Stores and restores a link with its two stop records, the link's own fields first, then stop 0
 * and stop 1. LinkArchive::FromStream hands its reader on to LinkStopArchive::FromStream, so a
 * malformed stop fails the link too. A record is returned only while that reader is still Ok.
 */
#include "save/LinkArchive.h"

#include "base/BinaryWriter.h"
#include "base/Debug.h"
#include "save/RecordChecks.h"

bool LinkStopArchive::ToStream(BinaryWriter& writer) const {
    writer.WriteInt32(stationId);
    writer.WriteInt32(static_cast<std::int32_t>(configuration.Direction()));
    writer.WriteInt32(configuration.Platform());
    writer.WriteInt32(connectedLinkId);
    return true;
}

std::optional<LinkStopArchive> LinkStopArchive::FromStream(BinaryReader& reader) {
    LinkStopArchive archive;
    archive.stationId = reader.ReadInt32();
    RecordChecks::InRange(reader, archive.stationId, 0, RecordChecks::MaxStationId);
    std::int32_t direction = reader.ReadInt32();
    // The bounds rely on NONE and NORTHWEST being the lowest and highest directions; a value added
    // beyond either would be refused until they change.
    RecordChecks::InRange(reader, direction, static_cast<std::int32_t>(CardinalDirection::NONE),
                          static_cast<std::int32_t>(CardinalDirection::NORTHWEST));
    std::int32_t platform = reader.ReadInt32();
    RecordChecks::InRange(reader, platform, MinPlatform, MaxPlatform);
    // The cast may see a number that the check above has just refused; the record is then dropped
    // by the Ok test below.
    archive.configuration = LinkStopConfiguration(static_cast<CardinalDirection>(direction), platform);
    archive.connectedLinkId = reader.ReadInt32();
    RecordChecks::InRange(reader, archive.connectedLinkId, -1, RecordChecks::MaxCounterId);
    if (!reader.Ok()) {
        return std::nullopt;
    }
    return archive;
}

bool LinkArchive::ToStream(BinaryWriter& writer) const {
    writer.WriteInt32(id);
    writer.WriteInt32(static_cast<std::int32_t>(type));
    writer.WriteInt32(static_cast<std::int32_t>(state));
    writer.WriteBool(hasCrossing);
    stops[0].ToStream(writer);
    stops[1].ToStream(writer);
    return true;
}

std::optional<LinkArchive> LinkArchive::FromStream(BinaryReader& reader) {
    LinkArchive archive;
    archive.id = reader.ReadInt32();
    RecordChecks::InRange(reader, archive.id, 0, RecordChecks::MaxCounterId);
    std::int32_t type = reader.ReadInt32();
    RecordChecks::InRange(reader, type, 0, 1);
    archive.type = static_cast<LinkType>(type);
    std::int32_t state = reader.ReadInt32();
    // The two states are tested by name, not as a range, so another LinkState value is refused
    // wherever it lies in the enumeration.
    RecordChecks::Require(reader, state == static_cast<std::int32_t>(LinkState::ACTIVE) ||
                                      state == static_cast<std::int32_t>(LinkState::MOTHBALLED));
    archive.state = static_cast<LinkState>(state);
    archive.hasCrossing = reader.ReadBool();
    for (LinkStopArchive& stop : archive.stops) {
        if (std::optional<LinkStopArchive> read = LinkStopArchive::FromStream(reader)) {
            stop = *read;
        }
    }
    // Ok is asked first: after a failed stop read both stops may still hold the default station 0
    // and would be logged as a link to itself, hiding the real cause.
    if (reader.Ok() && archive.stops[0].StationId() == archive.stops[1].StationId()) {
        // No length, so no track to lay or run on.
        Veldra::Debug::Log("LinkArchive: Link {0} runs from station {1} to itself.", archive.id,
                           archive.stops[0].StationId());
        reader.Fail();
    }
    if (!reader.Ok()) {
        return std::nullopt;
    }
    return archive;
}
