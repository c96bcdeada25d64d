#pragma once
// Turns the engine's touches (or the mouse, where there are none) into framework touches once per frame and
// hands each new touch to the single- and smart-touch targets by descending priority; the first that accepts
// captures it for the rest of its life. Multi-touch targets receive every frame's whole set.
//
// Targets are held weakly: one that is destroyed is never called, and one removed from the lists loses the
// touches it had captured (they go on with no target), so nothing is called after it asked to stop.

#include "framework/FTouch.h"

#include <array>
#include <vector>

class FTouchManager {
public:
    static constexpr int SLOT_COUNT = 12;
    static bool shouldMouseEmulateTouch;
    static bool isEnabled;

    FTouchManager();

    void AddSingleTouchTarget(FSingleTouchableInterface* target);
    void AddSmartTouchTarget(FSmartTouchableInterface* target);
    void RemoveSingleTouchTarget(FSingleTouchableInterface* target);
    void RemoveSmartTouchTarget(FSmartTouchableInterface* target);
    // By the target's captured-touch part (safe while the target is being destroyed: no conversion happens).
    void RemoveCapturedTarget(FCapturedTouchableInterface* target) { RemoveCaptured(target); }
    void AddMultiTouchTarget(FMultiTouchableInterface* target);
    void RemoveMultiTouchTarget(FMultiTouchableInterface* target);
    // Every slot captured by `oldTarget` now belongs to `newTarget` (the kind of slot is kept).
    void ReplaceCapturedTouchable(FCapturedTouchableInterface* oldTarget, FCapturedTouchableInterface* newTarget);
    void HandleDepthChange() { needsPrioritySort = true; }
    bool IsForceTouchSupported() const;
    // Engine pixels (origin bottom-left, y up) to points; with `offset` relative to the framework origin.
    static Vector2 MouseToCorvane(Vector2 pixelPosition, bool offset);
    void LogAllListeners() const;

    void Update();

    const FTouchSlot& Slot(int index) const { return slots[static_cast<std::size_t>(index)]; }
    int CapturedTargetCount() const { return static_cast<int>(captured.size()); }
    int MultiTouchTargetCount() const { return static_cast<int>(multi.size()); }

private:
    struct Target {
        FCapturedTouchableInterface* target = nullptr;
        FSingleTouchableInterface* single = nullptr;
        FSmartTouchableInterface* smart = nullptr;
        LifeWatch watch;
    };
    struct MultiTarget {
        FMultiTouchableInterface* target = nullptr;
        LifeWatch watch;
    };

    void AddCaptured(FCapturedTouchableInterface* target);
    void RemoveCaptured(FCapturedTouchableInterface* target);
    void GatherTouches();
    void Release(FTouchSlot& slot);
    // The slot's target, or null when it has none or has died.
    FCapturedTouchableInterface* Live(FTouchSlot& slot);
    void SendEnded(FTouchSlot& slot, const FTouch& touch, bool canceled);

    std::vector<Target> captured;
    std::vector<MultiTarget> multi;
    std::vector<Target> tempCaptured;
    std::vector<MultiTarget> tempMulti;
    std::vector<FTouch> touches; // this frame's, reused
    bool hasExtraTouch = false;
    FTouch extraTouch;
    bool needsPrioritySort = false;
    Vector2 previousMousePosition;
    std::array<FTouchSlot, SLOT_COUNT> slots;
};
