#pragma once
// The single platform-services object: locale, leaderboards, achievements, cloud writes, haptics, safe area,
// presence, export of images. The base class holds the defaults of a platform without services; store
// implementations override what they support.
//
// The application owns the platform object and installs it as the instance (`Install`) after constructing it,
// and uninstalls it before destroying it; constructing a platform object never changes the instance. Reading
// `Instance()` while none is installed is an error: it is logged and thrown as `std::logic_error`, never a null
// dereference. Main thread only.

#include "engine/EnumTable.h"
#include "engine/Signal.h"
#include "engine/Vector2.h"
#include "text/LocalizedString.h"
#include "text/SystemLocale.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

enum class CardinalDirection;
class CityDefinition;
class Achievement;
class AchievementDefinition;
class Panel;
class PlatformLeaderboard;
class IPublisherIdentity;
struct PngImage;

enum class PlatformLeaderboardState : int {
    NotSupported = 0,
    CannotLogIn = 1,
    NotLoggedIn = 2,
    WaitingOnInitialization = 3,
    NotAvailable = 4,
    Available = 5
};

template <> struct EnumInfo<PlatformLeaderboardState> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<PlatformLeaderboardState> entries[] = {
        {PlatformLeaderboardState::NotSupported, "NotSupported"},
        {PlatformLeaderboardState::CannotLogIn, "CannotLogIn"},
        {PlatformLeaderboardState::NotLoggedIn, "NotLoggedIn"},
        {PlatformLeaderboardState::WaitingOnInitialization, "WaitingOnInitialization"},
        {PlatformLeaderboardState::NotAvailable, "NotAvailable"},
        {PlatformLeaderboardState::Available, "Available"}};
};

// What a haptic pulse stands for. On platforms that have an engine `CloseLine` feels like `UnlinkStation`.
enum class HapticEventType : int { LinkStation = 0, UnlinkStation = 1, AssetHover = 2, CloseLine = 3, Default = 4 };

template <> struct EnumInfo<HapticEventType> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<HapticEventType> entries[] = {{HapticEventType::LinkStation, "LinkStation"},
                                                             {HapticEventType::UnlinkStation, "UnlinkStation"},
                                                             {HapticEventType::AssetHover, "AssetHover"},
                                                             {HapticEventType::CloseLine, "CloseLine"},
                                                             {HapticEventType::Default, "Default"}};
};

class Platform {
public:
    static constexpr const char* DefaultLocaleId = SystemLocale::EditionDefaultId;

    Platform() = default;
    virtual ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // The installed platform; an error (logged, std::logic_error) while none is installed.
    static Platform& Instance();
    static bool HasInstance() { return instance != nullptr; }
    // Makes `platform` the instance; the caller keeps ownership and uninstalls it before destroying it.
    static void Install(Platform& platform);
    // Clears the instance when `platform` is the installed one; otherwise nothing.
    static void Uninstall(Platform& platform);

    // Installs a platform for the lifetime of the guard and then puts back whatever was installed before.
    class ScopedInstall {
    public:
        explicit ScopedInstall(Platform& platform) : previous(instance) { instance = &platform; }
        ~ScopedInstall() { instance = previous; }
        ScopedInstall(const ScopedInstall&) = delete;
        ScopedInstall& operator=(const ScopedInstall&) = delete;

    private:
        Platform* previous;
    };

    enum class StoreRatingType : int { OptInRating = 0, AutomaticRating = 1 };
    enum class PlayerScoreSyncResult : int {
        AlreadySynced = 0,
        RemoteSyncedToLocal = 1,
        LocalSyncedToRemote = 2,
        IgnoringHigherLocal = 3
    };

    virtual bool Start() { return true; }
    virtual void Stop() {}
    // Every fixed step of the engine.
    virtual void Update() {}
    virtual bool CanGameStart() const { return true; }
    virtual bool CanStop() const { return true; }
    virtual void Hide() {}
    // False on the application's pause, true on its resume.
    virtual void OnActiveChange(bool isActive) { (void)isActive; }

    // Where a store puts its own sign-in and settings buttons; nothing here.
    virtual void AddInterfaceToOptionsScreen(Panel& optionsPanel) { (void)optionsPanel; }
    virtual void AddLoginInterfaceToLeaderboard(Panel& leaderboardPanel) { (void)leaderboardPanel; }

    // ---- Leaderboards ----
    // Hands a score to the board's service; false where the platform has none (here) or refuses the board.
    virtual bool UploadScore(PlatformLeaderboard& leaderboard, int score, int dayCount, bool force);
    // Asks the service for the board's rows, which come back through the board's AddEntry and OnLoad; false
    // where nothing was asked.
    virtual bool DownloadScores(PlatformLeaderboard& leaderboard, bool lowPriority);
    virtual bool IsLeaderboardDownloading(const PlatformLeaderboard& leaderboard) const;

