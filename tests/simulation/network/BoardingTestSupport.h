#pragma once
// Trains on hand-made lines: a train set with every locomotive kind, lines through stations on a straight row,
// a scripted route finder and a driver that steps a standing train pulse by pulse.

#include "NetworkTestSupport.h"
#include "content/CityDefinition.h"
#include "content/LocomotiveDefinition.h"
#include "content/TrainDefinition.h"
#include "simulation/Peep.h"
#include "simulation/network/Train.h"

#include <functional>
#include <memory>

namespace NetTest {

// Every locomotive kind, `capacity` passengers per car: a Locomotive or Tram runs at 200 (acceleration and
// deceleration 400), a Shinkansen at 2 (acceleration 1, deceleration 4).
inline std::unique_ptr<TrainDefinition> MakeTrainSet(int capacity = 6) {
    auto set = std::make_unique<TrainDefinition>();
    set->SetId("testtrains");
    set->SetCapacity(capacity);
    for (AssetType kind : {AssetType::Locomotive, AssetType::Shinkansen, AssetType::Tram}) {
        bool slow = kind == AssetType::Shinkansen;
        auto locomotive = std::make_unique<LocomotiveDefinition>(set.get());
        locomotive->SetType(kind);
        locomotive->SetSpeed(slow ? 2.0f : 200.0f);
        locomotive->SetAcceleration(slow ? 1.0f : 400.0f);
        locomotive->SetDeceleration(slow ? 4.0f : 400.0f);
        locomotive->SetCapacity(capacity);
        set->AddLocomotive(std::move(locomotive));
    }
    return set;
}

// A game whose parallel-loading rule the test sets.
class BoardingGame : public CountingGame {
public:
    bool parallel = false;
    bool DoCarriagesEmbarkInParallel() const override { return parallel; }
};

// Routes by rule: `ride(peep, station, train, next)` says whether the passenger rides `train` from `station` to
// `next` (true) or has no use for it (false).
class ScriptedRoutes : public IPeepRouteFinder {
public:
    std::function<bool(const Peep&, const Station&, const Train*, const Station*)> ride;
    // The station a ride from a station goes to: `hop` when set (it may ask the train), else `after`.
    std::function<Station*(const Station&)> after;
    std::function<Station*(const Station&, const Train*)> hop;

    void UpdateConnectivity(City&) override {}
    PeepRouteSearch FindPath(Station& currentStation, Peep& peep, Train* train, Train*) override {
        PeepRouteSearch search;
        search.reachedGoal = true;
        search.hopPickupDepth = 2; // no seat counting: reservations are the tests' own
        Station* next = hop ? hop(currentStation, train) : after ? after(currentStation) : nullptr;
        if (ride && train && ride(peep, currentStation, train, next)) {
            search.hopTrain = train;
            search.hopStation = next;
        }
        return search;
    }
};

struct TrainFixture : NetworkFixture {
    std::unique_ptr<TrainDefinition> trainSet = MakeTrainSet();
    BoardingGame boardingGame;
    ScriptedRoutes routes;
    SimTest::RouteFinderScope routeScope{&routes};

    void SetUp() override {
        definition->SetTrainDefinition(trainSet.get());
        city = std::make_unique<City>(*definition, &random, 0, false);
        city->SetGame(&boardingGame);
    }
    void TearDown() override {
        if (city) {
            city->Release();
            city->SetGame(nullptr);
        }
        city.reset();
    }
    Veldra::AssetDatabase& Stock() { return boardingGame.assets; }
    // Stations on the x axis, `spacing` apart from the origin.
    std::vector<Station*> Row(int count, float spacing = 200.0f, StationType type = StationType::CIRCLE) {
        std::vector<Station*> stations;
        for (int i = 0; i < count; ++i) {
            stations.push_back(At({spacing * static_cast<float>(i), 0.0f}, type));
        }
        return stations;
    }
    // The line's tracks as the frame leaves them.
    void Lay(Line& line) { line.UpdateTrack(); }
};

} // namespace NetTest
