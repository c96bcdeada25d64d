#pragma once
// The upgrade carried by one drag: its kind, the railcar being moved when an existing train or carriage is
// dragged, and the line or station under the finger that has accepted it. Also the per-kind rules of which
// lines and stations may take an upgrade.

#include "content/AssetType.h"
#include "content/LineDirection.h"
#include "simulation/network/Track.h"

#include <optional>

class Line;
class Station;
class Railcar;

// What the placement rules read of a line, gathered by the line from itself and its city's definition.
struct AssetLineFacts {
    // User-made cities restrict kinds per line slot: does the slot's allowed-trains list hold the kind, and may
    // the slot's trains be edited (true when the city has no such list)? Both true on built-in cities.
    bool slotAllowsType = true;
    bool slotTrainsEditable = true;
    bool isMothballed = false;
    int activeTrainCount = 0;
    int maxLocomotivesPerLine = 0;
    int carriageCount = 0;
    // When the drag moves an existing railcar: whether its train runs on this same line, and that train's
    // carriages (its railcar count less the locomotive).
    bool railcarOnThisLine = false;
    int railcarTrainCarriageCount = 0;
};

// What the placement rules read of a station.
struct AssetStationFacts {
    bool canBeConnected = false; // active and not being removed
    bool isInterchange = false;
};

class Asset {
public:
    // Most carriages one line may hold.
    static constexpr int MaxCarriagesPerLine = 64;

    // City objects that can be touched while an upgrade is dragged (a mask).
    static constexpr int TouchableNone = 0;
    static constexpr int TouchableStation = 1;
    static constexpr int TouchableRoute = 2;
    static constexpr int TouchableAll = 15;

    explicit Asset(AssetType assetType) : type(assetType) {}
    Asset(AssetType assetType, Railcar* movedRailcar) : type(assetType), railcar(movedRailcar) {}
    Asset(AssetType assetType, Station* acceptingStation) : type(assetType), station(acceptingStation) {}
    Asset(AssetType assetType, Line* acceptingLine) : type(assetType), line(acceptingLine) {}

    static constexpr bool IsLocomotive(AssetType t) {
        return t == AssetType::Locomotive || t == AssetType::Shinkansen || t == AssetType::Tram;
    }
    // Square-ended railcars.
    static constexpr bool IsRectangularLocomotive(AssetType t) {
        return t == AssetType::Locomotive || t == AssetType::Tram;
    }
    // Grey toolbar buttons that start no drag.
    static constexpr bool IsPassive(AssetType t) {
        return t == AssetType::Line || t == AssetType::Crossing || t == AssetType::Bridge;
    }

    int TouchableType() const;

    AssetType Type() const { return type; }
    void SetType(AssetType value) { type = value; }
    // Not owned: the train's railcar (owned by its train), the line and station (owned by the city).
    Railcar* GetRailcar() const { return railcar; }
    void SetRailcar(Railcar* value) { railcar = value; }
    Line* GetLine() const { return line; }
    void SetLine(Line* value) { line = value; }
    Station* GetStation() const { return station; }
    void SetStation(Station* value) { station = value; }

    // Whether a line described by `facts` may take this upgrade.
    bool CanBeAppliedToLine(const AssetLineFacts& facts) const;
    // Only an interchange, on a connectable station that is not one yet.
    bool CanBeAppliedToStation(const AssetStationFacts& facts) const;

    // ---- Applied to the city (AssetApply.cpp) ----
    // The same rules read from the line itself and its city's definition.
    bool CanBeAppliedToLine(const Line& target) const;
    bool CanBeAppliedToStation(const Station& target) const;
    // Places the upgrade on the accepting line (at `trackPosition` in `direction`, moving `existingAsset` when
    // given) or station, which take it from the stock when it is new. False when refused, or with neither.
    bool Apply(std::optional<TrackPosition> trackPosition, LineDirection direction, Railcar* existingAsset);

    // A drag ended without the asset being applied: nothing to give back.
    void Release() {}

private:
    AssetType type;
    Railcar* railcar = nullptr;
    Station* station = nullptr;
    Line* line = nullptr;
};
