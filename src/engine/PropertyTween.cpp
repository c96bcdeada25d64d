/*
 * Step waits out the delay, begins the properties once, then eases them until the duration is
 * over. It returns -1 until then, and at the end the unused part of dt.
 */
#include "engine/PropertyTween.h"

PropertyTween::PropertyTween(float seconds, TweenConfig config)
    : duration(seconds > 0.0f ? seconds : 0.0f), delay(config.Delay()), ease(config.Ease()),
      properties(std::move(config.Properties())) {
    if (config.HasTarget()) {
        SetTarget(config.Target(), config.TargetKey());
    }
    SetOnComplete(config.CompletionHandler());
}

float PropertyTween::Step(float dt) {
    elapsed += dt;
    if (!begun) {
        if (elapsed < delay) {
            return -1.0f;
        }
        begun = true;
        for (TweenProperty& p : properties) {
            p.Begin();
        }
    }
    float active = elapsed - delay;
    if (active >= duration) {
        for (TweenProperty& p : properties) {
            p.End();
        }
        float left = active - duration;
        // With delay 0.5, duration 1 and elapsed going from 1.4 to 1.7, about 0.2 of the 0.3 step
        // is left.
        return left < dt ? left : dt;
    }
    float eased = ease(active / duration);
    for (TweenProperty& p : properties) {
        p.Step(eased);
    }
    return -1.0f;
}
