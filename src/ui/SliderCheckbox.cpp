/*
 * Draws a two-state switch as a capsule with a disc on it, both driven by one number,
 * completionPercentage, which runs from 0 (off, left) to 1 (on, right). HandleClick only toggles;
 * HandleCheckedChanged starts a short tween whose steps go through SetCompletionPercentage, which
 * sets colours and knob position together. CreateButtonGeometry builds the sprites from width and
 * radius and ends by applying the current number to them.
 */
#include "ui/SliderCheckbox.h"

#include "content/Theme.h"
#include "content/UIConstants.h"
#include "engine/TweenManager.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FPath.h"
#include "framework/Scene.h"

#include <numbers>

namespace {
std::shared_ptr<FGeo> Filled(FPath& path) {
    std::shared_ptr<FGeo> geo = path.Fill(FFillType::TriangleFanMidpoint, std::nullopt, true);
    if (geo) {
        geo->Build();
    }
    return geo;
}
} // namespace

SliderCheckbox::SliderCheckbox(const Theme* sliderTheme, bool initialState, float trackWidth, float knobRadius,
                               CircadianColor off, CircadianColor on, ButtonContext* context)
    : Checkbox(initialState, context), onColor(on), offColor(off), width(trackWidth), radius(knobRadius),
      theme(sliderTheme), completionPercentage(initialState ? 1.0f : 0.0f) {
    // The box is centred on the track's middle, x = width / 2: with width 40 and radius 18 it
    // spans -20 to 60, while the track itself spans -18 to 58.
    SetDimensions({-width * 0.5f, -radius, 2.0f * width, 2.0f * radius});
    CreateButtonGeometry();
}

SliderCheckbox::~SliderCheckbox() {
    // The tween's callbacks hold this, so it must stop before the object goes.
    travel.Stop();
    TweenManager::Instance().StopTweensOf(this);
    RemoveAllChildren();
}

void SliderCheckbox::CreateButtonGeometry() {
    if (background) {
        background->RemoveFromContainer();
    }
    if (circle) {
        circle->RemoveFromContainer();
    }
    const float pi = std::numbers::pi_v<float>;
    FPath track(true);
    // Two half turns, one around 0 and one around width, form the rounded ends of the capsule.
    track.AddArc({0.0f, 0.0f}, radius, 1.5f * pi, -pi, false, 1.0f);
    track.AddArc({width, 0.0f}, radius, 0.5f * pi, -pi, false, 1.0f);
    FPath knob(true);
    knob.AddCircle({0.0f, 0.0f}, 0.8f * radius, 1.0f);
    const int partition = Scene::Current() ? Scene::Current()->MenuGeoPartitionId() : -1;
    background = std::make_unique<FGeoSprite>(Filled(track), partition, 0);
    circle = std::make_unique<FGeoSprite>(Filled(knob), partition, 0);
    AddChild(background.get());
    AddChild(circle.get());
    SetCompletionPercentage(completionPercentage);
}

void SliderCheckbox::SetCompletionPercentage(float value) {
    completionPercentage = value;
    if (!background || !circle) {
        return;
    }
    background->SetColor(
        CircadianColor::LerpColor32(offColor.GetColor(theme), onColor.GetColor(theme), completionPercentage));
    circle->SetColor(UI::Constants::WHITE.GetColor(theme));
    circle->SetX(width * completionPercentage);
}

void SliderCheckbox::HandleClick() {
    Toggle();
}

void SliderCheckbox::HandleCheckedChanged(bool value) {
    // A change in mid-travel drops the old tween; the new one reads its start from
    // completionPercentage, so the knob turns back from where it is.
    travel.Stop();
    TweenManager::Instance().StopTweensOf(this);
    TweenConfig config;
    config.SetTarget(Watch(), this)
        .FloatProp([this] { return completionPercentage; }, [this](float v) { SetCompletionPercentage(v); },
                   value ? 1.0f : 0.0f);
    travel = TweenManager::Instance().To(0.1f, std::move(config));
}

void SliderCheckbox::HandleEnabledChanged(bool value) {
    if (!background) {
        return;
    }
    const CircadianColor track =
        !value ? (theme ? theme->UiGreyColor() : UI::Constants::GREY) : (isChecked ? onColor : offColor);
    background->SetColor(track.GetColor(theme));
}

void SliderCheckbox::HandleThemeChanged(const Theme*) {
    // Colours resolve with the theme the slider was built with.
    SetCompletionPercentage(completionPercentage);
    // The call above painted the blended colour, so a disabled track has to be turned grey again
    // after it.
    if (!IsEnabled()) {
        HandleEnabledChanged(false);
    }
}
