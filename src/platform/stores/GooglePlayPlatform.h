#pragma once
// The Android platform with Google Play Games (through GooglePlayAPI): a connect and disconnect control in the
// options and on the leaderboard screen, the signed-in state, leaderboards and achievements through the store
// queue, and the profile copy of the player's cloud save. The player's choice of connecting automatically is
// kept in the preferences under "AUTO_GOOGLE_PLAY_CONNECT" (1 after a sign-in, -1 after a failed manual one or a
// disconnect). Main thread only.

#include "platform/AndroidPlatform.h"
#include "platform/stores/GooglePlayAPI.h"
#include "platform/stores/StoreRequestQueue.h"
#include "platform/stores/StoreServices.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GooglePlayPlatform : public AndroidPlatform, private StoreRequestQueue::Member {
public:
    static constexpr const char* PlatformId = "play";
    static constexpr const char* AUTO_PLAY_CONNECT = "AUTO_GOOGLE_PLAY_CONNECT";
    static constexpr double UploadDelay = 1.2;

    enum class RequestType {
        UploadScore = 0,
        DownloadLocalScore = 1,
        DownloadTopScores = 2,
        DownloadFriendScores = 3,
        DownloadSurroundingScores = 4,
        SetAchievement = 5
    };
    static const char* TypeName(RequestType type);

    struct Request final : StoreRequest {
        RequestType type = RequestType::UploadScore;
        std::string storeAchievementId;
        bool IsUpload() const override { return type == RequestType::UploadScore; }
        bool IsAchievement() const override { return type == RequestType::SetAchievement; }
    };

    // What the platform reads and changes of the profile for its cloud copy (above the platform folder); each
    // empty hook is left out.
    struct CloudProfile {
        std::function<bool()> hasPlayedTutorial;
        std::function<void()> setHasPlayedTutorial;
        std::function<bool()> syncsToCloud;
        // Reads the bytes as a profile and merges it; false when they do not read.
        std::function<bool(const std::vector<std::uint8_t>&)> mergeCloudProfile;
        std::function<void()> saveProfile;
    };

    struct Options {
        // The store (not owned; outlives the platform); null: no store connection.
        IGooglePlayGames* store = nullptr;
        CloudProfile profile;
        // The app's page in the store app (a setting); none: no rating link.
        std::optional<std::string> storePageUrl;
    };

    GooglePlayPlatform(AndroidPlatform::Services android, Options options, StoreServices services);
    ~GooglePlayPlatform() override;

    bool Start() override;
    void Update() override;
    bool CanGameStart() const override;
    void AddInterfaceToOptionsScreen(Panel& optionsPanel) override;
    void AddLoginInterfaceToLeaderboard(Panel& leaderboardPanel) override;
    bool HasSocialLeaderboard() const override { return true; }
    bool HasSurroundingDailyLeaderboard() const override { return false; }
    bool UploadScore(PlatformLeaderboard& leaderboard, int score, int dayCount, bool force) override;
    bool DownloadScores(PlatformLeaderboard& leaderboard, bool lowPriority) override;
    bool IsLeaderboardDownloading(const PlatformLeaderboard& leaderboard) const override {
        return queue.IsLeaderboardDownloading(leaderboard);
    }
    void ShowAchievementsUI() override;
    bool CompleteAchievement(Achievement& achievement, bool showNotification) override;
    bool IsAchievementCompleted(const AchievementDefinition& definition) const override;
    bool WriteProfileToCloud(std::span<const std::uint8_t> profileData) override;

    bool IsAuthenticated() const { return started && isAvailable; }
    void Connect(bool automatic);
    void Disconnect();
    void OnConnectionRequest();
    void OnDisconnectionRequest();
    bool PopulateLeaderboard(PlatformLeaderboard& leaderboard, bool force, bool lowPriority);

    // The rows a finished download adds, in order, from the store's rows and the player's own: top rows ranked
    // 1, 2, 3, ...; surrounding rows ranked on from the board's lowest ranked row when the board already holds a
    // ranked local row, else from the first new row with the player's row put among them; leaked daily rows left
    // out. `boardRows` is what the board holds before.
    static std::vector<PlatformLeaderboardStoreRow>
    ArrangeDownloadedRows(RequestType type, const PlatformLeaderboard& leaderboard,
                          const std::vector<PlatformLeaderboardStoreRow>& boardRows,
                          std::vector<PlatformLeaderboardStoreRow> newRows,
                          const std::optional<PlatformLeaderboardStoreRow>& player);

    GooglePlayAPI& API() { return api; }
    IGooglePlayGames* StoreConnection() const { return options.store; }
    const StoreRequestQueue& Queue() const { return queue; }
    bool IsStarted() const { return started; }
    bool IsAuthenticating() const { return isAuthenticating; }

private:
    bool StartRequest(StoreRequest& request) override;
    bool FinishRequest(StoreRequest& request) override;
    void CompleteLeaderboardLoad(PlatformLeaderboard& leaderboard) override;
    void AddRequest(std::unique_ptr<Request> request);
    std::unique_ptr<Request> MakeRequest(RequestType type, PlatformLeaderboard& leaderboard, bool lowPriority) const;
    void UpdateCloudProfile();
    int ClampedSize(const PlatformLeaderboard& leaderboard) const;

    Options options;
    StoreServices services;
    GooglePlayAPI api;
    StoreRequestQueue queue;
    bool started = false;
    bool hasSyncedProfile = false;
    bool hasSyncedHighScores = false;
    bool hasSyncedCloud = false;
    bool isAvailable = false;
    bool canAuthenticate = false;
    bool isAuthenticating = false;
    bool isCloudLoading = false;
    bool forceStatusCheck = false;
    bool _hasAlreadyPlayed = false;
    double disconnectionCheckAt = -1.0; // real time of the pending disconnection check; -1: none
};
