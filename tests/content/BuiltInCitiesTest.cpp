// The authored cities meet what the game asks of them: London's river blocks and is crossed where it should
// be, the tutorial scenario places its stations on dry land and names only stations it placed, the help city
// has the four stations its pages script; every playable city keeps its stations and spawn points on dry land
// and names only themes, train sets, texts and achievements that exist; and start-up loads every city file in
// the display order the edition wants.

#include "CityTestSupport.h"
#include "TestSupport.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "content/CitySource.h"
#include "content/ScenarioDefinition.h"
#include "content/ScenarioEvent.h"
#include "content/ThemeDatabase.h"
#include "content/TrainDatabase.h"
#include "math/PlaneGeometry.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

bool Crosses(CityDefinition& city, Vector2 a, Vector2 b) {
    LineSegment line(a, b);
    return city.GetObstacleHull()->DoesCross(std::span<const LineSegment>(&line, 1));
}

// The text keys that the reference locales hold (their own tables, no fallback).
std::set<std::string> LocaleKeys(const std::string& localeId) {
    auto root = JSON::ToDictionary(JSON::LoadFromString(
        CityTest::ReadFile(CityTest::SourceFolder().parent_path().parent_path() / "Locales" / (localeId + ".json"))));
    std::set<std::string> keys;
    if (root && root->GetDictionary("stringTable")) {
        for (const std::string& key : root->GetDictionary("stringTable")->Keys()) {
            keys.insert(key);
        }
    }
    return keys;
}

// One outline of a source's "obstacles" array, in double precision.
struct Outline {
    std::vector<Vector2> points;
    bool island = false;
};

std::vector<Outline> WaterOutlines(const JSON::Dictionary& source) {
    std::vector<Outline> outlines;
    JSON::Array obstacles = *source.GetArray("obstacles");
    for (int i = 0; i < obstacles.Count(); ++i) {
        JSON::Dictionary obstacle = *obstacles.GetDictionary(i);
        if (obstacle.GetBool("decoration")) {
            continue;
        }
        Outline outline;
        outline.island = obstacle.GetBool("inverted");
        JSON::Array points = *obstacle.GetArray("points");
        for (int k = 0; k < points.Count(); ++k) {
            outline.points.emplace_back(points.GetArray(k)->GetFloat(0), points.GetArray(k)->GetFloat(1));
        }
        outlines.push_back(std::move(outline));
    }
    return outlines;
}

// True when the hull gives `answer` a twentieth of a unit away from the point: a point on the side shared by
// two water triangles is strictly inside neither, and a fault is wrong over an area, not along a line.
bool NearAnswer(const ObstacleHull& hull, Vector2 p, bool answer) {
    for (Vector2 d : {Vector2(0.05f, 0.0f), Vector2(-0.05f, 0.0f), Vector2(0.0f, 0.05f), Vector2(0.0f, -0.05f)}) {
        if (hull.IsPointInObstacle(p + d) == answer) {
            return true;
        }
    }
    return false;
}

// Even-odd rule on one outline.
bool Inside(const Outline& outline, Vector2 p) {
    bool inside = false;
    const std::size_t n = outline.points.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        Vector2 a = outline.points[i], b = outline.points[j];
        if ((a.y > p.y) != (b.y > p.y)) {
            double x = a.x + (static_cast<double>(p.y) - a.y) * (static_cast<double>(b.x) - a.x) / (b.y - a.y);
            inside = inside != (p.x < x);
        }
    }
    return inside;
}

double DistanceToOutlines(const std::vector<Outline>& outlines, Vector2 p) {
    double best = 1e30;
    for (const Outline& outline : outlines) {
        const std::size_t n = outline.points.size();
        for (std::size_t i = 0; i < n; ++i) {
            LineSegment edge(outline.points[i], outline.points[(i + 1) % n]);
            if (edge.Length() > 0.0f) {
                best = std::min(best, static_cast<double>(Geometry::GetDistance(edge, p)));
            }
        }
    }
    return best;
}

} // namespace

