#include "content/ScheduleDefinition.h"

#include "app/Debug.h"
#include "save/BinaryReader.h"
#include "save/BinaryWriter.h"

bool ScheduleDefinition::ToStream(BinaryWriter& writer) const {
    writer.WriteInt32(numDays);
    writer.WriteSingle(randomness);
    writer.WriteInt32(static_cast<std::int32_t>(types.size()));
    for (StationType type : types) {
        writer.WriteInt32(static_cast<std::int32_t>(type));
    }
    return true;
}

std::optional<ScheduleDefinition> ScheduleDefinition::FromStream(BinaryReader& reader) {
    ScheduleDefinition definition;
    definition.numDays = reader.ReadInt32();
    definition.randomness = reader.ReadSingle();
    int count = reader.ReadCount(MaxTypes, 4);
    if (reader.Failed()) {
        return std::nullopt;
    }
    definition.types.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::int32_t rawType = reader.ReadInt32();
        if (!IsValidStationTypeMask(rawType)) {
            reader.Fail();
        }
        if (reader.Failed()) {
            return std::nullopt;
        }
        definition.types.push_back(static_cast<StationType>(rawType));
    }
    return definition;
}
