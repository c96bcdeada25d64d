// The station's side of the route network: its sorted outbound connections, the queries about the lines that
// call here, and the route search's heuristic cache.

#include "simulation/City.h"
#include "simulation/Station.h"
#include "simulation/TrainTimetable.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"
#include "simulation/network/LinkStop.h"
#include "simulation/network/Train.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A missing train or line gives the largest int, so the lookups below never stop early and walk
// the whole table.
int LineIndexOf(const Train* train) {
    const Line* line = train ? train->GetLine() : nullptr;
    return line ? line->Index() : std::numeric_limits<int>::max();
}

} // namespace

// The hops point into the connections owned by the other list, so the two have to be emptied
// together.
void Station::ClearConnections() {
    outboundConnections.clear();
    hops.Clear();
}

// Keeps the connections sorted by CompareTo; equal ones go after those already there. The station
// owns the connection, and the returned pointer is good until ClearConnections.
AStarConnection* Station::AddConnection(Station* end, ::Link* link, Train* train) {
    auto connection = std::make_unique<AStarConnection>(this, end, link, train);
    AStarConnection* raw = connection.get();
    auto at = std::upper_bound(
        outboundConnections.begin(), outboundConnections.end(), raw,
        [](const AStarConnection* a, const std::unique_ptr<AStarConnection>& b) { return a->CompareTo(*b) < 0; });
    // The hop goes in first because inserting into the vector invalidates `at`. Both lists get the
    // same index and so stay in step.
    hops.Insert(static_cast<int>(at - outboundConnections.begin()), raw);
    outboundConnections.insert(at, std::move(connection));
    return raw;
}

// Both lookups walk the hop table, which holds each connection's line, end and train in order beside it (the
// connection's own line, end and train), and read a connection only for a hop of the train asked about.

AStarConnection* Station::GetConnection(const Station* toStation, const Train* onTrain) const {
    // Without a train the lookup matches hops that have no train either.
    int lineIndex = LineIndexOf(onTrain);
    AStarConnection* found = nullptr;
    const AStarHops::Hop* table = hops.Data();
    for (int i = 0, count = hops.Count(); i < count; ++i) {
        const AStarHops::Hop& hop = table[i];
        if (hop.line && hop.line->Index() > lineIndex) {
            break;
        }
        // Of several matches the lowest Id wins, whatever their order in the table.
        if (hop.train == onTrain && hop.end == toStation && (!found || hop.connection->Id() < found->Id())) {
            found = hop.connection;
        }
    }
    return found;
}

AStarConnection* Station::GetConnection(const ::Link* onLink, const Train* onTrain) const {
    int lineIndex = LineIndexOf(onTrain);
    AStarConnection* found = nullptr;
    const AStarHops::Hop* table = hops.Data();
    for (int i = 0, count = hops.Count(); i < count; ++i) {
        const AStarHops::Hop& hop = table[i];
        if (hop.line && hop.line->Index() > lineIndex) {
            break;
        }
        // The train is tested first, because the hop does not hold the link and it must be read
        // from the connection.
        if (hop.train == onTrain && hop.connection->Link() == onLink &&
            (!found || hop.connection->Id() < found->Id())) {
            found = hop.connection;
        }
    }
    return found;
}

std::vector<Station*> Station::Neighbours() const {
    std::vector<Station*> neighbours;
    for (const auto& connection : outboundConnections) {
        // Two trains running to the same station give two connections but one neighbour, placed
        // where it first appears.
        if (std::find(neighbours.begin(), neighbours.end(), connection->End()) == neighbours.end()) {
            neighbours.push_back(connection->End());
        }
    }
    return neighbours;
}

// Each stop must have a link, which is read without a null test here and in LineCount.
bool Station::IsConnectedToLine(const Line& line) const {
    return std::any_of(linkStops.begin(), linkStops.end(), [&line](const LinkStop* stop) {
        const ::Link* link = stop->GetLink();
        return link->GetLine() == &line && link->State() != LinkState::MOTHBALLED;
    });
}

int Station::LineCount() const {
    int count = 0;
    for (std::size_t i = 0; i < linkStops.size(); ++i) {
        const ::Link* link = linkStops[i]->GetLink();
        if (link->State() == LinkState::MOTHBALLED) {
            continue;
        }
        bool earlier = false;
        // A stop counts if no earlier stop in use has the same line. Stops on lines A, A, B, A
        // give 2. Mothballed stops are passed over on both sides, so they cannot hide a later one
        // in use.
        for (std::size_t j = 0; j < i && !earlier; ++j) {
            const ::Link* other = linkStops[j]->GetLink();
            earlier = other->State() != LinkState::MOTHBALLED && other->GetLine() == link->GetLine();
        }
        if (!earlier) {
            ++count;
        }
    }
    return count;
}

float Station::UncachedHeuristic(int goalType) const {
    return CalculateHeuristic(goalType, TrainTimetable::Trains());
}

// Estimates the travel time to the nearest active station of the goal's type: 0 if this station is
// of that type, -1 if the type is out of range or has no active station.
float Station::CalculateHeuristic(int goalType, const ITrainTimetable& timetable) const {
    if (static_cast<int>(typeIndex) == goalType) {
        return 0.0f;
    }
    if (goalType <= static_cast<int>(StationTypeIndex::NONE) || goalType >= static_cast<int>(StationTypeIndex::MAX)) {
        return -1.0f;
    }
    // The active stations of the goal's shape, walked in place (City::GetStationsOfType would make a list).
    const auto goalIndex = static_cast<StationTypeIndex>(goalType);
    bool anyGoal = false;
    float nearest = std::numeric_limits<float>::max();
    for (const auto& goal : city->StationSlots()) {
        if (goal && goal->IsActive() && goal->TypeIndex() == goalIndex) {
            Vector2 d = goal->position - position;
            // Squared distances are enough to find the nearest, so a single root is taken at the
            // end.
            nearest = std::min(nearest, d.x * d.x + d.y * d.y);
            anyGoal = true;
        }
    }
    if (!anyGoal) {
        return -1.0f;
    }
    float speed = 0.0f;
    for (const LinkStop* stop : linkStops) {
        const Line* line = stop->GetLink()->GetLine();
        if (!line) {
            continue;
        }
        for (int t = 0; t < line->TrainCount(); ++t) {
            // The fastest train on any line calling here sets the speed, which keeps the estimate
            // low.
            speed = std::max(speed, timetable.TopSpeed(*line->GetTrain(t)));
        }
    }
    // A goal 30 across and 40 down has a squared distance of 2500; at speed 10 that gives 50 / 10
    // = 5.
    return speed > 0.0f ? std::sqrt(nearest) / speed : nearest;
}

void Station::UpdateHeuristicCache(const ITrainTimetable& timetable) {
    constexpr std::size_t shapes = StationTypes::allStationTypes.size();
    if (cachedHeuristicValues.size() < shapes) {
        cachedHeuristicValues.resize(shapes, 0.0f);
    }
    for (std::size_t k = 0; k < shapes; ++k) {
        // Slot k belongs to type index k + 1, so slot 0 holds type index 1.
        cachedHeuristicValues[k] = CalculateHeuristic(static_cast<int>(k + 1), timetable);
    }
    // Comes last so that the hops read the values just worked out.
    hops.ReadHeuristicsFrom(cachedHeuristicValues);
}
