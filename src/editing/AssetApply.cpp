// Where an upgrade goes once dropped: the rules read from the line or station under the finger, and the step
// that places it there.

#include "simulation/network/Asset.h"

#include "base/Debug.h"
#include "content/CityDefinition.h"
#include "simulation/City.h"
#include "simulation/Station.h"
#include "simulation/network/Line.h"
#include "simulation/network/Railcar.h"
#include "simulation/network/Train.h"

#include <algorithm>

// Collects what the rules need from the line, its city and the dragged railcar into plain facts;
// the overload taking those facts makes the decision.
bool Asset::CanBeAppliedToLine(const Line& target) const {
    AssetLineFacts facts;
    const CityDefinition& definition = target.GetCity().Definition();
    const int slot = target.Index();
    if (definition.IsUgc()) {
        const auto& allowed = definition.AllowedTrains();
        // The range test comes before the indexing and stops it for a slot without an entry, which
        // then allows no type. Built-in cities skip this block and keep the default facts.
        facts.slotAllowsType =
            slot >= 0 && slot < static_cast<int>(allowed.size()) &&
            std::find(allowed[static_cast<std::size_t>(slot)].begin(), allowed[static_cast<std::size_t>(slot)].end(),
                      type) != allowed[static_cast<std::size_t>(slot)].end();
        // Without a list the pointer is null and the default fact stands; a list that is too short
        // makes the slot not editable.
        if (const std::vector<bool>* editable = definition.CanEditTrains()) {
            facts.slotTrainsEditable =
                slot >= 0 && slot < static_cast<int>(editable->size()) && (*editable)[static_cast<std::size_t>(slot)];
        }
    }
    facts.isMothballed = target.IsMothballed();
    facts.activeTrainCount = target.ActiveTrainCount();
    facts.maxLocomotivesPerLine = target.MaxLocomotivesPerLine();
    facts.carriageCount = target.CarriageCount();
    if (railcar) {
        if (const Train* train = railcar->GetTrain()) {
            facts.railcarOnThisLine = train->GetLine() == &target;
            // The locomotive counts as a railcar, so a train of 4 railcars brings 3 carriages.
            facts.railcarTrainCarriageCount = train->RailcarCount() - 1;
        }
    }
    return CanBeAppliedToLine(facts);
}

bool Asset::CanBeAppliedToStation(const Station& target) const {
    AssetStationFacts facts;
    facts.canBeConnected = target.CanBeConnected();
    facts.isInterchange = target.IsInterchange();
    return CanBeAppliedToStation(facts);
}

bool Asset::Apply(std::optional<TrackPosition> trackPosition, LineDirection direction, Railcar* existingAsset) {
    // The line is tried first, and a station is used only when no line is set. With neither, the
    // result is false and the caller puts the upgrade back.
    if (line) {
        return line->ApplyAsset(type, trackPosition, direction, existingAsset, true, false, true);
    }
    if (station) {
        Veldra::Debug::Assert(existingAsset == nullptr, "Asset: a moved railcar cannot go onto a station.");
        return station->ApplyAsset(type, false);
    }
    return false;
}
