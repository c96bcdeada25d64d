#pragma once
// The iOS platform over Game Center: sign-in state, leaderboards and achievements through the store queue
// (GameCenterStore), cloud copies of the profile and saved games through a persistent storage service, sharing
// of saved screenshots and replays one a step, the store's rating dialog and internet reachability. The China
// edition's platform derives from it. Store ids carry the suffix ".china". Main thread only.

#include "platform/NativePlatformApis.h"
#include "platform/stores/GameCenterStore.h"
#include "platform/stores/iOSPlatform.h"
#include "platform/storage/PersistentStorageService.h"
#include "platform/storage/StorableTypeHandlers.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class GameCenterPlatform : public iOSPlatform {
public:
    struct Options {
        // The Game Center plug-in (not owned; outlives the platform).
        IGameCenterPlugin* plugin = nullptr;
        // Makes the storage service; empty: the platform keeps no cloud copies.
        std::function<std::unique_ptr<PersistentStorageService>()> makeStorageService;
        // Names the cloud files; none: the process's registry.
        StorableTypeHandlerRegistry* registry = nullptr;
        std::string playerId = "default";
        std::string deviceId = "default";
        // The store's review page of the app (a setting); none: no rating link.
        std::optional<std::string> reviewPageUrl;
    };

    GameCenterPlatform(Options options, Device device, StoreServices services);
    ~GameCenterPlatform() override;

    bool Start() override;
    void Stop() override {}
    void Update() override;
    bool CanGameStart() const override { return storageService == nullptr || isStorageServiceReady; }
    // False while a cloud copy handed to the storage service has not been reported written (logs each file), so
    // that a desktop quit, which stands where a phone goes to the background, still sends the last copies.
    bool CanStop() const override;
    void AddLoginInterfaceToLeaderboard(Panel& leaderboardPanel) override;
    bool HasDailyLeaderboard() const override { return store.supportsDailyLeaderboards; }
    bool UploadScore(PlatformLeaderboard& leaderboard, int score, int dayCount, bool force) override;
    bool DownloadScores(PlatformLeaderboard& leaderboard, bool lowPriority) override;
    bool IsLeaderboardDownloading(const PlatformLeaderboard& leaderboard) const override {
        return store.IsLeaderboardDownloading(leaderboard);
    }
    void ShowAchievementsUI() override { store.ShowAchievementsUI(); }
    bool CompleteAchievement(Achievement& achievement, bool showNotification) override;
    bool IsAchievementCompleted(const AchievementDefinition& definition) const override;
    bool WriteProfileToCloud(std::span<const std::uint8_t> profileData) override;
    bool WriteGameArchiveToCloud(std::span<const std::uint8_t> archiveData) override;
    bool DeleteGameArchiveFromCloud(const std::string& deviceId) override;
    bool CanStoreArchivesInCloud() const override { return isArcade; }
    bool CanResumeForeignArchives() const override { return isArcade; }
    bool IsIdleTimerDisabled() const override { return isIdleTimerDisabled; }
    void SetIsIdleTimerDisabled(bool value) override;
    StoreRatingType PlatformStoreRatingType() const override {
        return UseAutomaticRatings ? StoreRatingType::AutomaticRating : StoreRatingType::OptInRating;
    }
    void ShowAutomaticRatingDialogIfApplicable() override;
    bool SaveScreenshot(const PngImage& picture, const CityDefinition* city, const std::string& tag) override;
    bool SaveGIF(std::span<const std::uint8_t> gifData, const std::string& tag) override;
    LocalizedString ScreenshotMessage() const override;
    LocalizedString GIFMessage() const override;
    bool HasInternetConnection() const override { return isReachable; }
    bool SuppressOfflineErrors() const override { return isArcade; }

    bool IsAuthenticated() { return store.IsAuthenticated(); }
    void OnConnectionRequest() { store.Authenticate(); }
    void OnReachabilityChanged(InternetConnectivity newConnectivity);
    void OniCloudLoadCompleted() { isStorageServiceReady = true; }

    bool UseAutomaticRatings = false;
    GameCenterStore& Store() { return store; }
    PersistentStorageService* StorageService() const { return storageService.get(); }
    std::size_t WaitingScreenshots() const { return screenshots.size(); }

protected:
    // The arcade edition's switch; nothing sets it in this edition.
    bool isArcade = false;

    const std::set<std::string>& FilesBeingWritten() const { return filesBeingWritten; }

private:
    StorableTypeHandlerRegistry& Registry() const;
    bool WriteToCloud(StorableType type, std::span<const std::uint8_t> data);

    Options options;
    mutable GameCenterStore store;
    std::unique_ptr<PersistentStorageService> storageService;
    bool isStorageServiceReady = false;
    bool isReachable = true;
    bool isIdleTimerDisabled = false;
    std::set<std::string> filesBeingWritten;
    std::vector<std::vector<std::uint8_t>> screenshots; // PNG or GIF bytes waiting to be shared, oldest first
    ScopedConnection reachabilityChanged;
};
