/*
 * Moves a toolbar button along the axis on which the panel rises, and runs its alert and thump
 * pulses. A button normally rides at the panel's height, but it can be forced up alone by a tween.
 * UpdateHeight decides each time whether the panel or the tween places it. The stored height
 * leaves out the offset that an enlarged scale adds, while the coordinate on screen includes it.
 * Update must run for the tween's clock to advance, since TimeUntilForcedUp is worked out from it.
 */
#include "ingame/AssetToolbarButton.h"

#include "engine/TweenManager.h"
#include "ingame/AssetToolbar.h"
#include "music/UIEventType.h"
#include "simulation/common/TimeInterval.h"

AssetToolbarButton::AssetToolbarButton(AssetToolbar& owner, ButtonContext* buttonContext, bool secondRow)
    : CircleButton(owner.GetTheme(), buttonContext, 1, -1, !owner.IsHorizontal(), AssetToolbar::AspectRatioDelta(),
                   true),
      toolbar(owner), onSecondRow(secondRow), alertAnimator(circleContainer) {
    touchTolerance = 0.0f;
    alertAnimator.SignalPeak.Connect([this] { OnThump(); });
    alertAnimator.SignalEnd.Connect([this] { OnThump(); });
    alertAnimator.SetDefaultScale(radius);
}

AssetToolbarButton::~AssetToolbarButton() {
    // The tween's callbacks hold this object, so the tween must not outlive it.
    StopHeightTween();
}

float AssetToolbarButton::RaiseCoordinate() const {
    return toolbar.IsHorizontal() ? y() : x();
}

void AssetToolbarButton::SetRaiseCoordinate(float value) {
    if (toolbar.IsHorizontal()) {
        SetY(value);
    } else {
        SetX(value);
    }
}

float AssetToolbarButton::Height() const {
    return RaiseCoordinate();
}

void AssetToolbarButton::SetHeight(float value) {
    height = value;
    SetRaiseCoordinate(value + heightOffset);
}

float AssetToolbarButton::ButtonUpY() const {
    // The second row stops one atom width below the first.
    return toolbar.UpY() - (onSecondRow ? atomWidth : 0.0f);
}

bool AssetToolbarButton::IsUp() const {
    return RaiseCoordinate() >= ButtonUpY();
}

bool AssetToolbarButton::IsDown() const {
    return RaiseCoordinate() <= toolbar.DownY();
}

void AssetToolbarButton::StopHeightTween() {
    tween.Stop();
    tween = TweenHandle();
    tweenDuration = 0.0f;
}

void AssetToolbarButton::TweenHeight(float to, float duration, EaseType ease, float delay) {
    StopHeightTween();
    TweenConfig config;
    config.SetTarget(Watch(), &tween)
        .FloatProp([this] { return Height(); }, [this](float v) { SetHeight(v); }, to)
        .SetEaseType(ease)
        .SetDelay(delay);
    tween = TweenManager::Instance().To(duration, std::move(config));
    tweenDuration = duration;
    tweenDelay = delay;
    // Restarted with each tween, since TimeUntilForcedUp measures from here.
    tweenClock = 0.0f;
}

float AssetToolbarButton::TimeUntilForcedUp() const {
    if (!isForcedUp) {
        return -1.0f;
    }
    if (!tween.IsRunning()) {
        return 0.0f;
    }
    // With a duration of 1 and a delay of 0.2, a clock at 0.5 gives 0.3 elapsed and 0.7 left.
    // Until the delay is over, the answer is the full 1.2. A button that is not forced up gives
    // -1, and one that has arrived gives 0.
    const float elapsed = tweenClock - tweenDelay;
    return elapsed > 0.0f ? tweenDuration - elapsed : tweenDuration + tweenDelay;
}

void AssetToolbarButton::SetIsForcedUp(bool value) {
    if (value == isForcedUp) {
        return;
    }
    isForcedUp = value;
    if (value) {
        StopHeightTween();
        // A button already at or above its place is set there directly, with no tween.
        if (RaiseCoordinate() >= ButtonUpY()) {
            SetRaiseCoordinate(ButtonUpY());
            height = RaiseCoordinate();
        } else {
            TweenHeight(ButtonUpY(), UpTweenDuration, EaseType::ElasticOut, 0.0f);
        }
    } else if (tween.IsRunning()) {
        TweenHeight(toolbar.DownY(), DownTweenDuration, EaseType::BackIn, 0.0f);
    }
}