    // ---- Achievements and cloud copies ----
    virtual void ShowAchievementsUI() {}
    // True: a platform without an achievement service counts every achievement as awarded on it.
    virtual bool CompleteAchievement(Achievement& achievement, bool showNotification);
    virtual bool IsAchievementCompleted(const AchievementDefinition& achievement) const;
    virtual bool WriteProfileToCloud(std::span<const std::uint8_t> profileData);
    virtual bool WriteGameArchiveToCloud(std::span<const std::uint8_t> archiveData);
    virtual bool DeleteGameArchiveFromCloud(const std::string& deviceId);
    virtual void ShowAutomaticRatingDialogIfApplicable() {}

    // The address the game-over screen opens to rate the game; none where the platform has no rating page.
    const std::optional<std::string>& RateURL() const { return rateUrl; }
    void SetRateURL(std::optional<std::string> value) { rateUrl = std::move(value); }

    // The platform id ("android" on Android) and the id used in score-histogram paths; set by Start.
    const std::string& Id() const { return id; }
    void SetId(std::string value) { id = std::move(value); }
    const std::string& HistogramPlatformId() const { return histogramPlatformId; }
    void SetHistogramPlatformId(std::string value) { histogramPlatformId = std::move(value); }

    PlatformLeaderboardState LeaderboardState() const { return leaderboardState; }
    // A new value is stored, logged ("Platform: LeaderboardState = {0}.") and raises SignalConnectionChange; an
    // equal value does nothing.
    void SetLeaderboardState(PlatformLeaderboardState value);

    // Passes the presence to SetRichPresence; the product's own name ("quelmir" in any letter case) is passed as
    // "london".
    void SetRichPresenceString(const std::string& location, bool isLocationTranslated, const std::string& mode,
                               int score);
    virtual void SetRichPresence(const std::string& location, bool isLocationTranslated, const std::string& mode,
                                 int score);

    virtual bool IsIdleTimerDisabled() const { return false; }
    virtual void SetIsIdleTimerDisabled(bool value) { (void)value; }

    // The locale to start with.
    virtual std::string LocaleId() { return DefaultLocaleId; }

    virtual bool HasOverlay() const { return false; }
    virtual bool HasSocialLeaderboard() const { return true; }
    virtual bool HasPersistentLeaderboard() const { return true; }
    virtual bool HasDailyLeaderboard() const { return true; }
    virtual bool HasSurroundingDailyLeaderboard() const { return true; }
    virtual bool HasHistogram() const { return true; }

    virtual bool CanStoreArchivesInCloud() const { return false; }
    virtual bool CanResumeForeignArchives() const { return false; }

    virtual StoreRatingType PlatformStoreRatingType() const { return StoreRatingType::OptInRating; }
    virtual bool HasHapticEngine() const { return false; }
    // ---- Haptics ----
    // Feedback where the platform has a haptic engine and the player's profile allows it; nothing here.
    virtual void TriggerHapticEvent(HapticEventType type) { (void)type; }
    // Wakes the engine ahead of a gesture so that the first pulse is not late, and lets it sleep afterwards.
    // Nothing on a platform without one.
    virtual void PrepareHapticEngine() {}
    virtual void ReleaseHapticEngine() {}

    // The widest aspect ratio to lay the interface out for; -1 means no limit (callers apply one only above 0).
    virtual float GetMaximumAspectRatio() const { return -1.0f; }
    virtual Vector2 GetSafeAreaOffset(CardinalDirection anchor) const;
    // The height of the 2D framework's screen (the framework, which stands above, installs the reader; 0
    // while none is installed).
    virtual float SafeAreaHeight() const;
    using ScreenHeightReader = std::function<float()>;
    // Answers the reader it replaced; an empty one uninstalls.
    static ScreenHeightReader InstallScreenHeightReader(ScreenHeightReader reader);
    virtual bool HasInternetConnection() const { return true; }

    virtual bool SupportsUgc() const { return false; }
    virtual std::vector<std::string> GetUgcPaths();
    virtual bool CanUploadUgc() const { return false; }
    virtual bool SubscribedToUgc(const std::string& publishedFieldId) const {
        (void)publishedFieldId;
        return true;
    }
    virtual void VisitUgc(const CityDefinition& ugcCity) { (void)ugcCity; }
    virtual bool UploadUgc(const CityDefinition& ugcCity) {
        (void)ugcCity;
        return false;
    }

    // Play-time tracking of the platforms that limit it; nothing here.
    virtual void StartPlaytimeTracking(const CityDefinition& city) { (void)city; }
    virtual void StopPlaytimeTracking() {}
    virtual void StopPlaytimeTracking(const CityDefinition& city) { (void)city; }

