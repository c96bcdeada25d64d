#pragma once
// The state of the game's touch routing (GameTouch.cpp): the fingers followed, the objects touched, tapped,
// focused or waiting for a move to say which of two was meant, and the double-tap timer. The objects are the
// city's or the HUD's; the routing forgets them when they go away (Game::ForgetTouchable). Main thread only.

#include "engine/Vector2.h"

#include <algorithm>
#include <vector>

class ITouchable;
class Station;

class TouchRouting {
public:
    static constexpr int MaxFollowedFingers = 12;

    bool IsFollowing(int fingerId) const {
        return std::find(touches.begin(), touches.end(), fingerId) != touches.end();
    }

    std::vector<int> touches; // finger ids followed, room for MaxFollowedFingers
    ITouchable* activeObject = nullptr;
    ITouchable* focusObject = nullptr;
    ITouchable* tappedObject = nullptr;
    float doubleTapTimer = 0.0f;
    Vector2 firstTouchPosition;
    Vector2 lastTouchPosition;
    Station* ambiguouslyTouchedStation = nullptr;
    ITouchable* pendingTouchedObject = nullptr;
    float pendingTouchMovement = 0.0f;
    Vector2 pendingTouchOrigin;
    Vector2 pendingTouchPosition;
    bool didAction = false;
    bool hasTouchOffset = false;
    bool isTouchRouted = false; // registered with the framework's touch manager
    int hudFinger = -1;         // the finger of the touch the HUD took, -1 for none
};
