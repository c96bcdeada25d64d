#pragma once
// One hop of one running train from a station to the next station at which it stops: an edge of the passengers'
// route network. The start station owns its outbound connections; a rebuild of the network makes new ones
// (with new ids) and frees the old. The owning train writes the four timing estimates, at most once per frame,
// before a route search reads them. Main thread only.

#include "simulation/AStarCost.h"

#include <string>

class AStarNode;
class ITrainTimetable;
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
    void SetNextConnection(AStarConnection* value) { nextConnection = value; }

    void SetEstimate(int arrivalOrder, float arrivalTime, float durationAtStartStation, float durationOnLink);

    // The cost of taking this hop from the search state `fromNode` for `peep`, riding `currentTrain` (null while
    // it waits). `stopsTillThisStation` receives the stops the train makes before it reaches the start station,
    // cycles waited included. The trains' estimates are refreshed through `timetable` first.
    AStarCost GetCost(const Peep& peep, const ::Train* currentTrain, const AStarNode& fromNode,
                      ITrainTimetable& timetable, int& stopsTillThisStation) const;

    // Line index of the link's line, then end station id, then id; never 0 for two distinct connections.
    int CompareTo(const AStarConnection& other) const;
    std::string ToString() const;

    // The id the next connection takes; ids are never reused while the program runs.
    static int PeekNextId() { return nextId; }

private:
    static int nextId;

    int id;
    Station* start; // owns this connection
    Station* end;
    ::Link* link;
    ::Train* train;
    int estimatedArrivalOrder = 0;
    float estimatedArrivalTime = 0.0f;
    float estimatedDurationAtStartStation = 0.0f;
    float estimatedDurationOnLink = 0.0f;
    AStarConnection* nextConnection = nullptr; // the same train's following hop, owned by its start station
};
