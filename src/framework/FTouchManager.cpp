/*
 * Gathers the frame's touches, ties each to a slot by finger id, and sends its phases to the
 * target that captured it. Update drives everything: it sorts the targets if needed, copies the
 * target lists, gathers, matches known fingers, gives new ones a free slot, dispatches by phase
 * and finally serves the multi-touch targets. A slot carries the capture from one frame to the
 * next, and its watch is checked before the stored target is called.
 */
#include "framework/FTouchManager.h"

#include "engine/Engine.h"
#include "framework/Corvane.h"

#include <algorithm>
#include <cstdio>
#include <string>

bool FTouchManager::shouldMouseEmulateTouch = true;
bool FTouchManager::isEnabled = true;

// The maximum must exceed 1 before the division, which rules out a zero divisor and also the
// defaults of 1 and 1, whose ratio would pass. With a maximum of 4, a force of 3.5 gives 0.875 and
// counts, while 3 gives 0.75 and does not.
bool FTouch::IsForceful() const {
    const bool supported = Engine::Get().Input().TouchPressureSupported();
    return supported && maximumPossibleForce > 1.0f && force / maximumPossibleForce > 0.8f;
}

FTouchManager::FTouchManager() {
    for (int i = 0; i < SLOT_COUNT; ++i) {
        slots[static_cast<std::size_t>(i)].index = i;
    }
    // One place more than the slots, the same limit GatherTouches keeps, so filling the list does
    // not reallocate it.
    touches.reserve(SLOT_COUNT + 1);
}

void FTouchManager::AddCaptured(FCapturedTouchableInterface* target) {
    if (!target) {
        return;
    }
    // A target that is both single and smart has one shared base through virtual inheritance, so
    // adding it both ways compares equal here and leaves one entry.
    for (const Target& t : captured) {
        if (t.target == target) {
            return;
        }
    }
    Target t;
    t.target = target;
    // Both kinds are looked up once, while the target is whole; a null pointer means it is not of
    // that kind.
    t.single = dynamic_cast<FSingleTouchableInterface*>(target);
    t.smart = dynamic_cast<FSmartTouchableInterface*>(target);
    t.watch = target->TouchWatch();
    captured.push_back(t);
    needsPrioritySort = true;
}

// Only compares the pointer and never follows it, which is what lets a target be removed while it
// is being destroyed. The slot stays occupied, so the finger is not offered to another target
// halfway through.
void FTouchManager::RemoveCaptured(FCapturedTouchableInterface* target) {
    auto it = std::find_if(captured.begin(), captured.end(), [&](const Target& t) { return t.target == target; });
    if (it != captured.end()) {
        captured.erase(it);
    }
    // Touches it had captured go on without it.
    for (FTouchSlot& slot : slots) {
        if (slot.touchable == target) {
            slot.touchable = nullptr;
            slot.watch = LifeWatch();
        }
    }
}

void FTouchManager::AddSingleTouchTarget(FSingleTouchableInterface* target) {
    AddCaptured(target);
}

void FTouchManager::AddSmartTouchTarget(FSmartTouchableInterface* target) {
    AddCaptured(target);
}

void FTouchManager::RemoveSingleTouchTarget(FSingleTouchableInterface* target) {
    RemoveCaptured(target);
}

void FTouchManager::RemoveSmartTouchTarget(FSmartTouchableInterface* target) {
    RemoveCaptured(target);
}

void FTouchManager::AddMultiTouchTarget(FMultiTouchableInterface* target) {
    if (!target) {
        return;
    }
    for (const MultiTarget& t : multi) {
        if (t.target == target) {
            return;
        }
    }
    multi.push_back({target, target->MultiTouchWatch()});
}

void FTouchManager::RemoveMultiTouchTarget(FMultiTouchableInterface* target) {
    auto it = std::find_if(multi.begin(), multi.end(), [&](const MultiTarget& t) { return t.target == target; });
    if (it != multi.end()) {
        multi.erase(it);
    }
}

// The new target need not be registered, because the slot holds its own watch. If it lacks the
// slot's kind of interface, the later casts give null and it receives no calls for that touch.
void FTouchManager::ReplaceCapturedTouchable(FCapturedTouchableInterface* oldTarget,
                                             FCapturedTouchableInterface* newTarget) {
    for (FTouchSlot& slot : slots) {
        if (slot.touchable == oldTarget) {
            slot.touchable = newTarget;
            slot.watch = newTarget ? newTarget->TouchWatch() : LifeWatch();
        }
    }
}

bool FTouchManager::IsForceTouchSupported() const {
    return Engine::Get().Input().TouchPressureSupported();
}

// With a 1000 pixel wide screen, an origin of 0.5 and a display scale of 2, pixel 700 becomes (700
// - 500) / 2 = 100 points. Movements pass no offset, since a difference between two positions does
// not depend on the origin.
Vector2 FTouchManager::MouseToCorvane(Vector2 p, bool offset) {
    if (offset && Corvane::screen) {
        const FScreen& s = *Corvane::screen;
        return {(p.x - s.originX() * s.pixelWidth) / Corvane::displayScale,
                (p.y - s.originY() * s.pixelHeight) / Corvane::displayScale};
    }
    return p / Corvane::displayScale;
}

