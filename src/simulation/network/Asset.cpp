/*
 * Decides where a dragged upgrade may land: which city objects can be touched for its kind, and
 * whether a given line or station accepts it. The answers come from the asset's own kind and
 * railcar and from a facts struct filled by the caller, so nothing here changes the city.
 */
#include "simulation/network/Asset.h"

int Asset::TouchableType() const {
    switch (type) {
    case AssetType::None:
        return TouchableAll;
    case AssetType::Locomotive:
    case AssetType::Shinkansen:
    case AssetType::Tram:
    case AssetType::Carriage:
        return TouchableRoute;
    case AssetType::Interchange:
        return TouchableStation;
    default:
        return TouchableNone;
    }
}

bool Asset::CanBeAppliedToLine(const AssetLineFacts& facts) const {
    bool locomotive = IsLocomotive(type);
    if (!locomotive && type != AssetType::Carriage) {
        return false;
    }
    if (!facts.slotAllowsType || !facts.slotTrainsEditable) {
        return false;
    }
    if (facts.isMothballed) {
        return false;
    }
    if (locomotive) {
        if (railcar != nullptr && facts.railcarOnThisLine) {
            return true; // moving a train along its own line is always allowed
        }
        if (facts.activeTrainCount >= facts.maxLocomotivesPerLine) {
            return false;
        }
        // A moved train brings its carriages along, so both counts must fit: 62 on the line plus 2
        // moved is 64 and passes, 63 plus 2 does not. A new locomotive has no railcar and skips
        // this.
        if (railcar != nullptr && facts.carriageCount + facts.railcarTrainCarriageCount > MaxCarriagesPerLine) {
            return false;
        }
        return true;
    }
    return facts.carriageCount < MaxCarriagesPerLine;
}

bool Asset::CanBeAppliedToStation(const AssetStationFacts& facts) const {
    return type == AssetType::Interchange && facts.canBeConnected && !facts.isInterchange;
}
