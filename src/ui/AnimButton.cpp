/*
 * Turns the hover, press, click and selection hooks of a button into scale and alpha tweens. A
 * hook usually stops the running tween, sets a starting scale if it needs one, and calls a Play
 * method, which builds the steps and hands them to Run. The phase remembers which animation was
 * started last, so asking for the same one again does nothing, and isShrunk remembers that the
 * button has already made way for a hovered or selected neighbour.
 */
#include "ui/AnimButton.h"

#include "base/BuildFlags.h"
#include "engine/TweenChain.h"
#include "engine/TweenFlow.h"
#include "engine/TweenManager.h"
#include "ui/ButtonContext.h"

#include <cmath>

namespace {
constexpr float PrimaryDuration = 0.1f;
constexpr float SecondaryDuration = 0.333f;
} // namespace

AnimButton::AnimButton(ButtonContext* context) : HitboxButton(context) {
    AddChild(&unscaledContainer);
}

AnimButton::~AnimButton() {
    // The handle knows just the latest tween, and Pulse overwrites it without stopping what it
    // held. Stopping by target reaches such tweens too, whose setters capture this.
    currentTween.Stop();
    TweenManager::Instance().StopTweensOf(this);
}

void AnimButton::SetButtonScale(float value) {
    SetScale(value);
    // The inverse scale cancels the button's own: at 1.25 the container gets 0.8, and 1.25 * 0.8 =
    // 1. Zero has no inverse, so the container goes to 0 as well.
    unscaledContainer.SetScale(value != 0.0f ? 1.0f / value : 0.0f);
}

TweenConfig AnimButton::StepConfig(const AnimationStep& step) {
    TweenConfig config;
    config.SetTarget(Watch(), this)
        .FloatProp([this] { return ButtonScale(); }, [this](float v) { SetButtonScale(v); }, step.scale)
        .SetEaseType(step.ease);
    // A negative alpha adds no alpha property, so the second step of a chain keeps the alpha that
    // the first one reached.
    if (step.alpha >= 0) {
        config.FloatProp([this] { return static_cast<float>(Alpha()); },
                         [this](float v) { SetAlpha(static_cast<int>(std::lround(v))); },
                         static_cast<float>(step.alpha));
    }
    return config;
}

void AnimButton::Run(std::shared_ptr<TweenBase> tween, AnimationPhase newPhase) {
    tween->SetTarget(Watch(), this);
    currentTween = TweenManager::Instance().Add(std::move(tween));
    phase = newPhase;
}

// Stops the tween where it is. If the scale has not reached the phase's target, the phase falls
// back to NONE, so that the same animation can be started again: a shrink stopped at 0.9, short of
// 0.85, can be replayed. With no tween running the phase stays, and a repeated Play call returns
// early.
void AnimButton::StopAnim() {
    if (!currentTween.IsRunning()) {
        return;
    }
    currentTween.Stop();
    const float target = targetScales[static_cast<std::size_t>(phase)];
    if (ButtonScale() != target) {
        phase = AnimationPhase::NONE;
    }
}

void AnimButton::PlayOver() {
    if (phase == AnimationPhase::OVER) {
        return;
    }
    auto chain = std::make_shared<TweenChain>();
    chain->Append(PrimaryDuration, StepConfig(overAnimPrimary));
    chain->Append(SecondaryDuration, StepConfig(overAnimSecondary));
    Run(chain, AnimationPhase::OVER);
}

void AnimButton::PlayOtherOver() {
    if (phase == AnimationPhase::OTHER_OVER) {
        return;
    }
    auto chain = std::make_shared<TweenChain>();
    // On mobile the shrink begins 0.1 s late; the phase is OTHER_OVER from the start of that
    // delay.
    if (BuildFlags::IsMobile) {
        chain->AppendDelay(0.1f);
    }
    chain->Append(PrimaryDuration, StepConfig(otherOverAnimPrimary));
    chain->Append(SecondaryDuration, StepConfig(otherOverAnimSecondary));
    Run(chain, AnimationPhase::OTHER_OVER);
}

void AnimButton::PlayNoneOver() {
    if (IsSelected()) {
        if (phase == AnimationPhase::NONE_OVER_SELECTED) {
            return;
        }
        // The resting scale of 1.19 is approached from either side. From 1.0 the steps are 1.175
        // and 1.19; from 1.3, just after a click, they are 1.205 and 1.19.
        const bool up = ButtonScale() < 1.2f;
        auto chain = std::make_shared<TweenChain>();
        chain->Append(PrimaryDuration,
                      StepConfig(up ? noneOverSelectedAnimUpPrimary : noneOverSelectedAnimDownPrimary));
        chain->Append(SecondaryDuration,
                      StepConfig(up ? noneOverSelectedAnimUpSecondary : noneOverSelectedAnimDownSecondary));
        Run(chain, AnimationPhase::NONE_OVER_SELECTED);
        return;
    }
    if (phase == AnimationPhase::NONE_OVER) {
        return;
    }
    Run(std::make_shared<PropertyTween>(PrimaryDuration, StepConfig(noneOverAnim)), AnimationPhase::NONE_OVER);
}

