#pragma once
// The Android platform with AppGallery game services: a sign-in state machine with a manual opt-in, a connect and
// disconnect control on the leaderboard screen, the daily boards and the achievements through the store queue,
// and a reaction to the store's status codes. The opt-in requirement is kept in the preferences ("manualOptIn":
// 1 while required), so it survives a restart; a sign-out from the control clears it. No friends boards and no
// city boards. Main thread only.

#include "platform/AndroidPlatform.h"
#include "platform/stores/AppGalleryApi.h"
#include "platform/stores/StoreRequestQueue.h"
#include "platform/stores/StoreServices.h"

#include <memory>
#include <string>

class AppGalleryPlatform : public AndroidPlatform, private StoreRequestQueue::Member {
public:
    static constexpr const char* PlatformId = "appgallery";
    static constexpr const char* ManualOptInKey = "manualOptIn";

    enum class RequestType { UploadScore = 0, DownloadTopScores = 1, DownloadSurroundingScores = 2, SetAchievement = 3 };
    static const char* TypeName(RequestType type);

    struct Request final : StoreRequest {
        static constexpr double UploadDelay = 1.0;
        RequestType type = RequestType::UploadScore;
        std::string storeAchievementId;
        bool IsUpload() const override { return type == RequestType::UploadScore; }
        bool IsAchievement() const override { return type == RequestType::SetAchievement; }
        // "[PlatformRequest Type=UploadScore Leaderboard=monday_0 Score=12]" and the like.
        std::string ToString() const;
    };

    // The service objects must outlive the platform.
    AppGalleryPlatform(AndroidPlatform::Services android, AppGalleryServiceObjects objects, StoreServices services);
    ~AppGalleryPlatform() override;

    bool Start() override;
    void Update() override;
    void AddLoginInterfaceToLeaderboard(Panel& leaderboardPanel) override;
    bool HasSocialLeaderboard() const override { return false; }
    bool HasPersistentLeaderboard() const override { return false; }
    bool UploadScore(PlatformLeaderboard& leaderboard, int score, int dayCount, bool force) override;
    bool DownloadScores(PlatformLeaderboard& leaderboard, bool lowPriority) override;
    bool IsLeaderboardDownloading(const PlatformLeaderboard& leaderboard) const override {
        return queue.IsLeaderboardDownloading(leaderboard);
    }
    void ShowAchievementsUI() override { api.ShowAchievementList(); }
    bool CompleteAchievement(Achievement& achievement, bool showNotification) override;
    bool IsAchievementCompleted(const AchievementDefinition& definition) const override;

    void HandleStatusCode(int statusCode);
    void ForceManualOptIn();
    void CancelRequests();
    void OnSignInRequest();
    void OnSignOutRequest();

    bool IsSignedIn() const { return isSignedIn; }
    bool NeedsManualOptIn() const { return needsManualOptIn; }
    bool AreAchievementsAvailable() const { return areAchievementsAvailable; }
    const StoreRequestQueue& Queue() const { return queue; }
    const AppGalleryServiceObjects& ServiceObjects() const { return objects; }

private:
    bool StartRequest(StoreRequest& request) override;
    bool FinishRequest(StoreRequest& request) override;
    void CompleteLeaderboardLoad(PlatformLeaderboard& leaderboard) override;
    void RequestTaken(StoreRequest& request, bool started) override;
    std::unique_ptr<Request> MakeRequest(RequestType type, PlatformLeaderboard& leaderboard, bool lowPriority) const;
    void StoreOptIn(int value);

    StoreServices services;
    AppGalleryServiceObjects objects;
    mutable AppGalleryApi api;
    StoreRequestQueue queue;
    bool isSignedIn = false;
    bool attemptSignIn = false;
    bool areAchievementsAvailable = false;
    bool needsManualOptIn = false;
};
