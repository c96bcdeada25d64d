#pragma once
// The saved record of one end of a link. Layout: station id, direction (CardinalDirection), platform,
// connected link id (-1: none), int32 each.

#include "content/LinkStopConfiguration.h"

#include <optional>

class BinaryReader;
class BinaryWriter;

class LinkStopArchive {
public:
    static constexpr std::size_t Bytes = 16;
    // Lateral platform slots a stop can take.
    static constexpr int MinPlatform = -1;
    static constexpr int MaxPlatform = 1;

    int StationId() const { return stationId; }
    void SetStationId(int value) { stationId = value; }
    const LinkStopConfiguration& Configuration() const { return configuration; }
    void SetConfiguration(const LinkStopConfiguration& value) { configuration = value; }
    int ConnectedLinkId() const { return connectedLinkId; }
    void SetConnectedLinkId(int value) { connectedLinkId = value; }

    bool ToStream(BinaryWriter& writer) const;
    // Nothing (and a failed reader) for a short record, a station id outside 0..127, a direction outside
    // NONE..NORTHWEST, a platform outside -1..1 or a connected link id outside -1..2^30.
    static std::optional<LinkStopArchive> FromStream(BinaryReader& reader);

    // Station, direction, platform and connected link all equal. Records are values: there is no absent
    // right-hand side to meet (an absent record is an empty std::optional, equal only to another).
    bool operator==(const LinkStopArchive&) const = default;

private:
    int stationId = 0;
    LinkStopConfiguration configuration;
    int connectedLinkId = -1;
};
