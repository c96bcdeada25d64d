/*
 * Advances its members in turn from a single Step, so one long frame can finish several of them.
 */
#include "engine/TweenChain.h"

TweenChain& TweenChain::Append(std::shared_ptr<TweenBase> tween) {
    if (tween) {
        members.push_back(std::move(tween));
    }
    return *this;
}

TweenChain& TweenChain::AppendDelay(float seconds) {
    return Append(seconds, TweenConfig());
}

void TweenChain::StopTweensOf(const void* key) {
    TweenBase::StopTweensOf(key);
    for (auto& member : members) {
        member->StopTweensOf(key);
    }
}

float TweenChain::Step(float dt) {
    while (current < members.size()) {
        float left = members[current]->Advance(dt);
        if (left < 0.0f) {
            return -1.0f;
        }
        // With 0.5 to spend and 0.2 needed here, the next member gets 0.3 in this same call.
        dt = left;
        ++current;
    }
    return dt;
}
