#pragma once
// The base of every interface widget: a container with a lock flag, the sound family the widget's interface
// sounds belong to, and the theme and lock hooks that panels call down the tree. A locked element ignores input.

#include "framework/FContainer.h"
#include "music/UIEventType.h"

#include <string>

class Theme;

class Element : public FContainer {
public:
    Element() = default;

    bool IsLocked() const { return isLocked; }
    // Always calls HandleLockChanged, also when the value stays the same.
    void SetIsLocked(bool value);
    bool IsAudioSuppressed() const { return isAudioSuppressed; }
    void SetIsAudioSuppressed(bool value) { isAudioSuppressed = value; }
    // Back while the audio is suppressed, else the stored profile.
    UIAudioProfile AudioProfile() const { return isAudioSuppressed ? UIAudioProfile::Back : audioProfile; }
    void SetAudioProfile(UIAudioProfile value) { audioProfile = value; }

    virtual void HandleThemeChanged(const Theme* theme);
    virtual void HandleLockChanged();

    // Hands an interface sound event of this widget (its profile, no clock, no duration, no screen) to the
    // audio hub the game plays through.
    void ScheduleUIEvent(UIEventType type) const;

    // "[Element: Type=<run-time type>]".
    virtual std::string ToString() const;

protected:
    bool isLocked = false;
    bool isAudioSuppressed = false;
    UIAudioProfile audioProfile = UIAudioProfile::Generic;
};