    // The anti-addiction profile services exist only where SupportsAntiAddictionProfiles is true, which
    // overrides both; here each throws std::logic_error ("not implemented").
    virtual void OnAntiAddictionProfileLogin(const std::string& aaProfileId);
    virtual void AntiAddictionLogout();

    virtual bool SupportsAntiAddictionProfiles() const { return false; }
    virtual bool SupportsSocialMediaLinks() const { return true; }
    // The ids of the applications installed on the device (Android package names); none where the platform
    // cannot tell.
    virtual std::vector<std::string> InstalledPackages() const { return {}; }
    virtual bool SuppressOfflineErrors() const { return false; }

    virtual void RetroactivelyAwardScoreAchievements() {}

    // ---- Pictures ----
    // Delivers an exported replay: written whole under a numbered name of the shared pictures
    // (platform/SharedPictures.h), logging "Saving GIF to {0}." or "Failed to save GIF."; the tag (the city's name
    // and the score) names nothing on disk, since a city's name may come from outside. False when not written.
    virtual bool SaveGIF(std::span<const std::uint8_t> gifData, const std::string& tag);
    // The same for a picture read back from the screen, as a PNG ("Saving screenshot to {0}.", "Failed to save
    // screenshot."); the city is not used.
    virtual bool SaveScreenshot(const PngImage& picture, const CityDefinition* city, const std::string& tag);
    // The texts to show once a picture is delivered: the current locale's ANIMATED_GIF_SAVED_TO_DESKTOP and
    // SCREENSHOTS_SAVED_TO_DESKTOP here; empty where the share sheet tells the player itself.
    virtual LocalizedString GIFMessage() const;
    virtual LocalizedString ScreenshotMessage() const;

    // ---- The player's nickname ----
    // The name the player is known by on the daily boards: "defaultNameErr" (NoNickname) while none is chosen.
    static constexpr const char* NoNickname = "defaultNameErr";
    using NicknameDone = std::function<void(const std::string& nickname)>;
    // The stored nickname, without asking; NoNickname while none is chosen or no publisher is installed.
    std::string Nickname();
    // Asks for the nickname. With one stored, `done` hears it at once (before this returns). Without one, the
    // publisher asks the player (the game's own text prompt on the desktop) and `done` hears the answer when the
    // player gives it, on a later frame: the name chosen, or NoNickname when none was (the player cancelled; at
    // once when nothing can ask).
    // One request waits at a time: a later one replaces an earlier one, whose `done` is then never called.
    // Without an installed publisher `done` hears NoNickname at once (logged).
    void RequestNickname(NicknameDone done);
    // The publisher's bridge that keeps and asks for the nickname (the application installs it; not owned).
    // Answers the one it replaced; null uninstalls.
    static IPublisherIdentity* InstallPublisher(IPublisherIdentity* publisher);
    static IPublisherIdentity* InstalledPublisher();

    // A line about the platform's state (none until something writes it; nothing does in this build). A new
    // text is stored and raises SignalStatusChange; the text already held does nothing.
    const std::optional<std::string>& StatusMessage() const { return statusMessage; }
    void SetStatusMessage(std::optional<std::string> value);

    // Raise the signals of the same names with this object.
    void OnConnectionChange() { SignalConnectionChange.Raise(*this); }
    void OnInternetConnectivityChange(bool hasInternetConnectivity) {
        SignalInternetConnectivityChange.Raise(*this, hasInternetConnectivity);
    }
    void OnAaAsyncFunctionStart() { SignalAaAsyncFunctionStart.Raise(*this); }
    void OnAaAsyncFunctionEnd() { SignalAaAsyncFunctionEnd.Raise(*this); }
    void OnAaTimeLimitReached() { SignalAaTimeLimitReached.Raise(*this); }
    void OnAaProfileCreated() { SignalAaProfileCreated.Raise(*this); }
    void OnAaProfileLogin() { SignalAaProfileLogin.Raise(*this); }
    void OnAaProfileEdit() { SignalAaProfileEdit.Raise(*this); }

    // The nine signals; handlers are called in the order they were connected.
    Signal<Platform&> SignalConnectionChange;
    Signal<Platform&, const std::optional<std::string>&> SignalStatusChange;
    Signal<Platform&, bool> SignalInternetConnectivityChange;
    Signal<Platform&> SignalAaAsyncFunctionStart;
    Signal<Platform&> SignalAaAsyncFunctionEnd;
    Signal<Platform&> SignalAaTimeLimitReached;
    Signal<Platform&> SignalAaProfileCreated;
    Signal<Platform&> SignalAaProfileLogin;
    Signal<Platform&> SignalAaProfileEdit;

private:
    static Platform* instance; // the application's; not owned
    std::string id;
    std::string histogramPlatformId;
    PlatformLeaderboardState leaderboardState = PlatformLeaderboardState::NotSupported;
    std::optional<std::string> statusMessage;
    std::optional<std::string> rateUrl;
};
