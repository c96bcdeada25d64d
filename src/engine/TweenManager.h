#pragma once
// Runs every tween once per frame: the application calls Update(frame delta) from its frame. Tweens added
// during an update (from a completion handler) start advancing on the next update. Finished tweens are
// dropped at the end of each update; the lists are reused, so a steady frame allocates nothing.

#include "engine/PropertyTween.h"
#include "engine/TweenBase.h"
#include "engine/TweenHandle.h"

#include <memory>
#include <vector>

class TweenManager {
public:
    TweenManager() = default;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The manager the calling thread's games use: the engine context's own while a context is current
    // (Engine::Scope: a headless game's), else the application's one.
    static TweenManager& Instance();

    TweenHandle Add(std::shared_ptr<TweenBase> tween);
    // A property tween of `config` over `duration` seconds.
    TweenHandle To(float duration, TweenConfig config) {
        return Add(std::make_shared<PropertyTween>(duration, std::move(config)));
    }

    void Update(float dt);

    // Stops every tween (nested ones included) whose target key is `key`.
    void StopTweensOf(const void* key);
    void StopAll();
    // Running tweens, including those added during the current update.
    std::size_t Count() const;

private:
    std::vector<std::shared_ptr<TweenBase>> running;
    std::vector<std::shared_ptr<TweenBase>> added; // during an update
    bool updating = false;
};
