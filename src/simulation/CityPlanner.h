#pragma once
// The station planner at its least: the exclusion centres around placed stations and the state a saved game
// keeps (the last station spawn time and the passenger-spawn boost times). Choosing where and when new
// stations appear belongs to the planner's own work; until then it places nothing and schedules nothing, and
// its passenger spawn scale stays 1.

#include "engine/Vector2.h"
#include "save/CityPlannerArchive.h"

#include <vector>

class City;
class Station;

class CityPlanner {
public:
    explicit CityPlanner(City& owner) : city(&owner) {}
    CityPlanner(City& city, const CityPlannerArchive& archive);

    void AddDMZ(Vector2 centre) { dmzCentres.push_back(centre); }
    void RemoveDMZ(Vector2 centre);
    const std::vector<Vector2>& DMZCentres() const { return dmzCentres; }
    float PeepSpawnScale() const { return 1.0f; }
    float LastStationSpawnTime() const { return lastStationSpawnTime; }
    const std::vector<float>& PeepSpawnBoostTimes() const { return peepSpawnBoostTimes; }

    // Placement is the planner's own work: none yet.
    Station* CreateStation(int hour, bool inCentre, bool fallback) const;
    void Reset();
    void Release() { dmzCentres.clear(); }
    CityPlannerArchive CreateArchive() const;

private:
    [[maybe_unused]] City* city; // owns the planner
    std::vector<Vector2> dmzCentres;
    float lastStationSpawnTime = 0.0f;
    std::vector<float> peepSpawnBoostTimes;
};
