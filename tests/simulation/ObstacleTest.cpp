// Runtime obstacles, and the city's crossing and ambiguous-section queries over a straight river.

#include "simulation/Obstacle.h"

#include "SimulationTestSupport.h"
#include "content/ObstacleDefinition.h"
#include "content/ObstacleHull.h"
#include "framework/FPath.h"
#include "simulation/City.h"
#include "simulation/Station.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"
#include "simulation/network/Track.h"

#include <gtest/gtest.h>

namespace {

// A river 20 wide, from x = 100 to x = 120, running north to south.
std::unique_ptr<ObstacleHull> River() {
    // The corners go round the rectangle, so the four edges close on themselves, and the triangles
    // a-b-c and a-c-d split it along the diagonal from a to c. The banks reach 1000 either way
    // from y = 0, far beyond the tests' tracks, so only the long edges at x = 100 and x = 120 are
    // ever crossed.
    Vector2 a(100, -1000), b(120, -1000), c(120, 1000), d(100, 1000);
    std::vector<LineSegment> edges = {LineSegment(a, b), LineSegment(b, c), LineSegment(c, d), LineSegment(d, a)};
    std::vector<Vector2> triangles = {a, b, c, a, c, d};
    return ObstacleHull::Build(edges, triangles);
}

// The city is given the definition and a pointer to the random source, so both are declared before
// it: members are destroyed in reverse order, and the city goes first. Tests may replace the city;
// line and link then point into the old one until LinkThrough sets them again.
struct RiverFixture : ::testing::Test {
    std::unique_ptr<CityDefinition> definition = SimTest::MakeDefinition();
    Randomator random{1u};
    std::unique_ptr<City> city;
    Line* line = nullptr;
    Link* link = nullptr;

    RiverFixture() {
        definition->SetObstacleHull(River());
        city = std::make_unique<City>(*definition, &random, 0, false);
    }
    // A line with one link whose tracks run through the given points.
    Link& LinkThrough(std::vector<Vector2> points) {
        // Only the first and last points get stations; those between are mere joints between
        // tracks. The list must not be empty, since front and back are read unchecked.
        Station* start = city->AddStation(StationType::CIRCLE, 0, points.front(), false, -1, false);
        Station* end = city->AddStation(StationType::SQUARE, 0, points.back(), false, -1, false);
        line = city->AddLine(start, 0, false, nullptr);
        link = line->FirstLink();
        link->End().SetStation(end);
        line->Start(LineDirection::FORWARDS, nullptr, false, false, false);
        link->ClearTracks(); // the generated pieces give way to the chosen run
        // Each neighbouring pair of points gives one track, in order, so n points give n - 1: {0,
        // 110, 300} becomes 0 to 110 and 110 to 300.
        for (std::size_t i = 1; i < points.size(); ++i) {
            link->AddTrack(LineSegment(points[i - 1], points[i]));
        }
        return *link;
    }
};

} // namespace

TEST_F(RiverFixture, PointAndSegmentQueriesUseTheHull) {
    EXPECT_TRUE(city->IsPointInObstacle({105, 0}));
    EXPECT_TRUE(city->IsPointInObstacle({115, 0}));
    EXPECT_FALSE(city->IsPointInObstacle({90, 0}));
    float at = -1.0f;
    EXPECT_TRUE(city->GetFirstCrossing(LineSegment({0, 0}, {200, 0}), at));
    // The result is a fraction of the segment, not a distance: the near bank at 100 of 200 is 0.5,
    // where the far bank would be 0.6.
    EXPECT_NEAR(at, 0.5f, 1e-5f);
    LineSegment footprint({0, 0}, {200, 0});
    EXPECT_TRUE(city->HasCrossingSection(std::span<const LineSegment>(&footprint, 1), nullptr, nullptr));
    Vector2 first;
    EXPECT_TRUE(city->GetFirstCrossing(std::span<const LineSegment>(&footprint, 1), nullptr, nullptr, false, first));
    EXPECT_NEAR(first.x, 100.0f, 1e-3f);
    EXPECT_FALSE(city->IsPointWithinDistanceToStation({0, 0}, 10));
    // The station is 5 away from the origin (3-4-5), inside the 5.5 asked for below. The query
    // before it finds nothing because the city has no stations yet.
    city->AddStation(StationType::CIRCLE, 0, {3, 4}, false, -1, false);
    EXPECT_TRUE(city->IsPointWithinDistanceToStation({0, 0}, 5.5f));
}

