/*
 * Drives the top-level tweens and drops those that have ended. Update walks one list, while Add
 * sends whatever arrives during that walk to a second list, merged at the end. Stopping only marks
 * a tween, so entries can be stopped from inside the walk without shifting it.
 */
#include "engine/TweenManager.h"

#include "engine/Engine.h"

#include <algorithm>

TweenManager& TweenManager::Instance() {
    if (TweenManager* own = Engine::CurrentContextTweens()) {
        return *own;
    }
    static TweenManager instance;
    return instance;
}

TweenHandle TweenManager::Add(std::shared_ptr<TweenBase> tween) {
    if (!tween) {
        return {};
    }
    // Made before the push below, which moves the pointer out of tween.
    TweenHandle handle{std::weak_ptr<TweenBase>(tween)};
    (updating ? added : running).push_back(std::move(tween));
    return handle;
}

void TweenManager::Update(float dt) {
    if (updating) {
        return; // a handler asked for a nested update: the running one covers it
    }
    updating = true;
    for (std::size_t i = 0; i < running.size(); ++i) {
        running[i]->Advance(dt);
    }
    running.erase(std::remove_if(running.begin(), running.end(), [](const auto& t) { return !t->IsRunning(); }),
                  running.end());
    running.insert(running.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    added.clear();
    updating = false;
}

void TweenManager::StopTweensOf(const void* key) {
    for (auto& t : running) {
        t->StopTweensOf(key);
    }
    for (auto& t : added) {
        t->StopTweensOf(key);
    }
}

// Stopped entries stay in the lists until the next Update erases them; Count already leaves them
// out.
void TweenManager::StopAll() {
    for (auto& t : running) {
        t->Stop();
    }
    for (auto& t : added) {
        t->Stop();
    }
}

std::size_t TweenManager::Count() const {
    auto live = [](const auto& t) { return t->IsRunning(); };
    return static_cast<std::size_t>(std::count_if(running.begin(), running.end(), live) +
                                    std::count_if(added.begin(), added.end(), live));
}
