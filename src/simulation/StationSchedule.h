#pragma once
// The ordered passenger schedule of one station shape. The rows are fixed once made; turning them into a day's
// spawns belongs to the station's spawning.

#include "simulation/PeepSpawnType.h"

#include <vector>

class StationSchedule {
public:
    StationSchedule() = default;
    explicit StationSchedule(std::vector<PeepSpawnType> rows) : peepSpawnTypes(std::move(rows)) {}

    const std::vector<PeepSpawnType>& PeepSpawnTypes() const { return peepSpawnTypes; }
    std::size_t Count() const { return peepSpawnTypes.size(); }

private:
    std::vector<PeepSpawnType> peepSpawnTypes;
};
