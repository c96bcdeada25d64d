// What a train keeps for a saved game beyond its record, and takes back on resuming.

#include "base/Debug.h"
#include "simulation/City.h"
#include "simulation/Peep.h"
#include "simulation/Station.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"
#include "simulation/network/LinkStop.h"
#include "simulation/network/Railcar.h"
#include "simulation/network/Train.h"

namespace {

// Turns a train's live pointers to stops, stations, passengers and cars into ids, and resolves
// those ids again on resuming. Saving only reads the train. Restoring looks stops up through the
// train's line, the last station through its city, passengers through the caller's function and
// cars among its own railcars, so all of these must be in place first. An id that finds nothing
// leaves a null pointer or drops its entry, and the rest is still restored.
RunningStateArchive::StopRef RefOf(const LinkStop* stop) {
    RunningStateArchive::StopRef ref;
    if (stop && stop->GetLink()) {
        ref.linkId = stop->GetLink()->Id();
        ref.index = stop->Index();
    }
    return ref;
}

} // namespace

RunningStateArchive::TrainState Train::CreateRunningState() const {
    RunningStateArchive::TrainState state;
    state.id = id;
    state.atStop = atStop;
    state.hadReservations = hadReservations;
    state.areDoorsOpening = areDoorsOpening;
    state.stopTime = stopTime;
    state.departTime = departTime;
    state.releaseTime = releaseTime;
    // Stored as a plain number and cast straight back on restoring, so renumbering
    // EmbarkationStatus would change the meaning of existing saves.
    state.embarkationStatus = static_cast<int>(embarkationStatus);
    state.lastPeepPulseScheduled = lastPeepPulseScheduled;
    state.nextStop = RefOf(nextStop);
    state.lastCheckedStop = RefOf(lastCheckedStop);
    // -1 marks no station; restoring looks up ids from 0 upwards, so 0 counts as a real station.
    state.lastVisitedStationId = lastVisitedStation ? lastVisitedStation->Id() : -1;
    state.reservations.reserve(reservations.size());
    for (const Peep* peep : reservations) {
        state.reservations.push_back(peep->Id());
    }
    for (const auto& car : railcars) {
        // As the train record: cars still to come are not saved.
        if (car->State() == RailcarState::PENDING) {
            continue;
        }
        RunningStateArchive::CarState carState;
        carState.id = car->Id();
        carState.releaseTime = car->ReleaseTime();
        for (const Peep* peep : car->ScheduledEmbarks()) {
            // The time is kept by the passenger, not the car, so it is saved beside the id for
            // rescheduling.
            carState.embarks.push_back({peep->Id(), peep->EmbarkTime()});
        }
        for (const Peep* peep : car->ScheduledDisembarks()) {
            carState.disembarks.push_back({peep->Id(), peep->DisembarkTime()});
        }
        state.cars.push_back(std::move(carState));
    }
    return state;
}

void Train::RestoreRunningState(const RunningStateArchive::TrainState& state,
                                const std::function<Peep*(int id)>& findPassenger) {
    ::Line* line = GetLine();
    // A train without a line ends like one whose line lacks the link: a log entry and a null stop.
    auto stopOf = [this, line](const RunningStateArchive::StopRef& ref) -> LinkStop* {
        if (ref.linkId < 0) {
            return nullptr;
        }
        ::Link* on = line ? line->GetLinkById(ref.linkId) : nullptr;
        if (!on) {
            Veldra::Debug::Log("Train {0}: the saved stop on link {1} is not on its line.", id, ref.linkId);
            return nullptr;
        }
        return &on->GetStop(ref.index);
    };
    atStop = state.atStop;
    hadReservations = state.hadReservations;
    areDoorsOpening = state.areDoorsOpening;
    stopTime = state.stopTime;
    departTime = state.departTime;
    releaseTime = state.releaseTime;
    embarkationStatus = static_cast<EmbarkationStatus>(state.embarkationStatus);
    lastPeepPulseScheduled = state.lastPeepPulseScheduled;
    nextStop = stopOf(state.nextStop);
    lastCheckedStop = stopOf(state.lastCheckedStop);
    ::City* city = GetCity();
    lastVisitedStation =
        state.lastVisitedStationId >= 0 && city ? city->GetStationById(state.lastVisitedStationId) : nullptr;
    // Must come before the loop, which adds the saved reservations one by one; afterwards it would
    // cancel them too.
    CancelAllReservations();
    for (int peepId : state.reservations) {
        if (Peep* peep = findPassenger(peepId)) {
            peep->MakeReservation(*this);
        }
    }
    for (const RunningStateArchive::CarState& carState : state.cars) {
        Railcar* car = nullptr;
        for (const auto& each : railcars) {
            // Matched by id, not position, because saving skips pending cars: with cars 4, 5 and 6
            // and 5 pending, the second saved entry is 6, while the second railcar is 5.
            if (each->Id() == carState.id) {
                car = each.get();
                break;
            }
        }
        if (!car) {
            Veldra::Debug::Log("Train {0}: the saved car {1} is not on the train.", id, carState.id);
            continue;
        }
        car->ScheduleRelease(carState.releaseTime);
        for (const RunningStateArchive::Scheduled& entry : carState.embarks) {
            Peep* peep = findPassenger(entry.passengerId);
            // Boarding passengers wait at the station the train stands at.
            Station* here = Stop();
            // A time of 0 is accepted, a negative one drops the entry, as does a passenger already
            // boarding a car.
            if (peep && entry.time >= 0.0f && !peep->EmbarkingToRailcar() && here && here->Peeps().ContainsPeep(*peep)) {
                peep->ScheduleEmbark(car, entry.time);
            }
        }
        for (const RunningStateArchive::Scheduled& entry : carState.disembarks) {
            Peep* peep = findPassenger(entry.passengerId);
            // Unlike boarding passengers, those leaving must be inside this very car.
            if (peep && entry.time >= 0.0f && !peep->IsDisembarking() && car->ContainsPeep(*peep)) {
                peep->ScheduleDisembark(car, entry.time);
            }
        }
    }
}
