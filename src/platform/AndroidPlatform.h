#pragma once
// The Android platform object, constructed over the desktop bridge in this build: the device's preferred
// locales come from the environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).

#include "platform/Platform.h"

#include <string>
#include <vector>

class AndroidPlatform : public Platform {
public:
    AndroidPlatform();

    bool Start() override;
    std::string LocaleId() override;
    float GetMaximumAspectRatio() const override { return 1.7777778f; }
    bool HasSocialLeaderboard() const override { return false; }
    bool HasPersistentLeaderboard() const override { return false; }
    // No haptic engine over the desktop bridge, so none is claimed: the haptics calls do nothing here.
    // The stored flag; keeping the screen awake waits for the engine's screen-sleep control.
    bool IsIdleTimerDisabled() const override { return idleTimerDisabled; }
    void SetIsIdleTimerDisabled(bool value) override { idleTimerDisabled = value; }

    // The share sheet tells the player itself, so no "saved" text is shown after a photo or a replay; the
    // desktop bridge's stand-in for it is the base's: the file goes to the shared pictures.
    LocalizedString GIFMessage() const override;
    LocalizedString ScreenshotMessage() const override;

    // The device's preferred locales, most preferred first (settable for tests).
    std::vector<std::string> PreferredLocales() const;
    void SetPreferredLocales(std::vector<std::string> locales) {
        preferredLocales = std::move(locales);
        hasPreferredOverride = true;
    }

private:
    std::vector<std::string> preferredLocales;
    bool hasPreferredOverride = false;
    bool idleTimerDisabled = false;
};

// The service-less platform: constructed only when a setting asks for it; it turns user-made content on.
class DRMFreePlatform : public Platform {
public:
    bool Start() override;
    bool HasSocialLeaderboard() const override { return false; }
    bool HasPersistentLeaderboard() const override { return false; }
    bool HasDailyLeaderboard() const override { return false; }
    bool SupportsUgc() const override { return true; }
    std::vector<std::string> GetUgcPaths() override;
};
