#pragma once
// The desktop platform that keeps the player's profile and saved games in the cloud. Of the store's services only
// cloud storage is on this machine: its leaderboards and achievements are not, so they keep the base behaviour
// (no leaderboard service). In the arcade edition the platform owns a PersistentStorageService over the cloud
// storage provider; no game starts before that service's first load, and the application does not stop while a
// cloud copy it handed over has not been reported written.

#include "platform/NativePlatformApis.h"
#include "platform/Platform.h"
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
};
