#pragma once
// The desktop Game Center platform: sign-in, leaderboards and achievements over the Game Center plug-in through
// the store queue (GameCenterStore: the queue waits for both achievements and leaderboards, store ids carry no
// suffix, a finished board does not trust the local score), and the player's profile and saved games in the
// cloud. Without a plug-in the store's services are left out (no leaderboard service). In the arcade edition the platform owns a PersistentStorageService over the cloud
// storage provider; no game starts before that service's first load, and the application does not stop while a
// cloud copy it handed over has not been reported written.

#include "platform/NativePlatformApis.h"
#include "platform/Platform.h"
#include "platform/stores/GameCenterStore.h"
#include "platform/storage/PersistentStorageService.h"
#include "platform/storage/StorableTypeHandlers.h"

#include <functional>
#include <memory>
#include <set>
#include <string>

class macOSGameCenterPlatform : public Platform {
public:
    struct Services {
        // The arcade edition: saved games go to the cloud and the platform keeps a storage service.
        bool isArcade = false;
        std::string playerId = "default";
        std::string deviceId = "default";
        // Makes the storage service; none: one over the cloud storage provider.
        std::function<std::unique_ptr<PersistentStorageService>()> makeStorageService;
        // Names the cloud files; none: the process's registry.
        StorableTypeHandlerRegistry* registry = nullptr;
        // The Game Center plug-in (not owned; outlives the platform); null: no store services.
        IGameCenterPlugin* plugin = nullptr;
        // A plug-in the platform keeps alive itself (the desktop one), used when `plugin` is null.
        std::shared_ptr<IGameCenterPlugin> ownedPlugin;
        StoreServices stores;
    };

    explicit macOSGameCenterPlatform(Services services);
    ~macOSGameCenterPlatform() override;

    bool Start() override;
    void Update() override;
    bool CanGameStart() const override { return storageService == nullptr || isStorageServiceReady; }
    // False while a cloud copy is being written; logs each such file.
    bool CanStop() const override;

    bool WriteProfileToCloud(std::span<const std::uint8_t> profileData) override;
    bool WriteGameArchiveToCloud(std::span<const std::uint8_t> archiveData) override;
    bool DeleteGameArchiveFromCloud(const std::string& deviceId) override;
    bool CanStoreArchivesInCloud() const override { return isArcade; }
    bool CanResumeForeignArchives() const override { return isArcade; }
    bool SuppressOfflineErrors() const override { return isArcade; }
    bool IsIdleTimerDisabled() const override { return false; }
    bool HasInternetConnection() const override { return isReachable; }
    bool SupportsUgc() const override { return false; }
    void AddInterfaceToOptionsScreen(Panel&) override {}
    void AddLoginInterfaceToLeaderboard(Panel& leaderboardPanel) override;
    bool HasDailyLeaderboard() const override { return !store || store->supportsDailyLeaderboards; }
    bool UploadScore(PlatformLeaderboard& leaderboard, int score, int dayCount, bool force) override;
    bool DownloadScores(PlatformLeaderboard& leaderboard, bool lowPriority) override;
    bool IsLeaderboardDownloading(const PlatformLeaderboard& leaderboard) const override;
    void ShowAchievementsUI() override;
    bool CompleteAchievement(Achievement& achievement, bool showNotification) override;
    bool IsAchievementCompleted(const AchievementDefinition& definition) const override;
    LocalizedString ScreenshotMessage() const override;
    LocalizedString GIFMessage() const override;

    // The store's services; null without a plug-in.
    GameCenterStore* Store() const { return store.get(); }

    PersistentStorageService* StorageService() const { return storageService.get(); }
    bool IsStorageServiceReady() const { return isStorageServiceReady; }
    const std::set<std::string>& FilesBeingWritten() const { return filesBeingWritten; }

    void OniCloudLoadCompleted() { isStorageServiceReady = true; }
    void OnReachabilityChanged(InternetConnectivity newConnectivity);

private:
    StorableTypeHandlerRegistry& Registry() const;
    bool WriteToCloud(StorableType type, std::span<const std::uint8_t> data);

    bool isArcade;
    std::string playerId;
    std::string deviceId;
    std::function<std::unique_ptr<PersistentStorageService>()> makeStorageService;
    StorableTypeHandlerRegistry* registry;
    std::unique_ptr<PersistentStorageService> storageService;
    bool isStorageServiceReady = false;
    bool started = false;
    bool isReachable = true;
    std::set<std::string> filesBeingWritten;
    ScopedConnection reachabilityChanged;
    std::shared_ptr<IGameCenterPlugin> ownedPlugin;
    std::unique_ptr<GameCenterStore> store;
    StoreServices stores;
};
