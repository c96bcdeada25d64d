/*
 * Holds the installed platform and the behaviour a platform has when it overrides nothing. Install
 * and Uninstall maintain a plain pointer that Instance() hands out, and the device language is
 * read through the same pointer. State setters ignore unchanged values, then store and signal.
 * Saving pictures works here in full, while the leaderboard, achievement and cloud calls give
 * fixed answers. The screen height reader and the publisher are process-wide hooks, separate from
 * the installed platform, and have fallbacks while unset.
 */
#include "platform/Platform.h"

#include "base/Debug.h"
#include "engine/Engine.h"
#include "engine/PngImage.h"
#include "platform/PublisherIdentity.h"
#include "platform/SharedPictures.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"
#include "text/StringKey.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>

Platform* Platform::instance = nullptr;

namespace {

// Gives no value while no platform is installed, because Instance() would throw. The reader is
// registered by the initialiser of the constant below, during static initialisation and so
// possibly before a platform exists.
std::optional<std::string> InstalledPlatformLocale() {
    if (!Platform::HasInstance()) {
        return std::nullopt;
    }
    return Platform::Instance().LocaleId();
}

// The locale database (below the platform) reads the device's language through this.
[[maybe_unused]] const bool localeReaderSet = (SystemLocale::SetReader(&InstalledPlatformLocale), true);

} // namespace

Platform::~Platform() {
    // A platform destroyed while still installed would leave a dangling instance.
    Veldra::Debug::Assert(instance != this, "Platform: destroyed while installed.");
    // Does nothing when another platform has been installed since, so a late destruction cannot
    // remove its successor.
    Uninstall(*this);
}

// Precondition: a platform is installed. Code that may run earlier or later asks HasInstance()
// first.
Platform& Platform::Instance() {
    if (instance == nullptr) {
        Veldra::Debug::Assert(false, "Platform.Instance: no platform is installed.");
        throw std::logic_error("Platform.Instance: no platform is installed");
    }
    return *instance;
}

void Platform::Install(Platform& platform) {
    // Installing the same platform twice is accepted.
    Veldra::Debug::Assert(instance == nullptr || instance == &platform,
                          "Platform.Install: another platform is installed and is replaced.");
    instance = &platform;
}

void Platform::Uninstall(Platform& platform) {
    if (instance == &platform) {
        instance = nullptr;
    }
}

void Platform::SetLeaderboardState(PlatformLeaderboardState value) {
    if (value == leaderboardState) {
        return;
    }
    // Stored before the signal, so that handlers reading the state from the platform they are
    // given see the new value.
    leaderboardState = value;
    Veldra::Debug::Log("Platform: LeaderboardState = {0}.", value);
    SignalConnectionChange.Raise(*this);
}

void Platform::SetStatusMessage(std::optional<std::string> value) {
    // No message and an empty message count as different, so going from one to the other does
    // raise the signal.
    if (value == statusMessage) {
        return;
    }
    statusMessage = std::move(value);
    SignalStatusChange.Raise(*this, statusMessage);
}

void Platform::SetRichPresenceString(const std::string& location, bool isLocationTranslated, const std::string& mode,
                                     int score) {
    // The lower-case copy serves only the comparison: "Quelmir" and "QUELMIR" both become
    // "london", while "Paris" is passed on with its capital.
    std::string lower = location;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    SetRichPresence(lower == "quelmir" ? std::string("london") : location, isLocationTranslated, mode, score);
}

void Platform::SetRichPresence(const std::string&, bool, const std::string&, int) {}

Vector2 Platform::GetSafeAreaOffset(CardinalDirection) const {
    return Vector2::Zero();
}

std::vector<std::string> Platform::GetUgcPaths() {
    return {};
}

// The tag appears only in the log and has no part in the file's name.
bool Platform::SaveGIF(std::span<const std::uint8_t> gifData, const std::string& tag) {
    std::optional<std::string> path = SharedPictures::Save("replay", "gif", gifData);
    if (!path) {
        Veldra::Debug::LogWarning("Failed to save GIF.");
        return false;
    }
    Veldra::Debug::Log("Saving GIF to {0}.", *path);
    Veldra::Debug::Log("Platform: Saved the replay {0}.", tag);
    return true;
}

