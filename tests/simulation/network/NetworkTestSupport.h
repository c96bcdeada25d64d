#pragma once
// A small city for the network tests: stations placed by hand, an optional straight river, and a game whose
// upgrade stock the tests set.

#include "content/ObstacleHull.h"
#include "simulation/City.h"
#include "simulation/SimulationTestSupport.h"
#include "simulation/Station.h"
#include "simulation/network/Line.h"

#include <gtest/gtest.h>

#include <memory>

namespace NetTest {

// A river 20 wide, from x = 100 to x = 120, running north to south.
inline std::unique_ptr<ObstacleHull> River() {
    Vector2 a(100, -1000), b(120, -1000), c(120, 1000), d(100, 1000);
    std::vector<LineSegment> edges = {LineSegment(a, b), LineSegment(b, c), LineSegment(c, d), LineSegment(d, a)};
    std::vector<Vector2> triangles = {a, b, c, a, c, d};
    return ObstacleHull::Build(edges, triangles);
}

// A line of `city` in the slot asked for (-1: none) from the first station through the others, started.
inline Line* LineThrough(City& city, const std::vector<Station*>& stations, int slot, bool start = true) {
    Line* line = city.AddLine(stations.front(), slot, false, nullptr);
    Link* link = line->FirstLink();
    for (std::size_t i = 1; i < stations.size(); ++i) {
        link->End().SetStation(stations[i]);
        if (i + 1 < stations.size()) {
            link = line->AppendLink(link, LineDirection::FORWARDS, true);
        }
    }
    if (start) {
        line->Start(LineDirection::FORWARDS, nullptr, false, false, false);
    }
    return line;
}

class CountingGame : public SimTest::FakeGame {
public:
    int opened = 0;
    int closed = 0;
    int mothballed = 0;
    void HandleLineOpened(Line&) override { ++opened; }
    void HandleLineClosed(Line&) override { ++closed; }
    void HandleLineMothballed(Line&) override { ++mothballed; }
    int linkErrorsAdded = 0;
    void HandleLinkErrorAdded(LinkError&) override { ++linkErrorsAdded; }
};

struct NetworkFixture : ::testing::Test {
    std::unique_ptr<CityDefinition> definition = SimTest::MakeDefinition();
    Randomator random{1u};
    CountingGame game;
    std::unique_ptr<City> city;

    void MakeCity(bool river, bool withGame) {
        if (river) {
            definition->SetObstacleHull(River());
        }
        city = std::make_unique<City>(*definition, &random, 0, false);
        if (withGame) {
            city->SetGame(&game);
        }
    }
    void SetUp() override { MakeCity(false, true); }
    void TearDown() override {
        if (city) {
            city->Release();
            city->SetGame(nullptr);
        }
    }
    Station* At(Vector2 p, StationType type = StationType::CIRCLE) {
        return city->AddStation(type, 0, p, false, -1, false);
    }
    int Crossings() { return game.assets.GetAvailableAssets(AssetType::Crossing); }
    // A line from a through the given stations, started.
    Line* Through(std::vector<Station*> stations, bool start = true) { return LineThrough(*city, stations, -1, start); }
};

} // namespace NetTest
