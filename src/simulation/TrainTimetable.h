#pragma once
// What the route network and its search read of a train beyond its cars: the directed link it runs on, the top
// speed of its locomotive kind, and its timing estimates (the four per connection and its cycle). The network's
// trains answer through TrainTimetable::Trains(); a tool or test may answer for them with its own timetable.
// Main thread only.

#include "simulation/network/DirectedLink.h"

class Train;

class ITrainTimetable {
public:
    virtual ~ITrainTimetable() = default;
    // Null when the train is on no link.
    virtual DirectedLink CurrentLink(const Train& train) const = 0;
    // Units per clock second; 0 when unknown.
    virtual float TopSpeed(const Train& train) const = 0;
    // Writes the estimates of every connection of the train's chain; does work at most once per frame.
    virtual void UpdateConnectionEstimates(Train& train) = 0;
    // Clock seconds of one round of the train's active hops, stops included; -1 when it has no cycle.
    virtual float EstimatedCycleTime(const Train& train) const = 0;
    // Stops in one cycle; -1 when it has no cycle.
    virtual int EstimatedCycleStationCount(const Train& train) const = 0;
};

namespace TrainTimetable {
// The network's own trains.
ITrainTimetable& Trains();
} // namespace TrainTimetable
