#pragma once
// One region of a city map in which stations may spawn: its shape as triangles, the candidate station points
// (multiples of 50 in x and y inside the shape), a density factor and how it spawns each set of station types
// (the first matching entry wins).
// Binary record: index (int32); bounding box x, y, width, height (floats); density (float); spawn count
// (int32) and spawn records; triangle count (int32) and triangle records; grid count (int32) and x, y (floats)
// of each point.

#include "base/JSON.h"
#include "content/StationSpawnDefinition.h"
#include "engine/Rect.h"
#include "engine/Vector2.h"
#include "math/Triangle.h"

#include <memory>
#include <optional>
#include <vector>

class BinaryReader;
class BinaryWriter;
class FPath;

class CityAreaDefinition {
public:
    // Spacing of the candidate grid, in map units.
    static constexpr float GridSpacing = 50.0f;
    // Bounds of what one record or file may hold.
    static constexpr int MaxStationSpawns = 1024;
    static constexpr int MaxTriangles = 1 << 16;
    static constexpr int MaxGridPoints = 1 << 20;
    static constexpr int MaxPaths = 1024;
    static constexpr int MaxPathPoints = 1 << 16;
    // Most grid points one path may be tested for (its enclosing rectangle over the grid spacing, squared):
    // bounds the work a huge outline can cause.
    static constexpr long long MaxGridCandidatesPerPath = 1 << 20;

    // The work of filling candidate grids, shared by every area of one city so that a file cannot multiply it by
    // adding paths or areas. One unit is one grid point tested against one triangle, one triangle looked at, one
    // point of the running grid looked up, or one word of the bit tables kept over a path's grid points. A path
    // whose filling would pass the limit is refused, changing nothing.
    class GridBudget {
    public:
        // Some four million units: a generous multiple of what a large hand-made city needs.
        static constexpr long long DefaultLimit = 1 << 22;

        explicit GridBudget(long long workLimit = DefaultLimit) : limit(workLimit) {}
        long long Used() const { return used; }
        long long Limit() const { return limit; }
        // Takes `units`; false, taking nothing, when that would pass the limit.
        bool Take(long long units) {
            if (units < 0 || units > limit - used) {
                return false;
            }
            used += units;
            return true;
        }

    private:
        long long limit;
        long long used = 0;
    };

    // Density 1, no spawns, no triangles, an empty bounding box (minimum at the largest float, maximum at its
    // negative).
    explicit CityAreaDefinition(int areaIndex);

    // The area's index in its city; -1 when made by a JSON reader.
    int Index() const { return index; }
    void SetIndex(int value) { index = value; }
    const Rect& BoundingBox() const { return boundingBox; }
    float Density() const { return density; }
    const std::vector<StationSpawnDefinition>& StationSpawns() const { return stationSpawns; }
    const std::vector<Triangle>& Triangles() const { return triangles; }
    const std::vector<Vector2>& Grid() const { return grid; }

    // When the planner counts the area's special stations against a maximum, all special types count together.
    bool CountSpecialsTogether = false;

    // Inside the bounding box and inside at least one triangle.
    bool Contains(Vector2 point) const;
    // The smallest squared distance to a triangle; the largest float without triangles.
    float SquaredDistanceToPoint(Vector2 point) const;
    // The weight of the first spawn entry that shares a flag with the type and is active on the day; 0 if none.
    float StationSpawnWeight(StationType stationType, int day) const;
    // The maximum of that same entry (-1: none); 0 when no entry matches.
    int MaxStationsOfType(StationType stationType, int day) const;
    bool AddStationSpawn(const StationSpawnDefinition& stationSpawn);
    // Adds the path's triangles, grows the bounding box and appends to `runningGrid` the grid points of the new
    // triangles' rectangle that the area now contains and the list lacks, row by row. False, changing nothing,
    // when the path cannot be triangulated, has a corner that is not finite, spans too many grid points or would
    // pass the budget. Without a budget the path gets one of its own.
    bool AddPath(std::vector<Vector2>& runningGrid, const FPath& path, GridBudget& budget);
    bool AddPath(std::vector<Vector2>& runningGrid, const FPath& path) {
        GridBudget budget;
        return AddPath(runningGrid, path, budget);
    }

    bool ToStream(BinaryWriter& writer) const;
    // Nothing on a malformed record: a short one, counts out of bounds, a bad spawn type, a density or box
    // that is not a number.
    static std::unique_ptr<CityAreaDefinition> FromStream(BinaryReader& reader);

    // Content form, unchecked: a looping path of the "points" array, each element [x, y].
    static std::shared_ptr<FPath> LoadPath(const JSON::Dictionary& pathDictionary);
    // Content form, unchecked: index -1; the shape from the "paths" array (or the object itself as one path);
    // density 1 / "density"; the "stationSpawns" entries.
    static std::unique_ptr<CityAreaDefinition> FromJSON(const JSON::Dictionary& jsonDictionary, GridBudget& budget);
    // A user-made path: duplicate consecutive points dropped; null after a logged problem.
    static std::shared_ptr<FPath> LoadPathUGC(const JSON::Dictionary& pathDictionary);
    // A user-made area: null after a logged problem (or without message for an empty "paths" array). A "paths"
    // element or "stationSpawns" "type" of the wrong kind raises ContentError, which rejects the whole city.
    static std::unique_ptr<CityAreaDefinition> FromUGC(const JSON::Dictionary& jsonDictionary, GridBudget& budget);

private:
    // The first spawn entry matching the type on the day, or null.
    const StationSpawnDefinition* FindSpawn(StationType stationType, int day) const;

    int index;
    Rect boundingBox;
    float density = 1.0f;
    std::vector<StationSpawnDefinition> stationSpawns;
    std::vector<Triangle> triangles;
    std::vector<Vector2> grid;
};
