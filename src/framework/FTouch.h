#pragma once
// Framework touches and the touch target interfaces. Positions are in points relative to the framework origin
// (the screen centre in this game), y up.

#include "engine/LifeToken.h"
#include "engine/Vector2.h"

#include <vector>

enum class FTouchPhase : int { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct FTouchSlot;

struct FTouch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    float deltaTime = 0.0f; // seconds
    int tapCount = 0;
    FTouchPhase phase = FTouchPhase::Began;
    FTouchSlot* slot = nullptr; // the manager's slot holding this touch, for this frame only
    float force = 1.0f;
    float maximumPossibleForce = 1.0f;

    // Pressure reported, a maximum above 1 and more than 80% of it.
    bool IsForceful() const;
};

// Anything that can capture a touch. The watch lets the touch manager hold targets weakly: a destroyed target
// is never called.
class FCapturedTouchableInterface {
public:
    virtual ~FCapturedTouchableInterface() = default;
    // Higher asks first (for nodes, their depth).
    virtual int touchPriority() const = 0;
    LifeWatch TouchWatch() const { return touchLife.Watch(); }

private:
    LifeToken touchLife;
};

class FSingleTouchableInterface : public virtual FCapturedTouchableInterface {
public:
    // True captures the touch.
    virtual bool HandleSingleTouchBegan(const FTouch& touch) = 0;
    virtual void HandleSingleTouchMoved(const FTouch& touch) = 0;
    virtual void HandleSingleTouchEnded(const FTouch& touch) = 0;
    virtual void HandleSingleTouchCanceled(const FTouch& touch) = 0;
};

class FSmartTouchableInterface : public virtual FCapturedTouchableInterface {
public:
    // `touchIndex` is the slot index (0..11). True captures the touch.
    virtual bool HandleSmartTouchBegan(int touchIndex, const FTouch& touch) = 0;
    virtual void HandleSmartTouchMoved(int touchIndex, const FTouch& touch) = 0;
    virtual void HandleSmartTouchEnded(int touchIndex, const FTouch& touch) = 0;
    virtual void HandleSmartTouchCanceled(int touchIndex, const FTouch& touch) = 0;
};

class FMultiTouchableInterface {
public:
    virtual ~FMultiTouchableInterface() = default;
    // Every touch of the frame, in gathering order.
    virtual void HandleMultiTouch(const std::vector<FTouch>& touches) = 0;
    LifeWatch MultiTouchWatch() const { return multiTouchLife.Watch(); }

private:
    LifeToken multiTouchLife;
};

struct FTouchSlot {
    int index = 0;
    FTouch touch;
    bool doesHaveTouch = false;
    FCapturedTouchableInterface* touchable = nullptr; // valid only while `watch` is alive
    LifeWatch watch;
    bool isSingleTouchable = true;
};
