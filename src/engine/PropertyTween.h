#pragma once
// Tweens the properties of one configuration from their values when it begins (after its delay) to their end
// values over `duration` seconds, through its easing curve, then writes the exact end values.

#include "engine/TweenBase.h"
#include "engine/TweenConfig.h"

class PropertyTween final : public TweenBase {
public:
    PropertyTween(float duration, TweenConfig config);

    float Duration() const { return duration; }
    float Delay() const { return delay; }
    // Seconds since the tween was first advanced, delay included.
    float Elapsed() const { return elapsed; }

protected:
    float Step(float dt) override;

private:
    float duration;
    float delay;
    EaseFunction ease;
    std::vector<TweenProperty> properties;
    float elapsed = 0.0f;
    bool begun = false;
};
