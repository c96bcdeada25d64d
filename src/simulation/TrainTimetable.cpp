#include "simulation/TrainTimetable.h"

#include "content/CityDefinition.h"
#include "content/LocomotiveDefinition.h"
#include "content/TrainDefinition.h"
#include "network/Line.h"
#include "network/Link.h"
#include "network/Train.h"
#include "simulation/City.h"

namespace {

// The network's trains as they stand today: placed on a link by id and direction, their locomotive kind looked
// up in the city's train set. They keep no timing estimates yet, so every train reports no cycle and its
// connections keep the estimates they were made with.
class NetworkTrains : public ITrainTimetable {
public:
    DirectedLink CurrentLink(const Train& train) const override {
        const Line* line = train.GetLine();
        Link* link = line ? line->GetLinkById(train.LinkId()) : nullptr;
        return link ? DirectedLink(link, train.LinkDirection()) : DirectedLink::Null();
    }
    float TopSpeed(const Train& train) const override {
        const Line* line = train.GetLine();
        if (!line) {
            return 0.0f;
        }
        const TrainDefinition* trains = line->GetCity().Definition().TrainDefinition();
        const LocomotiveDefinition* definition =
            trains ? trains->GetLocomotiveDefinition(train.LocomotiveKind(), true) : nullptr;
        return definition ? definition->Speed() : 0.0f;
    }
    void UpdateConnectionEstimates(Train&) override {}
    float EstimatedCycleTime(const Train&) const override { return -1.0f; }
    int EstimatedCycleStationCount(const Train&) const override { return -1; }
};

} // namespace

ITrainTimetable& TrainTimetable::Trains() {
    static NetworkTrains trains;
    return trains;
}
