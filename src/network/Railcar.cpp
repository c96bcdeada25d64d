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

Railcar::~Railcar() = default;

void Railcar::AddPeep(std::unique_ptr<Peep> peep, int index) {
    if (!peep) {
        return;
    }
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
    return std::max(0, Capacity() - PeepCount() - ScheduledEmbarkCount() + ScheduledDisembarkCount());
}

void Railcar::ForgetPeep(const Peep& peep) {
    std::erase(scheduledEmbarks, &peep);
    std::erase(scheduledDisembarks, &peep);
}

RailcarArchive Railcar::CreateArchive() const {
    RailcarArchive archive;
    archive.SetId(id);
    for (int slot = 0; slot < peeps.SlotCount(); ++slot) {
        if (const Peep* peep = peeps.GetSlot(slot)) {
            archive.AddPeep(peep->CreateArchive(slot));
        }
    }
    return archive;
}
