/*
 * Checks how city areas, their station spawn entries and schedules are read, and how paths turn
 * into triangles and a grid of candidate points. FromUGC replaces many bad values with defaults
 * and logs a line for each, returns nothing when an area or schedule has no usable core, and
 * throws ContentError for some malformed input; FromJSON is quieter. AddPath extends the area's
 * shape and a grid the caller carries from path to path, charging its work to a GridBudget. One
 * budget must be passed through all areas of a city for the limit to hold for the city as a whole.
 */
#include "content/CityAreaDefinition.h"
#include "CityTestSupport.h"
#include "TestSupport.h"
#include "audio/AllocationCounter.h"
#include "content/CityDefinition.h"
#include "content/ContentError.h"
#include "content/ContentTestSupport.h"
#include "content/ScheduleDefinition.h"
#include "content/ThemeDatabase.h"
#include "framework/FPath.h"
#include "text/LocaleDatabase.h"

namespace {

StationSpawnDefinition Spawn(StationType type, float weight, int maximum, int activeDay) {
    StationSpawnDefinition spawn;
    spawn.SetType(type);
    spawn.SetWeight(weight);
    spawn.SetMaximum(maximum);
    spawn.SetActiveDay(activeDay);
    return spawn;
}

// The points go in as given, without repeating the first one at the end.
FPath Loop(std::initializer_list<Vector2> points) {
    FPath path(true);
    for (Vector2 p : points) {
        path.AddPoint(p);
    }
    return path;
}

// A fragment without outer braces, to be joined into a larger object. Areas need a "stationSpawns"
// array to load, so the path cases include it to get past that check.
const char* spawns = R"("stationSpawns": [{"type": "circle"}])";

// A user-made area read with a budget of its own.
std::unique_ptr<CityAreaDefinition> AreaFromUGC(const JSON::Dictionary& json) {
    CityAreaDefinition::GridBudget budget;
    return CityAreaDefinition::FromUGC(json, budget);
}

} // namespace

TEST(CityAreaDefinition, FirstActiveMatchingSpawnEntryDecides) {
    CityAreaDefinition area(0);
    area.AddStationSpawn(Spawn(StationType::SQUARE, 5, 3, -1));
    area.AddStationSpawn(Spawn(StationType::CIRCLE | StationType::TRIANGLE, 2, 7, 4));
    area.AddStationSpawn(Spawn(StationType::STANDARD, 1, -1, -1));
    // On day 3 the second entry names circles but starts on day 4, so it is passed over and
    // STANDARD, which covers circles, answers with weight 1 and no maximum (-1).
    EXPECT_EQ(area.StationSpawnWeight(StationType::CIRCLE, 3), 1.0f);
    EXPECT_EQ(area.MaxStationsOfType(StationType::CIRCLE, 3), -1);
    // The active day is inclusive: from day 4 the earlier entry wins, although STANDARD still
    // matches.
    EXPECT_EQ(area.StationSpawnWeight(StationType::CIRCLE, 4), 2.0f);
    EXPECT_EQ(area.MaxStationsOfType(StationType::CIRCLE, 4), 7);
    EXPECT_EQ(area.StationSpawnWeight(StationType::SQUARE, 0), 5.0f);
    EXPECT_EQ(area.StationSpawnWeight(StationType::STAR, 10), 0.0f);
    // With no matching entry both answers are 0. Here a maximum of 0 means none may appear, unlike
    // -1, which means no limit.
    EXPECT_EQ(area.MaxStationsOfType(StationType::STAR, 10), 0);
}

