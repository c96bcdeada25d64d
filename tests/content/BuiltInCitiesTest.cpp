// The authored cities meet what the game asks of them: London's river blocks and is crossed where it should
// be, the tutorial scenario places its stations on dry land and names only stations it placed, and the help
// city has the four stations its pages script.

#include "CityTestSupport.h"
#include "content/CityDefinition.h"
#include "content/CitySource.h"
#include "content/ScenarioDefinition.h"
#include "content/ScenarioEvent.h"

#include <gtest/gtest.h>
#include <map>

namespace {

bool Crosses(CityDefinition& city, Vector2 a, Vector2 b) {
    LineSegment line(a, b);
    return city.GetObstacleHull()->DoesCross(std::span<const LineSegment>(&line, 1));
}

} // namespace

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