void AssetToolbarButton::SetIsForcedUp(bool forceUp, float panelHeight, float delay) {
    if (forceUp == isForcedUp) {
        return;
    }
    StopHeightTween();
    if (forceUp) {
        TweenHeight(ButtonUpY(), UpTweenDuration, EaseType::ElasticOut, delay);
        isForcedUp = true;
    } else {
        // A button at or below the panel needs no drop of its own, because UpdateHeight makes it
        // follow the panel.
        if (panelHeight < RaiseCoordinate()) {
            TweenHeight(toolbar.DownY(), DownTweenDuration, EaseType::BackIn, delay);
        }
        isForcedUp = false;
    }
}

void AssetToolbarButton::UpdateHeight(bool, float panelHeight) {
    if (onSecondRow) {
        panelHeight -= atomWidth;
    }
    if (!tween.IsRunning()) {
        tween = TweenHandle();
    }
    if (isForcedUp) {
        // The panel can lift a forced button higher, but cannot pull it below the height its tween
        // has reached.
        SetRaiseCoordinate(std::max(height, panelHeight) + heightOffset);
        return;
    }
    // A panel that has risen to a falling button catches it: the tween ends and the button rides
    // along. Until then the tween alone places it, so a panel at 30 does not move a button falling
    // past 80.
    if (panelHeight >= RaiseCoordinate()) {
        StopHeightTween();
    } else if (tween.IsRunning()) {
        return;
    }
    height = panelHeight;
    SetRaiseCoordinate(panelHeight + heightOffset);
}

void AssetToolbarButton::SetIsAlerting(bool value) {
    // Repeating the same value must not restart the pulse.
    if (value == isAlerting) {
        return;
    }
    isAlerting = value;
    HandleAlertChanged(value);
    if (value) {
        alertAnimator.Start(PulseAnimator::PlayMode::Pulse, -1);
    } else {
        alertAnimator.Stop();
    }
}

void AssetToolbarButton::SetIsFrozen(bool value) {
    if (value == isFrozen) {
        return;
    }
    isFrozen = value;
    HandleFrozenChanged(value);
}

void AssetToolbarButton::HandleFrozenChanged(bool frozen) {
    // Thawing is marked by a single thump.
    if (!frozen) {
        Thump();
    }
}

void AssetToolbarButton::Thump() {
    // A running pulse, such as an alert, is not cut short by a thump.
    if (!alertAnimator.IsPulsing()) {
        alertAnimator.Start(PulseAnimator::PlayMode::Now, 1);
    }
}

void AssetToolbarButton::Pulse() {
    alertAnimator.Pulse();
}

void AssetToolbarButton::HandleRadiusChanged() {
    CircleButton::HandleRadiusChanged();
    // The pulse is scaled from the radius, so it has to follow each change, as it was first set in
    // the constructor.
    alertAnimator.SetDefaultScale(radius);
}

void AssetToolbarButton::Restart() {
    SetIsActive(true);
    SetIsSelected(false);
    // The tween has to end before the height is reset, or it would go on writing its own values.
    StopHeightTween();
    height = onSecondRow ? -atomWidth : 0.0f;
    SetRaiseCoordinate(height);
    isForcedUp = false;
}

void AssetToolbarButton::Update(const TimeInterval& time) {
    alertAnimator.Update(time.UnsyncedDelta());
    if (tween.IsRunning()) {
        // Counts the delay as well as the movement, and stands still once the tween has ended.
        tweenClock += time.UnsyncedDelta();
    }
}

Vector2 AssetToolbarButton::NewAssetPosition() {
    return toolbar.GetGlobalButtonPosition(GetPosition());
}

void AssetToolbarButton::ScheduleAudioEvents(float latency) {
    // Looks ahead by the latency, so that the sound can be scheduled before the pulse is seen.
    if (alertAnimator.WillPulse(latency)) {
        ScheduleUIEvent(UIEventType::AssetPulse);
    }
}