TEST(CityAreaDefinition, AddPathCollectsEachGridPointOnceInOrderFound) {
    CityAreaDefinition area(0);
    std::vector<Vector2> grid;
    // An area without any shape is as far away as a float can express, so it loses every
    // nearest-area comparison.
    EXPECT_EQ(area.SquaredDistanceToPoint({0, 0}), std::numeric_limits<float>::max());
    // A 120 x 60 rectangle from (-10, -10): rows y = 0, 50; columns x = 0, 50, 100.
    ASSERT_TRUE(area.AddPath(grid, Loop({{-10, -10}, {-10, 50}, {110, 50}, {110, -10}})));
    const std::vector<Vector2> first = {{0, 0}, {50, 0}, {100, 0}};
    // y = 50 lies on the rectangle's top edge, outside the half-open bounding box.
    EXPECT_EQ(grid, first);
    // An overlapping square adds only the points it brings.
    ASSERT_TRUE(area.AddPath(grid, Loop({{40, -20}, {40, 120}, {160, 120}, {160, -20}})));
    // The second path scans rows 0, 50 and 100 over columns 50, 100 and 150. Two of the nine
    // points are already held, so seven are appended, row by row, after the first three.
    const std::vector<Vector2> both = {{0, 0},    {50, 0},   {100, 0},  {150, 0},   {50, 50},
                                       {100, 50}, {150, 50}, {50, 100}, {100, 100}, {150, 100}};
    EXPECT_EQ(grid, both);
    EXPECT_EQ(area.BoundingBox(), Rect::MinMax(-10, -20, 160, 120));
    EXPECT_TRUE(area.Contains({0, 0}));
    // The point is inside the joint bounding box but in neither shape, so passing the box test is
    // not enough.
    EXPECT_FALSE(area.Contains({0, 100}));
    EXPECT_EQ(area.SquaredDistanceToPoint({0, 0}), 0.0f);
    // The nearest edge is x = -10, ten units away, and the result is squared.
    EXPECT_NEAR(area.SquaredDistanceToPoint({-20, 0}), 100.0f, 1e-3f);

    // Two points enclose nothing, and 1e30 is far beyond a usable grid. A refused path must leave
    // both the grid and the box as they were, because callers carry on with them.
    std::vector<Vector2> untouched = grid;
    EXPECT_FALSE(area.AddPath(grid, Loop({{0, 0}, {10, 0}})));
    EXPECT_FALSE(area.AddPath(grid, Loop({{0, 0}, {1e30f, 0}, {1e30f, 1e30f}})));
    EXPECT_EQ(grid, untouched);
    EXPECT_EQ(area.BoundingBox(), Rect::MinMax(-10, -20, 160, 120));
}

