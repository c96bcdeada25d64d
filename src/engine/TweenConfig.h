#pragma once
// What a property tween does: its target, properties, easing, delay and completion handler. Built with
// chained calls and handed to PropertyTween (or TweenManager::To) with a duration.
//
//     manager.To(0.65f, TweenConfig()
//                           .SetTarget(station->Watch(), station)
//                           .FloatProp([s] { return s->TweenScale(); }, [s](float v) { s->SetTweenScale(v); }, 1.0f)
//                           .SetEaseType(EaseType::ElasticOut));
//
// The target is held weakly: once it is gone the tween ends without touching its properties and without
// calling its completion handler. A tween without a target runs to the end; its setters must then only touch
// what outlives it.

#include "engine/Easing.h"
#include "engine/LifeToken.h"
#include "engine/TweenProperty.h"

#include <functional>
#include <memory>
#include <vector>

class TweenConfig {
public:
    // `key` identifies the target for TweenManager::StopTweensOf (usually the object's address).
    TweenConfig& SetTarget(LifeWatch watch, const void* key = nullptr) {
        target = std::move(watch);
        targetKey = key;
        hasTarget = true;
        return *this;
    }
    template <typename T> TweenConfig& SetTarget(const std::shared_ptr<T>& object) {
        return SetTarget(LifeWatch(std::weak_ptr<const void>(object)), object.get());
    }

    TweenConfig& AddProp(TweenProperty property) {
        properties.push_back(std::move(property));
        return *this;
    }
    TweenConfig& FloatProp(std::function<float()> get, std::function<void(float)> set, float to,
                           bool relative = false) {
        return AddProp(TweenProperty::To<float>(std::move(get), std::move(set), to, relative));
    }
    TweenConfig& FloatProp(std::function<void(float)> set, float from, float to) {
        return AddProp(TweenProperty::FromTo<float>(std::move(set), from, to));
    }
    TweenConfig& Vector2Prop(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 to,
                             bool relative = false) {
        return AddProp(TweenProperty::To<Vector2>(std::move(get), std::move(set), to, relative));
    }
    TweenConfig& ColorProp(std::function<Color()> get, std::function<void(Color)> set, Color to) {
        return AddProp(TweenProperty::To<Color>(std::move(get), std::move(set), to, false));
    }

    TweenConfig& SetEaseType(EaseType type) {
        ease = Easing::Function(type);
        return *this;
    }
    TweenConfig& SetEaseFunction(EaseFunction function) {
        ease = function ? function : &Easing::Linear;
        return *this;
    }
    // Seconds before the tween begins (start values are read when it begins).
    TweenConfig& SetDelay(float seconds) {
        delay = seconds > 0.0f ? seconds : 0.0f;
        return *this;
    }
    // Runs once when the tween reaches its end with its target alive. Replaces any earlier handler.
    TweenConfig& OnComplete(std::function<void()> handler) {
        onComplete = std::move(handler);
        return *this;
    }

    bool HasTarget() const { return hasTarget; }
    const LifeWatch& Target() const { return target; }
    const void* TargetKey() const { return targetKey; }
    EaseFunction Ease() const { return ease; }
    float Delay() const { return delay; }
    const std::function<void()>& CompletionHandler() const { return onComplete; }
    std::vector<TweenProperty>& Properties() { return properties; }

private:
    LifeWatch target;
    const void* targetKey = nullptr;
    bool hasTarget = false;
    std::vector<TweenProperty> properties;
    EaseFunction ease = &Easing::Linear;
    float delay = 0.0f;
    std::function<void()> onComplete;
};
