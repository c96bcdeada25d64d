#pragma once
// A weak handle to a running tween: stopping through a handle whose tween has ended or been dropped is a no-op.

#include "engine/TweenBase.h"

#include <memory>

class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::weak_ptr<TweenBase> running) : tween(std::move(running)) {}

    bool IsRunning() const {
        auto locked = tween.lock();
        return locked && locked->IsRunning();
    }
    void Stop() {
        if (auto locked = tween.lock()) {
            locked->Stop();
        }
        tween.reset();
    }

private:
    std::weak_ptr<TweenBase> tween;
};
