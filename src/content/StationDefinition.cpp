/*
 * Reads and writes the stations a city starts with, as a binary record or from content and
 * user-made JSON. ReadCommon holds the fields that both JSON readers treat alike; position and
 * type are read by each on its own, because FromUGC repairs what FromJSON takes unchecked.
 * ToStream and FromStream must keep the same field order, as the record carries no field names.
 */
#include "content/StationDefinition.h"

#include "base/Debug.h"
#include "content/ContentError.h"
#include "content/ContentParse.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"

#include <cctype>

namespace {
constexpr const char* NoTypeMessage = "StationDefinition: A station has no \"type\" text.";
} // namespace

bool StationDefinition::ToStream(BinaryWriter& writer) const {
    writer.WriteString(tag);
    writer.WriteInt32(static_cast<std::int32_t>(type));
    // The flag tells FromStream whether two floats follow. Without it, the reader would take the
    // rotation for an x coordinate.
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
    // The type is checked only after the whole record has been read, so one test of Failed covers
    // a short record and a bad type alike. The cast to StationType waits until the value has
    // passed.
    if (!IsValidStationTypeMask(rawType)) {
        reader.Fail();
    }
    if (reader.Failed()) {
        return std::nullopt;
    }
    definition.type = static_cast<StationType>(rawType);
    return definition;
}

namespace {

void ReadCommon(StationDefinition& definition, const JSON::Dictionary& dictionary) {
    definition.SetRotation(dictionary.GetFloat("rotation", 0.0f));
    // Without a "tag" text the tag stays empty, which means an unnamed station.
    if (auto tag = dictionary.GetString("tag")) {
        definition.SetTag(*tag);
    }
    definition.SetIsInterchange(dictionary.GetBool("interchange"));
    definition.SetIsInvincible(dictionary.GetBool("invincible"));
    definition.SetIsGhost(dictionary.GetBool("ghost"));
}

std::string Lower(std::string text) {
    for (char& c : text) {
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char can hold for non-ASCII bytes.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

} // namespace

StationDefinition StationDefinition::FromJSON(const JSON::Dictionary& dictionary) {
    StationDefinition definition;
    if (auto position = dictionary.GetArray("position")) {
        definition.position = Vector2(position->GetFloat(0), position->GetFloat(1));
    }
    ReadCommon(definition, dictionary);
    definition.type = StationTypes::Parse(ContentParse::RequireString(dictionary, "type", NoTypeMessage));
    return definition;
}

StationDefinition StationDefinition::FromUGC(const JSON::Dictionary& dictionary) {
    StationDefinition definition;
    if (auto position = dictionary.GetArray("position")) {
        // Entries beyond the second are ignored. With fewer than two, the position stays unset,
        // the same as when the key is missing.
        if (position->Count() > 1) {
            definition.position = Vector2(position->GetFloat(0), position->GetFloat(1));
        } else {
            Veldra::Debug::Log("StationDefinition.FromUGC: Station \"position\" array needs two points for x and y.");
        }
    }
    ReadCommon(definition, dictionary);
    std::string text = ContentParse::RequireString(dictionary, "type", NoTypeMessage);
    StationType type = StationTypes::Parse(text);
    std::string lower = Lower(text);
    // Parse accepts "standard" as the mask 7, three shapes at once, but a placed station needs a
    // single one. The lowered copy makes "Standard" match too, while the log shows the text as the
    // user wrote it.
    if (type == StationType::NONE || lower == "standard") {
        Veldra::Debug::Log("StationDefinition.FromUGC: {0} is not a valid station type. Defaulted to Circle", text);
        type = StationType::CIRCLE;
    } else if (lower == "special") {
        Veldra::Debug::Log("StationDefinition.FromUGC: Initial station spawns should not be type \"SPECIAL\"."
                           "Defaulted to \"PENTAGON\". Valid types are \"PENTAGON\", \"DIAMOND\", \"STAR\", "
                           "\"CROSS\", \"EGG\", \"GEM\", and \"WEDGE\".");
        // SPECIAL is the mask 1016 of seven shapes; PENTAGON (128) is one of them.
        type = StationType::PENTAGON;
    }
    definition.type = type;
    return definition;
}
