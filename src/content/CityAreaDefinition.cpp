/*
 * Builds and answers for one area of a city: the triangles of its outlines, the box around them,
 * the grid of candidate points inside them and the rules for which stations spawn there. FromJSON
 * and FromUGC both turn outlines into shape through AddPath, passing it a running grid that is
 * moved into the area once all paths are in. FromJSON throws on malformed data, while FromUGC
 * mostly logs and returns null. FromStream restores triangles and grid as ToStream wrote them,
 * without triangulating or spending any grid budget.
 */
#include "content/CityAreaDefinition.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/Debug.h"
#include "content/ContentError.h"
#include "engine/Mathf.h"
#include "framework/FPath.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

// Start value for running minimums, and negated for maximums, so that the first real coordinate
// replaces it.
constexpr float Largest = std::numeric_limits<float>::max();

struct GridKey {
    long long column;
    long long row;
};

// Rounds to the nearest index instead of truncating: a point made by PointOf may divide back to
// just under its column, and truncation would then give the column before it.
GridKey KeyOf(Vector2 point) {
    return {std::llround(point.x / CityAreaDefinition::GridSpacing),
            std::llround(point.y / CityAreaDefinition::GridSpacing)};
}

Vector2 PointOf(long long column, long long row) {
    return Vector2(CityAreaDefinition::GridSpacing * static_cast<float>(column),
                   CityAreaDefinition::GridSpacing * static_cast<float>(row));
}

// Grid columns and rows, both ends included; empty when an end passes the other.
struct GridRange {
    long long firstColumn;
    long long lastColumn;
    long long firstRow;
    long long lastRow;

    bool Empty() const { return firstColumn > lastColumn || firstRow > lastRow; }
    // Both ends count: columns 2..4 and rows 5..6 are 3 x 2 = 6 cells.
    long long Cells() const { return Empty() ? 0 : (lastColumn - firstColumn + 1) * (lastRow - firstRow + 1); }
    // The overlap of two ranges. Where they are apart the ends cross, as columns 0..3 clipped to
    // 5..8 give 5..3, which Empty recognises.
    GridRange Clip(const GridRange& other) const {
        return {std::max(firstColumn, other.firstColumn), std::min(lastColumn, other.lastColumn),
                std::max(firstRow, other.firstRow), std::min(lastRow, other.lastRow)};
    }
};