// The river is 20 wide, so a section of 40 reaches 10 beyond each bank, from 90 to 130. Walked in
// reverse, the same stretch starts at 130 and ends at 90.
TEST_F(RiverFixture, ShortCrossingsWidenToForty) {
    struct Case {
        std::vector<Vector2> points;
        bool reverse;
        float startX;
        std::optional<float> endX; // nothing: open-ended
    };
    // A far end at 120 + 10 = 130 does not fit on a link ending at 125, so that section is
    // open-ended. The link ending at 110 crosses one bank only, and its start stays on the bank at
    // 100 instead of moving back to 90.
    const Case cases[] = {
        {{{0, 0}, {300, 0}}, false, 90, 130},           {{{0, 0}, {300, 0}}, true, 130, 90},
        {{{0, 0}, {110, 0}, {300, 0}}, false, 90, 130}, // across two tracks
        {{{95, 0}, {300, 0}}, false, 95, 130},          // the near end is cut at the link's start
        {{{0, 0}, {125, 0}}, false, 90, std::nullopt},  // the far end would leave the link
        {{{0, 0}, {110, 0}}, false, 100, std::nullopt}, // ends on water: odd crossings
    };
    for (const Case& c : cases) {
        // A fresh city for each case keeps the stations and lines of the case before out of this
        // one.
        city = std::make_unique<City>(*definition, &random, 0, false);
        Link& l = LinkThrough(c.points);
        std::optional<TrackSection> section = city->GetCrossingSection(l.FirstTrack(), l.LastTrack(), c.reverse);
        ASSERT_TRUE(section) << c.startX;
        EXPECT_TRUE(section->IsCrossing());
        EXPECT_NEAR(section->StartPosition().x, c.startX, 1e-3f) << c.startX;
        EXPECT_EQ(section->IsInfinite(), !c.endX.has_value()) << c.startX;
        if (c.endX) {
            EXPECT_NEAR(section->EndPosition().x, *c.endX, 1e-3f) << c.startX;
            // The section cut at the link's start runs from 95 to 130, which is 35 and not 40.
            if (c.startX != 95) {
                EXPECT_NEAR(section->Length(), 40.0f, 1e-3f);
            }
        }
    }
    // A run that stays on dry land has no crossing section.
    city = std::make_unique<City>(*definition, &random, 0, false);
    // The whole link does cross the river, but the query below gets its first track as both ends
    // of the run, and that one stops at 60.
    Link& dryLink = LinkThrough({{0, 0}, {60, 0}, {300, 0}});
    EXPECT_FALSE(city->GetCrossingSection(dryLink.FirstTrack(), dryLink.FirstTrack(), false));
}

