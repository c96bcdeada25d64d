#pragma once
// The upgrade drag as the game's touch routing sees it: the game owns one (Game::SetAssetBuilder; the interface
// that draws the toolbar makes it) and hands it the finger's movement, the lines and stations under the finger
// and the end of the touch while a drag is on. Main thread only.

#include "content/AssetType.h"
#include "engine/Vector2.h"

class Line;
class Railcar;
class Station;

class IAssetBuilder {
public:
    virtual ~IAssetBuilder() = default;

    // A drag is on.
    virtual bool IsBuilding() const = 0;
    // The city objects the drag may land on (an ITouchable mask), every kind while no drag is on.
    virtual int TouchableType() const = 0;
    // Whether the city's touch search should prefer the selected line.
    virtual bool FavourSelectedLine() const = 0;

    // Starts a drag of an upgrade of the kind (`existingAsset`: the railcar picked up from the map, else one from
    // the stock) at the screen position; false when refused.
    virtual bool NewAsset(AssetType type, int capacity, Vector2 touchPosition, Railcar* existingAsset) = 0;

    // Screen positions; the move is already shifted by the game's touch offset.
    virtual void HandleTouchMove(Vector2 position) = 0;
    virtual void HandleTouchEnded(Vector2 position) = 0;
    virtual void HandleTouchCanceled() = 0;
    virtual void HandleGameOver() = 0;
    virtual void HandleGameCityChanged() = 0;

    virtual void HandleLineTouchOver(Line& line) = 0;
    virtual void HandleLineTouchOut(Line& line) = 0;
    virtual void HandleStationTouchOver(Station& station) = 0;
    virtual void HandleStationTouchOut(Station& station) = 0;

    // Once a frame after the game's update.
    virtual void LateUpdate() = 0;
};
