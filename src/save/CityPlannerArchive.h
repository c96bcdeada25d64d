#pragma once
// The saved state of the station planner. Layout: last station spawn time (float), passenger-spawn boost times
// (count, float each; clock seconds).

#include <optional>
#include <vector>

class BinaryReader;
class BinaryWriter;

class CityPlannerArchive {
public:
    static constexpr int MaxBoostTimes = 1 << 16;

    float LastStationSpawnTime() const { return lastStationSpawnTime; }
    void SetLastStationSpawnTime(float value) { lastStationSpawnTime = value; }
    const std::vector<float>& PeepSpawnBoostTimes() const { return peepSpawnBoostTimes; }
    std::vector<float>& PeepSpawnBoostTimes() { return peepSpawnBoostTimes; }

    bool ToStream(BinaryWriter& writer) const;
    // Nothing (and a failed reader) for a short record, a time that is no number or a count out of bounds.
    static std::optional<CityPlannerArchive> FromStream(BinaryReader& reader);

    bool operator==(const CityPlannerArchive&) const = default;

private:
    float lastStationSpawnTime = 0.0f;
    std::vector<float> peepSpawnBoostTimes;
};
