// What a city keeps for a saved game beyond its record (each station's service and centrality, each passenger's
// journey and what its last route search found, each train's stop and boarding), and takes back on resuming.

#include "base/Debug.h"
#include "save/RunningStateArchive.h"
#include "simulation/City.h"
#include "simulation/CityRunningState.h"
#include "simulation/Peep.h"
#include "simulation/Station.h"
#include "simulation/network/Line.h"
#include "simulation/network/Railcar.h"
#include "simulation/network/Train.h"

#include <unordered_map>

namespace {

// Every passenger of the city, waiting or riding, in the order the city record lists them.
template <class Visit> void ForEachPassenger(const City& city, Visit&& visit) {
    // SlotCount bounds the slots, not the passengers: a slot can be empty, so each one is tested
    // before the visit.
    auto each = [&visit](const PeepContainer& peeps) {
        for (int slot = 0; slot < peeps.SlotCount(); ++slot) {
            if (Peep* peep = peeps.GetSlot(slot)) {
                visit(*peep);
            }
        }
    };
    // Waiting passengers come first, by station, then riders by line, train and car. The saved
    // passenger list takes its order from this walk.
    for (int i = 0; i < city.StationCount(); ++i) {
        if (const Station* station = city.GetStation(i)) {
            each(station->Peeps());
        }
    }
    for (int l = 0; l < city.LineCount(); ++l) {
        const Line* line = city.GetLine(l);
        // Testing the pointer in the loop condition makes a missing line, and below it a missing
        // train, an empty loop instead of a special case.
        for (int t = 0; line && t < line->TrainCount(); ++t) {
            const Train* train = line->GetTrain(t);
            for (int c = 0; train && c < train->RailcarCount(); ++c) {
                // Passengers of a pending car are passed over. Saving and restoring share this
                // walk, so both leave out the same cars.
                if (const Railcar* car = train->GetRailcar(c); car && car->State() != RailcarState::PENDING) {
                    each(car->Peeps());
                }
            }
        }
    }
}

template <class Visit> void ForEachTrain(const City& city, Visit&& visit) {
    for (int l = 0; l < city.LineCount(); ++l) {
        const Line* line = city.GetLine(l);
        for (int t = 0; line && t < line->TrainCount(); ++t) {
            // Trains are visited as non-const even though the city is const, because restoring
            // writes to them through this same walk; saving takes them as const.
            if (Train* train = line->GetTrain(t)) {
                visit(*train);
            }
        }
    }
}

} // namespace

// Only reads the city. Every entry carries the id by which RestoreRunningState finds its owner
// again, so restoring does not depend on list order.
RunningStateArchive CreateRunningState(const City& city) {
    RunningStateArchive state;
    for (int i = 0; i < city.StationCount(); ++i) {
        if (const Station* station = city.GetStation(i)) {
            state.stations.push_back({station->Id(), station->Service(), station->Centrality()});
        }
    }
    ForEachPassenger(city, [&state](const Peep& peep) { state.passengers.push_back(peep.CreateRunningState()); });
    ForEachTrain(city, [&state](const Train& train) { state.trains.push_back(train.CreateRunningState()); });
    return state;
}

// Creates nothing: the stations, passengers and trains must already be in the city, and each saved
// entry is matched to one of them by id.
void RestoreRunningState(City& city, const RunningStateArchive& state) {
    for (const RunningStateArchive::StationState& saved : state.stations) {
        // A saved station the city lacks is skipped without being counted; the log at the end
        // covers passengers and trains only.
        if (Station* station = city.GetStationById(saved.id)) {
            station->RestoreService(saved.service);
            // A negative centrality is not applied and the station keeps the value it has, while 0
            // is a real value and is restored.
            if (saved.centrality >= 0.0f) {
                station->RestoreCentrality(saved.centrality);
            }
        }
    }
    // Built once so that each saved id is a single lookup instead of another walk through the
    // city. If two passengers shared an id, emplace would keep the first.
    std::unordered_map<int, Peep*> passengers;
    ForEachPassenger(city, [&passengers](Peep& peep) { passengers.emplace(peep.Id(), &peep); });
    auto find = [&passengers](int id) -> Peep* {
        auto found = passengers.find(id);
        return found == passengers.end() ? nullptr : found->second;
    };
    // One buffer serves every passenger and is refilled for the next, so RestoreJourney has to
    // copy whatever it wants to keep.
    std::vector<const Station*> visited;
    int unknown = 0;
    for (const RunningStateArchive::PassengerState& saved : state.passengers) {
        Peep* peep = find(saved.id);
        if (!peep) {
            ++unknown;
            continue;
        }
        visited.clear();
        for (int id : saved.visitedStations) {
            // A negative id becomes a null entry instead of being dropped, which keeps the
            // positions in step with the saved list: ids 4, -1, 7 give three entries with the
            // second null.
            visited.push_back(id >= 0 ? city.GetStationById(id) : nullptr);
        }
        peep->RestoreJourney(saved, visited);
    }
    std::unordered_map<int, Train*> trains;
    ForEachTrain(city, [&trains](Train& train) { trains.emplace(train.Id(), &train); });
    for (const RunningStateArchive::TrainState& saved : state.trains) {
        auto found = trains.find(saved.id);
        if (found == trains.end()) {
            ++unknown;
            continue;
        }
        // Trains name passengers by id too, so they get the same lookup. It refers to the local
        // map and must not be kept after this function returns.
        found->second->RestoreRunningState(saved, find);
    }
    if (unknown > 0) {
        Veldra::Debug::Log("City: {0} saved passengers and trains of the running state are not in the city.", unknown);
    }
}
