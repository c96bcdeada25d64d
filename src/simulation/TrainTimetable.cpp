/*
 * Supplies the default timetable, whose answers are all forwarded to the train asked about.
 */
#include "simulation/TrainTimetable.h"

#include "content/LocomotiveDefinition.h"
#include "simulation/network/Train.h"

namespace {

// The network's trains answer for themselves.
class NetworkTrains : public ITrainTimetable {
public:
    DirectedLink CurrentLink(const Train& train) const override { return train.Link(); }
    float TopSpeed(const Train& train) const override { return train.Definition().Speed(); }
    void UpdateConnectionEstimates(Train& train) override { train.UpdateConnectionEstimates(); }
    float EstimatedCycleTime(const Train& train) const override { return train.EstimatedCycleTime(); }
    int EstimatedCycleStationCount(const Train& train) const override { return train.EstimatedCycleStationCount(); }
};

} // namespace

ITrainTimetable& TrainTimetable::Trains() {
    // Built on the first call and shared by later ones; it has no fields, so callers share no
    // state through it and may keep the reference while the program runs.
    static NetworkTrains trains;
    return trains;
}
