/*
 * Advances its members against one shared clock, and reports the end only in a step where none is
 * still waiting or running.
 */
#include "engine/TweenFlow.h"

#include <algorithm>

TweenFlow& TweenFlow::Insert(float startOffset, std::shared_ptr<TweenBase> tween) {
    if (tween) {
        members.push_back({std::max(0.0f, startOffset), std::move(tween), false});
    }
    return *this;
}

void TweenFlow::StopTweensOf(const void* key) {
    TweenBase::StopTweensOf(key);
    for (Member& m : members) {
        m.tween->StopTweensOf(key);
    }
}

float TweenFlow::Step(float dt) {
    const float previous = elapsed;
    elapsed += dt;
    bool allDone = true;
    // Stays at dt for an empty flow, which so passes the whole step on.
    float smallestLeft = dt;
    for (Member& m : members) {
        if (m.done) {
            continue;
        }
        if (elapsed < m.startOffset) {
            allDone = false;
            continue;
        }
        // Only the part of this step after the member's start counts for it.
        float slice = m.startOffset > previous ? elapsed - m.startOffset : dt;
        // For a start at 1.0 and a step from 0.9 to 1.2, the slice is 0.2.
        float left = m.tween->Advance(slice);
        if (left < 0.0f) {
            allDone = false;
        } else {
            m.done = true;
            // The member that ended last leaves the least.
            smallestLeft = std::min(smallestLeft, left);
        }
    }
    return allDone ? smallestLeft : -1.0f;
}
