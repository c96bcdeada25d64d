// The passenger route search on a full network: 128 stations of every shape, 7 lines with 6 trains each. Times
// single searches of waiting passengers (no remembered route to reuse) for every station and wanted shape, with
// the heap allocations made inside each search counted, and puts Boost Graph Library's Dijkstra over the same
// station-and-line graph beside it as the reference figure.
//
// The trains are the network's own, standing at the start of their links, and price their hops with their own
// estimates (refreshed once per frame; the bench starts a new frame after every sweep over the queries).

#include "base/Constants.h"
#include "content/CityDefinition.h"
#include "content/LocomotiveDefinition.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "simulation/City.h"
#include "simulation/Peep.h"
#include "simulation/Randomator.h"
#include "simulation/Station.h"
#include "simulation/TrainTimetable.h"
#include "simulation/network/DirectedLink.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"
#include "simulation/network/LinkStop.h"
#include "simulation/network/Track.h"
#include "simulation/network/Train.h"
#include "simulation/routes/AStar.h"
#include "simulation/routes/AStarConnection.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int Columns = 16;
constexpr int Rows = 8;
constexpr float Spacing = 120.0f;

// Builds the city in a fixed order: stations, then lines with their trains, then the connectivity
// between them. Each benchmark constructs its own and calls Release on the city when it finishes.
struct Network {
    std::unique_ptr<CityDefinition> definition;
    // The fixed seed makes runs repeatable. The generator and the definition are declared before
    // the city that is given them, so they are destroyed after it.
    Randomator random{20261226u};
    std::unique_ptr<City> city;
    std::vector<Station*> grid; // row-major
    int failedStops = 0;

    Network() {
        definition = std::make_unique<CityDefinition>();
        definition->SetId("benchcity");
        definition->SetStationCapacity(6);
        definition->SetInterchangeCapacity(18);
        definition->SetLineCount(7);
        definition->SetStartArea(Rect(-100, -100, 200, 200));
        city = std::make_unique<City>(*definition, &random, 0, false);
        // Every shape, spread so that neighbours differ.
        for (int r = 0; r < Rows; ++r) {
            for (int c = 0; c < Columns; ++c) {
                // A step right adds 3 and a step down adds 7, modulo 10, so ten successive
                // stations in a row cover all ten indexes. Row 1, column 2 gives 13 % 10 = 3.
                int k = (r * 7 + c * 3) % 10;
                StationType type = StationTypes::allStationTypes[static_cast<std::size_t>(k)];
                // The push order must stay row by row, since At finds a station at row * Columns +
                // column.
                grid.push_back(city->AddStation(type, 0, {c * Spacing, r * Spacing}, false, -1, false));
            }
        }
        // Four snakes of two rows each cover every station; three north-south lines cross them.
        for (int l = 0; l < 4; ++l) {
            // For l = 1 the stops are row 2 from column 0 to 15, then row 3 from 15 back to 0: 32
            // stops, with the turn between vertical neighbours so that no link jumps across the
            // grid.
            std::vector<Station*> stops;
            for (int c = 0; c < Columns; ++c) {
                stops.push_back(At(2 * l, c));
            }
            for (int c = Columns - 1; c >= 0; --c) {
                stops.push_back(At(2 * l + 1, c));
            }
            Build(stops);
        }
        for (int column : {2, 8, 13}) {
            std::vector<Station*> stops;
            for (int r = 0; r < Rows; ++r) {
                stops.push_back(At(r, column));
            }
            Build(stops);
        }
        city->UpdateConnectivity(TrainTimetable::Trains());
    }
    Station* At(int row, int column) const { return grid[static_cast<std::size_t>(row * Columns + column)]; }

