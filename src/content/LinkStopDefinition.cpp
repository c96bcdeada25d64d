/*
 * Stores one stop of a predefined line and reads it from a binary record, built-in JSON or
 * user-made JSON. The three readers fill the same tag and pair of configurations but differ in how
 * they fail: FromStream marks the reader as failed and returns nothing, FromJSON throws
 * ContentError, and FromUGC logs and returns nothing. Only FromUGC checks that the tag names a
 * known station, so the city's stations must have been read before its lines.
 */
#include "content/LinkStopDefinition.h"

#include "base/Debug.h"
#include "content/ContentParse.h"
#include "content/StationDefinition.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"

#include <algorithm>

namespace {

// Guards the cast from a stored number to the enumeration. Values from -1 to 7 pass; -2 or 8 makes
// the record fail.
bool IsValidDirection(std::int32_t raw) {
    return raw >= -1 && raw <= 7;
}

} // namespace

const LinkStopConfiguration& LinkStopDefinition::GetConfig(int index) const {
    if (index != 0 && index != 1) {
        Veldra::Debug::Assert(false, "LinkStopDefinition: No configuration {0}.", index);
        // A reference must be returned even for a bad index, so configuration 0 stands in.
        return configurations[0];
    }
    return configurations[static_cast<std::size_t>(index)];
}

void LinkStopDefinition::SetConfig(int index, LinkStopConfiguration value) {
    if (index != 0 && index != 1) {
        Veldra::Debug::Assert(false, "LinkStopDefinition: No configuration {0}.", index);
        // A bad index drops the write, leaving both configurations as they were.
        return;
    }
    configurations[static_cast<std::size_t>(index)] = value;
}

// Both configurations are written even when the stop uses only one, so the part after the tag has
// a fixed size: 2 * (4 + 4) = 16 bytes.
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
            // Failing the reader rather than returning here leads a bad direction to the same exit
            // as a short record. The caller's reader stays marked as well.
            reader.Fail();
        }
        config = LinkStopConfiguration(static_cast<CardinalDirection>(direction), platform);
    }
    if (reader.Failed()) {
        return std::nullopt;
    }
    return definition;
}

namespace {

constexpr std::string_view ValidDirections =
    "Valid directions are \"NORTH\", \"SOUTH\", \"EAST\", \"WEST\", \"NORTHWEST\", \"NORTHEAST\", \"SOUTHWEST\", "
    "and \"SOUTHEAST\".";

} // namespace

// A missing "station" leaves the tag empty without an error, whereas a missing "stops" array or
// "direction" throws.
LinkStopDefinition LinkStopDefinition::FromJSON(const JSON::Dictionary& dictionary) {
    LinkStopDefinition definition;
    if (auto tag = dictionary.GetString("station")) {
        definition.tag = *tag;
    }
    auto stops = dictionary.GetArray("stops");
    if (!stops) {
        throw ContentError("LinkStopDefinition: A link has no \"stops\" array.");
    }
    // Checked before the loop because the position in "stops" is used directly as an index into
    // the two configurations.
    if (stops->Count() > 2) {
        throw ContentError("LinkStopDefinition: A link has more than two stops.");
    }
    for (int i = 0; i < stops->Count(); ++i) {
        auto stop = stops->GetDictionary(i);
        if (!stop) {
            throw ContentError("LinkStopDefinition: A stop is not an object.");
        }
        auto direction = stop->GetString("direction");
        if (!direction) {
            throw ContentError("LinkStopDefinition: A stop has no \"direction\".");
        }
        // The first entry fills configuration 0 and the second fills 1. With a single entry,
        // configuration 1 keeps its default, NORTH with platform 0.
        definition.configurations[static_cast<std::size_t>(i)] = LinkStopConfiguration(
            ContentParse::EnumExact<CardinalDirection>(*direction, "LinkStopDefinition"), stop->GetInt("platform", 0));
    }
    return definition;
}

std::optional<LinkStopDefinition> LinkStopDefinition::FromUGC(const JSON::Dictionary& dictionary,
                                                              const std::vector<StationDefinition>& cityStations,
                                                              bool linkFirstOrLast) {
    using Veldra::Debug;
    // The station is checked before the stops, so a link with an unknown station logs that problem
    // and its directions are not looked at.
    auto tag = dictionary.GetString("station");
    if (!tag) {
        Debug::Log("LinkStopDefinition.FromUGC: Link is missing \"station\" id reference.");
        return std::nullopt;
    }
    // Untagged stations cannot be named, so an empty tag matches none of them.
    bool found = !tag->empty() && std::any_of(cityStations.begin(), cityStations.end(),
                                              [&](const StationDefinition& s) { return s.Tag() == *tag; });
    if (!found) {
        Debug::Log("LinkStopDefinition.FromUGC: Failed to find station with id {0}.", *tag);
        return std::nullopt;
    }
    auto stops = dictionary.GetArray("stops");
    if (!stops) {
        Debug::Log("LinkStopDefinition.FromUGC: Link dictionary is missing valid \"stops\" array.");
        return std::nullopt;
    }
    int count = stops->Count();
    // An end of the line meets just one link and uses configuration 0, so one entry is enough. A
    // middle stop needs two, one to arrive and one to leave. Too few entries reject the stop,
    // while surplus ones are only logged.
    if (linkFirstOrLast) {
        if (count < 1) {
            Debug::Log("LinkStopDefinition.FromUGC: The first and last links' \"stops\" array must have one stop "
                       "dictionary.");
            return std::nullopt;
        }
        if (count >= 2) {
            Debug::Log("LinkStopDefinition.FromUGC: The first and last links' \"stops\" array only needs one "
                       "dictionary.");
        }
    } else {
        if (count < 2) {
            Debug::Log("LinkStopDefinition.FromUGC: Link \"stops\" array must have two stop dictionaries.");
            return std::nullopt;
        }
        if (count >= 3) {
            Debug::Log("LinkStopDefinition.FromUGC: Link \"stops\" array has more than two stops. Only the first "
                       "two are read.");
        }
    }
    LinkStopDefinition definition;
    // The limit of 2 keeps the index inside the configuration array: five entries read positions 0
    // and 1, one entry reads position 0 only.
    for (int i = 0; i < std::min(count, 2); ++i) {
        auto stop = stops->GetDictionary(i);
        if (!stop) {
            Debug::Log("LinkStopDefinition.FromUGC: Failed to read stop dictionary.");
            return std::nullopt;
        }
        auto directionText = stop->GetString("direction");
        if (!directionText) {
            Debug::Log(std::string("LinkStopDefinition.FromUGC: Stop dictionary must contain a \"direction\". ") +
                       std::string(ValidDirections));
            return std::nullopt;
        }
        // EnumParse answers nothing for an unknown name, where the EnumExact call in FromJSON
        // would throw. That lets this reader log the valid names and return.
        auto direction = EnumParse<CardinalDirection>(*directionText);
        if (!direction) {
            Debug::Log(std::string("LinkStopDefinition.FromUGC: {0} is not a valid direction. ") +
                           std::string(ValidDirections),
                       *directionText);
            return std::nullopt;
        }
        int platform = stop->GetInt("platform", 0);
        if (platform < -3 || platform > 3) {
            Debug::Log("LinkStopDefinition.FromUGC: Stop \"platform\" values should be within the range +3 to -3.");
        }
        definition.configurations[static_cast<std::size_t>(i)] = LinkStopConfiguration(*direction, platform);
    }
    // Already matched against a station of the list above, so the tag is never empty here.
    definition.tag = *tag;
    return definition;
}
