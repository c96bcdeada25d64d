#pragma once
// One spawn area of a city as the planner works it: the definition's candidate points, the points that passed
// the last filtering (with a fallback point when asked for), the exclusion centres around every station of the
// city and the stations this area created. Main thread only.

#include "content/CityAreaDefinition.h"
#include "content/StationType.h"
#include "engine/Vector2.h"

#include <array>
#include <vector>

class City;
class Station;

class CityArea {
public:
    // Room of the exclusion table. A city holds at most 128 stations and every centre leaves with its
    // station, so the table never fills in play; a centre beyond it is refused with a warning.
    static constexpr int MaxDMZs = 256;

    // `dmzRadius`: the exclusion radius before the definition's density.
    CityArea(const CityAreaDefinition& definition, float dmzRadius, int capacity);

    const CityAreaDefinition& Definition() const { return *definition; }
    int FilteredPositionCount() const { return filteredGridCount; }
    const Vector2* FilteredPositions() const { return filteredGrid.data(); }
    // Every candidate point of the area's definition.
    const std::vector<Vector2>& Grid() const { return *grid; }
    bool HasFallbackPosition() const { return fallbackIndex >= 0; }
    int FallbackIndex() const { return fallbackIndex; }
    float FallbackDistance() const { return fallbackDistance; }
    int StationCount() const { return static_cast<int>(stations.size()); }
    const std::vector<Station*>& Stations() const { return stations; }
    int StationCapacity = -1; // kept for the planner; nothing reads it
    int DMZCount() const { return dmzCount; }
    float DMZRadius() const { return dmzRadius; }

    // Filters the candidates against the view at clock time `time` (its central half when `inCentre`) and the
    // exclusion centres; returns how many passed.
    int FilterPositions(const City& city, bool inCentre, float time, bool generateFallback);
    // A station at one of the passed points (drawn from the city's generator) or else at the fallback point;
    // null when there is neither.
    Station* CreateStation(City& city, StationType type, int hour, bool tween);
    // One of the area's replaceable stations (drawn by centrality) is scheduled to turn into `type` at `hour`.
    Station* ReplaceStation(City& city, StationType type, int hour, bool tween);

    float StationSpawnWeight(StationType type, int day) const { return definition->StationSpawnWeight(type, day); }
    bool CanSpawnStationOfType(StationType type, int day) const;
    bool NeverSpawnStationsOfType(StationType type, int day) const;
    int GetNumStationsOfType(StationType type) const;
    std::vector<Station*> GetStationsOfType(StationType type) const;
    // The circles, when the area holds more than one, then the triangles, when more than one.
    std::vector<Station*> GetReplaceableStations() const;

    // False (logged) when the table is full.
    bool AddDMZ(Vector2 origin);
    // The last centre at `origin` goes; false when there is none.
    bool RemoveDMZ(Vector2 origin);
    // The city takes a station out: this area no longer lists it.
    void ForgetStation(const Station& station);
    void Reset();

private:
    const CityAreaDefinition* definition; // owned by the city definition, which outlives every city
    const std::vector<Vector2>* grid;
    std::vector<Vector2> filteredGrid;
    int filteredGridCount = 0;
    int fallbackIndex = -1;
    float fallbackDistance = 0.0f;
    std::array<Vector2, MaxDMZs> dmzs{};
    int dmzCount = 0;
    float dmzRadius;
    std::vector<Station*> stations; // owned by the city, which tells the area before it removes one
};