TEST(CityAreaDefinition, UserMadePathsAndAreas) {
    const std::string invalidPoint = "CityAreaDefinition.LoadPathUGC: City area path has an invalid point array. Each "
                                     "entry in a \"points\" array must be an array with two floats, corresponding to "
                                     "the x and y coordinates.";
    const std::string tooFew = "CityAreaDefinition.LoadPathUGC: City area path needs at least three valid points";
    struct Case {
        std::string json;
        int triangles; // -1: no area
        std::vector<std::string> lines;
    };
    // Repeated points are dropped before counting, so a closing copy of the first point is
    // harmless while a doubled corner can leave too few. A malformed point ends the path at once,
    // which is why no "at least three" line follows it. In a "paths" list a bad path is skipped
    // and the area lives on if another one gives a shape. An empty list yields no area and no
    // line.
    const std::vector<Case> cases = {
        {std::string(R"({"points": [[0,0],[0,100],[100,0],[0,0]], )") + spawns + "}", 1, {}},
        {std::string(R"({"points": [[0,0],[0,0],[100,0]], )") + spawns + "}", -1, {tooFew}},
        {std::string(R"({"points": [], )") + spawns + "}", -1, {tooFew}},
        {std::string(R"({"points": [[0,0],[5],[100,0]], )") + spawns + "}", -1, {invalidPoint}},
        {std::string(R"({)") + spawns + "}",
         -1,
         {"CityAreaDefinition.LoadPathUGC: Failed to find \"points\" array in a city area."}},
        {std::string(R"({"paths": [], )") + spawns + "}", -1, {}},
        {std::string(R"({"paths": [{"points": [[0,0]]}, {"points": [[0,0],[0,100],[100,0]]}], )") + spawns + "}",
         1,
         {tooFew}},
        {std::string(R"({"paths": [{"points": [[0,0]]}], )") + spawns + "}", -1, {tooFew}},
        {R"({"points": [[0,0],[0,100],[100,0]]})",
         -1,
         {"CityAreaDefinition.FromUGC: Failed to load city area \"stationSpawns\" array."}},
        {R"({"points": [[0,0],[0,100],[100,0]], "stationSpawns": [3]})",
         1,
         {"CityAreaDefinition.FromUGC: Failed to load any valid station spawns. Stations will not spawn in this "
          "area."}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        auto area = AreaFromUGC(Dict(c.json));
        EXPECT_EQ(area ? static_cast<int>(area->Triangles().size()) : -1, c.triangles) << c.json;
        EXPECT_EQ(log->Texts(), c.lines) << c.json;
        if (area) {
            // Reading an area on its own leaves the index at -1; the areas of a loaded city are
            // numbered from 0.
            EXPECT_EQ(area->Index(), -1);
        }
    }
    // A path entry that is not an object is an error, not something to skip with a log line.
    EXPECT_THROW(AreaFromUGC(Dict(R"({"paths": [7]})")), ContentError);
}

TEST(CityAreaDefinition, UserMadeDensitySpecialsAndGrid) {
    // The extra text follows the spawns fragment directly, so it has to start with its own comma.
    auto read = [](const std::string& extra) {
        return AreaFromUGC(
            Dict(std::string(R"({"points": [[0,0],[0,100],[100,100],[100,0]], )") + spawns + extra + "}"));
    };
    EXPECT_EQ(read("")->Density(), 1.0f);
    // The stored density is the reciprocal of the written one, 1 / 2 = 0.5. That is why zero is
    // rejected and replaced by 1.
    EXPECT_EQ(read(R"(, "density": 2)")->Density(), 0.5f);
    {
        LogCapture log;
        EXPECT_EQ(read(R"(, "density": 0)")->Density(), 1.0f);
        EXPECT_EQ(log->Texts(),
                  std::vector<std::string>{
                      "CityAreaDefinition.FromUGC: City area density may not be less than or equal to 0."});
    }
    EXPECT_FALSE(read("")->CountSpecialsTogether);
    EXPECT_TRUE(read(R"(, "CountSpecialsTogether": true)")->CountSpecialsTogether);
    // Points at x = 100 or y = 100 lie on the far edges, outside the half-open box, which leaves 2
    // x 2 points instead of 3 x 3.
    EXPECT_EQ(read("")->Grid(), (std::vector<Vector2>{{0, 0}, {50, 0}, {0, 50}, {50, 50}}));
}

TEST(StationSpawnDefinition, UserMadeFallbacks) {
    struct Case {
        const char* json;
        StationType type;
        float weight;
        int maximum;
        int activeDay;
        std::vector<std::string> lines;
    };
    // Type names match regardless of the case of their first letter. In the second entry each bad
    // value is replaced on its own and logged in the order type, weight, maximum, active day, so
    // one mistake does not hide the next.
    const Case cases[] = {
        {R"({"type": "Special"})", StationType::SPECIAL, 1, -1, -1, {}},
        {R"({"type": "blob", "weight": 0, "maximum": 0, "activeDay": -2})",
         StationType::CIRCLE,
         1,
         -1,
         -1,
         {"StationSpawnDefinition.FromUGC: blob is not a valid station type for a city area. Defaulted to Circle",
          "StationSpawnDefinition.FromUGC: City area station spawn weight cannot be less than or equal to 0.",
          "StationSpawnDefinition.FromUGC: City area station maximums must be greater than 0, or -1 for no maximum.",
          "StationSpawnDefinition.FromUGC: City area station active day must be greater than 0, or -1 for no minimum "
          "day to appear."}},
        {R"({"type": "star", "weight": 3, "maximum": 2, "activeDay": -1})", StationType::STAR, 3, 2, -1, {}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        auto spawn = StationSpawnDefinition::FromUGC(Dict(c.json));
        EXPECT_EQ(spawn.Type(), c.type) << c.json;
        EXPECT_EQ(spawn.Weight(), c.weight) << c.json;
        EXPECT_EQ(spawn.Maximum(), c.maximum) << c.json;
        EXPECT_EQ(spawn.ActiveDay(), c.activeDay) << c.json;
        EXPECT_EQ(log->Texts(), c.lines) << c.json;
    }
    // A missing type has no fallback, while an unknown one becomes CIRCLE.
    EXPECT_THROW(StationSpawnDefinition::FromUGC(Dict(R"({"weight": 1})")), ContentError);

    // FromJSON does not apply the user-made defaults: a missing weight is 0 instead of 1, and a
    // maximum of 1.5, not being an integer, reads as 0 without an error.
    auto content = StationSpawnDefinition::FromJSON(Dict(R"({"type": "gem", "maximum": 1.5})"));
    EXPECT_EQ(content.Weight(), 0.0f);
    EXPECT_EQ(content.Maximum(), 0);
    EXPECT_EQ(content.ActiveDay(), -1);
}

TEST(ScheduleDefinition, UserMadeFallbacks) {
    struct Case {
        const char* json;
        bool accepted;
        int numDays;
        float randomness;
        std::vector<StationType> types;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {R"({"types": ["circle"]})", true, 7, 0, {StationType::CIRCLE}, {}},
        {R"({"randomness": 1, "types": ["Standard"]})",
         true,
         7,
         1,
         {StationType::STANDARD},
         {"ScheduleDefinition.FromUGC: randomness cannot be greater than 1."}},
        {R"({"numDays": 0, "randomness": -0.5, "types": ["hexagon"]})",
         true,
         1,
         0,
         {StationType::CIRCLE},
         {"ScheduleDefinition.FromUGC: numDays cannot be less than 1.",
          "ScheduleDefinition.FromUGC: randomness cannot be less than 0.",
          "ScheduleDefinition.FromUGC: hexagon is not a valid station type for a schedule. Defaulted to CIRCLE."}},
        {R"({"types": []})", false, 0, 0, {}, {"ScheduleDefinition.FromUGC: Failed to find any station types."}},
        {R"({})", false, 0, 0, {}, {"ScheduleDefinition.FromUGC: Failed to find any station types."}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        auto schedule = ScheduleDefinition::FromUGC(Dict(c.json));
        // Stops here on a mismatch. A refused schedule is an empty optional, so the values below
        // are compared for accepted ones alone.
        ASSERT_EQ(schedule.has_value(), c.accepted) << c.json;
        if (schedule) {
            EXPECT_EQ(schedule->NumDays(), c.numDays) << c.json;
            EXPECT_EQ(schedule->Randomness(), c.randomness) << c.json;
            EXPECT_EQ(schedule->Types(), c.types) << c.json;
        }
        EXPECT_EQ(log->Texts(), c.lines) << c.json;
    }
    // An entry that is not a string throws, whereas an unknown name such as "hexagon" falls back
    // to CIRCLE.
    EXPECT_THROW(ScheduleDefinition::FromUGC(Dict(R"({"types": [1]})")), ContentError);
    auto content = ScheduleDefinition::FromJSON(Dict(R"({"types": ["egg", "nothing"]})"));
    EXPECT_EQ(content.NumDays(), 7);
    // Here an unknown name is kept as NONE, so the list keeps its length and positions.
    EXPECT_EQ(content.Types(), (std::vector<StationType>{StationType::EGG, StationType::NONE}));
}

namespace {

// A sliver from the origin to a point far away: 801 x 801 grid points to test for a triangle of a few hundred.
std::string FarPath() {
    return R"({"points": [[0,0],[100,0],[40000,40000]]})";
}

// The same path is repeated on purpose: it brings no new points after the first time, yet its scan
// is charged again.
std::string FarArea(int paths) {
    std::string text = R"({"stationSpawns": [{"type": "circle"}], "paths": [)";
    for (int i = 0; i < paths; ++i) {
        text += (i > 0 ? "," : "") + FarPath();
    }
    return text + "]}";
}

// 40000 / 50 gives 800 steps, so 801 grid lines in each direction and 641,601 points to test.
constexpr long long FarPathCells = 801LL * 801LL;

} // namespace

TEST(CityAreaDefinition, GridFillingWorkIsBoundedPerCityNotPerPath) {
    const std::string refusal = "CityAreaDefinition: A city area path is left out: filling the city's candidate grids "
                                "would take more than 4194304 tests.";
    // One far path is honest work and loads.
    {
        CityAreaDefinition::GridBudget budget;
        auto area = CityAreaDefinition::FromUGC(Dict(FarArea(1)), budget);
        ASSERT_TRUE(area);
        EXPECT_EQ(area->Triangles().size(), 1u);
        EXPECT_FALSE(area->Grid().empty());
        // The cost covers the whole rectangle, not just the few points inside the sliver. The
        // upper bound shows that the rectangle is scanned once, with a small surcharge.
        EXPECT_GE(budget.Used(), FarPathCells);
        EXPECT_LT(budget.Used(), 2 * FarPathCells);
    }
    // Twenty of them in one area: the budget takes as many as fit and refuses the rest, each with its line.
    {
        CityAreaDefinition::GridBudget budget;
        LogCapture log;
        auto area = CityAreaDefinition::FromUGC(Dict(FarArea(20)), budget);
        ASSERT_TRUE(area);
        // The extra 1000 leaves room for looking up points already held. 4194304 / 642601 gives 6,
        // so six paths load and fourteen are refused.
        const long long fitting = CityAreaDefinition::GridBudget::DefaultLimit / (FarPathCells + 1000);
        EXPECT_EQ(static_cast<long long>(area->Triangles().size()), fitting);
        // A path is refused before its work is charged, so the total never passes the limit.
        EXPECT_LE(budget.Used(), budget.Limit());
        EXPECT_EQ(static_cast<long long>(log->Texts().size()), 20 - fitting);
        EXPECT_TRUE(log->Contains(refusal));
    }
    // Many areas of one path each share the one budget: once spent, further areas have no shape and are left out.
    {
        CityAreaDefinition::GridBudget budget;
        LogCapture log;
        int loaded = 0;
        for (int i = 0; i < 20; ++i) {
            // Each area has just one path, so once that is refused no shape remains and FromUGC
            // returns nothing. With six scans paid for, a seventh would bring the total to
            // 4,491,207.
            loaded += CityAreaDefinition::FromUGC(Dict(FarArea(1)), budget) ? 1 : 0;
        }
        EXPECT_EQ(loaded, CityAreaDefinition::GridBudget::DefaultLimit / FarPathCells);
        EXPECT_LE(budget.Used(), budget.Limit());
    }
}

TEST(CityAreaDefinition, APathsGridWorkDoesNotGrowWithWhatTheAreaAlreadyHolds) {
    // A large square first (101 x 101 grid points), then small paths far from it and one overlapping it: each
    // small path looks the running grid up once and allocates as little as if the grid were empty.
    CityAreaDefinition area(0);
    std::vector<Vector2> grid;
    CityAreaDefinition::GridBudget budget;
    // The edges at -1 and 5001 keep the points at 0 and 5000 clear of the boundary, so all 101 per
    // axis are inside.
    ASSERT_TRUE(area.AddPath(grid, Loop({{-1, -1}, {-1, 5001}, {5001, 5001}, {5001, -1}}), budget));
    ASSERT_EQ(grid.size(), 101u * 101u);
    for (Vector2 corner : {Vector2(9010, 9010), Vector2(4990, 2490)}) {
        const long long before = budget.Used();
        const std::size_t held = grid.size();
        std::size_t allocations = 0;
        {
            FPath small =
                Loop({corner, corner + Vector2(0, 120), corner + Vector2(120, 120), corner + Vector2(120, 0)});
            // Starts counting after the path has been built, so its own allocations are left out.
            // Fewer than 64 rules out one allocation per held point, of which there are over ten
            // thousand.
            CountAllocations count;
            ASSERT_TRUE(area.AddPath(grid, small, budget));
            allocations = count.Count();
        }
        EXPECT_LT(allocations, 64u);
        // One pass over the held points is allowed, plus a small sum for the path itself.
        // Searching the grid anew for each of the path's nine points would cost about nine times
        // as much.
        EXPECT_LT(budget.Used() - before, static_cast<long long>(held) + 1000);
    }
    // The far square brings its 2 x 2 points, the overlapping one only the 3 x 2 right of x = 5000.
    EXPECT_EQ(grid.size(), 101u * 101u + 4u + 6u);
    EXPECT_EQ(grid[101 * 101], Vector2(9050, 9050));
    // The second path starts scanning at (5000, 2500), which the large square already holds, so
    // its first new point is one column further on.
    EXPECT_EQ(grid[101 * 101 + 4], Vector2(5050, 2500));
}

TEST(CityAreaDefinition, AUserMadeCityOfFarAreasLoadsWithinTheBudget) {
    GlobalStateGuard globals;
    ThemeDatabase::Instance().Load();
    LocaleDatabase::Instance().Load();
    // About 1.5 KB: twelve areas, each one far-reaching sliver. Unbounded, every area would test 641,601 points.
    std::string areas;
    for (int i = 0; i < 12; ++i) {
        areas += (i > 0 ? "," : "") + FarArea(1);
    }
    const std::string text = R"({"lineCount": 3, "theme": "tube", "trainDefinition": "default",
        "upgrades": {"unlocks": [[{"type": "Carriage"}]]}, "stationSpawns": {"schedule": [{"types": ["circle"]}]},
        "cityAreas": [)" + areas +
                             "]}";
    // Keeps the point of the case honest: a very short text is enough to ask for millions of
    // tests.
    ASSERT_LT(text.size(), 1600u);
    LogCapture log;
    auto city = CityDefinition::FromUGC(JSON::ToDictionary(JSON::LoadFromString(text)), "far", false, "/nowhere", "H");
    ASSERT_TRUE(city);
    const long long fitting = CityAreaDefinition::GridBudget::DefaultLimit / FarPathCells;
    // Six of the twelve areas fit. If every area had a budget of its own, all twelve would load.
    EXPECT_EQ(city->CityAreaCount(), fitting);
    long long points = 0;
    for (int i = 0; i < city->CityAreaCount(); ++i) {
        points += static_cast<long long>(city->GetCityArea(i).Grid().size());
        // The numbering must match the position among the areas that were kept, without gaps for
        // those left out.
        EXPECT_EQ(city->GetCityArea(i).Index(), i);
    }
    EXPECT_GT(points, 0);
    EXPECT_TRUE(log->Contains("CityAreaDefinition: A city area path is left out: filling the city's candidate grids "
                              "would take more than 4194304 tests."));
}

namespace {

// Adds the paths one by one and checks each step against testing every grid point of the path's rectangle
// against the whole area, in row order.
void ExpectGridAsTestingEveryPoint(const std::vector<FPath>& paths, const std::string& name) {
    CityAreaDefinition area(0);
    std::vector<Vector2> grid;
    for (std::size_t p = 0; p < paths.size(); ++p) {
        // Taken before AddPath, because new points must follow the old ones in unchanged order.
        std::vector<Vector2> expected = grid;
        if (!area.AddPath(grid, paths[p])) {
            EXPECT_EQ(grid, expected);
            continue;
        }
        // Starts with an inverted rectangle, so the first point sets all four sides.
        float minX = std::numeric_limits<float>::max(), minY = minX, maxX = -minX, maxY = -minX;
        for (Vector2 point : paths[p].Points()) {
            minX = std::min(minX, point.x);
            minY = std::min(minY, point.y);
            maxX = std::max(maxX, point.x);
            maxY = std::max(maxY, point.y);
        }
        const float s = CityAreaDefinition::GridSpacing;
        // Rounding inwards gives the grid lines within the rectangle, edges included: from -10 to
        // 110 the columns are 0, 1 and 2. Contains then decides about points on an edge.
        for (long long row = static_cast<long long>(std::ceil(minY / s)); row <= std::floor(maxY / s); ++row) {
            for (long long column = static_cast<long long>(std::ceil(minX / s)); column <= std::floor(maxX / s);
                 ++column) {
                Vector2 point(s * static_cast<float>(column), s * static_cast<float>(row));
                // Asks the whole area, not just the newest path, since growing the box can admit
                // points of an older path. The linear search keeps duplicates out and is simple
                // enough to serve as the reference.
                if (area.Contains(point) && std::find(expected.begin(), expected.end(), point) == expected.end()) {
                    expected.push_back(point);
                }
            }
        }
        // A mismatch leaves this helper alone; the calling test goes on with its next shape.
        ASSERT_EQ(grid, expected) << name << ", path " << p;
    }
    // Guards against passing with nothing compared, for example when all paths were refused.
    EXPECT_FALSE(grid.empty()) << name;
}

} // namespace

// The grid fill gives what the plain test of every point gives, on the authored areas of a real city
// (overlapping paths, growing boxes) and where a grown box uncovers an older path's upper edge.
TEST(CityAreaDefinition, GridFillMatchesTestingEveryPointOfEachPath) {
    JSON::Dictionary source = CityTest::Source("london");
    std::optional<JSON::Array> areas = source.GetArray("cityAreas");
    ASSERT_TRUE(areas);
    for (int a = 0; a < areas->Count(); ++a) {
        std::optional<JSON::Array> paths = areas->GetDictionary(a)->GetArray("paths");
        ASSERT_TRUE(paths);
        std::vector<FPath> shapes;
        for (int p = 0; p < paths->Count(); ++p) {
            // The path is dereferenced without a check, so this relies on the city's own data
            // being loadable.
            shapes.push_back(*CityAreaDefinition::LoadPath(*paths->GetDictionary(p)));
        }
        ExpectGridAsTestingEveryPoint(shapes, "london area " + std::to_string(a));
    }
    // The square's right and top edges (x = 100, y = 100) lie outside its half-open box until the triangle,
    // whose rectangle covers them but which does not hold them, grows the box.
    ExpectGridAsTestingEveryPoint(
        {Loop({{0, 0}, {0, 100}, {100, 100}, {100, 0}}), Loop({{100, 300}, {300, 300}, {300, 0}})}, "grown box");
    // This triangle's rectangle begins at y = 100 and spans x from -50 to 300, so it covers (0,
    // 100), (50, 100) and (100, 100) on the square's top edge. The previous one begins at x = 100
    // and reaches the right edge instead.
    ExpectGridAsTestingEveryPoint(
        {Loop({{0, 0}, {0, 100}, {100, 100}, {100, 0}}), Loop({{-50, 300}, {300, 300}, {300, 100}})},
        "grown box, top edge");
}