TEST(BuiltInCities, EveryCityKeepsItsStationsAndSpawnPointsOnDryLand) {
    for (const char* name : CityTest::BuiltInCities) {
        SCOPED_TRACE(name);
        auto city = CitySource::Read(CityTest::Source(name));
        ObstacleHull& hull = *city->GetObstacleHull();
        EXPECT_GE(city->CityAreaCount(), 3);
        std::size_t points = 0;
        for (const auto& area : city->CityAreas()) {
            points += area->Grid().size();
            for (Vector2 point : area->Grid()) {
                EXPECT_FALSE(hull.IsPointInObstacle(point)) << point.x << ", " << point.y;
            }
        }
        // Enough room to grow a whole game's network.
        EXPECT_GT(points, 150u);
        for (const StationDefinition& station : city->Stations()) {
            ASSERT_TRUE(station.Position()) << station.Tag();
            EXPECT_FALSE(hull.IsPointInObstacle(*station.Position())) << station.Tag();
        }
        // The game starts in the middle of its spawn areas, with the first stations on screen.
        Rect start = city->StartArea();
        Vector2 centre(start.x + start.width / 2, start.y + start.height / 2);
        bool startsInside = false;
        for (const auto& area : city->CityAreas()) {
            startsInside = startsInside || area->SquaredDistanceToPoint(centre) < 400.0f * 400.0f;
        }
        EXPECT_TRUE(startsInside);
    }
}

