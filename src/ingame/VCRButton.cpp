/*
 * Builds a round button around a single icon and keeps that icon's colour in step with the theme
 * and the enabled state. Theme and enable changes go to CircleButton first and then to
 * UpdateColor, which asks TargetIconColor for the end colour and either sets it or eases to it.
 * The colour tween runs under iconColorTween and the tweens that move the button under motionKey,
 * so stopping one kind leaves the other running.
 */
#include "ingame/VCRButton.h"

#include "content/Theme.h"
#include "content/UIConstants.h"
#include "engine/TweenManager.h"
#include "framework/FInstancedGeoSprite.h"

VCRButton::VCRButton(VCRButtonType buttonType, bool reverse, const Theme* buttonTheme, ButtonContext* buttonContext,
                     float scale, int layer, bool applyAudioProfiles, bool tweenIconColor)
    : CircleButton(buttonTheme, buttonContext, layer, -1, false, 1.0f, true), type(buttonType),
      tweenColor(tweenIconColor) {
    icon = IconFactory::Instance().GetVCRIcon(type, 1.0f, UI::Constants::BLACK.GetColor(theme), -1, layer);
    if (icon) {
        if (reverse) {
            icon->SetRotation(180.0f);
        }
        circleContainer.AddChild(icon.get());
    }
    // The button shows only its icon.
    if (circle) {
        // Detached before it is freed, so the container is not left holding a pointer to a
        // destroyed sprite.
        circleContainer.RemoveChild(circle.get());
        circle.reset();
    }
    UpdateColor(false);
    if (applyAudioProfiles) {
        switch (type) {
        case VCRButtonType::PAUSE:
            SetAudioProfile(UIAudioProfile::Pause);
            break;
        case VCRButtonType::PLAY:
            SetAudioProfile(UIAudioProfile::Play);
            break;
        case VCRButtonType::FAST_FORWARD:
            SetAudioProfile(UIAudioProfile::FastForward);
            break;
        // The skip types keep the audio profile the button already has.
        default:
            break;
        }
    }
    SetScale(scale);
}

VCRButton::~VCRButton() {
    // The colour tween's callbacks hold the raw icon pointer, so it has to stop before the icon is
    // freed.
    iconColorTween.Stop();
    TweenManager::Instance().StopTweensOf(&motionKey);
    circleContainer.RemoveAllChildren();
}

Color32 VCRButton::TargetIconColor() const {
    if (IsEnabled()) {
        return UI::Constants::BLACK.GetColor(theme);
    }
    // Without a theme a disabled button stays black.
    return theme ? theme->UiGreyColor().GetColor(theme) : UI::Constants::BLACK.GetColor(theme);
}

void VCRButton::UpdateColor(bool tween) {
    if (!icon) {
        return;
    }
    const Color32 target = TargetIconColor();
    // A tween still running would overwrite the colour set below. The new one starts from the
    // colour on screen, so a change in mid-fade does not jump.
    iconColorTween.Stop();
    if (!tween) {
        icon->SetColor(target);
        return;
    }
    FInstancedGeoSprite* sprite = icon.get();
    TweenConfig config;
    config.SetTarget(Watch(), &iconColorTween)
        .ColorProp([sprite] { return sprite->color().ToColor(); },
                   [sprite](::Color c) { sprite->SetColor(c.ToColor32()); }, target.ToColor())
        .SetEaseType(EaseType::SineInOut);
    iconColorTween = TweenManager::Instance().To(ColorTweenDuration, std::move(config));
}

void VCRButton::HandleThemeChanged(const Theme* newTheme) {
    CircleButton::HandleThemeChanged(newTheme);
    UpdateColor(tweenColor);
}

void VCRButton::HandleEnabledChanged(bool value) {
    CircleButton::HandleEnabledChanged(value);
    UpdateColor(tweenColor);
}

bool VCRButton::ContainsPoint(Vector2 localPoint) {
    return container() != nullptr && CircleButton::ContainsPoint(localPoint);
}

bool VCRButton::IsEventSuppressed(UIEventType) const {
    if (!isSuppressingNextEvent) {
        return false;
    }
    // The answer uses up the flag, so ask once per event; IsSuppressingNextEvent looks without
    // clearing it.
    isSuppressingNextEvent = false;
    return true;
}

std::string VCRButton::ToString() const {
    const char* name = "UNKNOWN";
    switch (type) {
    case VCRButtonType::PAUSE:
        name = "PAUSE";
        break;
    case VCRButtonType::PLAY:
        name = "PLAY";
        break;
    case VCRButtonType::FAST_FORWARD:
        name = "FAST_FORWARD";
        break;
    case VCRButtonType::SKIP_NEXT:
        name = "SKIP_NEXT";
        break;
    case VCRButtonType::SKIP_PREVIOUS:
        name = "SKIP_PREVIOUS";
        break;
    }
    return std::string("[VCRButton: Type=") + name + "]";
}