TEST_F(RiverFixture, AmbiguousSectionsOfStationsNearTheTrack) {
    Link& l = LinkThrough({{0, 0}, {300, 0}});
    struct Case {
        Vector2 station;
        int sections;
        float startX;
        float endX;
    };
    // Half the chord that a circle of radius 72 cuts from the track, for a station 20 or 10 to the
    // side of it: about 69.2 and 71.3. A station at x = 150, 20 off, thus covers about 80.8 to
    // 219.2.
    const float half20 = std::sqrt(72.0f * 72.0f - 20.0f * 20.0f);
    const float half10 = std::sqrt(72.0f * 72.0f - 10.0f * 10.0f);
    const Case cases[] = {
        {{150, 20}, 1, 150 - half20, 150 + half20},
        {{150, 30}, -1, 0, 0},              // never within 27, though the 72 circle is crossed
        {{20, 10}, 1, 0, 20 + half10},      // the run starts inside the circle
        {{290, -10}, 1, 290 - half10, 300}, // and ends inside it
    };
    for (const Case& c : cases) {
        Station probe(*city, StationType::STAR, 100, 0, false, false);
        probe.SetPosition(c.station);
        auto sections = probe.GetAmbiguousSections(l.FirstTrack(), l.LastTrack(), false);
        // A count of -1 stands for no result at all, so there is no list to look into.
        if (c.sections < 0) {
            EXPECT_FALSE(sections) << c.station.x;
            continue;
        }
        ASSERT_TRUE(sections) << c.station.x;
        ASSERT_EQ(static_cast<int>(sections->size()), c.sections) << c.station.x;
        EXPECT_NEAR((*sections)[0].StartPosition().x, c.startX, 1e-2f) << c.station.x;
        EXPECT_NEAR((*sections)[0].EndPosition().x, c.endX, 1e-2f) << c.station.x;
        EXPECT_TRUE((*sections)[0].IsNearUnconnectedStation());
    }
    // This station differs from the probes in its last argument, and its section does not carry
    // the unconnected-station flag. The query also walks the track in reverse, so the section
    // starts at its higher x, about 219.2.
    Station ghost(*city, StationType::STAR, 101, 0, false, true);
    ghost.SetPosition({150, 20});
    auto ghostly = ghost.GetAmbiguousSections(l.FirstTrack(), l.LastTrack(), true);
    ASSERT_TRUE(ghostly);
    EXPECT_FALSE((*ghostly)[0].IsNearUnconnectedStation());
    EXPECT_NEAR((*ghostly)[0].StartPosition().x, 150 + half20, 1e-2f); // walked backwards

    // The city asks every visible, active station not on the line and not an end of the link.
    EXPECT_FALSE(city->GetAmbiguousSections(l.FirstTrack(), l.LastTrack(), false));
    // The ghost at this same place is still alive during the query above, which finds nothing: the
    // city does not count it. Stations added through the city are counted.
    Station* near = city->AddStation(StationType::STAR, 0, {150, 20}, false, -1, false);
    Station* far = city->AddStation(StationType::GEM, 0, {250, -15}, false, -1, false);
    auto combined = city->GetAmbiguousSections(l.FirstTrack(), l.LastTrack(), false);
    ASSERT_TRUE(combined);
    // The two stretches overlap (150 - 69 .. 150 + 69 and 250 - 70 .. 300) and share their flags: one stretch.
    ASSERT_EQ(combined->size(), 1u);
    EXPECT_NEAR((*combined)[0].StartPosition().x, 150 - half20, 1e-2f);
    EXPECT_NEAR((*combined)[0].EndPosition().x, 300, 1e-2f);
    EXPECT_EQ(city->GetFirstAmbiguousStation(*line), near);
    // Hiding the first station is enough to have it passed over; it stays in the city, and the
    // next one is found instead.
    near->SetIsVisible(false);
    EXPECT_EQ(city->GetFirstAmbiguousStation(*line), far);
}