// The city is ignored here. Finding a free name and writing the file are separate steps with
// separate warnings, and both failures answer false.
bool Platform::SaveScreenshot(const PngImage& picture, const CityDefinition*, const std::string& tag) {
    std::optional<std::string> relative = SharedPictures::FreePath("photo", "png");
    if (!relative) {
        Veldra::Debug::LogWarning("Couldn't find a path to save the screenshot to.");
        return false;
    }
    // FreePath answers a path relative to the storage, while the picture is written to a full one.
    const std::string path = Engine::Get().GetStorage().PathOf(*relative);
    Veldra::Debug::Log("Saving screenshot to {0}.", path);
    if (!picture.Write(path)) {
        Veldra::Debug::LogWarning("Failed to save screenshot.");
        return false;
    }
    Veldra::Debug::Log("Platform: Saved the photo {0}.", tag);
    return true;
}

namespace {

// Gives an empty text when no locale is current, so the saved-picture messages can be asked for
// before one is loaded.
LocalizedString CurrentText(StringId id) {
    const std::shared_ptr<const Locale>& locale = LocaleDatabase::Instance().CurrentLocale();
    return locale ? locale->GetString(StringKey(id)) : LocalizedString();
}

} // namespace

LocalizedString Platform::GIFMessage() const {
    return CurrentText(StringId::ANIMATED_GIF_SAVED_TO_DESKTOP);
}

LocalizedString Platform::ScreenshotMessage() const {
    return CurrentText(StringId::SCREENSHOTS_SAVED_TO_DESKTOP);
}

bool Platform::UploadScore(PlatformLeaderboard&, int, int, bool) {
    return false;
}

bool Platform::DownloadScores(PlatformLeaderboard&, bool) {
    return false;
}

bool Platform::IsLeaderboardDownloading(const PlatformLeaderboard&) const {
    return false;
}

// Answers true without touching the achievement, unlike the false of the calls around it. Nothing
// is remembered either: IsAchievementCompleted below still answers false afterwards.
bool Platform::CompleteAchievement(Achievement&, bool) {
    return true;
}

bool Platform::IsAchievementCompleted(const AchievementDefinition&) const {
    return false;
}

bool Platform::WriteProfileToCloud(std::span<const std::uint8_t>) {
    return false;
}

bool Platform::WriteGameArchiveToCloud(std::span<const std::uint8_t>) {
    return false;
}

bool Platform::DeleteGameArchiveFromCloud(const std::string&) {
    return false;
}

namespace {

// A static inside a function is built on first use, so a reader can be installed even from another
// file's static initialisation.
Platform::ScreenHeightReader& ScreenHeight() {
    static Platform::ScreenHeightReader reader;
    return reader;
}

} // namespace

// Without a reader the height is 0, so callers must not divide by it unchecked.
float Platform::SafeAreaHeight() const {
    const ScreenHeightReader& reader = ScreenHeight();
    return reader ? reader() : 0.0f;
}

// Returns the reader it replaces, so a caller can put it back later; an empty reader brings back
// the height of 0.
Platform::ScreenHeightReader Platform::InstallScreenHeightReader(ScreenHeightReader reader) {
    ScreenHeightReader previous = std::move(ScreenHeight());
    ScreenHeight() = std::move(reader);
    return previous;
}

namespace {

// Returns a reference to the pointer itself so that InstallPublisher can assign through it.
IPublisherIdentity*& Publisher() {
    static IPublisherIdentity* publisher = nullptr;
    return publisher;
}

} // namespace

// Ownership stays with the caller: nothing here deletes the publisher, which must outlive its
// installation. Passing null removes it.
IPublisherIdentity* Platform::InstallPublisher(IPublisherIdentity* publisher) {
    IPublisherIdentity* previous = Publisher();
    Publisher() = publisher;
    return previous;
}

IPublisherIdentity* Platform::InstalledPublisher() {
    return Publisher();
}

// Falls back to NoNickname when no publisher is installed.
std::string Platform::Nickname() {
    IPublisherIdentity* publisher = Publisher();
    return publisher ? publisher->Nickname() : NoNickname;
}

void Platform::RequestNickname(NicknameDone done) {
    IPublisherIdentity* publisher = Publisher();
    if (!publisher) {
        Veldra::Debug::LogWarning("Platform: No publisher to ask for a nickname.");
        // Without a publisher the callback runs before this function returns, so callers must be
        // ready for an immediate answer. An empty callback is skipped, as calling it would throw.
        if (done) {
            done(NoNickname);
        }
        return;
    }
    publisher->RequestNickname(std::move(done));
}

// This and the logout below throw on every call, so a platform that offers these services has to
// supply its own.
void Platform::OnAntiAddictionProfileLogin(const std::string&) {
    throw std::logic_error("Platform.OnAntiAddictionProfileLogin: not implemented");
}

void Platform::AntiAddictionLogout() {
    throw std::logic_error("Platform.AntiAddictionLogout: not implemented");
}
