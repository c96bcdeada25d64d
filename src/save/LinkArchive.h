#pragma once
// The saved record of one link. Layout: id, type (LinkType), state (ACTIVE or MOTHBALLED), int32 each;
// crossing (bool); start stop, end stop (LinkStopArchive).

#include "content/LinkState.h"
#include "save/LinkStopArchive.h"

#include <array>
#include <optional>

enum class LinkType : std::int32_t { Terrestrial = 0, Nautical = 1 };

class LinkArchive {
public:
    static constexpr std::size_t Bytes = 13 + 2 * LinkStopArchive::Bytes;

    int Id() const { return id; }
    void SetId(int value) { id = value; }
    LinkType Type() const { return type; }
    void SetType(LinkType value) { type = value; }
    LinkState State() const { return state; }
    void SetState(LinkState value) { state = value; }
    bool HasCrossing() const { return hasCrossing; }
    void SetHasCrossing(bool value) { hasCrossing = value; }
    // 0 start, 1 end; std::out_of_range otherwise.
    const LinkStopArchive& GetStop(int index) const { return stops.at(static_cast<std::size_t>(index)); }
    void SetStop(int index, const LinkStopArchive& stop) { stops.at(static_cast<std::size_t>(index)) = stop; }

    bool ToStream(BinaryWriter& writer) const;
    // Nothing (and a failed reader) for a short record, an id outside 0..2^30, an unknown type, a state
    // other than ACTIVE or MOTHBALLED, or a malformed stop.
    static std::optional<LinkArchive> FromStream(BinaryReader& reader);

    bool operator==(const LinkArchive&) const = default;

private:
    int id = 0;
    LinkType type = LinkType::Terrestrial;
    LinkState state = LinkState::ACTIVE;
    bool hasCrossing = false;
    std::array<LinkStopArchive, 2> stops;
};
