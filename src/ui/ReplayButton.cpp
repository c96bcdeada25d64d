/*
 * Adds a pulsing dot to a label button. SetIsLive starts a one-second tween that drives
 * SetLiveColor from 0 to 1, and the tween's completion starts the next pulse for as long as isLive
 * holds. Turning live off therefore lets the current pulse run out, and Snap cuts that remainder
 * short.
 */
#include "ui/ReplayButton.h"

#include "engine/TweenConfig.h"
#include "engine/TweenFlow.h"
#include "engine/TweenManager.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"
#include "ui/Icon.h"

#include <algorithm>

ReplayButton::ReplayButton(const Theme* buttonTheme, std::unique_ptr<Icon> movieIcon, const CircadianColor& buttonColor,
                           float horizontalAnchor, float verticalAnchor, ButtonContext* context)
    : LabelButton(buttonTheme, std::move(movieIcon), buttonColor, nullptr, horizontalAnchor, verticalAnchor, context,
                  1) {
    // The base laid the button out before this class's extra width could count.
    SetMinWidth(MinWidth()); // lays the button out again, now with the dot's room
    Scene* scene = Scene::Current();
    liveDot = std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitCircle(),
                                                    scene ? scene->MenuDetailPartitionId() : -1, 1);
    const float iconSize = GetPrimaryIcon() ? GetPrimaryIcon()->Size() : 0.0f;
    liveDot->SetScale(0.2f * iconSize);
    const Rect dims = Dimensions();
    // Measured from the button's centre: at 120 wide and 50 high the dot sits at -60 + 19 = -41,
    // inside the room that GetExtraWidth reserves.
    liveDot->SetX(-dims.width / 2.0f + 0.38f * dims.height);
    liveDot->SetColor(deadColor);
    AddChild(liveDot.get());
}

ReplayButton::~ReplayButton() {
    // The tween's callbacks capture this, so it must not outlive the button.
    liveTween.Stop();
}

void ReplayButton::SetIsLive(bool value) {
    if (value == isLive) {
        return;
    }
    isLive = value;
    // Going live again while the last pulse is still running reuses that pulse instead of starting
    // a second one.
    if (isLive && !liveTween.IsRunning()) {
        StartLiveTween();
    }
}

void ReplayButton::StartLiveTween() {
    SetLiveColor(0.0f);
    auto flow = std::make_shared<TweenFlow>();
    flow->Insert(0.0f, 1.0f,
                 TweenConfig()
                     .SetTarget(Watch(), this)
                     .FloatProp([this] { return liveColor; }, [this](float v) { SetLiveColor(v); }, 1.0f));
    flow->SetTarget(Watch(), this);
    flow->SetOnComplete([this] {
        if (isLive) {
            StartLiveTween();
        } else {
            liveTween = TweenHandle();
        }
    });
    liveTween = TweenManager::Instance().Add(std::move(flow));
}

void ReplayButton::SetLiveColor(float value) {
    liveColor = value;
    // Folds the progress into a triangle: 0.25 gives a weight of 0.5, 0.5 gives full red, 0.75
    // gives 0.5 again and 1 is dark, so consecutive pulses join without a jump.
    const float w = value < 0.5f ? 2.0f * value : 1.0f - 2.0f * (value - 0.5f);
    auto mix = [w](std::uint8_t live, std::uint8_t dead) {
        return static_cast<std::uint8_t>(
            std::clamp(static_cast<float>(live) * w + static_cast<float>(dead) * (1.0f - w), 0.0f, 255.0f));
    };
    liveDot->SetColor(Color32(mix(recordingColor.r, deadColor.r), mix(recordingColor.g, deadColor.g),
                              mix(recordingColor.b, deadColor.b), 255));
}

void ReplayButton::Snap() {
    // Does nothing while live, so SetIsLive(false) has to come first.
    if (!isLive && liveTween.IsRunning()) {
        liveTween.Stop();
        liveTween = TweenHandle();
        SetLiveColor(0.0f);
    }
}