void FTouchManager::LogAllListeners() const {
    auto describe = [](const void* p) {
        char buffer[32];
        std::snprintf(buffer, sizeof(buffer), "%p", p);
        return std::string(buffer);
    };
    std::string line = "MultiTouchables(" + std::to_string(multi.size()) + "): ";
    for (std::size_t i = 0; i < multi.size(); ++i) {
        line += (i ? ", " : "") + describe(multi[i].target);
    }
    Engine::Get().Log().Info(line);
    line = "CapturedTouchables(" + std::to_string(captured.size()) + "): ";
    for (std::size_t i = 0; i < captured.size(); ++i) {
        line += (i ? ", " : "") + describe(captured[i].target);
    }
    Engine::Get().Log().Info(line);
}

void FTouchManager::GatherTouches() {
    touches.clear();
    hasExtraTouch = false;
    const EngineInput& input = Engine::Get().Input();
    const float dt = Engine::Get().Time().DeltaTime();
    // The mouse stands in only while the engine reports no touches, so the list never mixes the
    // two.
    if (shouldMouseEmulateTouch && input.MousePresent() && input.Touches().empty()) {
        const MousePosition m = input.Mouse();
        FTouch touch;
        touch.position = MouseToCorvane({m.x, m.y}, true);
        touch.fingerId = 0;
        touch.tapCount = 1;
        touch.deltaTime = dt;
        bool present = true;
        const bool down = input.GetMouseButtonDown();
        const bool up = input.GetMouseButtonUp();
        if (down) {
            touch.phase = FTouchPhase::Began;
            touch.deltaPosition = Vector2();
            // Starting from the press point makes the first move relative to it: pressed at x 10
            // and seen at 14 in the next frame, the delta is 4.
            previousMousePosition = touch.position;
            // A touch has one phase per frame, so a press and release within the same frame is
            // split: Began goes into the list and Ended waits in `extraTouch`.
            if (up) {
                extraTouch = FTouch();
                extraTouch.position = touch.position;
                extraTouch.fingerId = touch.fingerId;
                extraTouch.tapCount = touch.tapCount;
                extraTouch.deltaTime = touch.deltaTime;
                extraTouch.phase = FTouchPhase::Ended;
                extraTouch.deltaPosition = touch.position - previousMousePosition;
                hasExtraTouch = true;
            }
        } else if (up) {
            touch.phase = FTouchPhase::Ended;
            touch.deltaPosition = touch.position - previousMousePosition;
            previousMousePosition = touch.position;
        } else if (input.GetMouseButton()) {
            touch.phase = FTouchPhase::Moved;
            touch.deltaPosition = touch.position - previousMousePosition;
            previousMousePosition = touch.position;
        } else {
            // A mouse with no button held is no touch at all, so hovering reaches no target.
            present = false;
        }
        if (present) {
            touches.push_back(touch);
        }
    }
    const int raise = touches.empty() ? 0 : 1;
    for (const EngineTouch& e : input.Touches()) {
        if (touches.size() >= static_cast<std::size_t>(SLOT_COUNT) + 1) {
            break;
        }
        FTouch touch;
        touch.deltaPosition = MouseToCorvane({e.deltaX, e.deltaY}, false);
        touch.deltaTime = e.deltaTime;
        touch.fingerId = e.fingerId + raise;
        // Keeps the cast inside the enum: a phase of 7 becomes 4 (Canceled) and -1 becomes 0
        // (Began).
        touch.phase = static_cast<FTouchPhase>(std::clamp(e.phase, 0, 4));
        touch.position = MouseToCorvane({e.x, e.y}, true);
        touch.tapCount = e.tapCount;
        touch.force = e.pressure;
        touch.maximumPossibleForce = e.maximumPossiblePressure;
        touches.push_back(touch);
    }
}

// Frees the slot for another finger. It must follow SendEnded, which still needs the target.
void FTouchManager::Release(FTouchSlot& slot) {
    slot.doesHaveTouch = false;
    slot.touchable = nullptr;
    slot.watch = LifeWatch();
}

FCapturedTouchableInterface* FTouchManager::Live(FTouchSlot& slot) {
    if (!slot.touchable) {
        return nullptr;
    }
    if (!slot.watch.IsAlive()) {
        slot.touchable = nullptr;
        return nullptr;
    }
    return slot.touchable;
}

void FTouchManager::SendEnded(FTouchSlot& slot, const FTouch& touch, bool canceled) {
    if (FCapturedTouchableInterface* t = Live(slot)) {
        if (slot.isSingleTouchable) {
            // Cast again on each call because ReplaceCapturedTouchable may have put a different
            // type of target into the slot.
            if (auto* single = dynamic_cast<FSingleTouchableInterface*>(t)) {
                canceled ? single->HandleSingleTouchCanceled(touch) : single->HandleSingleTouchEnded(touch);
            }
        } else if (auto* smart = dynamic_cast<FSmartTouchableInterface*>(t)) {
            canceled ? smart->HandleSmartTouchCanceled(slot.index, touch)
                     : smart->HandleSmartTouchEnded(slot.index, touch);
        }
    }
}

