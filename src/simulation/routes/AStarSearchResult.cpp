/*
 * Turns a search into a route a passenger can keep: copies its key states, stamps them with the
 * city's network rebuild, then counts stations by walking the path back to the start. Both that
 * walk and CountRides feed CountRide, which relies on this order and on its caller resetting the
 * counts and previousTrain first.
 */
#include "simulation/routes/AStarSearchResult.h"

#include "simulation/routes/AStar.h"
#include "simulation/routes/RouteGraph.h"

namespace {
void CopyState(std::optional<AStarNode>& to, const AStarNode* from) {
    if (from) {
        to = *from;
    } else {
        to.reset();
    }
}
} // namespace

AStarSearchResult::AStarSearchResult(const AStarSearch& search) {
    Take(search);
}

void AStarSearchResult::Take(const AStarSearch& search) {
    didReachGoal = search.DidReachGoal();
    CopyState(goal, search.Goal());
    CopyState(transferNode, search.NextTransferNode());
    CopyState(secondNode, search.SecondNode());
    lastConnectivityFrame = -1;
    lastConnectivityRebuild = -1;
    // Whichever state exists serves only to find the city; with none, both stamps stay -1.
    const AStarNode* first = goal ? &*goal : transferNode ? &*transferNode : secondNode ? &*secondNode : nullptr;
    if (first) {
        const City& city = RouteGraph::CityOf(*first->GetStation());
        lastConnectivityFrame = RouteGraph::ConnectivityFrame(city);
        lastConnectivityRebuild = RouteGraph::ConnectivityRebuildCount(city);
    }

    stationsUntilDestinationCount = 0;
    stationsUntilDisembarkCount = -1;
    int closed = search.NumNodesInClosedList();
    if (closed == 0) {
        return;
    }
    const Train* previousTrain = nullptr;
    // The walk uses the search's own states because the copies above have lost their parents.
    for (const AStarNode* node = search.GetNodeInClosedList(closed - 1); node; node = node->Parent()) {
        CountRide(node->GetStation(), node->GetTrain(), previousTrain);
    }
}

// Counts the stations ridden, and the length of the run of them on one train nearest the start: the stations
// the passenger rides its first train (1: it leaves at the next stop). States come from the goal back.
void AStarSearchResult::CountRide(const Station* station, const Train* train, const Train*& previousTrain) {
    if (!train || RouteGraph::StopOf(*train) == station) {
        return;
    }
    ++stationsUntilDestinationCount;
    // A change of train restarts the run, so the one nearest the start wins: trains B, B, A, A, A
    // from the goal give 1, 2, 1, 2, 3, and five stations in all.
    stationsUntilDisembarkCount = previousTrain && train == previousTrain ? stationsUntilDisembarkCount + 1 : 1;
    previousTrain = train;
}

void AStarSearchResult::CountRides(const std::vector<AStarRide>& goalFirst) {
    stationsUntilDestinationCount = 0;
    stationsUntilDisembarkCount = -1;
    const Train* previousTrain = nullptr;
    for (const AStarRide& ride : goalFirst) {
        CountRide(ride.station, ride.train, previousTrain);
    }
}