TEST(BuiltInCities, EveryCitysWaterIsWhatItsOutlinesEnclose) {
    // The hull's triangles against the authored outlines (water inside an outer outline and outside every
    // island) over a grid of points; a point closer than one unit to an outline may go either way, and so may
    // one on the side between two water triangles, which neither holds strictly.
    for (const char* name : CityTest::AllSources) {
        SCOPED_TRACE(name);
        JSON::Dictionary source = CityTest::Source(name);
        auto city = CitySource::Read(source);
        ObstacleHull& hull = *city->GetObstacleHull();
        std::vector<Outline> outlines = WaterOutlines(source);
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (const Outline& outline : outlines) {
            for (Vector2 p : outline.points) {
                x0 = std::min(x0, p.x);
                y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x);
                y1 = std::max(y1, p.y);
            }
        }
        int wrong = 0, water = 0;
        for (float y = y0 - 13.3f; y < y1 + 20.0f; y += 9.7f) {
            for (float x = x0 - 13.3f; x < x1 + 20.0f; x += 9.7f) {
                Vector2 p(x, y);
                bool inOuter = false, inIsland = false;
                for (const Outline& outline : outlines) {
                    if (Inside(outline, p)) {
                        (outline.island ? inIsland : inOuter) = true;
                    }
                }
                const bool expected = inOuter && !inIsland;
                water += expected ? 1 : 0;
                if (hull.IsPointInObstacle(p) != expected && !NearAnswer(hull, p, expected) &&
                    DistanceToOutlines(outlines, p) > 1.0) {
                    if (++wrong <= 5) {
                        ADD_FAILURE() << (expected ? "land at " : "water at ") << x << ", " << y << ", "
                                      << DistanceToOutlines(outlines, p) << " from the outlines";
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(water, 0);
    }
}

TEST(BuiltInCities, WideWaterIsWaterInTheCitiesThatHaveIt) {
    // A point in each city's main water, and one on the shore it divides from another, read from the real map.
    struct Case {
        const char* city;
        Vector2 water;
        Vector2 a, b; // two stations on either side of that water
    };
    for (const Case& c : std::initializer_list<Case>{
             {"nyc", {-310, 0}, {-450, 0}, {-150, 0}},
             {"istanbul", {150, 0}, {-100, 100}, {400, 100}},
             {"hongkong", {-100, 20}, {-150, -180}, {150, 350}},
             {"cairo", {0, 0}, {-200, 0}, {200, 0}},
             {"paris", {-40, -10}, {-40, 200}, {-40, -200}},
             {"seoul", {0, -130}, {0, 100}, {0, -350}},
             {"canberra", {0, 0}, {0, 80}, {0, -80}},
         }) {
        SCOPED_TRACE(c.city);
        auto city = CitySource::Read(CityTest::Source(c.city));
        EXPECT_TRUE(city->GetObstacleHull()->IsPointInObstacle(c.water));
        EXPECT_TRUE(Crosses(*city, c.a, c.b));
        EXPECT_GE(city->InitialUpgradeCount(AssetType::Crossing), 3);
    }
}

TEST(BuiltInCities, EveryCityNamesOnlyWhatExists) {
    ThemeDatabase::Instance().Load();
    std::set<std::string> keys[] = {LocaleKeys("zh_CN"), LocaleKeys("en_US"), LocaleKeys("en_GB")};
    for (const char* name : CityTest::BuiltInCities) {
        SCOPED_TRACE(name);
        auto city = CitySource::Read(CityTest::Source(name));
        EXPECT_EQ(city->Id(), name);
        EXPECT_EQ(city->CacheId(), name);
        EXPECT_EQ(city->GetTheme(), ThemeDatabase::Instance().Item(city->ThemeId()));
        EXPECT_TRUE(city->TrainDefinition()) << city->TrainDefinitionId();
        for (StringId id : {city->NameId(), city->CountryId(), city->DescriptionId()}) {
            for (const auto& table : keys) {
                EXPECT_TRUE(table.count(std::string(StringIdName(id)))) << StringIdName(id);
            }
        }
        // Achievement ids are the lower-case names of their description keys.
        for (const auto& list : city->RequiredAchievements()) {
            for (const std::string& achievement : list) {
                std::string key = "ACHIEVEMENT_DESCRIPTION_";
                for (char ch : achievement) {
                    key += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                }
                EXPECT_TRUE(ParseStringId(key)) << achievement;
            }
        }
        EXPECT_FALSE(city->AudioLoadoutId().empty());
        // Score boards: a plain id for every playable city; the hidden city has none.
        if (city->Order() < 0 && !city->BaseCityId()) {
            EXPECT_FALSE(city->LeaderboardName());
        } else {
            ASSERT_TRUE(city->LeaderboardName());
            for (char ch : city->GetLeaderboardId(GameMode::EXTREME)) {
                EXPECT_TRUE((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_')
                    << *city->LeaderboardName();
            }
        }
        EXPECT_GE(city->InitialUpgradeCount(AssetType::Line), 3);
        EXPECT_FALSE(city->StationSpawnSchedules().empty());
        // Group 0 is what the weekly locomotive row offers; group 1 the other upgrades.
        ASSERT_FALSE(city->UnlockableUpgrades(0).empty());
        for (const UpgradeDefinition& upgrade : city->UnlockableUpgrades(0)) {
            EXPECT_TRUE(IsLocomotiveKind(upgrade.Type()));
        }
        for (const UpgradeDefinition& upgrade : city->UnlockableUpgrades(1)) {
            EXPECT_FALSE(IsLocomotiveKind(upgrade.Type()));
        }
    }
}

TEST(BuiltInCities, StartUpLoadsEveryCityInTheEditionsOrder) {
    ThemeDatabase::Instance().Load();
    CityDatabase::ReleaseInstance();
    LogCapture log;
    CityDatabase& database = CityDatabase::Instance();
    database.Load(true);
    // No warning at all: no city file missing or unreadable, every alternate's base found.
    for (const RecordingLog::Line& line : log->Lines()) {
        EXPECT_FALSE(line.isWarning) << line.text;
    }
    // Tests load what the game loads: the 31 files of the list, with the phone menu only.
    EXPECT_EQ(database.Cities().size(), 31u);
    EXPECT_FALSE(database.Item("menu-desktop"));
    std::vector<std::string> order;
    for (const CityDefinition* city : database.PlayableCities()) {
        order.push_back(city->Id());
    }
    const std::vector<std::string> expected = {
        "london",    "paris",        "nyc",      "berlin",       "melbourne", "hongkong", "barcelona",    "osaka",
        "stockholm", "stpetersburg", "montreal", "sanfrancisco", "saopaulo",  "seoul",    "washingtondc", "singapore",
        "cairo",     "istanbul",     "shanghai", "guangzhou",    "mumbai",    "auckland", "chicago",      "chongqing"};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(database.Item("chicago")->Order(), 103001);
    EXPECT_EQ(database.Item("chongqing")->Order(), 103002);
    // The alternates sit on their base city's card.
    for (auto [alternate, base] : {std::pair{"london1960", "london"}, {"paris1937", "paris"}, {"nyc1972", "nyc"}}) {
        ASSERT_TRUE(database.Item(alternate)) << alternate;
        EXPECT_LT(database.Item(alternate)->Order(), 0);
        EXPECT_EQ(database.Item(base)->AlternateCity(), database.Item(alternate));
    }
    // The hidden city carries the figure's stations and is not offered.
    CityDefinition* canberra = database.Item("canberra");
    ASSERT_TRUE(canberra);
    EXPECT_LT(canberra->Order(), 0);
    std::vector<std::string> tags;
    for (int n : {2, 3, 4, 5, 7, 8}) {
        tags.push_back("outer." + std::to_string(n));
    }
    for (int n = 0; n <= 6; ++n) {
        tags.push_back("inner." + std::to_string(n));
    }
    for (int n = 1; n <= 7; ++n) {
        tags.push_back("c." + std::to_string(n));
    }
    for (int loop = 0; loop < 4; ++loop) {
        for (int n = 0; n < 4; ++n) {
            tags.push_back("loop" + std::to_string(loop) + "." + std::to_string(n));
        }
    }
    ASSERT_EQ(tags.size(), 36u);
    for (const std::string& tag : tags) {
        EXPECT_TRUE(canberra->GetStationByTag(tag)) << tag;
    }
    EXPECT_GE(canberra->LineCount(), 7); // outer, inner, spine and four loops
    CityDatabase::ReleaseInstance();
}

TEST(BuiltInCities, TheThamesIsWaterAndItsBanksAreNot) {
    auto london = CitySource::Read(CityTest::Source("london"));
    ObstacleHull& hull = *london->GetObstacleHull();
    // Points on the river's centreline as drawn, and the stations on either bank.
    JSON::Array outline = *CityTest::Source("london").GetArray("obstacles")->GetDictionary(0)->GetArray("points");
    int n = outline.Count();
    ASSERT_GT(n, 20);
    int inWater = 0;
    for (int i = 2; i < n / 2 - 2; ++i) {
        // Midway between a left-bank point and the matching right-bank point.
        Vector2 left(outline.GetArray(i)->GetFloat(0), outline.GetArray(i)->GetFloat(1));
        Vector2 right(outline.GetArray(n - 1 - i)->GetFloat(0), outline.GetArray(n - 1 - i)->GetFloat(1));
        inWater += hull.IsPointInObstacle((left + right) * 0.5f) ? 1 : 0;
    }
    EXPECT_GE(inWater, n / 2 - 6);
    for (const StationDefinition& station : london->Stations()) {
        EXPECT_FALSE(hull.IsPointInObstacle(*station.Position())) << station.Tag();
    }
    const StationDefinition* north = london->GetStationByTag("first.circle");
    const StationDefinition* south = london->GetStationByTag("first.triangle");
    const StationDefinition* square = london->GetStationByTag("first.square");
    ASSERT_TRUE(north && south && square);
    EXPECT_TRUE(Crosses(*london, *north->Position(), *south->Position()));
    EXPECT_FALSE(Crosses(*london, *north->Position(), *square->Position()));
    // Every spawn grid point of every area is dry.
    for (const auto& area : london->CityAreas()) {
        for (Vector2 point : area->Grid()) {
            EXPECT_FALSE(hull.IsPointInObstacle(point)) << point.x << ", " << point.y;
        }
    }
}

TEST(BuiltInCities, TheTutorialScenarioAgreesWithItsCity) {
    auto tutorial = CitySource::Read(CityTest::Source("tutorial"));
    ObstacleHull& hull = *tutorial->GetObstacleHull();
    auto scenarioJson = JSON::ToDictionary(JSON::LoadFromString(
        CityTest::ReadFile(CityTest::SourceFolder().parent_path().parent_path() / "Scenarios" / "tutorial.json")));
    ASSERT_TRUE(scenarioJson);
    auto scenario = ScenarioDefinition::FromJSON(*scenarioJson);
    ASSERT_TRUE(scenario);
    EXPECT_EQ(scenario->Id(), "tutorial");
    // Every step of the file was read.
    EXPECT_EQ(scenario->EventCount(), scenarioJson->GetArray("events")->Count());
    std::map<int, StationType> spawned;
    bool crossingWaitAfterSouthBank = false;
    bool completes = false;
    for (int i = 0; i < scenario->EventCount(); ++i) {
        const ScenarioEvent& event = *scenario->GetEvent(i);
        switch (event.Type()) {
        case ScenarioEventType::SPAWN_STATION:
            EXPECT_FALSE(hull.IsPointInObstacle(event.Position())) << "station " << event.StationId();
            EXPECT_FALSE(spawned.count(event.StationId())) << "station id used twice";
            spawned[event.StationId()] = event.GetStationType();
            break;
        case ScenarioEventType::SPAWN_PASSENGER: {
            EXPECT_TRUE(spawned.count(event.StationId())) << "passenger at a station not yet placed";
            bool wantedExists = false;
            for (const auto& [stationId, type] : spawned) {
                wantedExists = wantedExists || (type == event.GetStationType() && stationId != event.StationId());
            }
            EXPECT_TRUE(wantedExists) << "passenger wants a shape no other station has";
            break;
        }
        case ScenarioEventType::WAIT:
            if (event.CrossingsOnActiveLinks() > 0) {
                crossingWaitAfterSouthBank = spawned.size() >= 3;
            }
            break;
        case ScenarioEventType::TUTORIAL_COMPLETE:
            completes = true;
            break;
        default:
            break;
        }
    }
    EXPECT_TRUE(crossingWaitAfterSouthBank);
    EXPECT_TRUE(completes);
    // Stations 0 and 1 share a bank; station 2 is across the river, so the crossing step can be met.
    auto position = [&](int id) {
        for (int i = 0; i < scenario->EventCount(); ++i) {
            const ScenarioEvent& event = *scenario->GetEvent(i);
            if (event.Type() == ScenarioEventType::SPAWN_STATION && event.StationId() == id) {
                return event.Position();
            }
        }
        return Vector2();
    };
    EXPECT_FALSE(Crosses(*tutorial, position(0), position(1)));
    EXPECT_TRUE(Crosses(*tutorial, position(1), position(2)));
    EXPECT_EQ(tutorial->InitialUpgradeCount(AssetType::Crossing), 2);
}

TEST(BuiltInCities, TheHelpCityHasTheStationsItsPagesUse) {
    auto faq = CitySource::Read(CityTest::Source("faq"));
    ASSERT_GE(faq->StationCount(), 4);
    EXPECT_NE(faq->GetStation(0).Type(), faq->GetStation(2).Type());
    Vector2 s0 = *faq->GetStation(0).Position();
    Vector2 s1 = *faq->GetStation(1).Position();
    Vector2 s2 = *faq->GetStation(2).Position();
    Vector2 s3 = *faq->GetStation(3).Position();
    // The bend path runs level from station 0 to above station 1, then down to it.
    EXPECT_GT(s1.x, s0.x);
    EXPECT_LT(s1.y, s0.y);
    EXPECT_FALSE(Crosses(*faq, s0, s1));
    EXPECT_FALSE(Crosses(*faq, s0, s2));
    EXPECT_FALSE(Crosses(*faq, s1, s2));
    EXPECT_TRUE(Crosses(*faq, s1, s3));
    EXPECT_TRUE(faq->StationSpawnSchedules().empty());
}
