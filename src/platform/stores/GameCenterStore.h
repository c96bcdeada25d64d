#pragma once
// The Game Center services shared by the iOS and the macOS Game Center platforms: sign-in state, the one-off
// synchronisations, and the leaderboard and achievement requests through the store queue, all over the plug-in's
// binding. Each platform owns one and hands its operations on; the differences between the two platforms are
// the store's `Config`. Main thread only.

#include "platform/Platform.h"
#include "platform/stores/GameCenterAPI.h"
#include "platform/stores/StoreRequestQueue.h"
#include "platform/stores/StoreServices.h"

#include <memory>
#include <string>

class GameCenterStore final : public StoreRequestQueue::Member {
public:
    enum class RequestType {
        UploadScore = 0,
        DownloadTopScores = 1,
        DownloadFriendsScores = 2,
        DownloadSurroundingScores = 3,
        SetAchievement = 4
    };
    static const char* TypeName(RequestType type);

    struct Request final : StoreRequest {
        RequestType type = RequestType::UploadScore;
        bool usesRecurringLeaderboards = false;
        std::string idSuffix;
        bool supportsDailyChallenge = true;
        bool showBanner = false;
        bool IsUpload() const override { return type == RequestType::UploadScore; }
        bool IsAchievement() const override { return type == RequestType::SetAchievement; }
    };

    struct Config {
        // The uploads' wait once the plug-in is done with them (s).
        double uploadDelay = 1.5;
        bool trustLocalScore = true;
        // The pump also waits for the plug-in's leaderboards (macOS).
        bool startNeedsLeaderboardsReady = false;
        // Logs "GameCenterPlatform: Current request is finishing." (macOS).
        bool logFinishing = false;
        // A daily board's store id is cut before its first "_" only with recurring boards (iOS); otherwise
        // whenever a suffix is appended (macOS).
        bool cutDailyIdOnlyWhenRecurring = true;
    };

    GameCenterStore(Platform& owner, IGameCenterPlugin& plugin, StoreServices services, Config config);

    // Starts the plug-in (logging through OnLog); the owner sets the leaderboard state from the answer.
    bool StartPlugin(bool autoAuthenticate, bool useRecurringLeaderboards);
    // Steps 3 to 6 of an update: sign-in state, the syncs, the pump.
    void Update();

    bool UploadScore(PlatformLeaderboard& leaderboard, int score);
    bool DownloadScores(PlatformLeaderboard& leaderboard, bool lowPriority);
    bool PopulateLeaderboard(PlatformLeaderboard& leaderboard, bool force, bool lowPriority);
    bool IsLeaderboardDownloading(const PlatformLeaderboard& leaderboard) const {
        return queue.IsLeaderboardDownloading(leaderboard);
    }
    bool CompleteAchievement(const Achievement& achievement, bool showNotification);
    bool IsAchievementCompleted(const AchievementDefinition& definition);
    void ShowAchievementsUI() { api.ShowAchievementsView(); }
    void Authenticate() { api.Authenticate(); }

    bool IsStarted() const { return started; }
    bool IsAuthenticated() { return started && api.IsAuthenticated(); }
    bool HasSyncedProfile() const { return hasSyncedProfile; }
    bool HasSyncedHighScores() const { return hasSyncedHighScores; }
    void ForceUpdate() { forceUpdate = true; }

    // The store-id rules, set by the owner's Start.
    bool usesRecurringLeaderboards = false;
    bool supportsDailyLeaderboards = true;
    std::string idSuffix;

    GameCenterAPI& API() { return api; }
    const StoreRequestQueue& Queue() const { return queue; }
    const StoreServices& Services() const { return services; }

    // The plug-in's log lines, verbatim.
    static void OnLog(const char* logMessage);

    // ---- The queue's member ----
    bool StartRequest(StoreRequest& request) override;
    bool FinishRequest(StoreRequest& request) override;
    void CompleteLeaderboardLoad(PlatformLeaderboard& leaderboard) override;

private:
    std::unique_ptr<Request> MakeRequest(RequestType type, PlatformLeaderboard& leaderboard, bool lowPriority) const;
    std::string StoreId(const Request& request, const PlatformLeaderboard& leaderboard) const;
    void ReadRows(Request& request, PlatformLeaderboard& leaderboard);

    Platform& owner;
    GameCenterAPI api;
    StoreServices services;
    Config config;
    StoreRequestQueue queue;
    bool started = false;
    bool hasSyncedProfile = false;
    bool hasSyncedHighScores = false;
    bool hasAttemptedAuthentication = false;
    bool canAuthenticate = false;
    bool isAvailable = false;
    bool forceUpdate = false;
};
