#pragma once
// One hop of one running train from a station to the next station at which it stops: an edge of the passengers'
// route network. The start station owns its outbound connections; a rebuild of the network makes new ones
// (with new ids) and frees the old. The owning train writes the four timing estimates, at most once per frame,
// before a route search reads them. Main thread only.

#include "simulation/routes/AStarCost.h"
#include "simulation/routes/AStarTrainEstimates.h"
#include "simulation/routes/BitField128.h"

#include <cstdint>
#include <string>
#include <vector>

class AStarHops;
class AStarNode;
class ITrainTimetable;
class Line;
class Link;
class Peep;
class Station;
class Train;

class AStarConnection {
public:
    AStarConnection(Station* start, Station* end, Link* link, Train* train);
    AStarConnection(const AStarConnection&) = delete;
    AStarConnection& operator=(const AStarConnection&) = delete;

    int Id() const { return id; }
    Station* Start() const { return start; }
    Station* End() const { return end; }
    ::Link* Link() const { return link; }
    ::Train* Train() const { return train; }
    // Stops the train makes before it reaches the start station (0: the start is its next stop).
    int EstimatedArrivalOrder() const { return estimatedArrivalOrder; }
    // Clock seconds from now until the train is at the start station (0: it stands there, loading).
    float EstimatedArrivalTime() const { return estimatedArrivalTime; }
    // Clock seconds the train stands at the start station.
    float EstimatedDurationAtStartStation() const { return estimatedDurationAtStartStation; }
    // Clock seconds along the link.
    float EstimatedDurationOnLink() const { return estimatedDurationOnLink; }
    AStarConnection* NextConnection() const { return nextConnection; }
    // The end station's hop table (null before the connection is entered in its start's table).
    const AStarHops* EndHops() const { return endHops; }
    void SetNextConnection(AStarConnection* value) {
        nextConnection = value;
        NoteNetworkChange();
    }

    // Moves the network version (see NetworkVersion).
    void SetEstimate(int arrivalOrder, float arrivalTime, float durationAtStartStation, float durationOnLink);
    // The same for the owning train's walk, which moves the version itself once per frame.
    void WriteEstimate(int arrivalOrder, float arrivalTime, float durationAtStartStation, float durationOnLink) {
        estimatedArrivalOrder = arrivalOrder;
        estimatedArrivalTime = arrivalTime;
        estimatedDurationAtStartStation = durationAtStartStation;
        estimatedDurationOnLink = durationOnLink;
    }

    // The cost of taking this hop from the search state `fromNode` for `peep`, riding `currentTrain` (null while
    // it waits). `stopsTillThisStation` receives the stops the train makes before it reaches the start station,
    // cycles waited included. The trains' estimates are refreshed through `timetable` first.
    AStarCost GetCost(const Peep& peep, const ::Train* currentTrain, const AStarNode& fromNode,
                      ITrainTimetable& timetable, int& stopsTillThisStation) const;
    // The same, the train's estimates refreshed through `timetable` already in this frame.
    AStarCost GetCostRefreshed(const Peep& peep, const ::Train* currentTrain, const AStarNode& fromNode,
                               ITrainTimetable& timetable, int& stopsTillThisStation) const;
    // The cost of staying aboard: this hop is the next one of the train a state at `from` arrived on. The one
    // pricing of it, for GetCostRefreshed and for the route search's expansion, which meets it in place.
    AStarCost StayAboardCost(const AStarCost& from, int& stopsTillThisStation) const {
        stopsTillThisStation = estimatedArrivalOrder;
        return {from.time + estimatedDurationAtStartStation + estimatedDurationOnLink, from.penalty};
    }

    // Line index of the link's line, then end station id, then id; never 0 for two distinct connections.
    int CompareTo(const AStarConnection& other) const;
    std::string ToString() const;

    // Where this connection stands in its start station's hop table (AStarHops, which keeps both): its index,
    // -1 before it is entered; and whether no other hop of its group there is of its train.
    int HopIndex() const { return hopIndex; }
    bool IsItsTrainsOnlyHopInGroup() const { return onlyHopOfTrainInGroup; }

    // The id the next connection takes; ids are never reused while the thread runs. The count and the network
    // version below are the thread's: a game lives on one thread, and two games on two threads share neither.
    static int PeekNextId() { return nextId; }

    // Counts the changes to what a route search reads of the connections: an estimate set, a chain or a
    // station's connection list changed, and the first estimate walk of a frame (the walks of one frame write
    // each train's estimates once, and a search that did not reach a train before its walk never read them).
    // Equal counts within a frame: nothing a search read of them changed.
    static std::uint64_t NetworkVersion() { return networkVersion; }
    static void NoteNetworkChange() { ++networkVersion; }

private:
    friend class AStarHops;

    static thread_local int nextId;
    static thread_local std::uint64_t networkVersion;

    int id;
    int hopIndex = -1; // in the padding after the id
    Station* start;    // owns this connection
    Station* end;
    ::Link* link;
    ::Train* train;
    int estimatedArrivalOrder = 0;
    float estimatedArrivalTime = 0.0f;
    float estimatedDurationAtStartStation = 0.0f;
    float estimatedDurationOnLink = 0.0f;
    AStarConnection* nextConnection = nullptr; // the same train's following hop, owned by its start station
    const AStarHops* endHops = nullptr;        // owned by the end station, which outlives its inbound hops
    bool onlyHopOfTrainInGroup = true;
};

// A station's outbound connections as the route search walks them: in the station's order, with what the walk
// reads of each copied side by side, so that passing over a connection the passenger cannot take touches no
// connection, link or station. A run of connections with the same end station and line is a group: the search
// takes at most one neighbour from each. The station keeps its table in step with its connection list (every
// connection it adds, every clear), so the table never outlives a connection it points to. Main thread only.
class AStarHops {
public:
    struct Hop {
        AStarConnection* connection;
        Station* end;
        const Line* line; // of the connection's link; fixed for the link's life
        ::Train* train;
        int endId;
        int groupEnd;       // the index past the last hop of this hop's group
        std::uint64_t key;  // the search key of the state the hop leads to (see AStarNode::CacheIndex)
        BitField128 endBit; // BitField128::Of(endId)
        const AStarTrainEstimates* estimates; // the train's own, read in place
    };

    void Clear() {
        hops.clear();
        AStarConnection::NoteNetworkChange();
    }
    // The connection now at `index` of the station's list (the later ones move up by one).
    void Insert(int index, AStarConnection* connection);
    int Count() const { return static_cast<int>(hops.size()); }
    const Hop& operator[](int index) const { return hops[static_cast<std::size_t>(index)]; }
    // The Count() hops in order; valid until the station's list changes.
    const Hop* Data() const { return hops.data(); }

    // The station's heuristic cache (position k: towards shape index k + 1), read in place from then on; the
    // station keeps it in step.
    void ReadHeuristicsFrom(const std::vector<float>& values) { heuristics = &values; }
    // False when the cache holds no value towards `goalType` (the station then works it out itself).
    bool CachedHeuristic(int goalType, float& value) const {
        if (heuristics && goalType >= 1 && static_cast<std::size_t>(goalType) <= heuristics->size()) {
            value = (*heuristics)[static_cast<std::size_t>(goalType - 1)];
            return true;
        }
        return false;
    }

private:
    std::vector<Hop> hops;                          // keeps its room over the network's rebuilds
    const std::vector<float>* heuristics = nullptr; // the station's cache, once it has one
};
