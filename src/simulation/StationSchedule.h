#pragma once
// The ordered passenger schedule of one station shape: which shapes its passengers want, from which hour of
// the day, on which days and how many. Once a day a station turns it into that day's pending appearances.

#include "simulation/PeepSpawn.h"
#include "simulation/PeepSpawnType.h"

#include <vector>

class City;

class StationSchedule {
public:
    StationSchedule() = default;
    explicit StationSchedule(std::vector<PeepSpawnType> rows) : peepSpawnTypes(std::move(rows)) {}

    const std::vector<PeepSpawnType>& PeepSpawnTypes() const { return peepSpawnTypes; }
    std::size_t Count() const { return peepSpawnTypes.size(); }

    // Appends to `spawns` the rest of today's appearances at `scale` (eased in over the first week when above
    // 1), in row order. Every row of today draws once from the city's generator (seeded in a game), even a row
    // whose hour has passed, so that a replayed seed draws the same.
    void CreateSpawns(City& city, float scale, std::vector<PeepSpawn>& spawns) const;
    std::vector<PeepSpawn> CreateSpawns(City& city, float scale) const;
    // A wanted shape weighted by the rows whose shape has an open station in the city (unseeded); NONE when
    // no row fits.
    StationType WeightedRandomPeepType(const City& city) const;

private:
    std::vector<PeepSpawnType> peepSpawnTypes;
};
