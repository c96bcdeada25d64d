/*
 * Reads and writes one spawn entry of a city area, from a binary record, content JSON or user-made
 * JSON. The JSON readers use -1 for "no maximum" and "from the start" when a key is missing.
 * FromJSON passes other values through, whereas FromUGC logs and replaces those out of range, so
 * its result has a positive weight and a type other than NONE.
 */
#include "content/StationSpawnDefinition.h"

#include "base/Debug.h"
#include "content/ContentError.h"
#include "content/ContentParse.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"

namespace {
constexpr const char* NoTypeMessage = "StationSpawnDefinition: A station spawn has no \"type\" text.";
} // namespace

bool StationSpawnDefinition::ToStream(BinaryWriter& writer) const {
    // Four fields of four bytes make up the 16 of RecordBytes, so adding a field means changing
    // that constant and FromStream as well.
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
    // Sets are valid here, since an entry may cover several shapes: 3 passes, 1024 does not.
    if (!IsValidStationTypeMask(rawType)) {
        reader.Fail();
    }
    if (reader.Failed()) {
        return std::nullopt;
    }
    definition.type = static_cast<StationType>(rawType);
    return definition;
}

StationSpawnDefinition StationSpawnDefinition::FromJSON(const JSON::Dictionary& dictionary) {
    StationSpawnDefinition definition;
    definition.type = StationTypes::Parse(ContentParse::RequireString(dictionary, "type", NoTypeMessage));
    definition.weight = dictionary.GetFloat("weight", 0.0f);
    // The member itself starts at 0, so the -1 has to be set explicitly when the key is missing. A
    // 0 given in the content is kept.
    definition.maximum = dictionary.ContainsKey("maximum") ? dictionary.GetInt("maximum", 0) : -1;
    definition.activeDay = dictionary.ContainsKey("activeDay") ? dictionary.GetInt("activeDay", 0) : -1;
    return definition;
}

StationSpawnDefinition StationSpawnDefinition::FromUGC(const JSON::Dictionary& dictionary) {
    using Veldra::Debug;
    StationSpawnDefinition definition;
    std::string text = ContentParse::RequireString(dictionary, "type", NoTypeMessage);
    definition.type = StationTypes::Parse(text);
    // The groups "standard" and "special" parse to masks and are kept; only unknown names end up
    // as CIRCLE.
    if (definition.type == StationType::NONE) {
        Debug::Log("StationSpawnDefinition.FromUGC: {0} is not a valid station type for a city area. Defaulted to "
                   "Circle",
                   text);
        definition.type = StationType::CIRCLE;
    }
    definition.weight = dictionary.GetFloat("weight", 1.0f);
    // The negated comparison also catches NaN, which "weight <= 0" would let through. A missing
    // weight starts at 1 and passes without a log line.
    if (!(definition.weight > 0.0f)) {
        Debug::Log("StationSpawnDefinition.FromUGC: City area station spawn weight cannot be less than or equal to 0.");
        definition.weight = 1.0f;
    }
    definition.maximum = -1;
    if (dictionary.ContainsKey("maximum")) {
        definition.maximum = dictionary.GetInt("maximum", -1);
        // -1 is let through because it is the "no maximum" value itself; 0 and -5 are logged and
        // turned into it.
        if (definition.maximum == 0 || definition.maximum < -1) {
            Debug::Log("StationSpawnDefinition.FromUGC: City area station maximums must be greater than 0, or -1 for "
                       "no maximum.");
            definition.maximum = -1;
        }
    }
    definition.activeDay = -1;
    if (dictionary.ContainsKey("activeDay")) {
        definition.activeDay = dictionary.GetInt("activeDay", -1);
        // The same rule as for the maximum: day 1 or later stands, and -1 means no minimum day.
        if (definition.activeDay == 0 || definition.activeDay < -1) {
            Debug::Log("StationSpawnDefinition.FromUGC: City area station active day must be greater than 0, or -1 "
                       "for no minimum day to appear.");
            definition.activeDay = -1;
        }
    }
    return definition;
}
