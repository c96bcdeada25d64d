/*
 * Converts a schedule step between its binary record, content JSON and user-made JSON. ToStream
 * and FromStream mirror each other field by field, so a change to one needs the same change in the
 * other. Both JSON readers take their types from ReadTypes, which also enforces the count limit.
 * FromJSON then keeps the values as they come, while FromUGC clamps the numbers and replaces
 * unknown types.
 */
#include "content/ScheduleDefinition.h"

#include "base/Debug.h"
#include "content/ContentError.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"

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
    // The failure check has to come before count is used: a negative count cast to size_t would
    // ask reserve for a huge block. The limit also caps that allocation at 1024 entries.
    int count = reader.ReadCount(MaxTypes, 4);
    if (reader.Failed()) {
        return std::nullopt;
    }
    definition.types.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::int32_t rawType = reader.ReadInt32();
        // Zero passes, so a stored NONE survives, and so do sets: 7 (STANDARD) and 1023 are
        // accepted, 1024 and -1 are not. Failing the reader lets the one check below catch both a
        // bad type and a short read.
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

namespace {

// The "types" strings through StationTypes::Parse, NONE results included; an element that is no text raises.
std::vector<std::pair<std::string, StationType>> ReadTypes(const JSON::Dictionary& dictionary) {
    std::vector<std::pair<std::string, StationType>> types;
    auto array = dictionary.GetArray("types");
    if (!array) {
        return types;
    }
    // FromStream refuses a longer list, so one let through here could be written but not read
    // back. Exactly 1024 entries still pass.
    if (array->Count() > ScheduleDefinition::MaxTypes) {
        throw ContentError("ScheduleDefinition: A schedule has too many types.");
    }
    for (int i = 0; i < array->Count(); ++i) {
        auto text = array->GetString(i);
        if (!text) {
            throw ContentError("ScheduleDefinition: A schedule type is not a text.");
        }
        types.emplace_back(*text, StationTypes::Parse(*text));
    }
    return types;
}

} // namespace

ScheduleDefinition ScheduleDefinition::FromJSON(const JSON::Dictionary& dictionary) {
    ScheduleDefinition definition;
    // A missing key means 7 days, not the 0 that the member starts with.
    definition.numDays = dictionary.ContainsKey("numDays") ? dictionary.GetInt("numDays", 0) : 7;
    definition.randomness = dictionary.ContainsKey("randomness") ? dictionary.GetFloat("randomness", 0.0f) : 0.0f;
    for (const auto& entry : ReadTypes(dictionary)) {
        definition.types.push_back(entry.second);
    }
    return definition;
}

std::optional<ScheduleDefinition> ScheduleDefinition::FromUGC(const JSON::Dictionary& dictionary) {
    using Veldra::Debug;
    ScheduleDefinition definition;
    definition.numDays = 7;
    if (dictionary.ContainsKey("numDays")) {
        definition.numDays = dictionary.GetInt("numDays", 7);
        if (definition.numDays < 1) {
            Debug::Log("ScheduleDefinition.FromUGC: numDays cannot be less than 1.");
            definition.numDays = 1;
        }
    }
    definition.randomness = 0.0f;
    if (dictionary.ContainsKey("randomness")) {
        definition.randomness = dictionary.GetFloat("randomness", 0.0f);
        if (definition.randomness < 0.0f) {
            Debug::Log("ScheduleDefinition.FromUGC: randomness cannot be less than 0.");
            definition.randomness = 0.0f;
        } else if (definition.randomness >= 1.0f) {
            Debug::Log("ScheduleDefinition.FromUGC: randomness cannot be greater than 1.");
            definition.randomness = 1.0f;
        }
    }
    for (const auto& [text, type] : ReadTypes(dictionary)) {
        // Group names are no error: "standard" goes in as the mask 7. A name that Parse does not
        // know becomes CIRCLE, so the list keeps its length and order.
        if (type == StationType::NONE) {
            Debug::Log("ScheduleDefinition.FromUGC: {0} is not a valid station type for a schedule. Defaulted to "
                       "CIRCLE.",
                       text);
            definition.types.push_back(StationType::CIRCLE);
        } else {
            definition.types.push_back(type);
        }
    }
    // Unknown names were replaced above, so the list is empty only when ReadTypes found no array
    // or one without entries.
    if (definition.types.empty()) {
        Debug::Log("ScheduleDefinition.FromUGC: Failed to find any station types.");
        return std::nullopt;
    }
    return definition;
}
