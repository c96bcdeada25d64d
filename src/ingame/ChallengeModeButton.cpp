/*
 * Builds a round button with an icon on its disc and keeps its colour and radius in step with its
 * state. UpdateAchievementState stores a breach state, and UpdateColor turns it into a colour
 * through StateColor, the theme and the profile's palette setting. Radius is a separate matter:
 * UpdateRadius derives it from the active and over flags alone.
 */
#include "ingame/ChallengeModeButton.h"

#include "base/BuildFlags.h"
#include "content/UIConstants.h"
#include "save/Profile.h"
#include "ui/Icon.h"

namespace {
// The icon's size in the disc's units (the disc has radius 1).
constexpr float IconSize = 1.1f;
} // namespace

float ChallengeModeButton::ChallengeModeButtonScale() {
    return BuildFlags::IsMobile ? 3.6f : 2.4f;
}

Color32 ChallengeModeButton::StateColor(BreachState state, bool colorblind, const Theme* theme) {
    using UI::Constants;
    // The switch has no default, so a value outside the listed states drops through to white.
    switch (state) {
    case BreachState::NotInBreach:
        return (colorblind ? Constants::ACHIEVEMENT_GREEN : Constants::ACHIEVEMENT_COLORBLIND_GREEN).GetColor(theme);
    case BreachState::PausedInBreach:
        return (colorblind ? Constants::ACHIEVEMENT_COLORBLIND_YELLOW : Constants::ACHIEVEMENT_YELLOW).GetColor(theme);
    case BreachState::Abandoned:
        return (colorblind ? Constants::COLORBLIND_ERROR_RED : Constants::ERROR_RED).GetColor(theme);
    case BreachState::None:
        return Constants::ACHIEVEMENT_BLUE.GetColor(theme);
    }
    return Constants::WHITE.GetColor(theme);
}

ChallengeModeButton::ChallengeModeButton(const Theme* buttonTheme, ButtonContext* context)
    : CircleButton(buttonTheme, context, 0, -1, false, 1.0f, true) {
    activeRadius = RADIUS;
    overRadius = OVER_RADIUS;
    inactiveRadius = 0.0f;
    SetAudioProfile(UIAudioProfile::Button);
    challengeIcon = std::make_unique<Icon>(theme, Icon::Type::ACHIEVEMENT, UI::Constants::WHITE, false, IconSize, 0);
    circleContainer.AddChild(challengeIcon.get());
    circleContainer.SetAlpha(255);
    SetAlwaysListensForShortcutKey(true);
    // The offset grows with the device scale: 3.6 * 23 = 82.8 on mobile, 2.4 * 23 = 55.2
    // elsewhere.
    SetPosition(ChallengeModeButtonScale() * BACK_BUTTON_OFFSET, 0.0f);
    // No tween here, so the button starts out in its colour instead of fading to it.
    UpdateColor(false);
    UpdateRadius();
}

ChallengeModeButton::~ChallengeModeButton() {
    // The icon belongs to this object and the container just refers to it, so it is unhooked
    // before the member is destroyed.
    circleContainer.RemoveChild(challengeIcon.get());
}

void ChallengeModeButton::UpdateColor(bool tween) {
    // Read afresh on each call, so a changed setting shows at the next state or theme change.
    const bool colorblind = Profile::Instance().IsColorblindModeOn();
    SetColor(StateColor(currentBreachState, colorblind, theme), tween);
}

void ChallengeModeButton::UpdateAchievementState(BreachState state) {
    currentBreachState = state;
    UpdateColor(true);
}

void ChallengeModeButton::UpdateRadius() {
    if (!isActive) {
        SetRadius(0.0f);
    } else {
        SetRadius(isOverState ? OVER_RADIUS : RADIUS);
    }
}

void ChallengeModeButton::HandleThemeChanged(const Theme* newTheme) {
    CircleButton::HandleThemeChanged(newTheme);
    challengeIcon->HandleThemeChanged(newTheme);
    UpdateColor(true);
}
