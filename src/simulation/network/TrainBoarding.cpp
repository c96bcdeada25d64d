// Boarding and alighting of a train standing at a stop: one step of the boarding machine per new passenger
// pulse (ScheduleAudioEvents), the movements carried out when their note sounds (UpdateAtStop), the decision to
// leave, and whether anyone would get on or off at a stop ahead. Main thread only; the working lists are
// leased from the thread's one set (`BoardingScratchLease`) and keep their room, so a pulse allocates nothing once
// they have grown.

#include "simulation/network/Train.h"

#include "base/Constants.h"
#include "base/Debug.h"
#include "content/CityDefinition.h"
#include "simulation/City.h"
#include "simulation/Peep.h"
#include "simulation/Station.h"
#include "simulation/common/SimulationAudio.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/network/Line.h"
#include "simulation/network/LinkStop.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A standing train waits while the train ahead is closer than this share of an even spacing of the line.
constexpr float SpacingHoldShare = 0.8f;

// The boarding machine's working lists: the boarding decision's lists, a car's alighting candidates or the waiting
// boarders, and the cars by room. Every use fills them afresh, so the trains of a thread share one set, leased for
// the span of a boarding pass: it grows only past the busiest stop any train has met (a set a train would grow each
// train's lists to that stop again, one by one, for as long as the game runs). Room for the queue of a full-load
// city's busiest stop from the start.
struct BoardingScratch {
    static constexpr std::size_t InitialRoom = 512;
    BoardingLists decision;
    std::vector<Peep*> candidates;
    std::vector<Railcar*> cars;

    BoardingScratch() {
        decision.Reserve(InitialRoom);
        candidates.reserve(InitialRoom);
        cars.reserve(InitialRoom);
    }
};

// This thread's set for as long as it stands, as base/ScratchList.h leases a list: a second lease while one
// stands is an assertion and gets a set of its own (which allocates), so the outer pass stays sound.
class BoardingScratchLease {
public:
    BoardingScratchLease() : slot(Slot()) {
        if (slot.leased) {
            Veldra::Debug::Assert(false, "Train: the boarding lists are leased again while a pass still uses them");
            nested = std::make_unique<BoardingScratch>();
            scratch = nested.get();
            return;
        }
        slot.leased = true;
        scratch = &slot.scratch;
    }
    ~BoardingScratchLease() {
        if (!nested) {
            slot.leased = false;
        }
    }
    BoardingScratchLease(const BoardingScratchLease&) = delete;
    BoardingScratchLease& operator=(const BoardingScratchLease&) = delete;

    BoardingScratch& operator*() const { return *scratch; }

private:
    struct Held {
        BoardingScratch scratch;
        bool leased = false;
    };
    static Held& Slot() {
        thread_local Held held;
        return held;
    }
    Held& slot;
    BoardingScratch* scratch = nullptr;
    std::unique_ptr<BoardingScratch> nested;

public:
    // Makes this thread's set now, so that its room is not taken inside a game's first boarding frames.
    static bool Prepare() {
        Slot();
        return true;
    }
};

// The main thread's set is made as the program starts (a game on another thread makes its own at its first pass).
[[maybe_unused]] const bool mainThreadBoardingScratch = BoardingScratchLease::Prepare();

int CarIndex(const Railcar* car) {
    const Train* train = car->GetTrain();
    if (!train) {
        return 0;
    }
    for (int i = 0; i < train->RailcarCount(); ++i) {
        if (train->GetRailcar(i) == car) {
            return i;
        }
    }
    return train->RailcarCount();
}

void RaisePassengerEvent(AudioEventType type, const City& city, const Peep& peep, const Station& station,
                         const Railcar& car, const Line* line, bool isTransfer) {
    SimulationAudioEvent event;
    event.type = type;
    event.dspTime = city.AudioDspTime();
    event.clockTime = city.Clock().Time();
    event.pan = car.Pan();
    event.gain = car.Gain();
    event.station = &station;
    event.peep = &peep;
    event.line = line;
    event.railcar = &car;
    event.trainIndex = car.GetTrain() ? car.GetTrain()->Index() : -1;
    event.isTransfer = isTransfer;
    event.isInterchange = station.IsInterchange();
    city.ScheduleAudioEvent(event);
}

} // namespace

int Train::RailcarSortDelegate(const Railcar* x, const Railcar* y) {
    int byRoom = y->ScheduledFreePeepCapacity() - x->ScheduledFreePeepCapacity();
    return byRoom != 0 ? byRoom : CarIndex(x) - CarIndex(y);
}