void FTouchManager::Update() {
    // While disabled, slots keep their touches and captures; they are matched against the fingers
    // present at the first Update after enabling.
    if (!isEnabled) {
        return;
    }
    if (needsPrioritySort) {
        // Stable, so targets of equal priority keep their relative order. Dead ones are not asked
        // for a priority and sink to the end.
        std::stable_sort(captured.begin(), captured.end(), [](const Target& a, const Target& b) {
            const int pa = a.watch.IsAlive() ? a.target->touchPriority() : -2147483647;
            const int pb = b.watch.IsAlive() ? b.target->touchPriority() : -2147483647;
            return pa > pb;
        });
        needsPrioritySort = false;
    }
    // Handlers may add or remove targets while they run, so the loops below walk copies. A target
    // added by a handler is first served in the next Update.
    tempCaptured.assign(captured.begin(), captured.end());
    tempMulti.assign(multi.begin(), multi.end());

    GatherTouches();

    // Known fingers are matched before free slots are filled, so any touch still without a slot
    // afterwards is new. A slot whose finger has gone is released with no call to its target.
    for (FTouchSlot& slot : slots) {
        if (!slot.doesHaveTouch) {
            continue;
        }
        auto it = std::find_if(touches.begin(), touches.end(),
                               [&](const FTouch& t) { return t.fingerId == slot.touch.fingerId; });
        if (it != touches.end()) {
            slot.touch = *it;
            it->slot = &slot;
        } else {
            Release(slot);
        }
    }

    for (FTouchSlot& slot : slots) {
        if (!slot.doesHaveTouch) {
            // The lowest free slot takes the first unclaimed touch. With all 12 slots taken, a
            // further touch gets none but still reaches the multi-touch targets through the list.
            auto it = std::find_if(touches.begin(), touches.end(), [](const FTouch& t) { return t.slot == nullptr; });
            if (it == touches.end()) {
                continue;
            }
            it->slot = &slot;
            slot.touch = *it;
            slot.doesHaveTouch = true;
            slot.touchable = nullptr;
            slot.watch = LifeWatch();
        }
        const FTouch& touch = slot.touch;
        switch (touch.phase) {
        case FTouchPhase::Began: {
            // Targets are asked only in this phase; if all refuse, the touch keeps its slot with
            // no target until it ends.
            for (const Target& t : tempCaptured) {
                if (!t.watch.IsAlive()) {
                    continue;
                }
                // Single-touch targets are offered only the touch in slot 0. A target of both
                // kinds that declines here is asked again as a smart one.
                if (t.single && slot.index == 0 && t.single->HandleSingleTouchBegan(touch)) {
                    slot.isSingleTouchable = true;
                    slot.touchable = t.target;
                    slot.watch = t.watch;
                    break;
                }
                if (t.smart && t.smart->HandleSmartTouchBegan(slot.index, touch)) {
                    slot.isSingleTouchable = false;
                    slot.touchable = t.target;
                    slot.watch = t.watch;
                    break;
                }
            }
            // The matching Ended is delivered straight after the capture, because the next frame
            // may have no touch for this finger and would release the slot silently.
            if (hasExtraTouch && slot.touchable) {
                slot.touch = extraTouch;
                slot.touch.slot = &slot;
                SendEnded(slot, slot.touch, false);
                Release(slot);
            }
            break;
        }
        case FTouchPhase::Moved:
            if (FCapturedTouchableInterface* t = Live(slot)) {
                if (slot.isSingleTouchable) {
                    if (auto* single = dynamic_cast<FSingleTouchableInterface*>(t)) {
                        single->HandleSingleTouchMoved(touch);
                    }
                } else if (auto* smart = dynamic_cast<FSmartTouchableInterface*>(t)) {
                    smart->HandleSmartTouchMoved(slot.index, touch);
                }
            }
            break;
        // The target hears nothing but keeps its capture.
        case FTouchPhase::Stationary:
            break;
        case FTouchPhase::Ended:
            SendEnded(slot, touch, false);
            Release(slot);
            break;
        case FTouchPhase::Canceled:
            SendEnded(slot, touch, true);
            Release(slot);
            break;
        }
    }

    // Runs after the slots are dealt out, so the touches in the list already point to theirs.
    if (!touches.empty()) {
        for (const MultiTarget& t : tempMulti) {
            if (t.watch.IsAlive()) {
                t.target->HandleMultiTouch(touches);
            }
        }
        if (hasExtraTouch) {
            // An extra touch exists only with the mouse, whose Began is then the sole entry, so
            // index 0 is the one to replace before the second round.
            touches[0] = extraTouch;
            for (const MultiTarget& t : tempMulti) {
                if (t.watch.IsAlive()) {
                    t.target->HandleMultiTouch(touches);
                }
            }
        }
    }
}
