/*
 * Builds tweens over a container's scale, alpha or position and starts them through the tween
 * manager. Three private helpers pair a getter with a setter and attach the container's watch; the
 * functions below them add easing, delay and, where the container is to leave, a completion
 * callback. No start value goes into a config, so ScaleIn and FadeIn put the container into its
 * starting state before they start the tween.
 */
#include "framework/FContainerExtensions.h"

#include "engine/TweenManager.h"
#include "framework/FContainer.h"

#include <cmath>

namespace FContainerExtensions {

namespace {

// The lambdas hold a raw pointer, which does not keep the container alive; the watch passed to
// SetTarget goes with it for that reason.
TweenConfig Scale(FContainer& c, float to) {
    FContainer* p = &c;
    return TweenConfig()
        .SetTarget(c.Watch(), p)
        .FloatProp([p] { return p->scale(); }, [p](float v) { p->SetScale(v); }, to);
}

// Alpha is an integer on the container but moves as a float. The setter rounds to the nearest
// step, so 127.6 becomes 128 where a plain cast would give 127.
TweenConfig Alpha(FContainer& c, float to) {
    FContainer* p = &c;
    return TweenConfig()
        .SetTarget(c.Watch(), p)
        .FloatProp([p] { return static_cast<float>(p->alpha()); },
                   [p](float v) { p->SetAlpha(static_cast<int>(std::lround(v))); }, to);
}

TweenConfig Position(FContainer& c, Vector2 to) {
    FContainer* p = &c;
    return TweenConfig()
        .SetTarget(c.Watch(), p)
        .Vector2Prop([p] { return p->GetPosition(); }, [p](Vector2 v) { p->SetPosition(v); }, to);
}

} // namespace

TweenHandle ScaleIn(FContainer& container, float duration, float delay) {
    // Set at once rather than when the delay ends, so the container does not show at its old scale
    // while it waits.
    container.SetScale(0.0f);
    return TweenManager::Instance().To(duration,
                                       Scale(container, 1.0f).SetEaseType(EaseType::ElasticOut).SetDelay(delay));
}

TweenHandle ScaleOut(FContainer& container, float duration, float delay) {
    FContainer* p = &container;
    return TweenManager::Instance().To(
        duration, Scale(container, 0.0f).SetEaseType(EaseType::BackIn).SetDelay(delay).OnComplete([p] {
            p->RemoveFromContainer();
        }));
}

TweenHandle ScaleTo(FContainer& container, float target, float duration) {
    return TweenManager::Instance().To(duration, Scale(container, target).SetEaseType(EaseType::ElasticOut));
}

TweenHandle FadeIn(FContainer& container, float duration, float delay) {
    container.SetAlpha(0);
    return TweenManager::Instance().To(duration, Alpha(container, 255.0f).SetDelay(delay));
}

TweenHandle FadeOut(FContainer& container, float duration, float delay) {
    FContainer* p = &container;
    return TweenManager::Instance().To(
        duration, Alpha(container, 0.0f).SetDelay(delay).OnComplete([p] { p->RemoveFromContainer(); }));
}

TweenHandle TranslateOn(FContainer& container, Vector2 position, float duration) {
    return TweenManager::Instance().To(duration, Position(container, position).SetEaseType(EaseType::ElasticOut));
}

TweenHandle TranslateOff(FContainer& container, Vector2 position, float duration, bool remove) {
    // Held in a local so that the callback is added only when `remove` is set; otherwise the
    // container stays with its parent at the target position.
    TweenConfig config = Position(container, position).SetEaseType(EaseType::BackIn);
    if (remove) {
        FContainer* p = &container;
        config.OnComplete([p] { p->RemoveFromContainer(); });
    }
    return TweenManager::Instance().To(duration, std::move(config));
}

} // namespace FContainerExtensions
