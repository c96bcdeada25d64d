#pragma once
// Something on the map a finger can act on: a station, a line, a line's end bar or a railcar. The game's touch
// routing finds the one under the finger (City::GetTouchableAt) and tells it about the touch; positions are
// screen (stage) points, and each object converts them as it needs. The routing never calls HandleTouchEnded:
// the end of a touch goes to the editing tools. Main thread only.

#include "engine/Vector2.h"

class Game;
class IAssetBuilder;
class ICityGame;
class IStationEditor;

// The game as a touched object sees it (the game implements it): the view's conversion to city points and the
// editing tools that may take the touch.
class ITouchGame {
public:
    virtual ~ITouchGame() = default;

    // A screen (stage) point in city coordinates, as the game's view stands.
    virtual Vector2 ScreenToCity(Vector2 screenPosition) const = 0;
    virtual bool IsEditModeActive() const = 0;
    virtual IStationEditor* GetStationEditor() const = 0;
    virtual bool IsAssetBuilding() const = 0;
    virtual IAssetBuilder* GetAssetBuilder() const = 0;
    virtual ICityGame& CityGame() = 0;
    // The game itself, for the developer views, which know it by name.
    virtual Game& TouchedGame() = 0;
};

class ITouchable {
public:
    // The kinds, as bits of a lookup's mask.
    static constexpr int StationBit = 1;
    static constexpr int LineBit = 2;
    static constexpr int TerminatorBit = 4;
    static constexpr int RailcarBit = 8;
    static constexpr int AllTypes = 15;

    virtual void HandleTouchBegan(ITouchGame& game, Vector2 position) = 0;
    virtual void HandleTouchMoved(ITouchGame& game, Vector2 position) = 0;
    virtual void HandleTouchEnded(ITouchGame& game, Vector2 position) = 0;
    virtual void HandleTouchOver(ITouchGame& game, Vector2 position) = 0;
    virtual void HandleTouchOut(ITouchGame& game, Vector2 position) = 0;
    virtual void HandleSingleTap(ITouchGame& game) = 0;
    virtual void HandleDoubleTap(ITouchGame& game) = 0;
    // True: the object becomes active only once the finger has moved (TouchMovementThreshold).
    virtual bool OnlyTouchOnMove() const = 0;

    virtual ~ITouchable() = default;
};
