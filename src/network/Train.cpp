/*
 * Answers how much room a train has and who holds it. Seats are held in two separate ways:
 * reservations are listed here on the train, while scheduled boardings are counted by each car.
 * ScheduledFreePeepCapacity knows only the cars' side, so reservations have to be asked for
 * through NumReservations.
 */
#include "network/Train.h"

#include "simulation/Peep.h"

#include <algorithm>

Train::Train(Line* owner, int trainId) : line(owner), id(trainId) {}

Train::~Train() {
    // Riders holding a reservation here must not keep a dangling train.
    std::vector<const Peep*> holders = reservations;
    // Walks a copy, because a call to this train's CancelReservation during the loop erases from
    // the real list.
    for (const Peep* peep : holders) {
        const_cast<Peep*>(peep)->CancelReservation();
    }
    railcars.clear(); // while the reservation list still exists for the riders leaving with them
}

Railcar& Train::AddRailcar(int railcarId, int capacity) {
    if (railcars.empty()) {
        auto head = std::make_unique<Locomotive>(this, railcarId, capacity);
        // The pointer stays good when the vector grows, since only the owning pointers move and
        // not the cars.
        locomotive = head.get();
        railcars.push_back(std::move(head));
    } else {
        railcars.push_back(std::make_unique<Railcar>(this, railcarId, capacity));
    }
    return *railcars.back();
}

bool Train::ContainsPeep(const Peep& peep) const {
    return std::any_of(railcars.begin(), railcars.end(),
                       [&](const std::unique_ptr<Railcar>& car) { return car->Peeps().ContainsPeep(peep); });
}

int Train::PeepCount() const {
    int count = 0;
    for (const auto& car : railcars) {
        count += car->PeepCount();
    }
    return count;
}

int Train::NumDisembarkingPassengersAtNextStation() const {
    int limit = stop ? 0 : 1;
    int count = 0;
    for (const auto& car : railcars) {
        for (int i = 0; i < car->PeepCount(); ++i) {
            // A moving train counts a rider with 1 station left but not one with 2; a standing
            // train needs 0.
            if (car->GetPeep(i)->CurrentPath().StationsUntilDisembarkCount() <= limit) {
                ++count;
            }
        }
    }
    return count;
}

int Train::ScheduledFreePeepCapacity() const {
    int free = 0;
    for (const auto& car : railcars) {
        // Each car stops at 0, so an overbooked car takes nothing from the room in another.
        free += car->ScheduledFreeCapacity();
    }
    return free;
}

int Train::NumReservations(const Peep* peep) const {
    int count = static_cast<int>(reservations.size());
    if (peep && std::find(reservations.begin(), reservations.end(), peep) != reservations.end()) {
        // Subtracting one is enough because MakeReservation lists a passenger once at most.
        --count;
    }
    return count;
}

void Train::MakeReservation(Peep& peep) {
    if (std::find(reservations.begin(), reservations.end(), &peep) == reservations.end()) {
        reservations.push_back(&peep);
    }
}

void Train::CancelReservation(const Peep& peep) {
    std::erase(reservations, &peep);
}