    // Joins the stops in order into one line and puts six trains on it. The list needs at least
    // two stops: the first opens the line and each later one closes a link, so with a single stop
    // the first link would stay open.
    void Build(const std::vector<Station*>& stops) {
        Line* line = city->AddLine(stops.front(), -1, false, nullptr);
        Link* link = line->FirstLink();
        for (std::size_t i = 1; i < stops.size(); ++i) {
            link->End().SetStation(stops[i]);
            // The end is read back because SetStation may not take the station. A miss is counted
            // rather than stopping the run, and shows up in the failed stops counter; anything but
            // 0 means the network is smaller than intended.
            if (link->End().GetStation() != stops[i]) {
                ++failedStops;
            }
            if (i + 1 < stops.size()) {
                link = line->AppendLink(link, LineDirection::FORWARDS, true);
            }
        }
        line->Start(LineDirection::FORWARDS, nullptr, false, false, false);
        // Six trains spread over the line, standing at the start of their links, alternately in each direction.
        line->UpdateTrack();
        for (int t = 0; t < 6; ++t) {
            Train& train = line->AppendTrain(std::make_unique<Train>(
                city->NextTrainId(), Train::GetLocomotiveDefinition(*city, AssetType::Locomotive)));
            train.SetIndex(line->TrainCount() - 1);
            // Integer division spreads the trains: the 31 links of a snake give 0, 5, 10, 15, 20
            // and 25, and the 7 links of a north-south line give 0 to 5.
            Link* on = line->GetItem((t * line->Count()) / 6);
            if (t % 2 == 0) {
                train.Start(TrackPosition(on->FirstTrack(), 0.0f), LineDirection::FORWARDS, false, 0.0f, nullptr);
            } else {
                // Going backwards, a link begins at the far end of its last track, hence the full
                // length as position.
                train.Start(TrackPosition(on->LastTrack(), on->LastTrack()->Length()), LineDirection::BACKWARDS, false,
                            0.0f, nullptr);
            }
        }
    }
};

struct Figures {
    double median = 0.0;
    double p99 = 0.0;
};

// Sorts the caller's samples in place, so their order in time is lost. With no samples both
// figures stay 0.
Figures Percentiles(std::vector<double>& nanoseconds) {
    std::sort(nanoseconds.begin(), nanoseconds.end());
    Figures f;
    if (!nanoseconds.empty()) {
        f.median = nanoseconds[nanoseconds.size() / 2];
        // For 200 samples the index is 198; for a single one, 99 / 100 rounds down to 0.
        f.p99 = nanoseconds[std::min(nanoseconds.size() - 1, nanoseconds.size() * 99 / 100)];
    }
    return f;
}

// Every (station, wanted shape other than its own) pair, in a fixed order.
struct Query {
    Station* start;
    Peep* peep;
};

// These carry each median out of its benchmark so that BM_BoostDijkstra can report the ratio. That
// needs BM_RouteSearch to have run earlier in the same process; otherwise its value is 0 and the
// ratio is left out.
double lastRouteMedian = 0.0;
double lastDijkstraMedian = 0.0;

void BM_RouteSearch(benchmark::State& state) {
    Engine::Get().SetLog(std::make_shared<NullLog>());
    Network network;
    AStar astar(TrainTimetable::Trains());
    std::vector<std::unique_ptr<Peep>> peeps;
    for (std::size_t k = 0; k < StationTypes::allStationTypes.size(); ++k) {
        peeps.push_back(std::make_unique<Peep>(nullptr, StationTypes::allStationTypes[k], static_cast<int>(k + 1)));
    }
    std::vector<Query> queries;
    for (Station* station : network.grid) {
        for (auto& peep : peeps) {
            if (peep->Type() != station->Type()) {
                queries.push_back({station, peep.get()});
            }
        }
    }
    // Warm up: the pool, lists and maps reach their working sizes.
    for (const Query& q : queries) {
        astar.FindPath(q.start, *q.peep, nullptr, nullptr);
    }

    std::vector<double> times;
    // Room for 4,194,304 samples, 32 MiB of doubles, is taken up front so that the vector never
    // grows during the run. Once it is full, later searches still count in the averages but no
    // longer in the percentiles.
    times.reserve(1 << 22);
    long long searchAllocations = 0;
    long long searches = 0;
    long long found = 0;
    long long closedStates = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        const Query& q = queries[next];
        next = next + 1 == queries.size() ? 0 : next + 1;
        // next has already moved on, so the frame changes just before the last query of a sweep is
        // timed, and refreshing the estimates falls within the measured searches.
        if (next == 0) {
            // A new frame: the trains walk their estimates again.
            Engine::Get().Time().SetFrameCount(Engine::Get().Time().FrameCount() + 1);
        }
        long long before = allocations.load(std::memory_order_relaxed);
        auto t0 = std::chrono::steady_clock::now();
        AStarSearch& search = astar.FindPath(q.start, *q.peep, nullptr, nullptr);
        auto t1 = std::chrono::steady_clock::now();
        searchAllocations += allocations.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(search.Goal());
        if (times.size() < times.capacity()) {
            times.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
        }
        ++searches;
        found += search.DidReachGoal() ? 1 : 0;
        closedStates += search.NumNodesInClosedList();
    }
    Figures f = Percentiles(times);
    lastRouteMedian = f.median;
    state.counters["median ns"] = f.median;
    state.counters["p99 ns"] = f.p99;
    state.counters["allocs/search"] = static_cast<double>(searchAllocations) / static_cast<double>(searches);
    state.counters["found %"] = 100.0 * static_cast<double>(found) / static_cast<double>(searches);
    state.counters["expanded/search"] = static_cast<double>(closedStates) / static_cast<double>(searches);
    state.counters["queries"] = static_cast<double>(queries.size());
    int connections = 0;
    for (Station* s : network.grid) {
        connections += s->ConnectionCount();
    }
    state.counters["connections"] = connections;
    state.counters["failed stops"] = network.failedStops;
    network.city->Release();
}
BENCHMARK(BM_RouteSearch);

