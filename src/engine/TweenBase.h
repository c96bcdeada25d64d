#pragma once
// Something the tween manager runs: a property tween, a chain or a flow. Time moves only through Advance,
// which hands back the part of the step that was left once the tween finished, so that chains and flows
// carry exact timing from one tween to the next.

#include "engine/LifeToken.h"

#include <functional>

class TweenBase {
public:
    enum class State { Running, Complete, Stopped };

    TweenBase() = default;
    TweenBase(const TweenBase&) = delete;
    TweenBase& operator=(const TweenBase&) = delete;
    virtual ~TweenBase() = default;

    // Advances by `dt` seconds. While running: a negative number. Once finished (now or before): the seconds
    // of `dt` left over (0..dt). A tween whose target is gone stops at once and leaves all of `dt`.
    float Advance(float dt);

    // Ends silently: no more property writes, no completion handler. Safe at any time, also from handlers.
    void Stop() { state = State::Stopped; }
    // Stops this tween when it targets `key`, and every nested tween that does.
    virtual void StopTweensOf(const void* key);

    State GetState() const { return state; }
    bool IsRunning() const { return state == State::Running; }
    bool IsComplete() const { return state == State::Complete; }

    // A chain or flow may have a target of its own; it then ends silently with it.
    void SetTarget(LifeWatch watch, const void* key = nullptr);
    const void* TargetKey() const { return targetKey; }
    bool IsTargetAlive() const { return !hasTarget || target.IsAlive(); }
    // Runs once when the tween reaches its end with its target alive.
    void SetOnComplete(std::function<void()> handler) { onComplete = std::move(handler); }

protected:
    // One step of a running tween with a live target: negative while running, else the leftover seconds.
    virtual float Step(float dt) = 0;

private:
    State state = State::Running;
    LifeWatch target;
    const void* targetKey = nullptr;
    bool hasTarget = false;
    std::function<void()> onComplete;
};
