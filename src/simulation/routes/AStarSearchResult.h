#pragma once
// A passenger's remembered route, as the route search leaves it: whether it reaches a station of the passenger's
// shape, copies of its goal, first-hop and first-transfer states, how many stations remain, and the rebuild of
// the route network it was found on. A plain value: passengers keep it and audio events copy it.

#include "simulation/routes/AStarNode.h"

#include <optional>
#include <vector>

class AStarSearch;
class Station;
class Train;

// One state of a found path as the ride counts read it: where, on which train.
struct AStarRide {
    const Station* station;
    const Train* train;
};

class AStarSearchResult {
public:
    // No route: both counts -1 (a new passenger starts with this).
    AStarSearchResult() = default;
    explicit AStarSearchResult(const AStarSearch& search);
    // Becomes what AStarSearchResult(search) is, in place (the states copied once).
    void Take(const AStarSearch& search);

    bool DidReachGoal() const { return didReachGoal; }
    bool ReachedGoal() const { return didReachGoal; }
    void SetReachedGoal(bool value) { didReachGoal = value; }
    // Stations still to be reached on the path.
    int StationsUntilDestinationCount() const { return stationsUntilDestinationCount; }
    void SetStationsUntilDestinationCount(int value) { stationsUntilDestinationCount = value; }
    // Stations the passenger rides its first train (1: it leaves at the next stop); -1 without a ride.
    int StationsUntilDisembarkCount() const { return stationsUntilDisembarkCount; }
    void SetStationsUntilDisembarkCount(int value) { stationsUntilDisembarkCount = value; }
    // Takes both counts again from the path's states, the goal first, as the trains stand now.
    void CountRides(const std::vector<AStarRide>& goalFirst);
    const AStarNode* Goal() const { return goal ? &*goal : nullptr; }
    const AStarNode* TransferNode() const { return transferNode ? &*transferNode : nullptr; }
    const AStarNode* SecondNode() const { return secondNode ? &*secondNode : nullptr; }
    // The city's LastConnectivityUpdateFrame when the result was made; -1 when it holds no state.
    int LastConnectivityFrame() const { return lastConnectivityFrame; }
    // The city's rebuild count when the result was made; -1 when it holds no state. Two rebuilds within one
    // frame share a frame stamp but never a rebuild count.
    long long LastConnectivityRebuild() const { return lastConnectivityRebuild; }

private:
    void CountRide(const Station* station, const Train* train, const Train*& previousTrain);

    int stationsUntilDestinationCount = -1;
    int stationsUntilDisembarkCount = -1;
    bool didReachGoal = false;
    std::optional<AStarNode> goal;
    std::optional<AStarNode> transferNode;
    std::optional<AStarNode> secondNode;
    int lastConnectivityFrame = -1;
    long long lastConnectivityRebuild = -1;
};