// One step of the boarding machine per new passenger pulse: the cars let their riders off, then (once none
// is left to leave) a car handed to another train or a withdrawn train goes when emptied, the waiting
// passengers board, and a train that moved nobody leaves when its spacing and its reservations allow.
void Train::ScheduleAudioEvents(float latency) {
    if (!locomotive || locomotive->State() == RailcarState::PENDING || embarkationStatus == EmbarkationStatus::NONE) {
        return;
    }
    City* city = GetCity();
    if (!city) {
        return;
    }
    int pulse = city->GetLatentPeepPulse(latency);
    if (pulse == lastPeepPulseScheduled) {
        return;
    }
    lastPeepPulseScheduled = pulse;
    LinkStop* following = NextStop();
    if (!nextStop || !following || !nextStop->GetStation() || !following->GetStation()) {
        return;
    }
    Line* line = GetLine();
    const BoardingStep step{*city,
                            *nextStop->GetStation(),
                            following->GetStation(),
                            line,
                            pulse,
                            line && line->IsMothballed(),
                            nextStop->GetStation()->IsInterchange() || city->Definition().IsEmbarkingQuick(),
                            city->DoCarriagesEmbarkInParallel()};
    bool moved = false;
    if (embarkationStatus == EmbarkationStatus::DISEMBARKING) {
        moved = ScheduleAlighting(step);
        if (!moved || step.quick) {
            embarkationStatus = EmbarkationStatus::EMBARKING;
        }
    }
    if (!moved && embarkationStatus == EmbarkationStatus::EMBARKING && ScheduleLeavingWhenEmpty(step)) {
        return;
    }
    if (locomotive->State() != RailcarState::ACTIVE) {
        return;
    }
    if ((step.quick || !moved) && embarkationStatus == EmbarkationStatus::EMBARKING &&
        step.station.AreEmbarksAllowed() && ScheduleBoarding(step)) {
        moved = true;
    }
    if (!moved) {
        ScheduleDepartureWhenReady(step);
    }
}

bool Train::ScheduleAlighting(const BoardingStep& step) {
    bool moved = false;
    BoardingScratchLease lease;
    BoardingScratch& scratch = *lease;
    std::vector<Peep*>& candidates = scratch.candidates;
    for (const auto& car : railcars) {
        candidates.clear();
        if (step.lineMothballed || car->State() == RailcarState::MOTHBALLED) {
            const PeepContainer& riders = car->Peeps();
            for (int slot = 0; slot < riders.SlotCount(); ++slot) {
                Peep* rider = riders.GetSlot(slot);
                if (rider && !rider->IsDisembarking()) {
                    candidates.push_back(rider);
                }
            }
        } else {
            const std::vector<Peep*>& leaving = car->GetPeepsNotGoingToStationOnTrain(
                scratch.decision, step.station, step.next, this, step.quick ? -1 : 1);
            candidates.assign(leaving.begin(), leaving.end());
        }
        bool took = false;
        while (!candidates.empty()) {
            auto pick =
                std::find_if(candidates.begin(), candidates.end(), [](const Peep* p) { return p->HasReservation(); });
            if (pick == candidates.end()) {
                pick = candidates.end() - 1;
            }
            Peep* peep = *pick;
            candidates.erase(pick);
            bool isTransfer = peep->Type() != step.station.Type();
            float time = step.city.SyncTimeWithAudio(step.pulse, AudioPulseType::Peep, AudioEventType::PeepArrives,
                                                     peep->Type(), isTransfer);
            peep->ScheduleDisembark(car.get(), time);
            RaisePassengerEvent(AudioEventType::PeepArrives, step.city, *peep, step.station, *car, step.line,
                                isTransfer);
            moved = took = true;
            if (!step.quick) {
                break;
            }
        }
        if (took && !step.quick && !step.parallel) {
            break;
        }
    }
    candidates.clear();
    return moved;
}

