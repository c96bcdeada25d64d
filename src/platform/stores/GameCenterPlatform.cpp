/*
 * Connects the game to Game Center, iCloud storage, sharing, ratings and network reachability.
 * Scores and achievements are passed to store, which Start sets up and launches and Update
 * advances each frame. Cloud writes go through storageService, and filesBeingWritten tracks them
 * so that CanStop can hold back the exit until they end. Pictures and GIFs share one queue,
 * screenshots, which is filled by the save methods and emptied by Update, one item a frame. Until
 * the store has started, Update runs just the iOS base part, so storage and the queue wait.
 */
#include "platform/stores/GameCenterPlatform.h"

#include "platform/SharedServices.h"

#include "base/Debug.h"
#include "engine/BoundedFile.h"
#include "engine/PngImage.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"

#include <atomic>
#include <filesystem>
#include <unistd.h>

namespace {

GameCenterStore::Config IOSStoreConfig() {
    GameCenterStore::Config config;
    config.uploadDelay = 1.5;
    config.trustLocalScore = true;
    return config;
}

// Checked while the constructor initialises its members, because store takes the plug-in by
// reference: without one the constructor throws and no platform comes into being.
IGameCenterPlugin& PluginOf(const GameCenterPlatform::Options& options) {
    if (options.plugin == nullptr) {
        throw std::invalid_argument("GameCenterPlatform: no plug-in");
    }
    return *options.plugin;
}

// Built anew on each call, so the text carries the locale that is current at that moment.
LocalizedString EmptyText() {
    return LocalizedString(LocaleDatabase::Instance().CurrentLocale(), "");
}

// The picture as PNG bytes (through a temporary file: the codec writes files); empty when that fails.
std::vector<std::uint8_t> EncodePng(const PngImage& picture) {
    // The process id keeps two running games apart and the counter keeps calls within one game
    // apart, so no two encodings share a temporary file.
    static std::atomic<int> serial{0};
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("quelmir-share-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(serial.fetch_add(1)) + ".png");
    std::vector<std::uint8_t> bytes;
    if (picture.Write(path.string())) {
        // The read is given a limit of 64 MiB (64 << 20 bytes). If the write fails, this is
        // skipped and bytes stays empty, which callers take as failure.
        BoundedFile::Read(path.string(), std::uint64_t{64} << 20, bytes);
    }
    // The overload with an error code does not throw when the file cannot be removed or was never
    // written; a leftover file is no reason to lose the picture.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return bytes;
}

} // namespace

// The services are copied into the base and then moved into store, which is initialised after it;
// moving them earlier would leave store with nothing. PluginOf reads the member options, as the
// parameter has been moved from, so options must be initialised before store.
GameCenterPlatform::GameCenterPlatform(Options platformOptions, Device phone, StoreServices storeServices)
    : iOSPlatform(std::move(phone), storeServices), options(std::move(platformOptions)),
      store(*this, PluginOf(options), std::move(storeServices), IOSStoreConfig()) {}

GameCenterPlatform::~GameCenterPlatform() = default;

StorableTypeHandlerRegistry& GameCenterPlatform::Registry() const {
    return options.registry != nullptr ? *options.registry : StorableTypeHandlerRegistry::Instance();
}

// Sets the store's fields before StartPlugin uses them. The return value tells whether the plug-in
// started; storage, the rate link and the reachability subscription are set up in either case.
bool GameCenterPlatform::Start() {
    SetId("gamecenter");
    SetHistogramPlatformId("arcade");
    store.usesRecurringLeaderboards = false;
    store.idSuffix = ".china";
    // The null check keeps a service that already exists, so a repeated start neither replaces it
    // nor loads everything again.
    if (options.makeStorageService && storageService == nullptr) {
        storageService = options.makeStorageService();
        storageService->LoadAll([this] { OniCloudLoadCompleted(); });
    }
    // With recurring boards off, as set above, the first half is already true and the plug-in is
    // not asked. Its answer would count only if they were turned on.
    store.supportsDailyLeaderboards = !store.usesRecurringLeaderboards || store.API().SupportsRecurringLeaderboards();
    // The setting's link stands until the studio's rate-link document gives another.
    SetRateURL(isArcade ? std::nullopt : options.reviewPageUrl);
    if (!isArcade) {
        PlatformServices::UpdateRateURL(*this);
    }
    const bool started = store.StartPlugin(isArcade, store.usesRecurringLeaderboards);
    // A successful start means only that the plug-in was launched; sign-in and readiness come
    // later, hence the waiting state.
    SetLeaderboardState(started ? PlatformLeaderboardState::WaitingOnInitialization
                                : PlatformLeaderboardState::NotAvailable);
    UseAutomaticRatings = !isArcade && GameRatingDialogAPI::IsRatingDialogSupported();
    reachabilityChanged = AppleReachability::Instance().ConnectivityChanged().Connect(
        [this](InternetConnectivity connectivity) { OnReachabilityChanged(connectivity); });
    return started;
}

void GameCenterPlatform::Update() {
    iOSPlatform::Update();
    // The iOS part above runs regardless. Pictures saved before the store starts stay queued and
    // are shared once it has.
    if (!store.IsStarted()) {
        return;
    }
    if (storageService != nullptr) {
        storageService->Update();
    }
    store.Update();
    if (!screenshots.empty()) {
        // At most one picture is handled per frame, in the order saved. It leaves the queue before
        // the check, so where sharing is not possible it is dropped and not retried.
        std::vector<std::uint8_t> picture = std::move(screenshots.front());
        screenshots.erase(screenshots.begin());
        if (ShareAPI::CanShareImage()) {
            ShareAPI::ShareImage(picture);
        }
    }
}

// Does nothing when the application gave no way to add the widget. The connect action captures
// this, so the panel must not trigger it after the platform is destroyed.
void GameCenterPlatform::AddLoginInterfaceToLeaderboard(Panel& leaderboardPanel) {
    if (!Services().addConnectionWidget) {
        return;
    }
    StoreConnectionWidget widget;
    widget.service = "Game Center";
    widget.onConnect = [this] { OnConnectionRequest(); };
    Services().addConnectionWidget(leaderboardPanel, widget);
}

// The two unnamed arguments have no use here: the store receives just the board and the score.
bool GameCenterPlatform::UploadScore(PlatformLeaderboard& leaderboard, int score, int, bool) {
    return store.UploadScore(leaderboard, score);
}

bool GameCenterPlatform::DownloadScores(PlatformLeaderboard& leaderboard, bool lowPriority) {
    return store.DownloadScores(leaderboard, lowPriority);
}

bool GameCenterPlatform::CompleteAchievement(Achievement& achievement, bool showNotification) {
    return store.CompleteAchievement(achievement, showNotification);
}

bool GameCenterPlatform::IsAchievementCompleted(const AchievementDefinition& definition) const {
    return store.IsAchievementCompleted(definition);
}

// True means that the write was handed to the storage service, not that it succeeded. False means
// that there is no service or no handler for the type, and then nothing has been recorded.
bool GameCenterPlatform::WriteToCloud(StorableType type, std::span<const std::uint8_t> data) {
    if (storageService == nullptr) {
        return false;
    }
    IStorableTypeHandler* handler = Registry().GetHandlerForType(type);
    if (handler == nullptr) {
        return false;
    }
    const std::string filename = handler->GetFilename(options.playerId, options.deviceId);
    // Recorded before Store is called, so that a completion arriving at once finds the name to
    // erase. In the other order the name would be added after its completion and CanStop would go
    // on answering false.
    filesBeingWritten.insert(filename);
    // The bytes are copied because the span only borrows the caller's memory, which may be gone
    // before the write ends. The completion erases the name whatever the result, so a failed write
    // does not block the exit.
    storageService->Store(filename, std::vector<std::uint8_t>(data.begin(), data.end()),
                          [this, filename](StoreOperationResult) { filesBeingWritten.erase(filename); });
    return true;
}

bool GameCenterPlatform::WriteProfileToCloud(std::span<const std::uint8_t> profileData) {
    return WriteToCloud(StorableType::ProfileData, profileData);
}

bool GameCenterPlatform::WriteGameArchiveToCloud(std::span<const std::uint8_t> archiveData) {
    // Outside Arcade this is false before storage is touched; the profile above has no such
    // restriction.
    return isArcade && WriteToCloud(StorableType::GameArchive, archiveData);
}

bool GameCenterPlatform::CanStop() const {
    for (const std::string& name : filesBeingWritten) {
        Veldra::Debug::Log("Waiting for {0} to finish writing to iCloud before exit.", name);
    }
    return filesBeingWritten.empty();
}

bool GameCenterPlatform::DeleteGameArchiveFromCloud(const std::string& archiveDeviceId) {
    if (storageService == nullptr) {
        return false;
    }
    IStorableTypeHandler* handler = Registry().GetHandlerForType(StorableType::GameArchive);
    if (handler == nullptr) {
        return false;
    }
    // The file name is built from the device id passed in, not from this device's own as in
    // WriteToCloud, so an archive written by another of the player's devices can be deleted.
    return storageService->Delete(handler->GetFilename(options.playerId, archiveDeviceId));
}

void GameCenterPlatform::SetIsIdleTimerDisabled(bool value) {
    isIdleTimerDisabled = value;
    PowerAPI::SetIdleTimerDisabled(value);
    Veldra::Debug::Log("GameCenterPlatform: IsIdleTimerDisabled? {0}", value);
}

void GameCenterPlatform::ShowAutomaticRatingDialogIfApplicable() {
    // Start sets this flag, and only where the game is not on Arcade and the system supports the
    // dialog.
    if (UseAutomaticRatings) {
        GameRatingDialogAPI::DisplayRatingDialog();
    }
}

// Success means that the picture was encoded and queued; the sharing itself happens in a later
// Update. The city and the text are not used.
bool GameCenterPlatform::SaveScreenshot(const PngImage& picture, const CityDefinition*, const std::string&) {
    std::vector<std::uint8_t> bytes = EncodePng(picture);
    if (bytes.empty()) {
        Veldra::Debug::Log("Failed to save screenshot.");
        return false;
    }
    screenshots.push_back(std::move(bytes));
    return true;
}

bool GameCenterPlatform::SaveGIF(std::span<const std::uint8_t> gifData, const std::string&) {
    // The data is already encoded, so it is copied into the same queue as the screenshots without
    // passing through EncodePng.
    screenshots.emplace_back(gifData.begin(), gifData.end());
    return true;
}

LocalizedString GameCenterPlatform::ScreenshotMessage() const {
    return EmptyText();
}

LocalizedString GameCenterPlatform::GIFMessage() const {
    return EmptyText();
}

// An unknown state counts as not reachable. Regaining the connection also loads the daily
// challenge, provided that the installed platform is a GameCenterPlatform or derived from it and
// the application supplied the loader. HasInstance is tested first so that Instance is not called
// without one.
void GameCenterPlatform::OnReachabilityChanged(InternetConnectivity newConnectivity) {
    isReachable = newConnectivity == InternetConnectivity::Connected;
    Veldra::Debug::Log("GameCenterPlatform: OnReachabilityChange({0})",
                       newConnectivity == InternetConnectivity::Connected      ? "Connected"
                       : newConnectivity == InternetConnectivity::Disconnected ? "Disconnected"
                                                                               : "Unknown");
    if (isReachable && Platform::HasInstance() && dynamic_cast<GameCenterPlatform*>(&Platform::Instance()) &&
        Services().loadDailyChallenge) {
        Services().loadDailyChallenge();
    }
}
