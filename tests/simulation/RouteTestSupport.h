#pragma once
// Small route networks for the route tests: lines through hand-placed stations, trains placed on a link by a
// scripted timetable, and hop estimates set by hand.

#include "network/NetworkTestSupport.h"
#include "network/TrainTestSupport.h"
#include "simulation/Peep.h"
#include "simulation/TrainTimetable.h"
#include "simulation/network/Train.h"
#include "simulation/routes/AStar.h"
#include "simulation/routes/AStarConnection.h"

#include <map>

namespace RouteTest {

// Trains as a test places them: a directed link, a top speed and a cycle; their hops keep whatever estimates
// the test gives them.
class ScriptedTimetable : public ITrainTimetable {
public:
    struct Entry {
        DirectedLink link;
        float speed = 100.0f;
        float cycleTime = -1.0f;
        int cycleStations = -1;
    };
    std::map<const Train*, Entry> trains;
    int estimateRefreshes = 0;

    DirectedLink CurrentLink(const Train& train) const override {
        auto it = trains.find(&train);
        return it == trains.end() ? DirectedLink::Null() : it->second.link;
    }
    float TopSpeed(const Train& train) const override {
        auto it = trains.find(&train);
        return it == trains.end() ? 0.0f : it->second.speed;
    }
    void UpdateConnectionEstimates(Train&) override { ++estimateRefreshes; }
    float EstimatedCycleTime(const Train& train) const override { return trains.at(&train).cycleTime; }
    int EstimatedCycleStationCount(const Train& train) const override { return trains.at(&train).cycleStations; }
};

struct RouteFixture : NetTest::NetworkFixture {
    ScriptedTimetable timetable;
    AStar astar{timetable};

    // A train standing at the start of its line's first link; the timetable runs it on `link` heading
    // `direction`.
    Train& Run(Line* line, Link* link, LineDirection direction) {
        Train& train = TrainTest::StartOn(*line);
        timetable.trains[&train].link = DirectedLink(link, direction);
        city->DirtyConnectivity();
        return train;
    }
    void SetCycle(const Train& train, float time, int stations) {
        timetable.trains[&train].cycleTime = time;
        timetable.trains[&train].cycleStations = stations;
    }
    void Rebuild() {
        city->DirtyConnectivity();
        city->UpdateConnectivity(timetable);
    }
    // The hop of `train` from a to b; fails the test when there is none.
    AStarConnection* Hop(Station* a, Station* b, const Train& train) {
        AStarConnection* hop = a->GetConnection(b, &train);
        EXPECT_NE(hop, nullptr) << a->Id() << " -> " << b->Id();
        return hop;
    }
    void Estimate(Station* a, Station* b, const Train& train, int order, float arrival, float dwell, float ride) {
        if (AStarConnection* hop = Hop(a, b, train)) {
            hop->SetEstimate(order, arrival, dwell, ride);
        }
    }
};

} // namespace RouteTest