bool Train::ScheduleLeavingWhenEmpty(const BoardingStep& step) {
    // A carriage moved to another train leaves once it is empty.
    Railcar* last = railcars.size() >= 2 ? railcars.back().get() : nullptr;
    if (last && last->State() == RailcarState::MOTHBALLED && last->LinkedRailcar() &&
        last->LinkedRailcar()->GetTrain() != this && !last->IsReleaseScheduled()) {
        if (last->ScheduledPeepCount() != 0) {
            embarkationStatus = EmbarkationStatus::DISEMBARKING;
        } else {
            last->ScheduleRelease(step.city.SyncTimeWithAudio(
                step.pulse, AudioPulseType::Peep, AudioEventType::RailcarDisappears, StationType::NONE, false));
            RaiseRailcarEvent(AudioEventType::RailcarDisappears, *last, nullptr, false);
        }
        return true;
    }
    // A withdrawn train leaves once it is empty.
    if (step.lineMothballed ||
        (locomotive->State() == RailcarState::MOTHBALLED && (locomotive->LinkedRailcar() || pendingDeletion))) {
        if (PeepCount() > 0) {
            embarkationStatus = EmbarkationStatus::DISEMBARKING;
        } else {
            embarkationStatus = EmbarkationStatus::NONE;
            releaseTime = step.city.SyncTimeWithAudio(step.pulse, AudioPulseType::Peep,
                                                      AudioEventType::RailcarDisappears, StationType::NONE, false);
            if (!step.lineMothballed) {
                RaiseRailcarEvent(AudioEventType::RailcarDisappears, *locomotive, nullptr, false);
            }
        }
        return true;
    }
    return false;
}

bool Train::ScheduleBoarding(const BoardingStep& step) {
    bool moved = false;
    int maxPeepCount = step.quick ? -1 : (step.parallel ? RailcarCount() : 1);
    BoardingScratchLease lease;
    BoardingScratch& scratch = *lease;
    std::vector<Peep*>& waiting = scratch.candidates;
    {
        const std::vector<Peep*>& going = step.station.GetPeepsGoingToStationOnTrain(
            scratch.decision, step.station, step.next, this, maxPeepCount);
        waiting.assign(going.begin(), going.end());
    }
    if (waiting.empty() && !reservations.empty()) {
        // Those who reserved are not coming: free their seats so that they may choose another train.
        while (!reservations.empty()) {
            Peep* holder = reservations.back();
            if (holder->HasReservationOnTrain(this)) {
                holder->CancelReservation();
            }
            if (!reservations.empty() && reservations.back() == holder) {
                reservations.pop_back(); // a stale entry the passenger no longer holds
            }
        }
        hadReservations = true;
        const std::vector<Peep*>& going = step.station.GetPeepsGoingToStationOnTrain(
            scratch.decision, step.station, step.next, this, maxPeepCount);
        waiting.assign(going.begin(), going.end());
    }
    // Every pass takes at least one passenger from the front of the list or ends the boarding, so the
    // passes end after at most as many passengers as were waiting.
    std::vector<Railcar*>& orderedRailcars = scratch.cars;
    std::size_t taken = 0;
    bool boardingDone = false;
    while (!boardingDone && taken < waiting.size()) {
        orderedRailcars.clear();
        for (const auto& car : railcars) {
            orderedRailcars.push_back(car.get());
        }
        std::sort(orderedRailcars.begin(), orderedRailcars.end(),
                  [](const Railcar* x, const Railcar* y) { return RailcarSortDelegate(x, y) < 0; });
        bool tookAny = false;
        for (Railcar* car : orderedRailcars) {
            if (taken >= waiting.size()) {
                break;
            }
            if (car->ScheduledFreePeepCapacity() < 1 || car->State() != RailcarState::ACTIVE) {
                continue;
            }
            Peep* peep = waiting[taken++];
            float time = step.city.SyncTimeWithAudio(step.pulse, AudioPulseType::Peep, AudioEventType::PeepEmbarks,
                                                     peep->Type(), false);
            peep->ScheduleEmbark(car, time);
            RaisePassengerEvent(AudioEventType::PeepEmbarks, step.city, *peep, step.station, *car, step.line,
                                peep->VisitedStationsCount() > 1);
            moved = tookAny = true;
            if (!step.quick && !step.parallel) {
                boardingDone = true;
                break;
            }
        }
        if (!tookAny || (step.parallel && !step.quick)) {
            boardingDone = true;
        }
    }
    orderedRailcars.clear();
    waiting.clear();
    return moved;
}

