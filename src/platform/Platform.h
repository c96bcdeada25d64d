#pragma once
// The single platform-services object: locale, leaderboards, achievements, cloud writes, haptics, safe area,
// presence, export of images. Constructing a platform object makes it the instance. The base class holds the
// defaults of a platform without services; store implementations override what they support.

#include "engine/Signal.h"
#include "engine/Vector2.h"

#include <string>
#include <vector>

enum class CardinalDirection;
class CityDefinition;
class Achievement;

class Platform {
public:
    static constexpr const char* DefaultLocaleId = "zh_CN";

    Platform();
    virtual ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    static Platform& Instance();
    static bool HasInstance() { return instance != nullptr; }

    virtual bool Start() { return true; }
    virtual void Update() {}
    virtual void OnActiveChange(bool isActive) { (void)isActive; }

    virtual void SetRichPresenceString(const std::string& location, bool isLocationTranslated, const std::string& mode,
                                       int score);
    const std::string& RichPresenceLocation() const { return richPresenceLocation; }
    virtual bool IsIdleTimerDisabled() const { return idleTimerDisabled; }
    virtual void SetIsIdleTimerDisabled(bool value) { idleTimerDisabled = value; }

    // The locale to start with.
    virtual std::string LocaleId() { return DefaultLocaleId; }

    virtual float GetMaximumAspectRatio() const { return 0.0f; }
    virtual Vector2 GetSafeAreaOffset(CardinalDirection anchor) const;
    virtual bool HasOverlay() const { return false; }
    virtual bool HasSocialLeaderboard() const { return true; }

    virtual bool SupportsUgc() const { return false; }
    virtual std::vector<std::string> GetUgcPaths();

    virtual bool CanStoreArchivesInCloud() const { return false; }
    virtual bool CanResumeForeignArchives() const { return false; }
    virtual bool SupportsAntiAddictionProfiles() const { return false; }

    virtual void RetroactivelyAwardScoreAchievements() {}

    Signal<Platform&> SignalAaAsyncFunctionStart;
    Signal<Platform&> SignalAaAsyncFunctionEnd;
    Signal<Platform&> SignalAaTimeLimitReached;
    Signal<Platform&> SignalAaProfileCreated;
    Signal<Platform&> SignalAaProfileLogin;
    Signal<Platform&> SignalAaProfileEdit;

private:
    static Platform* instance;
    std::string richPresenceLocation;
    bool idleTimerDisabled = false;
};
