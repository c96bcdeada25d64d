#include "simulation/routes/AStarConnection.h"

#include "base/Constants.h"
#include "base/Format.h"
#include "simulation/routes/AStarNode.h"
#include "simulation/routes/RouteGraph.h"

#include <algorithm>

thread_local int AStarConnection::nextId = 0;
thread_local std::uint64_t AStarConnection::networkVersion = 0;

AStarConnection::AStarConnection(Station* startStation, Station* endStation, ::Link* onLink, ::Train* byTrain)
    : id(nextId++), start(startStation), end(endStation), link(onLink), train(byTrain) {}

void AStarConnection::SetEstimate(int arrivalOrder, float arrivalTime, float durationAtStartStation,
                                  float durationOnLink) {
    WriteEstimate(arrivalOrder, arrivalTime, durationAtStartStation, durationOnLink);
    NoteNetworkChange();
}

AStarCost AStarConnection::GetCost(const Peep& peep, const ::Train* currentTrain, const AStarNode& fromNode,
                                   ITrainTimetable& timetable, int& stopsTillThisStation) const {
    RouteGraph::UpdateEstimates(timetable, *train);
    return GetCostRefreshed(peep, currentTrain, fromNode, timetable, stopsTillThisStation);
}

AStarCost AStarConnection::GetCostRefreshed(const Peep& peep, const ::Train* currentTrain, const AStarNode& fromNode,
                                            ITrainTimetable& timetable, int& stopsTillThisStation) const {
    const AStarCost& from = fromNode.Cost();

    // Staying aboard: the next hop of the train the passenger arrived on.
    const AStarConnection* inbound = fromNode.InboundConnection();
    if (fromNode.GetTrain() == train && inbound && inbound->NextConnection() == this) {
        return StayAboardCost(from, stopsTillThisStation);
    }

    // A full train about to load at the passenger's station has to be let go by.
    bool mustLetGo = false;
    if (train != currentTrain && fromNode.Depth() == 0 && RouteGraph::NextEmbarkingStation(*train) == start) {
        // The riders leaving there only add room: they need counting only when the free places do not suffice.
        int room = RouteGraph::FreePlaces(*train) - RouteGraph::Reservations(*train, &peep);
        if (room < 1) {
            room += RouteGraph::LeavingAtNextStation(*train);
        }
        mustLetGo = room < 1;
    }

    int stops = estimatedArrivalOrder;
    float arrival = estimatedArrivalTime;
    // The passenger needs a lead of 0.2 s per stop the train makes on its way, at most 2 s.
    while (mustLetGo || (arrival >= 0.0f && arrival < from.time + 0.2f * static_cast<float>(std::min(stops, 10)))) {
        int cycleStations = RouteGraph::CycleStationCount(timetable, *train);
        if (cycleStations < 0 || RouteGraph::IsMothballed(*link)) {
            arrival = -1.0f;
            break;
        }
        arrival += RouteGraph::CycleTime(timetable, *train);
        stops += cycleStations;
        mustLetGo = false;
    }
    stopsTillThisStation = stops;

    if (arrival > 0.0f) {
        float penalty = from.penalty;
        if (fromNode.GetTrain() && fromNode.GetTrain() != train) {
            penalty += Constants::PATH_ROUTE_CHANGE_COST;
        }
        return {arrival + estimatedDurationAtStartStation + estimatedDurationOnLink, penalty};
    }
    // -1: unusable now. Exactly 0: the train stands at the start station and no wait was added.
    return {arrival, from.penalty};
}

int AStarConnection::CompareTo(const AStarConnection& other) const {
    int lineIndex = RouteGraph::LineIndex(RouteGraph::LineOf(*link));
    int otherLineIndex = RouteGraph::LineIndex(RouteGraph::LineOf(*other.link));
    if (lineIndex != otherLineIndex) {
        return lineIndex - otherLineIndex;
    }
    int endId = RouteGraph::StationId(*end);
    int otherEndId = RouteGraph::StationId(*other.end);
    if (endId != otherEndId) {
        return endId - otherEndId;
    }
    return id - other.id;
}

std::string AStarConnection::ToString() const {
    return Veldra::FormatV("AStarConnection[Id = {2}, Link={0}, Train={1}]", RouteGraph::Describe(*link),
                           train ? RouteGraph::Describe(*train) : std::string("null"), id);
}

void AStarHops::Insert(int index, AStarConnection* connection) {
    const int endId = RouteGraph::StationId(*connection->End());
    Hop hop{connection,
            connection->End(),
            RouteGraph::LineOf(*connection->Link()),
            connection->Train(),
            endId,
            0,
            AStarNode::CacheIndexOf(endId, connection->Train()),
            BitField128::Of(endId),
            connection->Train() ? &RouteGraph::EstimatesOf(*connection->Train()) : nullptr};
    connection->endHops = &RouteGraph::HopsFrom(*connection->End());
    hops.insert(hops.begin() + index, hop);
    AStarConnection::NoteNetworkChange();
    // Groups are runs of equal (end, line), found from the back: a connection list is a few dozen long. The
    // hops from `index` on moved up by one.
    int count = Count();
    int groupStart = index;
    for (int i = count - 1; i >= 0; --i) {
        Hop& at = hops[static_cast<std::size_t>(i)];
        const Hop* after = i + 1 < count ? &hops[static_cast<std::size_t>(i + 1)] : nullptr;
        at.groupEnd = after && after->end == at.end && after->line == at.line ? after->groupEnd : i + 1;
        if (i >= index) {
            at.connection->hopIndex = i;
        } else if (at.groupEnd > index) {
            groupStart = i;
        }
    }
    // The new hop joins a run or starts one; a run never grows otherwise (an insert may split one, when two
    // lines share an index, which leaves a hop's "only hop" true where it was, and perhaps false where it has
    // become true: the search then reads the whole group, as it would without the mark).
    connection->onlyHopOfTrainInGroup = true;
    int groupEnd = hops[static_cast<std::size_t>(index)].groupEnd;
    for (int i = groupStart; i < groupEnd; ++i) {
        AStarConnection* other = hops[static_cast<std::size_t>(i)].connection;
        if (i != index && other->Train() == connection->Train()) {
            other->onlyHopOfTrainInGroup = false;
            connection->onlyHopOfTrainInGroup = false;
        }
    }
}
