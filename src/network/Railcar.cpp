/*
 * Keeps a car's riders and the passengers about to board or leave it. SchedulePeepEmbark queues a
 * boarding, and AddPeep ends it by moving the passenger into the container. The queues hold bare
 * pointers they do not own, so a passenger that goes away has to be taken out of them through
 * ForgetPeep.
 */
#include "network/Railcar.h"

#include "app/Constants.h"
#include "base/Debug.h"
#include "save/RailcarArchive.h"
#include "simulation/Peep.h"

#include <algorithm>

Railcar::Railcar(Train* owner, int railcarId, int capacity, float separation)
    : train(owner), id(railcarId),
      peeps(capacity, Constants::PEEP_RAILCAR_COLUMNS, Vector2(Constants::PEEP_RAILCAR_SEPARATION_X, separation), true,
            2 * railcarId) {}

Railcar::~Railcar() {
    // Passengers still bound for or leaving this car must not keep it; riders go before the queues do.
    for (Peep* peep : scheduledEmbarks) {
        peep->ForgetRailcar(*this);
    }
    for (Peep* peep : scheduledDisembarks) {
        peep->ForgetRailcar(*this);
    }
    scheduledEmbarks.clear();
    scheduledDisembarks.clear();
    // Members are destroyed in reverse order of declaration, so without this call the queues would
    // be gone before the riders.
    peeps.Release();
}

void Railcar::AddPeep(std::unique_ptr<Peep> peep, int index) {
    if (!peep) {
        return;
    }
    // Must come before the move below, which leaves `peep` null.
    std::erase(scheduledEmbarks, peep.get());
    peeps.AddPeep(std::move(peep), index);
}

void Railcar::SchedulePeepEmbark(Peep& peep) {
    if (std::find(scheduledEmbarks.begin(), scheduledEmbarks.end(), &peep) != scheduledEmbarks.end()) {
        Veldra::Debug::LogWarning("Attempting to queue embark for peep {0} to railcar {1}, already queued.", peep.Id(),
                                  id);
        return;
    }
    scheduledEmbarks.push_back(&peep);
    peep.CancelReservation();
}

void Railcar::SchedulePeepDisembark(Peep& peep) {
    if (std::find(scheduledDisembarks.begin(), scheduledDisembarks.end(), &peep) != scheduledDisembarks.end()) {
        Veldra::Debug::LogWarning("Attempting to queue disembark for peep {0} to railcar {1}, already queued.",
                                  peep.Id(), id);
        return;
    }
    scheduledDisembarks.push_back(&peep);
}

int Railcar::ScheduledFreeCapacity() const {
    // With 6 places, 5 riders, 2 boarding and 1 alighting this gives 6 - 5 - 2 + 1 = 0. An
    // overbooked car also gives 0, not a negative number.
    return std::max(0, Capacity() - PeepCount() - ScheduledEmbarkCount() + ScheduledDisembarkCount());
}

void Railcar::ForgetPeep(const Peep& peep) {
    std::erase(scheduledEmbarks, const_cast<Peep*>(&peep));
    std::erase(scheduledDisembarks, const_cast<Peep*>(&peep));
}

RailcarArchive Railcar::CreateArchive() const {
    RailcarArchive archive;
    archive.SetId(id);
    // Walks slots instead of riders, so gaps are skipped and each record gets its own slot number.
    for (int slot = 0; slot < peeps.SlotCount(); ++slot) {
        if (const Peep* peep = peeps.GetSlot(slot)) {
            archive.AddPeep(peep->CreateArchive(slot));
        }
    }
    return archive;
}
