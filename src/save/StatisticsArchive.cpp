/*
 * Saves the ring of statistics with its start and length, and reads it back. Reading does not
 * demand a full ring of values, so RestoreInto copes with a different size.
 */
#include "save/StatisticsArchive.h"

#include "base/BinaryWriter.h"
#include "save/RecordChecks.h"

#include <algorithm>

void StatisticsArchive::RestoreInto(std::vector<float>& ring) const {
    // The smaller size keeps the copy inside both vectors: 4,000 saved values fill the front of a
    // 4,015-value ring, whose last 15 keep their contents.
    std::size_t count = std::min(ring.size(), statistics.size());
    std::copy_n(statistics.begin(), count, ring.begin());
}

bool StatisticsArchive::ToStream(BinaryWriter& writer) const {
    writer.WriteInt32(static_cast<std::int32_t>(statistics.size()));
    for (float value : statistics) {
        writer.WriteSingle(value);
    }
    writer.WriteInt32(start);
    writer.WriteInt32(length);
    return true;
}

std::optional<StatisticsArchive> StatisticsArchive::FromStream(BinaryReader& reader) {
    StatisticsArchive archive;
    int count = reader.ReadCount(MaxValues, 4);
    RecordChecks::ReadSingles(reader, static_cast<std::size_t>(count), archive.statistics);
    archive.start = reader.ReadInt32();
    RecordChecks::InRange(reader, archive.start, 0, DayCount - 1);
    archive.length = reader.ReadInt32();
    RecordChecks::InRange(reader, archive.length, 0, DayCount);
    if (!reader.Ok()) {
        return std::nullopt;
    }
    return archive;
}
