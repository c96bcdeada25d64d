#pragma once
// The platforms without a store service of their own, and the desktop store variants built on them.
//
// `DRMFreePlatform`: no leaderboards, user-made content on (the sub-folders of the data folder's "mod"), pictures
// written as files under the shared pictures folder, achievements awarded locally only. `MacAppStorePlatform`
// changes only the texts shown once a picture is saved. `OriginPlatform` adds the desktop store's overlay, its
// language and its achievements, through the store library's binding `OriginAPI` (an interface here: the running
// game's binding finds no library on this machine, tests script a fake). Main thread only.

#include "platform/Platform.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class DRMFreePlatform : public Platform {
public:
    bool Start() override;
    void Update() override;
    bool HasSocialLeaderboard() const override { return false; }
    bool HasPersistentLeaderboard() const override { return false; }
    bool HasDailyLeaderboard() const override { return false; }
    bool SupportsUgc() const override { return true; }
    std::vector<std::string> GetUgcPaths() override;

private:
    bool hasUpdated = false; // set by the first Update; nothing reads it
};

class MacAppStorePlatform : public DRMFreePlatform {
public:
    LocalizedString GIFMessage() const override;
    LocalizedString ScreenshotMessage() const override;
};

// The binding of the desktop store's native library ("corigin"). The library keeps ownership of the language text
// it hands out.
class OriginAPI {
public:
    static constexpr const char* dllName = "corigin";
    using LogDelegate = std::function<void(const std::string& message)>;

    virtual ~OriginAPI() = default;
    // Starts the store connection; true on success. `log` stays valid for as long as the library runs.
    virtual bool Startup(LogDelegate log) = 0;
    virtual void Shutdown() = 0;
    // Lets the library process its events; once per platform update.
    virtual bool Update() = 0;
    virtual void SetRichPresence(const std::string& location) = 0;
    // The store's language tag; may be null.
    virtual const char* GetLanguage() = 0;
    virtual bool IsAchievementComplete(int achievementId) = 0;
    virtual bool CompleteAchievement(int achievementId) = 0;
    virtual bool IsAchievementRequestFinished() = 0;
    // Whether the store's in-game overlay is showing.
    virtual bool IsIGOUp() = 0;

    // The running game's binding: the library is not on this machine, so it never starts ("OriginAPI: The
    // native library corigin is not present.") and answers nothing.
    static std::unique_ptr<OriginAPI> Desktop();
};

class OriginPlatform : public DRMFreePlatform {
public:
    static constexpr const char* PlatformId = "origin";

    struct Services {
        // The library binding; empty: the desktop one.
        std::shared_ptr<OriginAPI> api;
        // The store id (for PlatformId) of a profile's achievement record and of a definition; the platform
        // stands below both, so the application reads them. Empty: no ids.
        std::function<std::string(const Achievement&, std::string_view platformId)> recordStoreId;
        std::function<std::string(const AchievementDefinition&, std::string_view platformId)> definitionStoreId;
        // The profile's achievements against the store's, once signed in; empty: nothing is synchronised.
        std::function<void()> syncAchievements;
    };

    OriginPlatform();
    explicit OriginPlatform(Services services);
    ~OriginPlatform() override;

    bool Start() override;
    void Stop() override;
    void Update() override;
    bool HasOverlay() const override;
    std::string LocaleId() override;
    bool CompleteAchievement(Achievement& achievement, bool showNotification) override;
    bool IsAchievementCompleted(const AchievementDefinition& definition) const override;

    // The library's log lines go to the game log.
    static void Log(const std::string& message);

    bool IsRunning() const { return isRunning; }
    bool HasSyncedProfile() const { return hasSyncedProfile; }
    const std::deque<int>& AchievementsToComplete() const { return achievementsToComplete; }

private:
    Services services;
    bool isRunning = false;
    bool hasSyncedProfile = false;
    std::deque<int> achievementsToComplete; // store ids waiting to be sent, in order
};
