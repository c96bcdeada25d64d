#include "content/LineDefinition.h"

#include "app/Debug.h"
#include "save/BinaryReader.h"
#include "save/BinaryWriter.h"

bool LineDefinition::ToStream(BinaryWriter& writer) const {
    writer.WriteInt32(lineIndex);
    writer.WriteInt32(static_cast<std::int32_t>(links.size()));
    for (const auto& stop : links) {
        stop.ToStream(writer);
    }
    return true;
}

std::optional<LineDefinition> LineDefinition::FromStream(BinaryReader& reader) {
    LineDefinition definition;
    definition.lineIndex = reader.ReadInt32();
    int count = reader.ReadCount(MaxStops, LinkStopDefinition::MinRecordBytes);
    if (reader.Failed()) {
        return std::nullopt;
    }
    definition.links.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto stop = LinkStopDefinition::FromStream(reader);
        if (!stop) {
            return std::nullopt;
        }
        definition.links.push_back(std::move(*stop));
    }
    return definition;
}
