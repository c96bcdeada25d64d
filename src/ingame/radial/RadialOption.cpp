/*
 * Pops a button out to its place and folds it back to the origin of its parent. The button's lock
 * flips at the start of Show and Hide, so IsShown reports the direction of travel, not the end of
 * the animation. Both methods tween under this object as key and stop the previous tween first.
 */
#include "ingame/radial/RadialOption.h"

#include "engine/TweenManager.h"
#include "ui/Button.h"

RadialOption::RadialOption(std::unique_ptr<UI::Button> button, float scale)
    : desiredScale(scale), contents(std::move(button)) {
    AddChild(contents.get());
    SetAlpha(0);
    contents->SetIsLocked(true);
}

RadialOption::~RadialOption() {
    TweenManager::Instance().StopTweensOf(this);
    RemoveChild(contents.get());
}

bool RadialOption::IsShown() const {
    return !contents->IsLocked();
}

void RadialOption::SetPosition(Vector2 value) {
    // Kept apart from the live position, which Hide tweens to zero; Show restores it from here.
    assignedPosition = value;
    FContainer::SetPosition(value);
}

void RadialOption::Show(float delay) {
    if (IsShown()) {
        return;
    }
    FContainer::SetPosition(assignedPosition);
    TweenManager& tweens = TweenManager::Instance();
    tweens.StopTweensOf(this);
    SetAlpha(255);
    // At scale 0 the option stays unseen through the delay, though it is already opaque and
    // unlocked.
    SetScale(0.0f);
    tweens.To(OPTION_TWEEN_IN_DURATION,
              TweenConfig()
                  .SetTarget(Watch(), this)
                  .FloatProp([this] { return scale(); }, [this](float s) { SetScale(s); }, desiredScale)
                  .SetDelay(delay)
                  .SetEaseType(EaseType::ElasticOut));
    contents->SetIsLocked(false);
}

void RadialOption::Hide(float delay) {
    if (!IsShown()) {
        return;
    }
    TweenManager& tweens = TweenManager::Instance();
    tweens.StopTweensOf(this);
    contents->SetIsLocked(true);
    tweens.To(OPTION_TWEEN_OUT_DURATION,
              TweenConfig()
                  .SetTarget(Watch(), this)
                  .FloatProp([this] { return scale(); }, [this](float s) { SetScale(s); }, 0.0f)
                  .FloatProp([this] { return x(); }, [this](float v) { SetX(v); }, 0.0f)
                  .FloatProp([this] { return y(); }, [this](float v) { SetY(v); }, 0.0f)
                  .SetDelay(delay)
                  .SetEaseType(EaseType::BackIn)
                  .OnComplete([this] { SetAlpha(0); }));
}
