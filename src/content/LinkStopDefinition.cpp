#include "content/LinkStopDefinition.h"

#include "app/Debug.h"
#include "save/BinaryReader.h"
#include "save/BinaryWriter.h"

namespace {

bool IsValidDirection(std::int32_t raw) { return raw >= -1 && raw <= 7; }

} // namespace

const LinkStopConfiguration& LinkStopDefinition::GetConfig(int index) const {
    if (index != 0 && index != 1) {
        Veldra::Debug::Assert(false, "LinkStopDefinition: No configuration {0}.", index);
        return configurations[0];
    }
    return configurations[static_cast<std::size_t>(index)];
}

void LinkStopDefinition::SetConfig(int index, LinkStopConfiguration value) {
    if (index != 0 && index != 1) {
        Veldra::Debug::Assert(false, "LinkStopDefinition: No configuration {0}.", index);
        return;
    }
    configurations[static_cast<std::size_t>(index)] = value;
}

bool LinkStopDefinition::ToStream(BinaryWriter& writer) const {
    writer.WriteString(tag);
    for (const auto& config : configurations) {
        writer.WriteInt32(static_cast<std::int32_t>(config.Direction()));
        writer.WriteInt32(config.Platform());
    }
    return true;
}

std::optional<LinkStopDefinition> LinkStopDefinition::FromStream(BinaryReader& reader) {
    LinkStopDefinition definition;
    definition.tag = reader.ReadString();
    for (auto& config : definition.configurations) {
        std::int32_t direction = reader.ReadInt32();
        std::int32_t platform = reader.ReadInt32();
        if (!IsValidDirection(direction)) {
            reader.Fail();
        }
        config = LinkStopConfiguration(static_cast<CardinalDirection>(direction), platform);
    }
    if (reader.Failed()) {
        return std::nullopt;
    }
    return definition;
}
