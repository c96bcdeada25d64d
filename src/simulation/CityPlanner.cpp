#include "simulation/CityPlanner.h"

#include "engine/Mathf.h"

#include <algorithm>

CityPlanner::CityPlanner(City& owner, const CityPlannerArchive& archive)
    : city(&owner), lastStationSpawnTime(archive.LastStationSpawnTime()),
      peepSpawnBoostTimes(archive.PeepSpawnBoostTimes()) {}

void CityPlanner::RemoveDMZ(Vector2 centre) {
    auto at = std::find_if(dmzCentres.begin(), dmzCentres.end(),
                           [centre](Vector2 c) { return Mathf::PointsEqual(c, centre); });
    if (at != dmzCentres.end()) {
        dmzCentres.erase(at);
    }
}

Station* CityPlanner::CreateStation(int, bool, bool) const {
    return nullptr;
}

void CityPlanner::Reset() {
    dmzCentres.clear();
    lastStationSpawnTime = 0.0f;
    peepSpawnBoostTimes.clear();
}

CityPlannerArchive CityPlanner::CreateArchive() const {
    CityPlannerArchive archive;
    archive.SetLastStationSpawnTime(lastStationSpawnTime);
    archive.PeepSpawnBoostTimes() = peepSpawnBoostTimes;
    return archive;
}
