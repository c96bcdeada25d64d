/*
 * Spawns and replaces stations within one area by passing state from call to call. FilterPositions
 * has the native filter write the surviving points, their count and the fallback into this object,
 * and CreateStation then picks from those fields, so a spawn needs a filtering first. The
 * exclusion centres feed that filtering, and CreateStation does not add one for the station it
 * makes. The list of created stations is what the type counts and the choice of a station to
 * replace are worked out from.
 */
#include "simulation/CityArea.h"

#include "base/Debug.h"
#include "engine/Mathf.h"
#include "native/QuelmirX.h"
#include "simulation/City.h"
#include "simulation/CityViewAreas.h"
#include "simulation/Station.h"

#include <algorithm>

namespace {

quelmirx::NativeRect ToNative(const Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

bool IsSpecial(StationType type) {
    return (type & StationType::SPECIAL) != StationType::NONE;
}

} // namespace

// The definition and its grid are held by pointer, so both must outlive the area. filteredGrid
// gets one slot per candidate here and is not resized later, which gives the filter room for a run
// where every point passes.
CityArea::CityArea(const CityAreaDefinition& areaDefinition, float radius, int capacity)
    : StationCapacity(capacity), definition(&areaDefinition), grid(&areaDefinition.Grid()),
      filteredGrid(areaDefinition.Grid().size()), dmzRadius(areaDefinition.Density() * radius) {}

int CityArea::FilterPositions(const City& city, bool inCentre, float time, bool generateFallback) {
    Rect spawn =
        inCentre ? CityViewAreas::GetCentrePlayableArea(city, time) : CityViewAreas::GetPlayableArea(city, time);
    Rect pause = CityViewAreas::GetPauseArea(city, time);
    Rect clock = CityViewAreas::GetClockArea(city, time);
    // The central case takes its radius from the shorter side of the spawn rectangle and ignores
    // the area's density: a 50 by 30 rectangle gives 18.
    float radius = inCentre ? 0.6f * std::min(spawn.width, spawn.height) : dmzRadius;
    quelmirx::filterPositions(filteredGrid.data(), filteredGridCount, fallbackIndex, fallbackDistance, grid->data(),
                              static_cast<std::int32_t>(grid->size()), dmzs.data(), dmzCount, radius, inCentre ? 1 : 0,
                              generateFallback ? 1 : 0, ToNative(spawn), ToNative(pause), ToNative(clock));
    return filteredGridCount;
}

Station* CityArea::CreateStation(City& city, StationType type, int hour, bool tween) {
    Vector2 position;
    if (filteredGridCount > 0) {
        position = filteredGrid[static_cast<std::size_t>(city.Random().Range(0, filteredGridCount))];
    } else if (fallbackIndex >= 0 && fallbackIndex < static_cast<int>(grid->size())) {
        position = (*grid)[static_cast<std::size_t>(fallbackIndex)];
    } else {
        return nullptr;
    }
    // AddStation may return null, and then nothing is listed.
    Station* station = city.AddStation(type, hour, position, tween, -1, false);
    if (station) {
        stations.push_back(station);
    }
    return station;
}

Station* CityArea::ReplaceStation(City& city, StationType type, int hour, bool) {
    std::vector<Station*> replaceable = GetReplaceableStations();
    if (replaceable.empty()) {
        return nullptr;
    }
    float sum = 0.0f;
    for (const Station* station : replaceable) {
        sum += station->Centrality();
    }
    // Roulette draw: each station owns a stretch of the sum as long as its centrality. With
    // centralities 1 and 3, a draw of 2.5 falls to 1.5 after the first and to -1.5 after the
    // second, so the second is chosen.
    float r = city.Random().Range(0.0f, sum);
    // Stands if rounding leaves r just above zero after the last subtraction.
    Station* chosen = replaceable.back();
    for (Station* station : replaceable) {
        r -= station->Centrality();
        if (r <= 0.0f) {
            chosen = station;
            break;
        }
    }
    chosen->ScheduleTypeChange(type, hour);
    return chosen;
}

bool CityArea::CanSpawnStationOfType(StationType type, int day) const {
    // A maximum of -1 means no limit; a maximum of 2 allows a spawn while the count is 0 or 1.
    int most = definition->MaxStationsOfType(type, day);
    return most == -1 || GetNumStationsOfType(type) < most;
}

bool CityArea::NeverSpawnStationsOfType(StationType type, int day) const {
    return definition->MaxStationsOfType(type, day) == 0;
}

int CityArea::GetNumStationsOfType(StationType type) const {
    int count = 0;
    for (const Station* station : stations) {
        if ((station->Type() & type) != StationType::NONE) {
            // With CountSpecialsTogether, special stations of different types share one count. The
            // else keeps a station that matches both ways from counting twice.
            ++count;
        } else if (definition->CountSpecialsTogether && IsSpecial(type) && IsSpecial(station->Type())) {
            ++count;
        }
    }
    return count;
}

std::vector<Station*> CityArea::GetStationsOfType(StationType type) const {
    std::vector<Station*> found;
    for (Station* station : stations) {
        if ((station->Type() & type) != StationType::NONE) {
            found.push_back(station);
        }
    }
    return found;
}

std::vector<Station*> CityArea::GetReplaceableStations() const {
    std::vector<Station*> found;
    for (StationType type : {StationType::CIRCLE, StationType::TRIANGLE}) {
        std::vector<Station*> ofType = GetStationsOfType(type);
        // A lone circle or triangle is never offered for replacement.
        if (ofType.size() > 1) {
            found.insert(found.end(), ofType.begin(), ofType.end());
        }
    }
    return found;
}

bool CityArea::AddDMZ(Vector2 origin) {
    if (dmzCount >= MaxDMZs) {
        Veldra::Debug::LogWarning("CityArea: The exclusion table of area {0} is full ({1} centres); the centre at "
                                  "({2}, {3}) is not kept.",
                                  definition->Index(), MaxDMZs, origin.x, origin.y);
        return false;
    }
    dmzs[static_cast<std::size_t>(dmzCount++)] = origin;
    return true;
}

bool CityArea::RemoveDMZ(Vector2 origin) {
    for (int i = dmzCount - 1; i >= 0; --i) {
        if (Mathf::PointsEqual(dmzs[static_cast<std::size_t>(i)], origin)) {
            // Closes the gap by shifting the later centres down one, which keeps their order and
            // the used slots contiguous. Only one centre goes per call, so a second one at the
            // same point stays.
            std::copy(dmzs.begin() + i + 1, dmzs.begin() + dmzCount, dmzs.begin() + i);
            --dmzCount;
            return true;
        }
    }
    return false;
}

void CityArea::ForgetStation(const Station& station) {
    std::erase(stations, &station);
}

void CityArea::Reset() {
    stations.clear();
    // Old centres stay in the array, but dmzCount bounds what is read.
    dmzCount = 0;
}
