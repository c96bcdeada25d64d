#pragma once
// One hop of one running train from a station to the next station at which it stops: an edge of the passengers'
// route network. The start station owns its outbound connections. The owning train writes the four timing
// estimates before a route search reads them. This is the edge at its least (what the trains write); the route
// network's rebuild and costs come with the route search. Main thread only.

class Link;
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
