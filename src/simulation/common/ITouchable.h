#pragma once
// Something on the map a finger can act on: a station, a line, a line's end bar or a railcar. The game's touch
// routing finds the one under the finger (City::GetTouchableAt) and tells it about the touch; positions are
// screen (stage) points, and each object converts them as it needs. The routing never calls HandleTouchEnded:
// the end of a touch goes to the editing tools. Main thread only.

#include "engine/Vector2.h"

class Game;

class ITouchable {
public:
    // The kinds, as bits of a lookup's mask.
    static constexpr int StationBit = 1;
    static constexpr int LineBit = 2;
    static constexpr int TerminatorBit = 4;
    static constexpr int RailcarBit = 8;
    static constexpr int AllTypes = 15;

    virtual void HandleTouchBegan(Game& game, Vector2 position) = 0;
    virtual void HandleTouchMoved(Game& game, Vector2 position) = 0;
    virtual void HandleTouchEnded(Game& game, Vector2 position) = 0;
    virtual void HandleTouchOver(Game& game, Vector2 position) = 0;
    virtual void HandleTouchOut(Game& game, Vector2 position) = 0;
    virtual void HandleSingleTap(Game& game) = 0;
    virtual void HandleDoubleTap(Game& game) = 0;
    // True: the object becomes active only once the finger has moved (TouchMovementThreshold).
    virtual bool OnlyTouchOnMove() const = 0;

    virtual ~ITouchable() = default;
};