TEST(Obstacle, FootprintIntersectionsAndVisibility) {
    std::unique_ptr<CityDefinition> definition = SimTest::MakeDefinition();
    auto square = std::make_unique<ObstacleDefinition>(definition.get());
    // Both obstacles share this one path, so they have the same outline and differ only in alpha
    // and in being transitional.
    auto path = std::make_shared<FPath>(true);
    path->AddPoints({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    square->SetPath(path);
    square->SetIsVisual(true);
    square->SetAlpha(200);
    auto transitional = std::make_unique<ObstacleDefinition>(definition.get());
    transitional->SetPath(path);
    transitional->SetIsVisual(true);
    transitional->SetIsTransitional(true);
    // The definitions are complete before they are moved in, and both local pointers are null
    // afterwards. The city keeps their order, which is why index 0 is the plain square and index 1
    // the transitional one below.
    definition->Obstacles().push_back(std::move(square));
    definition->Obstacles().push_back(std::move(transitional));

    Randomator random(1u);
    City city(*definition, &random, 0, false);
    ASSERT_EQ(city.Obstacles().size(), 2u);
    // This reference is held while the city's settings change, so the later checks show that the
    // existing obstacle follows them without being made anew.
    const Obstacle& body = *city.Obstacles()[0];
    EXPECT_TRUE(body.IsVisible());
    EXPECT_EQ(body.Alpha(), 200);
    EXPECT_FALSE(city.Obstacles()[1]->IsVisible()); // shown only in transition
    city.SetIsInTransition(true);
    EXPECT_TRUE(city.Obstacles()[1]->IsVisible());
    city.SetObstacleAlpha(90);
    EXPECT_EQ(body.Alpha(), 90);
    // Four points give four edges because the side from the last point back to the first counts
    // too. Corner indices wrap in the same way, so corner 4 is corner 0.
    EXPECT_EQ(body.Footprint().EdgeCount(), 4);
    EXPECT_EQ(body.Footprint().GetCorner(4), Vector2(0, 0));
    auto crossings = body.Footprint().GetLineSegmentIntersections(LineSegment({-5, 5}, {15, 5}), true);
    ASSERT_TRUE(crossings);
    ASSERT_EQ(crossings->size(), 2u);
    // The segment is 20 long and starts at x = -5, so the side at x = 10 lies at 15 / 20 = 0.75
    // and the side at x = 0 at 5 / 20 = 0.25. The results come in the order of the edges, not
    // sorted along the segment; a caller that wants the nearest must not just take the first.
    EXPECT_NEAR((*crossings)[0], 0.75f, 1e-5f);
    EXPECT_NEAR((*crossings)[1], 0.25f, 1e-5f);
    EXPECT_FALSE(body.Footprint().GetLineSegmentIntersections(LineSegment({-5, 20}, {15, 20}), false));

    City preview(*definition, &random, 0, true);
    ASSERT_EQ(preview.Obstacles().size(), 1u); // transitional obstacles are left out of previews
    EXPECT_FALSE(preview.Obstacles()[0]->HasSprites());
    // The square that is left is visible in the full city, yet in a preview it has no sprites and
    // is not shown.
    EXPECT_FALSE(preview.Obstacles()[0]->IsVisible());
}

TEST_F(RiverFixture, StationsBesideWaterFindTheirFerryDirections) {
    // The fixture's own city was made before ferries were among the upgrades. The definition is
    // therefore changed and loaded first, and the city is made again from it before any station is
    // added.
    definition->InitialUpgrades().push_back(AssetType::Ferry);
    definition->OnLoad();
    ASSERT_TRUE(definition->HasFerries());
    city = std::make_unique<City>(*definition, &random, 0, false);
    // The eastern probe lies in the river and its two test segments stay in the water for their first half;
    // the north-eastern and south-eastern probes' segments reach the bank at once.
    Station* port = city->AddStation(StationType::CIRCLE, 0, {92, 0}, false, -1, false);
    ASSERT_TRUE(port->FerryDirections());
    EXPECT_EQ(*port->FerryDirections(), (std::vector<CardinalDirection>{CardinalDirection::EAST}));
    EXPECT_TRUE(port->IsPort());
    // This station is 20 from the bank, where the port is only 8 away. With no direction found the
    // result is empty, not an empty list, and the station is no port.
    Station* inland = city->AddStation(StationType::CIRCLE, 0, {80, 0}, false, -1, false);
    EXPECT_FALSE(inland->FerryDirections());
    EXPECT_FALSE(inland->IsPort());
}
