/*
 * Shows a padlock whose state, icon, shortcut key and opacity change together in SetIsPinned. A
 * click flips the state, stores it in the profile and schedules the matching sound. Enabling and
 * disabling fade the whole circle container in and out through a single tween.
 */
#include "ingame/LockButton.h"

#include "content/Theme.h"
#include "engine/EngineInput.h"
#include "engine/TweenManager.h"
#include "framework/FInstancedGeoSprite.h"
#include "geometry/IconFactory.h"
#include "music/UIEventType.h"
#include "save/Profile.h"

namespace UI {

namespace {
constexpr float PadlockSize = 1.8181818f;
constexpr float AlphaDuration = 0.2f;
} // namespace

LockButton::LockButton(const Theme* buttonTheme, ButtonContext* context)
    : CircleButton(buttonTheme, context, -1, -1, false, 1.0f, true) {
    SetAudioProfile(UIAudioProfile::Lock);
    const Color32 grey = GetTheme() ? GetTheme()->UiGreyColor().GetColor(GetTheme()) : Color32(163, 160, 157, 255);
    unlockedIcon = IconFactory::Instance().GetPadlockIcon(false, Vector2::Zero(), PadlockSize, grey, -1, 1);
    lockedIcon = IconFactory::Instance().GetPadlockIcon(true, Vector2::Zero(), PadlockSize, grey, -1, 1);
    if (unlockedIcon) {
        // The unpinned look is set up by hand, because SetIsPinned returns early when the
        // profile's value equals the initial false.
        circleContainer.AddChild(unlockedIcon.get());
    }
    circleContainer.SetAlpha(0);
    SetAlwaysListensForShortcutKey(true);
    HandleThemeChanged(GetTheme());
    SetIsPinned(Profile::Instance().IsAssetPanelLocked());
}

LockButton::~LockButton() {
    // The tween's callbacks hold a raw pointer to circleContainer, so it has to stop before the
    // container goes.
    alphaTween.Stop();
    circleContainer.RemoveAllChildren();
}

void LockButton::TweenAlpha(int to, float delay) {
    alphaTween.Stop();
    FContainer* container = &circleContainer;
    TweenConfig config;
    // Adding 0.5 before the cast rounds to the nearest whole alpha: 127.6 becomes 128, not 127.
    config.SetTarget(Watch(), &alphaTween)
        .FloatProp([container] { return static_cast<float>(container->alpha()); },
                   [container](float v) { container->SetAlpha(static_cast<int>(v + 0.5f)); }, static_cast<float>(to))
        .SetEaseType(EaseType::SineInOut)
        .SetDelay(delay);
    alphaTween = TweenManager::Instance().To(AlphaDuration, std::move(config));
}

void LockButton::SetIsPinned(bool value) {
    if (value == isLocked) {
        return;
    }
    isLocked = value;
    circleContainer.RemoveAllChildren();
    FInstancedGeoSprite* shown = value ? lockedIcon.get() : unlockedIcon.get();
    // The circle goes back in before the icon, so that the padlock is drawn on top of it.
    if (circle) {
        circleContainer.AddChild(circle.get());
    }
    if (shown) {
        circleContainer.AddChild(shown);
    }
    if (!value) {
        SetShortcutKey(KeyCode::UpArrow);
        return;
    }
    // The up arrow is bound only by unpinning, so the key can pin the toolbar but not release it.
    SetShortcutKey(KeyCode::None);
    alphaTween.Stop();
    circleContainer.SetAlpha(255);
    // A disabled button is still shown at full alpha for a second after pinning, then fades out.
    if (!IsEnabled()) {
        TweenAlpha(0, 1.0f);
    }
}

void LockButton::HandleClick() {
    SetIsPinned(!isLocked);
    Profile::Instance().SetIsAssetPanelLocked(isLocked);
    ScheduleUIEvent(isLocked ? UIEventType::LockPinned : UIEventType::LockUnpinned);
}

void LockButton::HandleEnabledChanged(bool value) {
    TweenAlpha(value ? 255 : 0, 0.0f);
}

void LockButton::UpdateRadius() {
    if (!IsActive()) {
        SetRadius(0.0f);
    } else {
        SetRadius(IsOver() ? OVER_RADIUS : RADIUS);
    }
}

void LockButton::HandleThemeChanged(const Theme* newTheme) {
    CircleButton::HandleThemeChanged(newTheme);
    if (!GetTheme()) {
        return;
    }
    const Color32 grey = GetTheme()->UiGreyColor().GetColor(GetTheme());
    if (unlockedIcon) {
        unlockedIcon->SetColor(grey);
    }
    if (lockedIcon) {
        lockedIcon->SetColor(grey);
    }
}

} // namespace UI
