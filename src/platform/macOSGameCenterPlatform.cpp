#include "platform/macOSGameCenterPlatform.h"

#include "base/Debug.h"
#include "platform/storage/iCloudStorage.h"

#include <vector>

macOSGameCenterPlatform::macOSGameCenterPlatform(Services services)
    : isArcade(services.isArcade), playerId(std::move(services.playerId)), deviceId(std::move(services.deviceId)),
      makeStorageService(std::move(services.makeStorageService)), registry(services.registry) {}

macOSGameCenterPlatform::~macOSGameCenterPlatform() = default;

StorableTypeHandlerRegistry& macOSGameCenterPlatform::Registry() const {
    return registry != nullptr ? *registry : StorableTypeHandlerRegistry::Instance();
}

bool macOSGameCenterPlatform::Start() {
    SetId("gamecenter");
    SetHistogramPlatformId("arcade");
    if (isArcade && storageService == nullptr) {
        storageService = makeStorageService
                             ? makeStorageService()
                             : std::make_unique<PersistentStorageService>(std::make_unique<iCloudStorage>());
        storageService->LoadAll([this] { OniCloudLoadCompleted(); });
    }
    // The store's own services (sign-in, leaderboards, achievements) are not on this machine.
    SetLeaderboardState(PlatformLeaderboardState::NotAvailable);
    reachabilityChanged = AppleReachability::Instance().ConnectivityChanged().Connect(
        [this](InternetConnectivity connectivity) { OnReachabilityChanged(connectivity); });
    started = true;
    return started;
}

void macOSGameCenterPlatform::Update() {
    Platform::Update();
    if (!started) {
        return;
    }
    if (storageService != nullptr) {
        storageService->Update();
    }
}

bool macOSGameCenterPlatform::CanStop() const {
    if (filesBeingWritten.empty()) {
        return true;
    }
    for (const std::string& name : filesBeingWritten) {
        Veldra::Debug::Log("Waiting for {0} to finish writing to iCloud before exit.", name);
    }
    return false;
}

bool macOSGameCenterPlatform::WriteToCloud(StorableType type, std::span<const std::uint8_t> data) {
    if (storageService == nullptr) {
        return false;
    }
    IStorableTypeHandler* handler = Registry().GetHandlerForType(type);
    if (handler == nullptr) {
        return false;
    }
    const std::string filename = handler->GetFilename(playerId, deviceId);
    filesBeingWritten.insert(filename);
    // The outcome may come twice (failed, then stored after all): the name simply goes at the first.
    storageService->Store(filename, std::vector<std::uint8_t>(data.begin(), data.end()),
                          [this, filename](StoreOperationResult) { filesBeingWritten.erase(filename); });
    return true;
}

bool macOSGameCenterPlatform::WriteProfileToCloud(std::span<const std::uint8_t> profileData) {
    return WriteToCloud(StorableType::ProfileData, profileData);
}

bool macOSGameCenterPlatform::WriteGameArchiveToCloud(std::span<const std::uint8_t> archiveData) {
    return WriteToCloud(StorableType::GameArchive, archiveData);
}

bool macOSGameCenterPlatform::DeleteGameArchiveFromCloud(const std::string& archiveDeviceId) {
    if (storageService == nullptr) {
        return false;
    }
    IStorableTypeHandler* handler = Registry().GetHandlerForType(StorableType::GameArchive);
    if (handler == nullptr) {
        return false;
    }
    return storageService->Delete(handler->GetFilename(playerId, archiveDeviceId));
}

void macOSGameCenterPlatform::OnReachabilityChanged(InternetConnectivity newConnectivity) {
    isReachable = newConnectivity == InternetConnectivity::Connected;
    Veldra::Debug::Log("GameCenterPlatform: OnReachabilityChange({0})",
                       newConnectivity == InternetConnectivity::Connected      ? "Connected"
                       : newConnectivity == InternetConnectivity::Disconnected ? "Disconnected"
                                                                               : "Unknown");
}
