/*
 * Joins two optional services into one platform: a GameCenterStore for scores and achievements,
 * present when there is a plug-in, and a storage service for cloud copies, made by Start in the
 * arcade edition. Calls are forwarded to whichever exists and answer false or do nothing
 * otherwise. Start must succeed before Update drives either of them. Cloud writes are queued in
 * the storage service, and their names stay in filesBeingWritten until an outcome arrives, which
 * is what CanStop looks at.
 */
#include "platform/macOSGameCenterPlatform.h"

#include "base/Debug.h"
#include "platform/storage/iCloudStorage.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"
#include "text/StringKey.h"

#include <vector>

// The stores member takes a copy in the initialiser list, so the body may still move
// services.stores into the store. ownedPlugin is declared before store and therefore destroyed
// after it, which keeps an owned plug-in alive as long as the store that refers to it.
macOSGameCenterPlatform::macOSGameCenterPlatform(Services services)
    : isArcade(services.isArcade), playerId(std::move(services.playerId)), deviceId(std::move(services.deviceId)),
      makeStorageService(std::move(services.makeStorageService)), registry(services.registry),
      ownedPlugin(services.ownedPlugin), stores(services.stores) {
    // A plug-in passed by pointer wins; the owned one only fills the gap.
    if (services.plugin == nullptr) {
        services.plugin = ownedPlugin.get();
    }
    if (services.plugin != nullptr) {
        GameCenterStore::Config config;
        config.uploadDelay = 1.5;
        config.trustLocalScore = false;
        config.startNeedsLeaderboardsReady = true;
        config.logFinishing = true;
        config.cutDailyIdOnlyWhenRecurring = false;
        store = std::make_unique<GameCenterStore>(*this, *services.plugin, std::move(services.stores), config);
    }
}

macOSGameCenterPlatform::~macOSGameCenterPlatform() = default;

StorableTypeHandlerRegistry& macOSGameCenterPlatform::Registry() const {
    return registry != nullptr ? *registry : StorableTypeHandlerRegistry::Instance();
}

bool macOSGameCenterPlatform::Start() {
    SetId("gamecenter");
    SetHistogramPlatformId("arcade");
    // The null test keeps a repeated Start from replacing the service and loading again.
    if (isArcade && storageService == nullptr) {
        storageService = makeStorageService
                             ? makeStorageService()
                             : std::make_unique<PersistentStorageService>(std::make_unique<iCloudStorage>());
        // Until this callback sets isStorageServiceReady, CanGameStart answers false, because
        // storageService is already set.
        storageService->LoadAll([this] { OniCloudLoadCompleted(); });
    }
    SetRateURL(std::nullopt);
    if (store) {
        // Outside the arcade edition daily boards are always on; in it they depend on the
        // plug-in's support for recurring leaderboards.
        store->supportsDailyLeaderboards = !isArcade || store->API().SupportsRecurringLeaderboards();
        started = store->StartPlugin(isArcade, isArcade);
    } else {
        // Without the plug-in only the cloud copies run.
        started = true;
    }
    // started is also true without a store, so both are tested: a platform with cloud copies alone
    // reports NotAvailable.
    SetLeaderboardState(store && started ? PlatformLeaderboardState::WaitingOnInitialization
                                         : PlatformLeaderboardState::NotAvailable);
    reachabilityChanged = AppleReachability::Instance().ConnectivityChanged().Connect(
        [this](InternetConnectivity connectivity) { OnReachabilityChanged(connectivity); });
    return started;
}

// The base class is updated even before Start has succeeded; the storage service and the store are
// not. Queued cloud copies reach the provider only through this call.
void macOSGameCenterPlatform::Update() {
    Platform::Update();
    if (!started) {
        return;
    }
    if (storageService != nullptr) {
        storageService->Update();
    }
    if (store) {
        store->Update();
    }
}