void AnimButton::PlayPressed() {
    if (phase == AnimationPhase::PRESSED) {
        return;
    }
    Run(std::make_shared<PropertyTween>(PrimaryDuration, StepConfig(pressedAnim)), AnimationPhase::PRESSED);
}

void AnimButton::PlayClick() {
    if (phase == AnimationPhase::CLICK) {
        return;
    }
    Run(std::make_shared<PropertyTween>(PrimaryDuration, StepConfig(clickAnim)), AnimationPhase::CLICK);
}

void AnimButton::Pulse() {
    // Read once, before any tween starts, because it is both the base of the jump and the scale to
    // return to: from 1.0 the button goes to 1.2 and back to 1.0.
    const float current = ButtonScale();
    auto flow = std::make_shared<TweenFlow>();
    TweenConfig up;
    up.SetTarget(Watch(), this)
        .FloatProp([this] { return ButtonScale(); }, [this](float v) { SetButtonScale(v); }, 1.2f * current)
        .SetEaseType(EaseType::BackOut);
    TweenConfig back;
    back.SetTarget(Watch(), this)
        .FloatProp([this] { return ButtonScale(); }, [this](float v) { SetButtonScale(v); }, current)
        .SetEaseType(EaseType::ElasticOut);
    flow->Insert(0.0f, 0.25f, std::move(up));
    flow->Insert(0.25f, 0.5f, std::move(back));
    flow->SetTarget(Watch(), this);
    currentTween = TweenManager::Instance().Add(flow);
}

void AnimButton::HandleOverChanged(bool value) {
    if (!value) {
        return; // leaving is the context's HandleOverButtonChanged
    }
    StopAnim();
    isShrunk = false;
    if (!IsPressed()) {
        PlayOver();
    } else {
        // The pointer has come back while the button is held: it takes full size and alpha at
        // once, without the hover animation.
        SetButtonScale(1.0f);
        SetAlpha(255);
    }
}

void AnimButton::HandlePressedChanged(bool value) {
    // Releasing has no animation of its own, and a press without hover is ignored.
    if (!value || !IsOver()) {
        return;
    }
    StopAnim();
    isShrunk = false;
    SetButtonScale(1.0f);
    SetAlpha(255);
    PlayPressed();
}

void AnimButton::HandleClick() {
    StopAnim();
    isShrunk = false;
    // The jump must come after StopAnim, since a tween still running would overwrite it; clickAnim
    // then settles from 1.3 to 1.22.
    SetButtonScale(1.3f);
    // Every click settles from its jump, also a second one in a row (from a shortcut key) that finds the phase
    // still at CLICK.
    phase = AnimationPhase::NONE;
    PlayClick();
}

// The context calls this on the buttons other than the new over button; null means that nothing is
// hovered any more.
void AnimButton::HandleOverButtonChanged(UI::Button* overButton) {
    if (overButton == this) {
        return;
    }
    if (overButton) {
        // When the hover moves from one neighbour to another, a button that has already shrunk
        // stays as it is instead of starting over.
        if (isShrunk) {
            return;
        }
        StopAnim();
        isShrunk = true;
        PlayOtherOver();
        return;
    }
    StopAnim();
    ButtonContext* c = Context();
    // With the hover gone, the button returns to its resting size unless another radio button of
    // the group is selected, in which case it shrinks or stays shrunk.
    if (!c || !c->AnyRadioButtonSelected() || IsSelected()) {
        isShrunk = false;
        PlayNoneOver();
    } else {
        isShrunk = true;
        PlayOtherOver();
    }
}

void AnimButton::HandleSelectedButtonChanged(UI::Button* selectedButton) {
    if (selectedButton && selectedButton != this) {
        PlayOtherOver();
    }
}

void AnimButton::CancelAnimation() {
    if (!currentTween.IsRunning()) {
        return;
    }
    currentTween.Stop();
    const std::size_t i = static_cast<std::size_t>(phase);
    // Jumps to the end state of the interrupted phase, for example 0.85 at alpha 191 for
    // OTHER_OVER. The table holds -1 for NONE, which is not a usable scale, so 1.0 stands in.
    SetButtonScale(phase == AnimationPhase::NONE ? 1.0f : targetScales[i]);
    SetAlpha(targetAlphas[i]);
}
