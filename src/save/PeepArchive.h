#pragma once
// The saved record of one passenger, waiting at a station (Index -1) or riding in a railcar (its place).
// Layout: id (int32), type (int32, one shape flag), index (int32), station abandon time (float).

#include "content/StationType.h"

#include <cstdint>
#include <optional>
#include <vector>

class BinaryReader;
class BinaryWriter;

class PeepArchive {
public:
    static constexpr std::size_t Bytes = 16;

    PeepArchive() = default;
    PeepArchive(int peepId, StationType peepType, int peepIndex, float abandonTime)
        : id(peepId), type(peepType), index(peepIndex), stationAbandonTime(abandonTime) {}

    int Id() const { return id; }
    void SetId(int value) { id = value; }
    StationType Type() const { return type; }
    void SetType(StationType value) { type = value; }
    int Index() const { return index; }
    void SetIndex(int value) { index = value; }
    // Clock seconds; -1 when none applies.
    float StationAbandonTime() const { return stationAbandonTime; }
    void SetStationAbandonTime(float value) { stationAbandonTime = value; }

    bool ToStream(BinaryWriter& writer) const;
    // Nothing (and a failed reader) for a short record, a negative id, a type that is not one shape, an index
    // below -1 or a give-up time that is no number.
    static std::optional<PeepArchive> FromStream(BinaryReader& reader);
    // `count` records read in place into `peeps` (replaced), as FromStream reads each; false (and a failed
    // reader) at the first that FromStream would refuse. A station's or car's list is read this way: a saved
    // game holds thousands.
    static bool ReadList(BinaryReader& reader, std::size_t count, std::vector<PeepArchive>& peeps);

    bool operator==(const PeepArchive&) const = default;

private:
    int id = 0;
    StationType type = StationType::NONE;
    int index = -1;
    float stationAbandonTime = -1.0f;
};