void Train::ScheduleDepartureWhenReady(const BoardingStep& step) {
    DirectedLink after = link.NextLink();
    if (after.IsNull() || after.GetLink()->IsTerminator()) {
        after = link;
        after.Reverse();
    }
    float length = link.Length();
    if (step.line && (distance == 0.0f || distance == length) && after.State() == LinkState::ACTIVE &&
        step.line->TrainCount() >= 2) {
        float spacing = SpacingHoldShare * (step.line->Length() / static_cast<float>(step.line->TrainCount()));
        if (DistanceToNextTrain() < spacing) {
            return;
        }
    }
    if (hadReservations && FreePeepCapacity() >= 1 && step.city.Clock().Time() - stopTime < MinReservationWaitTime) {
        return;
    }
    departTime = step.city.SyncTimeWithAudio(step.pulse, AudioPulseType::Peep, AudioEventType::TrainDeparts,
                                             step.station.Type(), false);
    float latest = 0.0f;
    for (const auto& car : railcars) {
        for (const Peep* rider : car->ScheduledDisembarks()) {
            latest = std::max(latest, rider->DisembarkTime());
        }
        for (const Peep* boarding : car->ScheduledEmbarks()) {
            latest = std::max(latest, boarding->EmbarkTime());
        }
    }
    if (departTime > latest) {
        embarkationStatus = EmbarkationStatus::NONE;
        lastVisitedStation = &step.station;
        for (const auto& car : railcars) {
            car->VisitStation(&step.station);
        }
        RaiseRailcarEvent(AudioEventType::TrainDeparts, *locomotive, &step.station, false);
    }
}

bool Train::UpdateAtStop(const TimeInterval&) {
    City* city = GetCity();
    Station* station = nextStop ? nextStop->GetStation() : nullptr;
    if (!city) {
        return true;
    }
    float now = city->Clock().Time();
    if (station) {
        for (const auto& car : railcars) {
            const std::vector<Peep*>& leaving = car->ScheduledDisembarks();
            for (std::size_t i = 0; i < leaving.size();) {
                Peep* rider = leaving[i];
                if (!rider->IsDisembarking() || rider->DisembarkTime() > now) {
                    ++i;
                    continue;
                }
                std::unique_ptr<Peep> off = car->RemovePeep(*rider);
                car->ForgetPeep(*rider); // taken out of the queue whether or not it was on board
                rider->ScheduleDisembark(nullptr, -1.0f);
                if (off) {
                    // Delivered or refused, the passenger ends there; queued, it waits for its next train.
                    station->AddPeep(std::move(off));
                }
            }
        }
        for (const auto& car : railcars) {
            const std::vector<Peep*>& boarding = car->ScheduledEmbarks();
            for (std::size_t i = 0; i < boarding.size();) {
                Peep* peep = boarding[i];
                if (peep->EmbarkingToRailcar() != car.get() || peep->EmbarkTime() > now) {
                    ++i;
                    continue;
                }
                peep->CancelReservation();
                if (station->AreEmbarksAllowed() && station->ContainsPeep(*peep)) {
                    // Seated in its car, which also ends its boarding. The passenger is not touched after: a car
                    // found full drops it.
                    station->EmbarkPeep(*peep);
                    if (i < boarding.size() && boarding[i] == peep) {
                        ++i; // still listed (it should not be): never look at it again in this frame
                    }
                    continue;
                }
                peep->ScheduleEmbark(nullptr, -1.0f);
                car->ForgetPeep(*peep);
            }
        }
    }
    // Carriages moved to another train go when their note sounds (the locomotive goes with the whole train).
    for (std::size_t i = 1; i < railcars.size();) {
        Railcar* car = railcars[i].get();
        if (!car->IsReleaseScheduled() || car->ReleaseTime() > now) {
            ++i;
            continue;
        }
        car->Release(true, 0.0f);
        railcars.erase(railcars.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (embarkationStatus == EmbarkationStatus::NONE) {
        if (releaseTime >= 0.0f && releaseTime <= now) {
            return false;
        }
        if (departTime >= 0.0f && departTime <= now) {
            LeaveStop();
        }
    }
    return true;
}

bool Train::WillAnyPeepsTransferAtStation(Station* upcomingStation, Station* subsequentStation) {
    Line* line = GetLine();
    if (line && line->IsMothballed()) {
        return PeepCount() > 0;
    }
    if (!reservations.empty()) {
        return true;
    }
    if (!upcomingStation) {
        return false;
    }
    for (const auto& car : railcars) {
        if (car->NumPeepsOfType(upcomingStation->Type()) > 0) {
            return true;
        }
    }
    BoardingScratchLease lease;
    BoardingScratch& scratch = *lease;
    for (const auto& car : railcars) {
        if (!car->GetPeepsNotGoingToStationOnTrain(scratch.decision, *upcomingStation, subsequentStation, this,
                                                   1)
                 .empty()) {
            return true;
        }
    }
    return FreePeepCapacity() >= 1 &&
           !upcomingStation
                ->GetPeepsGoingToStationOnTrain(scratch.decision, *upcomingStation, subsequentStation, this, 1)
                .empty();
}
