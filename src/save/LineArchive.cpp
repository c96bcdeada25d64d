/*
 * Writes one line record field by field, reads it back in the same order and compares two of them.
 * A failed range check marks the shared reader as failed but does not leave the function; the
 * loops stop on Ok, and a single test at the end turns the failure into an empty result, so no
 * half-read record gets out.
 */
#include "save/LineArchive.h"

#include "base/BinaryWriter.h"
#include "save/RecordChecks.h"

bool LineArchive::ToStream(BinaryWriter& writer) const {
    writer.WriteInt32(index);
    writer.WriteInt32(loopingLinkId);
    writer.WriteInt32(loopingLinkStopIndex);
    writer.WriteInt32(static_cast<std::int32_t>(links.size()));
    for (const LinkArchive& link : links) {
        link.ToStream(writer);
    }
    writer.WriteInt32(static_cast<std::int32_t>(trains.size()));
    for (const TrainArchive& train : trains) {
        train.ToStream(writer);
    }
    return true;
}

std::optional<LineArchive> LineArchive::FromStream(BinaryReader& reader) {
    LineArchive archive;
    archive.index = reader.ReadInt32();
    RecordChecks::InRange(reader, archive.index, -1, MaxLineIndex);
    archive.loopingLinkId = reader.ReadInt32();
    RecordChecks::InRange(reader, archive.loopingLinkId, -1, RecordChecks::MaxCounterId);
    archive.loopingLinkStopIndex = reader.ReadInt32();
    RecordChecks::InRange(reader, archive.loopingLinkStopIndex, -1, 1);
    // A link takes 45 bytes (13 plus two stops of 16), so ReadCount can be given an exact size.
    // Trains vary in length, which is why their count below is given a minimum.
    int linkCount = reader.ReadCount(MaxLinks, LinkArchive::Bytes);
    archive.links.reserve(static_cast<std::size_t>(linkCount));
    for (int i = 0; i < linkCount && reader.Ok(); ++i) {
        if (std::optional<LinkArchive> link = LinkArchive::FromStream(reader)) {
            archive.links.push_back(*link);
        }
    }
    int trainCount = reader.ReadCount(MaxTrains, TrainArchive::MinBytes);
    archive.trains.reserve(static_cast<std::size_t>(trainCount));
    for (int i = 0; i < trainCount && reader.Ok(); ++i) {
        if (std::optional<TrainArchive> train = TrainArchive::FromStream(reader)) {
            archive.trains.push_back(std::move(*train));
        }
    }
    if (!reader.Ok()) {
        return std::nullopt;
    }
    return archive;
}

bool LineArchive::operator==(const LineArchive& other) const {
    if (index != other.index || loopingLinkId != other.loopingLinkId ||
        loopingLinkStopIndex != other.loopingLinkStopIndex || links.size() != other.links.size()) {
        return false;
    }
    // The sizes already match and ids are taken to be unique within a line, so finding each link
    // of one side in the other is enough. Links 1, 2 equal links 2, 1; the same id with a
    // different state ends the comparison as unequal.
    for (const LinkArchive& link : links) {
        bool matched = false;
        for (const LinkArchive& candidate : other.links) {
            if (candidate.Id() == link.Id()) {
                matched = candidate == link;
                break;
            }
        }
        if (!matched) {
            return false;
        }
    }
    return true;
}