// Dijkstra over the same stations with one edge per line hop each way, weighted by ride + dwell.
void BM_BoostDijkstra(benchmark::State& state) {
    Engine::Get().SetLog(std::make_shared<NullLog>());
    Network network;
    using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                        boost::property<boost::edge_weight_t, float>>;
    // Station ids serve directly as vertex numbers, so the graph is sized for the largest station
    // count; unused vertices have no edges and are never reached.
    Graph graph(City::MAX_STATION_COUNT);
    for (int l = 0; l < network.city->LineCount(); ++l) {
        Line* line = network.city->GetLine(l);
        for (int i = 0; i < line->Count(); ++i) {
            Link* link = line->GetItem(i);
            Station* a = link->Start().GetStation();
            Station* b = link->End().GetStation();
            if (!a || !b || link->State() != LinkState::ACTIVE) {
                continue;
            }
            float weight = link->Length() / LocomotiveDefinition::DefaultSpeed + Constants::PATH_STATION_LOADING_COST;
            // The graph is directed, so a hop that can be ridden both ways needs two edges.
            boost::add_edge(static_cast<std::size_t>(a->Id()), static_cast<std::size_t>(b->Id()), weight, graph);
            boost::add_edge(static_cast<std::size_t>(b->Id()), static_cast<std::size_t>(a->Id()), weight, graph);
        }
    }
    // Both are indexed by vertex and need num_vertices entries. The algorithm initialises them on
    // each call, so one pair serves all runs.
    std::vector<float> distance(boost::num_vertices(graph));
    std::vector<std::size_t> predecessor(boost::num_vertices(graph));
    std::vector<double> times;
    times.reserve(1 << 22);
    std::size_t next = 0;
    for (auto _ : state) {
        Station* source = network.grid[next];
        next = next + 1 == network.grid.size() ? 0 : next + 1;
        auto t0 = std::chrono::steady_clock::now();
        // This finds the distances from one station to all others, whereas a route search looks
        // for one wanted shape, so the ratio compares different amounts of work.
        boost::dijkstra_shortest_paths(graph, static_cast<std::size_t>(source->Id()),
                                       boost::predecessor_map(predecessor.data()).distance_map(distance.data()));
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(distance.data());
        if (times.size() < times.capacity()) {
            times.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
        }
    }
    Figures f = Percentiles(times);
    lastDijkstraMedian = f.median;
    state.counters["median ns"] = f.median;
    state.counters["p99 ns"] = f.p99;
    state.counters["edges"] = static_cast<double>(boost::num_edges(graph));
    if (lastDijkstraMedian > 0.0 && lastRouteMedian > 0.0) {
        state.counters["route search / Dijkstra"] = lastRouteMedian / lastDijkstraMedian;
    }
    network.city->Release();
}
BENCHMARK(BM_BoostDijkstra);

} // namespace