void macOSGameCenterPlatform::AddLoginInterfaceToLeaderboard(Panel& leaderboardPanel) {
    if (!store || !stores.addConnectionWidget) {
        return;
    }
    StoreConnectionWidget widget;
    widget.service = "Game Center";
    // The callback reaches the store through this platform, so the platform has to outlive the
    // widget.
    widget.onConnect = [this] {
        if (store) {
            store->Authenticate();
        }
    };
    stores.addConnectionWidget(leaderboardPanel, widget);
}

// The day count and the force flag are ignored; the store decides from the board and the score
// alone.
bool macOSGameCenterPlatform::UploadScore(PlatformLeaderboard& leaderboard, int score, int, bool) {
    return store && store->UploadScore(leaderboard, score);
}

bool macOSGameCenterPlatform::DownloadScores(PlatformLeaderboard& leaderboard, bool lowPriority) {
    return store && store->DownloadScores(leaderboard, lowPriority);
}

bool macOSGameCenterPlatform::IsLeaderboardDownloading(const PlatformLeaderboard& leaderboard) const {
    return store && store->IsLeaderboardDownloading(leaderboard);
}

void macOSGameCenterPlatform::ShowAchievementsUI() {
    if (store) {
        store->ShowAchievementsUI();
    }
}

bool macOSGameCenterPlatform::CompleteAchievement(Achievement& achievement, bool showNotification) {
    return store && store->CompleteAchievement(achievement, showNotification);
}

bool macOSGameCenterPlatform::IsAchievementCompleted(const AchievementDefinition& definition) const {
    return store && store->IsAchievementCompleted(definition);
}

namespace {
LocalizedString CurrentText(StringId id) {
    const std::shared_ptr<const Locale>& locale = LocaleDatabase::Instance().CurrentLocale();
    // With no current locale the text is empty.
    return locale ? locale->GetString(StringKey(id)) : LocalizedString();
}
} // namespace

LocalizedString macOSGameCenterPlatform::ScreenshotMessage() const {
    return CurrentText(StringId::SCREENSHOTS_SAVED_TO_PICTURES);
}

LocalizedString macOSGameCenterPlatform::GIFMessage() const {
    return CurrentText(StringId::ANIMATED_GIF_SAVED_TO_PICTURES);
}

// Every call made while files are pending logs each of them again, so frequent polling repeats the
// lines.
bool macOSGameCenterPlatform::CanStop() const {
    if (filesBeingWritten.empty()) {
        return true;
    }
    for (const std::string& name : filesBeingWritten) {
        Veldra::Debug::Log("Waiting for {0} to finish writing to iCloud before exit.", name);
    }
    return false;
}

// True means the copy is queued, not that it is written. The bytes are copied into a vector, so
// the caller's span need only last for this call.
bool macOSGameCenterPlatform::WriteToCloud(StorableType type, std::span<const std::uint8_t> data) {
    if (storageService == nullptr) {
        return false;
    }
    IStorableTypeHandler* handler = Registry().GetHandlerForType(type);
    if (handler == nullptr) {
        return false;
    }
    const std::string filename = handler->GetFilename(playerId, deviceId);
    // Entered before the store is queued, so no outcome can come first and leave the name behind
    // for good, which would hold CanStop at false.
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

// The device id comes from the caller, so another device's archive of the same player can be
// removed too. If a write of that file is still waiting, the service answers it with Cancelled,
// and the callback from WriteToCloud then takes the name out of filesBeingWritten.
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
    // Unknown counts as unreachable here, though isReachable starts as true until the first change
    // is reported.
    isReachable = newConnectivity == InternetConnectivity::Connected;
    Veldra::Debug::Log("GameCenterPlatform: OnReachabilityChange({0})",
                       newConnectivity == InternetConnectivity::Connected      ? "Connected"
                       : newConnectivity == InternetConnectivity::Disconnected ? "Disconnected"
                                                                               : "Unknown");
    // Runs at each report of Connected, including one that follows another.
    if (isReachable && stores.loadDailyChallenge) {
        stores.loadDailyChallenge();
    }
}
