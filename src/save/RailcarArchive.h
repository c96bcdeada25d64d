#pragma once
// The saved record of one car of a train. Layout: id (int32), riders (count, PeepArchive each with its place).

#include "save/PeepArchive.h"

#include <optional>
#include <vector>

class RailcarArchive {
public:
    static constexpr int MaxPeeps = 1024;
    // Bytes of a car without riders (its rider count included).
    static constexpr std::size_t MinBytes = 8;

    int Id() const { return id; }
    void SetId(int value) { id = value; }
    void AddPeep(const PeepArchive& peep) { peeps.push_back(peep); }
    const PeepArchive& GetPeep(int index) const { return peeps.at(static_cast<std::size_t>(index)); }
    int PeepCount() const { return static_cast<int>(peeps.size()); }

    bool ToStream(BinaryWriter& writer) const;
    // Nothing (and a failed reader) for a short record, an id outside 0..2^30, a count out of bounds or a
    // malformed passenger.
    static std::optional<RailcarArchive> FromStream(BinaryReader& reader);

    bool operator==(const RailcarArchive&) const = default;

private:
    int id = 0;
    std::vector<PeepArchive> peeps;
};
