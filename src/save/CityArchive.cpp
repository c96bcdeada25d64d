/*
 * Writes a city record to a binary stream and reads it back in the same field order, with nested
 * records handling their own parts. The stream carries no field names, so a change of order or
 * type on one side must be made on the other. Reading gathers errors in the reader's state: a
 * failed check marks the reader, the loops stop, and the test at the end discards the whole
 * record.
 */
#include "save/CityArchive.h"

#include "base/BinaryWriter.h"
#include "base/Debug.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "save/RecordChecks.h"

// A definition's own id wins over the one passed in, which counts only when the definition is
// null.
CityArchive::CityArchive(const CityDefinition* cityDefinition, std::string id)
    : definition(cityDefinition), definitionId(cityDefinition ? cityDefinition->Id() : std::move(id)) {}

bool CityArchive::ToStream(BinaryWriter& writer) const {
    writer.WriteString(definition ? definition->Id() : definitionId);
    planner.ToStream(writer);
    writer.WriteSingle(time);
    writer.WriteSingle(origin.x);
    writer.WriteSingle(origin.y);
    writer.WriteSingle(cityCentre.x);
    writer.WriteSingle(cityCentre.y);
    writer.WriteInt32(tripCount);
    writer.WriteInt32(static_cast<std::int32_t>(stations.size()));
    for (const StationArchive& station : stations) {
        station.ToStream(writer);
    }
    writer.WriteInt32(static_cast<std::int32_t>(lines.size()));
    for (const LineArchive& line : lines) {
        line.ToStream(writer);
    }
    return true;
}

std::unique_ptr<CityArchive> CityArchive::FromStream(BinaryReader& reader) {
    return FromStream(reader,
                      [](std::string_view id) -> const CityDefinition* { return CityDatabase::Instance().Item(id); });
}

std::unique_ptr<CityArchive> CityArchive::FromStream(BinaryReader& reader, const CityLookup& lookup) {
    std::string id = reader.ReadString();
    if (!reader.Ok()) {
        return nullptr;
    }
    auto archive = std::make_unique<CityArchive>(lookup ? lookup(id) : nullptr, id);
    // Keeps the id exactly as read, since the constructor prefers the definition's. ToStream still
    // writes the definition's id when there is one.
    archive->definitionId = id;
    // A planner that does not read is not handled here, because the reader has then failed and the
    // final check returns null.
    if (std::optional<CityPlannerArchive> planner = CityPlannerArchive::FromStream(reader)) {
        archive->planner = std::move(*planner);
    }
    archive->time = RecordChecks::ReadSingleIn(reader, 0.0f, RecordChecks::MaxClockTime);
    archive->origin.x = RecordChecks::ReadFinite(reader);
    archive->origin.y = RecordChecks::ReadFinite(reader);
    archive->cityCentre.x = RecordChecks::ReadFinite(reader);
    archive->cityCentre.y = RecordChecks::ReadFinite(reader);
    archive->tripCount = reader.ReadInt32();
    int stationCount = reader.ReadCount(MaxStations, 43);
    archive->stations.reserve(static_cast<std::size_t>(stationCount));
    std::vector<int> ids;
    ids.reserve(static_cast<std::size_t>(stationCount));
    for (int i = 0; i < stationCount && reader.Ok(); ++i) {
        if (std::optional<StationArchive> station = StationArchive::FromStream(reader)) {
            // A repeated station id fails the reader. The station is still added below, but the
            // archive is dropped at the end.
            RecordChecks::Require(reader, RecordChecks::InsertNewId(ids, station->Id()));
            archive->stations.push_back(std::move(*station));
        }
    }
    int lineCount = reader.ReadCount(MaxLines, 20);
    archive->lines.reserve(static_cast<std::size_t>(lineCount));
    for (int i = 0; i < lineCount && reader.Ok(); ++i) {
        if (std::optional<LineArchive> line = LineArchive::FromStream(reader)) {
            // A line's index picks its colour among the city's lines; -1 is a line that holds no index.
            if (archive->definition && line->Index() >= archive->definition->LineCount()) {
                // In a city of 7 lines index 6 passes and 7 ends up here. Without a definition
                // there is no line count to compare with, so the index goes unchecked.
                Veldra::Debug::Log("CityArchive: Line {0} lies beyond the {1} lines of {2}.", line->Index(),
                                   archive->definition->LineCount(), id);
                reader.Fail();
            }
            archive->lines.push_back(std::move(*line));
        }
    }
    if (!reader.Ok()) {
        return nullptr;
    }
    return archive;
}
