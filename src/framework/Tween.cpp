/*
 * Stores poses at absolute times and blends linearly between the two around a requested time.
 */
#include "framework/Tween.h"

void Tween::AddKeyframe(float time, const TweenKeyframe& keyframe) {
    // Negative steps count as 0, which keeps the times non-decreasing as Sample's search needs.
    keyframeTimes.push_back(Duration() + (time > 0.0f ? time : 0.0f));
    keyframes.push_back(keyframe);
}

TweenKeyframe Tween::Sample(float time) const {
    if (keyframes.empty()) {
        return TweenKeyframe(0.0f, 0.0f, 0.0f, 1.0f);
    }
    std::size_t i = 0;
    while (i < keyframeTimes.size() && keyframeTimes[i] < time) {
        ++i;
    }
    if (i == 0) {
        return keyframes.front();
    }
    if (i == keyframeTimes.size()) {
        return keyframes.back();
    }
    const TweenKeyframe& earlier = keyframes[i - 1];
    const TweenKeyframe& later = keyframes[i];
    // The earlier pose's weight: keyframes at 1 and 3 sampled at 1.5 give 0.75. The search ensures
    // times[i - 1] < time <= times[i], so the divisor is above zero even when other keyframes
    // share a time.
    float b = (keyframeTimes[i] - time) / (keyframeTimes[i] - keyframeTimes[i - 1]);
    TweenKeyframe pose;
    pose.position = earlier.position * b + later.position * (1.0f - b);
    pose.rotation = earlier.rotation * b + later.rotation * (1.0f - b);
    pose.scale = earlier.scale * b + later.scale * (1.0f - b);
    return pose;
}