// The grid points around a triangle: its rectangle widened to whole cells, so that a point that rounding puts
// just inside an edge is still tested.
GridRange RangeOf(const Triangle& triangle) {
    float minX = Largest;
    float minY = Largest;
    float maxX = -Largest;
    float maxY = -Largest;
    for (int corner = 0; corner < 3; ++corner) {
        Vector2 p = triangle.GetPoint(corner);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    // Clamped before the conversion: callers clip the range to a path's, whose span is bounded.
    auto cell = [](double value) { return static_cast<long long>(std::clamp(value, -4.0e15, 4.0e15)); };
    constexpr double spacing = CityAreaDefinition::GridSpacing;
    // Rounds outwards, unlike the path's own range in AddPath: a triangle from 2.3 to 4.1 spacings
    // gives 2..5 here, where the path's range would be 3..4.
    return {cell(std::floor(minX / spacing)), cell(std::ceil(maxX / spacing)), cell(std::floor(minY / spacing)),
            cell(std::ceil(maxY / spacing))};
}

// One triangle's grid points to test.
struct GridScan {
    // Index into the area's triangles as they stand once the new path's triangles are appended.
    std::size_t triangle;
    GridRange range;
};

// Adds to `runningGrid` the grid points of `pathRange` that a scan's triangle holds and the grid does not, row by
// row, left to right, within `boundingBox`, up to MaxGridPoints. `tableWords`: 64-bit words of a bit table over
// the range's points.
void AddGridPoints(std::vector<Vector2>& runningGrid, const GridRange& pathRange, const std::vector<GridScan>& scans,
                   const std::vector<Triangle>& triangles, const Rect& boundingBox, long long tableWords) {
    // Bit tables over the path's grid points, row by row: which the running grid holds, which a triangle holds.
    const long long columns = pathRange.lastColumn - pathRange.firstColumn + 1;
    // Number of a grid point within the path's range. With columns 10..14 and a first row of 2,
    // column 12 of row 3 is 1 x 5 + 2 = 7. The point must lie inside the range, or the number
    // falls on another point's bit or outside the table.
    auto cellOf = [&](long long column, long long row) {
        return static_cast<std::size_t>((row - pathRange.firstRow) * columns + (column - pathRange.firstColumn));
    };
    std::vector<std::uint64_t> held(static_cast<std::size_t>(tableWords), 0);
    std::vector<std::uint64_t> hit(static_cast<std::size_t>(tableWords), 0);
    // Cell 70 is bit 6 of word 1.
    auto isSet = [](const std::vector<std::uint64_t>& table, std::size_t cell) {
        return (table[cell / 64] >> (cell % 64) & 1u) != 0;
    };
    auto set = [](std::vector<std::uint64_t>& table, std::size_t cell) {
        table[cell / 64] |= std::uint64_t{1} << (cell % 64);
    };
    // Marks what earlier paths already put in the grid, so that overlapping outlines do not add
    // the same point twice. Points outside this path's range have no bit and cannot be hit by its
    // scans.
    for (Vector2 point : runningGrid) {
        GridKey key = KeyOf(point);
        if (key.column >= pathRange.firstColumn && key.column <= pathRange.lastColumn &&
            key.row >= pathRange.firstRow && key.row <= pathRange.lastRow) {
            set(held, cellOf(key.column, key.row));
        }
    }
    for (const GridScan& scan : scans) {
        const Triangle& triangle = triangles[scan.triangle];
        for (long long row = scan.range.firstRow; row <= scan.range.lastRow; ++row) {
            for (long long column = scan.range.firstColumn; column <= scan.range.lastColumn; ++column) {
                std::size_t cell = cellOf(column, row);
                // A point on an edge shared by two triangles sets the same bit twice and is still
                // added once. Held points skip the costlier triangle test.
                if (!isSet(held, cell) && triangle.Contains(PointOf(column, row))) {
                    set(hit, cell);
                }
            }
        }
    }
    // Row by row, left to right, as the grid is read.
    for (std::size_t word = 0; word < hit.size(); ++word) {
        // Visits the set bits from lowest to highest; `bits & (bits - 1)` clears the lowest one,
        // so binary 1100 gives bit 2, then bit 3.
        for (std::uint64_t bits = hit[word]; bits != 0; bits &= bits - 1) {
            // A full grid ends the fill but not the path: its triangles stay in the area, and the
            // points dropped are the last in reading order.
            if (runningGrid.size() >= static_cast<std::size_t>(CityAreaDefinition::MaxGridPoints)) {
                return;
            }
            const auto cell = static_cast<long long>(word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
            // Undoes cellOf: with 5 columns, cell 7 is 2 columns and 1 row from the range's first
            // point.
            Vector2 point = PointOf(pathRange.firstColumn + cell % columns, pathRange.firstRow + cell / columns);
            if (boundingBox.Contains(point)) {
                runningGrid.push_back(point);
            }
        }
    }
}

} // namespace

// The box starts inside out, minimum above maximum, so that the first path's corners win every
// comparison in AddPath.
CityAreaDefinition::CityAreaDefinition(int areaIndex)
    : index(areaIndex), boundingBox(Rect::MinMax(Largest, Largest, -Largest, -Largest)) {}

// The box is a cheap first test, and it also decides: a point it leaves out is outside the area
// even if it touches a triangle.
bool CityAreaDefinition::Contains(Vector2 point) const {
    if (!boundingBox.Contains(point)) {
        return false;
    }
    for (const Triangle& triangle : triangles) {
        if (triangle.Contains(point)) {
            return true;
        }
    }
    return false;
}

// Without triangles the answer is the largest float, not zero, so an empty area does not look as
// if it were close by.
float CityAreaDefinition::SquaredDistanceToPoint(Vector2 point) const {
    float best = Largest;
    for (const Triangle& triangle : triangles) {
        best = std::min(best, triangle.SquaredDistanceToPoint(point));
    }
    return best;
}

// The first matching rule in list order wins, not the latest or the heaviest. A rule active from
// day 5 is therefore not reached for a type that an earlier rule with ActiveDay -1 already covers.
// One rule may cover several types, as its type is tested as flags. The pointer refers into
// stationSpawns and does not outlive a change to that list.
const StationSpawnDefinition* CityAreaDefinition::FindSpawn(StationType stationType, int day) const {
    for (const StationSpawnDefinition& spawn : stationSpawns) {
        if (HasAnyFlag(spawn.Type(), stationType) && (spawn.ActiveDay() == -1 || spawn.ActiveDay() <= day)) {
            return &spawn;
        }
    }
    return nullptr;
}

// With no rule in force the weight is 0: a type whose one rule starts on day 7 has weight 0 on day
// 6.
float CityAreaDefinition::StationSpawnWeight(StationType stationType, int day) const {
    const StationSpawnDefinition* spawn = FindSpawn(stationType, day);
    return spawn != nullptr ? spawn->Weight() : 0.0f;
}

int CityAreaDefinition::MaxStationsOfType(StationType stationType, int day) const {
    const StationSpawnDefinition* spawn = FindSpawn(stationType, day);
    return spawn != nullptr ? spawn->Maximum() : 0;
}

// Appends, so where rules overlap, the order of the calls decides which one FindSpawn returns.
bool CityAreaDefinition::AddStationSpawn(const StationSpawnDefinition& stationSpawn) {
    stationSpawns.push_back(stationSpawn);
    return true;
}

// Adds one outline to the area and its grid points to `runningGrid`, which must hold the points of
// the area's earlier paths. The work goes in stages: triangulate, measure, plan the scans, pay for
// them, then commit. Each refusal comes before the commit, so on false the triangles, box and
// running grid are unchanged and the caller can go on with the next path.
bool CityAreaDefinition::AddPath(std::vector<Vector2>& runningGrid, const FPath& path, GridBudget& budget) {
    if (path.Count() < 3) {
        return false;
    }
    auto newTriangles = path.Triangulate();
    if (!newTriangles) {
        return false;
    }
    float minX = Largest;
    float minY = Largest;
    float maxX = -Largest;
    float maxY = -Largest;
    for (const Triangle& triangle : *newTriangles) {
        for (int corner = 0; corner < 3; ++corner) {
            Vector2 p = triangle.GetPoint(corner);
            // An infinite or NaN corner would spoil the box and has no grid index to convert to.
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
                return false;
            }
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
    }
    // The limit is on the area's total over all its paths, and FromStream reads with the same one,
    // so an area built here is not refused there for its triangle count. Without triangles the
    // bounds would still be the start values.
    if (newTriangles->empty() || triangles.size() + newTriangles->size() > static_cast<std::size_t>(MaxTriangles)) {
        return false;
    }
    // Counted in double first: a huge outline must not overflow the integer grid indices.
    double columnSpan = std::floor(maxX / GridSpacing) - std::ceil(minX / GridSpacing) + 1.0;
    // Counts grid lines between the ends: 2.3 to 4.1 spacings give 4 - 3 + 1 = 2, and 2.2 to 2.8
    // give 2 - 3 + 1 = 0.
    double rowSpan = std::floor(maxY / GridSpacing) - std::ceil(minY / GridSpacing) + 1.0;
    if (std::max(columnSpan, 0.0) * std::max(rowSpan, 0.0) > static_cast<double>(MaxGridCandidatesPerPath)) {
        Veldra::Debug::LogWarning("CityAreaDefinition: A city area path spans too many grid points ({0} x {1}).",
                                  columnSpan, rowSpan);
        return false;
    }
    const GridRange pathRange{
        static_cast<long long>(std::ceil(minX / GridSpacing)), static_cast<long long>(std::floor(maxX / GridSpacing)),
        static_cast<long long>(std::ceil(minY / GridSpacing)), static_cast<long long>(std::floor(maxY / GridSpacing))};

    // A grid point can only lie in a triangle whose (slightly widened) rectangle holds it, so each triangle is
    // tested on its own rectangle within the path's. The new triangles cover every point of the path; an older
    // triangle adds only points on the old box's upper edges, which the half-open box left out until the box
    // grew past them.
    const bool hadTriangles = !triangles.empty();
    const float oldMaxX = boundingBox.x + boundingBox.width;
    const float oldMaxY = boundingBox.y + boundingBox.height;
    float boxMinX = std::min(boundingBox.x, minX);
    float boxMinY = std::min(boundingBox.y, minY);
    float boxMaxX = std::max(oldMaxX, maxX);
    float boxMaxY = std::max(oldMaxY, maxY);
    std::optional<long long> edgeColumn;
    std::optional<long long> edgeRow;
    // If the old box ended at exactly 4 spacings and the new one ends at 9, column 4 must be
    // tested again against the old triangles. An old edge at 4.5 has no grid column on it and
    // needs no second look.
    if (hadTriangles && boxMaxX > oldMaxX && std::floor(oldMaxX / GridSpacing) == oldMaxX / GridSpacing) {
        edgeColumn = static_cast<long long>(oldMaxX / GridSpacing);
    }
    if (hadTriangles && boxMaxY > oldMaxY && std::floor(oldMaxY / GridSpacing) == oldMaxY / GridSpacing) {
        edgeRow = static_cast<long long>(oldMaxY / GridSpacing);
    }
    std::vector<GridScan> scans;
    // Every step below is counted: one unit for each point of the running grid looked up, each triangle
    // looked at, each grid point tested, and each word of the two bit tables (points held, points hit) over the
    // path's grid points, which are cleared and read once.
    const long long pathCells = pathRange.Cells();
    // Rounded up to whole words: 130 points need (130 + 63) / 64 = 3.
    const long long tableWords = (pathCells + 63) / 64;
    long long work =
        static_cast<long long>(runningGrid.size()) + static_cast<long long>(triangles.size()) + 2 * tableWords;
    // Records one triangle's scan and adds its size to `work`; nothing is tested yet, so the whole
    // price is known before any of it is spent. `onlyColumn` and `onlyRow` narrow the scan to the
    // old box's edge.
    auto plan = [&](std::size_t triangleIndex, const Triangle& triangle, std::optional<long long> onlyColumn,
                    std::optional<long long> onlyRow) {
        // The clip is what lets AddGridPoints use cellOf without a bounds check, as its tables
        // cover just the path's range.
        GridRange range = pathRange.Clip(RangeOf(triangle));
        if (onlyColumn) {
            range = range.Clip({*onlyColumn, *onlyColumn, range.firstRow, range.lastRow});
        }
        if (onlyRow) {
            range = range.Clip({range.firstColumn, range.lastColumn, *onlyRow, *onlyRow});
        }
        if (!range.Empty()) {
            work += range.Cells();
            scans.push_back({triangleIndex, range});
        }
    };
    // A triangle may be planned for both edges; the point where they cross is then tested twice,
    // but its bit is set once.
    for (std::size_t i = 0; hadTriangles && i < triangles.size(); ++i) {
        if (edgeColumn) {
            plan(i, triangles[i], edgeColumn, std::nullopt);
        }
        if (edgeRow) {
            plan(i, triangles[i], std::nullopt, edgeRow);
        }
    }
    // The new triangles are numbered as if already appended, which the insert below makes true.
    const std::size_t firstNew = triangles.size();
    for (std::size_t i = 0; i < newTriangles->size(); ++i) {
        plan(firstNew + i, (*newTriangles)[i], std::nullopt, std::nullopt);
    }
    // The last point of refusal. The budget belongs to the caller and is shared by the paths it
    // passes it with, so a costly path leaves less for the later ones.
    if (!budget.Take(work)) {
        Veldra::Debug::LogWarning("CityAreaDefinition: A city area path is left out: filling the city's candidate "
                                  "grids would take more than {0} tests.",
                                  budget.Limit());
        return false;
    }

    // Triangles and box must both be updated before the grid is filled: the scans index into the
    // joined list, and points on the old upper edges pass only the grown box.
    triangles.insert(triangles.end(), newTriangles->begin(), newTriangles->end());
    boundingBox = Rect::MinMax(boxMinX, boxMinY, boxMaxX, boxMaxY);
    // A path too thin to hold a grid point still counts as shape, so Contains and
    // SquaredDistanceToPoint take it into account.
    if (pathCells == 0) {
        return true; // no grid point within the path's rectangle
    }

    AddGridPoints(runningGrid, pathRange, scans, triangles, boundingBox, tableWords);
    return true;
}

// Field order and widths must match FromStream exactly. Each list is preceded by its count, and
// density is written as held, already inverted.
bool CityAreaDefinition::ToStream(BinaryWriter& writer) const {
    writer.WriteInt32(index);
    writer.WriteSingle(boundingBox.x);
    writer.WriteSingle(boundingBox.y);
    writer.WriteSingle(boundingBox.width);
    writer.WriteSingle(boundingBox.height);
    writer.WriteSingle(density);
    writer.WriteInt32(static_cast<std::int32_t>(stationSpawns.size()));
    for (const StationSpawnDefinition& spawn : stationSpawns) {
        spawn.ToStream(writer);
    }
    writer.WriteInt32(static_cast<std::int32_t>(triangles.size()));
    for (const Triangle& triangle : triangles) {
        triangle.ToStream(writer);
    }
    writer.WriteInt32(static_cast<std::int32_t>(grid.size()));
    for (Vector2 point : grid) {
        writer.WriteSingle(point.x);
        writer.WriteSingle(point.y);
    }
    return true;
}

// Reads back what ToStream wrote, or returns null; a partly read area is not handed out.
std::unique_ptr<CityAreaDefinition> CityAreaDefinition::FromStream(BinaryReader& reader) {
    auto area = std::make_unique<CityAreaDefinition>(reader.ReadInt32());
    float x = reader.ReadSingle();
    float y = reader.ReadSingle();
    float width = reader.ReadSingle();
    float height = reader.ReadSingle();
    area->boundingBox = Rect(x, y, width, height);
    area->density = reader.ReadSingle();
    // Infinity is let through for the box but not for density. An area without triangles keeps the
    // inside-out box, whose width, -Largest - Largest, overflows to minus infinity.
    if (std::isnan(x) || std::isnan(y) || std::isnan(width) || std::isnan(height) || !std::isfinite(area->density)) {
        reader.Fail();
    }
    int spawnCount = reader.ReadCount(MaxStationSpawns, StationSpawnDefinition::RecordBytes);
    // Also catches the failure set just above for a bad box or density. The check must come before
    // the count is used to reserve memory; the triangle and grid counts below follow the same
    // pattern.
    if (reader.Failed()) {
        return nullptr;
    }
    area->stationSpawns.reserve(static_cast<std::size_t>(spawnCount));
    for (int i = 0; i < spawnCount; ++i) {
        auto spawn = StationSpawnDefinition::FromStream(reader);
        if (!spawn) {
            return nullptr;
        }
        area->stationSpawns.push_back(*spawn);
    }
    int triangleCount = reader.ReadCount(MaxTriangles, Triangle::RecordBytes);
    if (reader.Failed()) {
        return nullptr;
    }
    area->triangles.reserve(static_cast<std::size_t>(triangleCount));
    for (int i = 0; i < triangleCount; ++i) {
        auto triangle = Triangle::FromStream(reader);
        if (!triangle) {
            return nullptr;
        }
        area->triangles.push_back(*triangle);
    }
    // A grid point takes 8 bytes, two 4-byte floats.
    int gridCount = reader.ReadCount(MaxGridPoints, 8);
    if (reader.Failed()) {
        return nullptr;
    }
    area->grid.reserve(static_cast<std::size_t>(gridCount));
    for (int i = 0; i < gridCount; ++i) {
        // Read in two statements because C++ does not fix the order in which call arguments are
        // evaluated; inside the emplace_back call, x and y could be swapped.
        float px = reader.ReadSingle();
        float py = reader.ReadSingle();
        area->grid.emplace_back(px, py);
    }
    // The loop above does not check its reads, so a stream that ends within the grid is caught
    // here.
    if (reader.Failed()) {
        return nullptr;
    }
    return area;
}

// The strict reader: a missing array, too many points or a point that is not an array throws
// ContentError. Repeated points are kept, unlike in LoadPathUGC.
std::shared_ptr<FPath> CityAreaDefinition::LoadPath(const JSON::Dictionary& pathDictionary) {
    auto points = pathDictionary.GetArray("points");
    if (!points) {
        throw ContentError("CityAreaDefinition: A path has no \"points\" array.");
    }
    if (points->Count() > MaxPathPoints) {
        throw ContentError("CityAreaDefinition: A path has too many points.");
    }
    auto path = std::make_shared<FPath>(true);
    for (int i = 0; i < points->Count(); ++i) {
        auto point = points->GetArray(i);
        if (!point) {
            throw ContentError("CityAreaDefinition: A path point is not an array.");
        }
        path->AddPoint(Vector2(point->GetFloat(0), point->GetFloat(1)));
    }
    return path;
}

// An area gives either a "paths" array or, without one, a single outline whose "points" stand
// directly in the area's own object. The index is -1 at this stage.
std::unique_ptr<CityAreaDefinition> CityAreaDefinition::FromJSON(const JSON::Dictionary& jsonDictionary,
                                                                 GridBudget& budget) {
    auto area = std::make_unique<CityAreaDefinition>(-1);
    std::vector<Vector2> runningGrid;
    if (auto paths = jsonDictionary.GetArray("paths")) {
        if (paths->Count() > MaxPaths) {
            throw ContentError("CityAreaDefinition: An area has too many paths.");
        }
        for (int i = 0; i < paths->Count(); ++i) {
            auto pathDictionary = paths->GetDictionary(i);
            if (!pathDictionary) {
                throw ContentError("CityAreaDefinition: A path is not an object.");
            }
            // The result is ignored: a path that cannot be added is left out and the area still
            // loads, in contrast to FromUGC.
            area->AddPath(runningGrid, *LoadPath(*pathDictionary), budget);
        }
    } else {
        area->AddPath(runningGrid, *LoadPath(jsonDictionary), budget);
    }
    area->grid = std::move(runningGrid);
    if (jsonDictionary.ContainsKey("density")) {
        // Held as a reciprocal: 4 in the file becomes 0.25. Without the key the member keeps its
        // default.
        area->density = 1.0f / jsonDictionary.GetFloat("density", 1.0f);
    }
    if (auto spawns = jsonDictionary.GetArray("stationSpawns")) {
        if (spawns->Count() > MaxStationSpawns) {
            throw ContentError("CityAreaDefinition: An area has too many station spawns.");
        }
        for (int i = 0; i < spawns->Count(); ++i) {
            auto spawn = spawns->GetDictionary(i);
            if (!spawn) {
                throw ContentError("CityAreaDefinition: A station spawn is not an object.");
            }
            area->stationSpawns.push_back(StationSpawnDefinition::FromJSON(*spawn));
        }
    }
    return area;
}

// The lenient reader: problems are logged and give null, so that the caller can skip this path and
// keep the others.
std::shared_ptr<FPath> CityAreaDefinition::LoadPathUGC(const JSON::Dictionary& pathDictionary) {
    using Veldra::Debug;
    auto points = pathDictionary.GetArray("points");
    if (!points) {
        Debug::Log("CityAreaDefinition.LoadPathUGC: Failed to find \"points\" array in a city area.");
        return nullptr;
    }
    int count = points->Count();
    if (count > MaxPathPoints) {
        Debug::Log("CityAreaDefinition.LoadPathUGC: City area path has more than {0} points.", MaxPathPoints);
        return nullptr;
    }
    auto path = std::make_shared<FPath>(true);
    for (int i = 0; i < count; ++i) {
        auto point = points->GetArray(i);
        // The last point is compared with the first, so an outline that repeats its start at the
        // end loses the repeat: of 5 points with the last equal to the first, 4 remain. An empty
        // array does not enter the loop, so there is no remainder by zero.
        auto next = points->GetArray((i + 1) % count);
        if (!point || point->Count() < 2 || !next || next->Count() < 2) {
            Debug::Log("CityAreaDefinition.LoadPathUGC: City area path has an invalid point array. Each entry in a "
                       "\"points\" array must be an array with two floats, corresponding to the x and y "
                       "coordinates.");
            return nullptr;
        }
        Vector2 here(point->GetFloat(0), point->GetFloat(1));
        Vector2 there(next->GetFloat(0), next->GetFloat(1));
        // Of a run of equal points the last is kept: A, A, B, C becomes A, B, C.
        if (Mathf::Approximately(here.x, there.x) && Mathf::Approximately(here.y, there.y)) {
            continue;
        }
        path->AddPoint(here);
    }
    // Counted after repeats are dropped: A, A, B, B has four entries but leaves two points and is
    // refused.
    if (path->Count() < 3) {
        Debug::Log("CityAreaDefinition.LoadPathUGC: City area path needs at least three valid points");
        return nullptr;
    }
    return path;
}

// Null means the area is unusable: no path could be added, or there is no "stationSpawns" array. A
// path that is not an object throws ContentError instead, so callers must handle both.
std::unique_ptr<CityAreaDefinition> CityAreaDefinition::FromUGC(const JSON::Dictionary& jsonDictionary,
                                                                GridBudget& budget) {
    using Veldra::Debug;
    auto area = std::make_unique<CityAreaDefinition>(-1);
    std::vector<Vector2> runningGrid;
    if (auto paths = jsonDictionary.GetArray("paths")) {
        if (paths->Count() == 0) {
            return nullptr;
        }
        if (paths->Count() > MaxPaths) {
            Debug::Log("CityAreaDefinition.FromUGC: A city area has more than {0} paths.", MaxPaths);
            return nullptr;
        }
        int loaded = 0;
        for (int i = 0; i < paths->Count(); ++i) {
            auto pathDictionary = paths->GetDictionary(i);
            if (!pathDictionary) {
                throw ContentError("CityAreaDefinition.FromUGC: A city area path is not an object.");
            }
            // A path counts once its shape is added: an area none of whose paths could be added (none
            // triangulates, or each was refused for its size or the city's grid budget) has no shape to spawn in.
            if (auto path = LoadPathUGC(*pathDictionary); path && area->AddPath(runningGrid, *path, budget)) {
                ++loaded;
            }
        }
        if (loaded == 0) {
            return nullptr;
        }
    } else {
        auto path = LoadPathUGC(jsonDictionary);
        if (!path || !area->AddPath(runningGrid, *path, budget)) {
            return nullptr;
        }
    }
    area->grid = std::move(runningGrid);
    if (jsonDictionary.ContainsKey("density")) {
        float value = jsonDictionary.GetFloat("density", 1.0f);
        // Written as a negated comparison so that NaN is caught too. The replacement 1 keeps the
        // reciprocal finite; a density of 0 would become infinity, which FromStream refuses.
        if (!(value > 0.0f) || !std::isfinite(value)) {
            Debug::Log("CityAreaDefinition.FromUGC: City area density may not be less than or equal to 0.");
            value = 1.0f;
        }
        area->density = 1.0f / value;
    }
    // Either spelling of the key turns it on.
    area->CountSpecialsTogether =
        jsonDictionary.GetBool("countSpecialsTogether") || jsonDictionary.GetBool("CountSpecialsTogether");
    auto spawns = jsonDictionary.GetArray("stationSpawns");
    if (!spawns) {
        Debug::Log("CityAreaDefinition.FromUGC: Failed to load city area \"stationSpawns\" array.");
        return nullptr;
    }
    // Entries past the limit are dropped without a message, where FromJSON throws.
    int spawnCount = std::min(spawns->Count(), MaxStationSpawns);
    for (int i = 0; i < spawnCount; ++i) {
        // An entry that is not an object is skipped and the rest still load.
        if (auto spawn = spawns->GetDictionary(i)) {
            area->stationSpawns.push_back(StationSpawnDefinition::FromUGC(*spawn));
        }
    }
    // Still returned: the shape is valid, but FindSpawn finds nothing, so weights and maximums are
    // 0 for any type.
    if (area->stationSpawns.empty()) {
        Debug::Log("CityAreaDefinition.FromUGC: Failed to load any valid station spawns. Stations will not spawn in "
                   "this area.");
    }
    return area;
}
