#pragma once
// One stop of a predefined line: the tag of its station and the two configurations in which the line's links
// meet it. A line's first stop uses configuration 0 to leave; a middle stop arrives with configuration 0 and
// leaves with configuration 1; the last stop arrives with configuration 0.
// Binary record: tag (string), then direction and platform (int32 each) of configuration 0, then of 1.

#include "base/JSON.h"
#include "content/LinkStopConfiguration.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

class BinaryReader;
class BinaryWriter;
class StationDefinition;

class LinkStopDefinition {
public:
    static constexpr std::size_t MinRecordBytes = 1 + 16;

    LinkStopDefinition() = default;

    const std::string& Tag() const { return tag; }
    void SetTag(std::string value) { tag = std::move(value); }
    // Configuration 0 or 1; any other index is asserted and answers configuration 0.
    const LinkStopConfiguration& GetConfig(int index) const;
    void SetConfig(int index, LinkStopConfiguration value);

    bool ToStream(BinaryWriter& writer) const;
    // Nothing on a short record or a direction that is no compass direction.
    static std::optional<LinkStopDefinition> FromStream(BinaryReader& reader);

    // Built-in content, unchecked: "stops" must be an array of at most two objects, each with a "direction"
    // that names a compass direction; anything else raises.
    static LinkStopDefinition FromJSON(const JSON::Dictionary& dictionary);
    // A user-made stop: nothing after a logged problem. `cityStations` are the stations whose tags the stop may
    // name (the preview stations for a preview line, the city's stations otherwise); `linkFirstOrLast` tells
    // that the stop is the first or last of its line.
    static std::optional<LinkStopDefinition> FromUGC(const JSON::Dictionary& dictionary,
                                                     const std::vector<StationDefinition>& cityStations,
                                                     bool linkFirstOrLast);

private:
    std::string tag;
    std::array<LinkStopConfiguration, 2> configurations{};
};
