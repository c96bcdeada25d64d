#include "content/StationSpawnDefinition.h"

#include "app/Debug.h"
#include "save/BinaryReader.h"
#include "save/BinaryWriter.h"

bool StationSpawnDefinition::ToStream(BinaryWriter& writer) const {
    writer.WriteInt32(static_cast<std::int32_t>(type));
    writer.WriteSingle(weight);
    writer.WriteInt32(maximum);
    writer.WriteInt32(activeDay);
    return true;
}

std::optional<StationSpawnDefinition> StationSpawnDefinition::FromStream(BinaryReader& reader) {
    StationSpawnDefinition definition;
    std::int32_t rawType = reader.ReadInt32();
    definition.weight = reader.ReadSingle();
    definition.maximum = reader.ReadInt32();
    definition.activeDay = reader.ReadInt32();
    if (!IsValidStationTypeMask(rawType)) {
        reader.Fail();
    }
    if (reader.Failed()) {
        return std::nullopt;
    }
    definition.type = static_cast<StationType>(rawType);
    return definition;
}
