#include "engine/TweenBase.h"

float TweenBase::Advance(float dt) {
    if (dt < 0.0f) {
        dt = 0.0f;
    }
    if (state != State::Running) {
        return dt;
    }
    if (!IsTargetAlive()) {
        state = State::Stopped;
        return dt;
    }
    float left = Step(dt);
    if (state != State::Running) {
        // Stopped from inside (a setter or a nested handler).
        return dt;
    }
    if (left < 0.0f) {
        return -1.0f;
    }
    state = State::Complete;
    if (onComplete && IsTargetAlive()) {
        // Moved out first: the handler may drop the last reference to whatever it captured.
        std::function<void()> handler = std::move(onComplete);
        onComplete = nullptr;
        handler();
    }
    return left;
}

void TweenBase::StopTweensOf(const void* key) {
    if (key != nullptr && key == targetKey) {
        Stop();
    }
}

void TweenBase::SetTarget(LifeWatch watch, const void* key) {
    target = std::move(watch);
    targetKey = key;
    hasTarget = true;
}
