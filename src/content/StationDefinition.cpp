#include "content/StationDefinition.h"

#include "save/BinaryReader.h"
#include "save/BinaryWriter.h"

bool StationDefinition::ToStream(BinaryWriter& writer) const {
    writer.WriteString(tag);
    writer.WriteInt32(static_cast<std::int32_t>(type));
    writer.WriteBool(position.has_value());
    if (position) {
        writer.WriteSingle(position->x);
        writer.WriteSingle(position->y);
    }
    writer.WriteSingle(rotation);
    writer.WriteBool(isGhost);
    return true;
}

std::optional<StationDefinition> StationDefinition::FromStream(BinaryReader& reader) {
    StationDefinition definition;
    definition.tag = reader.ReadString();
    std::int32_t rawType = reader.ReadInt32();
    if (reader.ReadBool()) {
        float x = reader.ReadSingle();
        float y = reader.ReadSingle();
        definition.position = Vector2(x, y);
    }
    definition.rotation = reader.ReadSingle();
    definition.isGhost = reader.ReadBool();
    if (!IsValidStationTypeMask(rawType)) {
        reader.Fail();
    }
    if (reader.Failed()) {
        return std::nullopt;
    }
    definition.type = static_cast<StationType>(rawType);
    return definition;
}
