/*
 * Provides the desktop store variants of the platform: a base without leaderboards, one that words
 * its "saved" messages differently, and one driven through a store library behind OriginAPI. The
 * last runs the base's Start, Stop and Update before its own work and keeps `isRunning` as the
 * mark that the library started. Until then it falls back on the base for the locale and for
 * achievement state. Completed achievements are queued as store ids, and Update hands them to the
 * library one at a time.
 */
#include "platform/DRMFreePlatform.h"

#include "base/Debug.h"
#include "engine/Engine.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"
#include "text/StringKey.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>

namespace {

// Looks the text up at each call, so it follows a change of language. Without a current locale the
// result is an empty LocalizedString.
LocalizedString CurrentText(StringId id) {
    const std::shared_ptr<const Locale>& locale = LocaleDatabase::Instance().CurrentLocale();
    return locale ? locale->GetString(StringKey(id)) : LocalizedString();
}

// A store id read as a decimal whole number of 32 bits, nothing else around it.
std::optional<int> ParseStoreId(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing text: "42" gives 42, while "42a" stops at the "a" and gives
    // nothing. " 42" fails as no number and "3000000000" as out of range.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Stands in where there is no native library. Startup fails, so OriginPlatform stays not running
// and its Update goes no further than the base's.
class DesktopOriginAPI final : public OriginAPI {
public:
    bool Startup(LogDelegate) override {
        Veldra::Debug::Log("OriginAPI: The native library {0} is not present.", std::string(dllName));
        return false;
    }
    void Shutdown() override {}
    bool Update() override { return false; }
    void SetRichPresence(const std::string&) override {}
    const char* GetLanguage() override { return nullptr; }
    bool IsAchievementComplete(int) override { return false; }
    bool CompleteAchievement(int) override { return false; }
    bool IsAchievementRequestFinished() override { return false; }
    bool IsIGOUp() override { return false; }
};

} // namespace

// ---- DRMFreePlatform ------------------------------------------------------------------------------------------

bool DRMFreePlatform::Start() {
    SetId("drmfree");
    SetHistogramPlatformId("steam");
    SetLeaderboardState(PlatformLeaderboardState::NotSupported);
    return true;
}

void DRMFreePlatform::Update() {
    hasUpdated = true;
}

std::vector<std::string> DRMFreePlatform::GetUgcPaths() {
    std::vector<std::string> out;
    Storage& storage = Engine::Get().GetStorage();
    // Made first, so that a player without mods gets an empty folder to fill.
    storage.EnsureFolder("mod");
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(storage.PathOf("mod"), ec)) {
        if (entry.is_directory(ec)) {
            out.push_back(entry.path().string());
        }
    }
    // Directory iteration has no set order; sorting keeps the list the same from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

// ---- MacAppStorePlatform --------------------------------------------------------------------------------------

LocalizedString MacAppStorePlatform::GIFMessage() const {
    return CurrentText(StringId::ANIMATED_GIF_SAVED_TO_PICTURES);
}

LocalizedString MacAppStorePlatform::ScreenshotMessage() const {
    return CurrentText(StringId::SCREENSHOTS_SAVED_TO_PICTURES);
}

// ---- OriginAPI and OriginPlatform ---------------------------------------------------------------------------------

std::unique_ptr<OriginAPI> OriginAPI::Desktop() {
    return std::make_unique<DesktopOriginAPI>();
}

OriginPlatform::OriginPlatform() : OriginPlatform(Services{}) {}

OriginPlatform::OriginPlatform(Services platformServices) : services(std::move(platformServices)) {
    // The other methods use `services.api` without a null check, so the constructor must fill it.
    if (!services.api) {
        services.api = OriginAPI::Desktop();
    }
}

OriginPlatform::~OriginPlatform() = default;

void OriginPlatform::Log(const std::string& message) {
    Veldra::Debug::Log(message);
}

bool OriginPlatform::Start() {
    // The base's ids and leaderboard state are set even when the library then fails to start.
    DRMFreePlatform::Start();
    isRunning = services.api->Startup(&OriginPlatform::Log);
    if (isRunning) {
        Veldra::Debug::Log("Origin: Initialised.");
        return true;
    }
    Veldra::Debug::Log("Origin: Failed to initialise.");
    return false;
}

void OriginPlatform::Stop() {
    DRMFreePlatform::Stop();
    // Shutdown is paired with a successful Startup; clearing the flag keeps a second Stop from
    // repeating it.
    if (isRunning) {
        services.api->Shutdown();
        isRunning = false;
    }
}

void OriginPlatform::Update() {
    DRMFreePlatform::Update();
    if (!isRunning) {
        return;
    }
    services.api->Update();
    // Runs once, on the first update with the library running. The flag is set even when no
    // callback was given.
    if (!hasSyncedProfile) {
        if (services.syncAchievements) {
            services.syncAchievements();
        }
        hasSyncedProfile = true;
    }
    // At most one id goes out per update, and only when the library reports the previous request
    // finished. With 7 and 9 queued, 7 is sent now and 9 waits for a later update that passes the
    // same check.
    if (!achievementsToComplete.empty() && services.api->IsAchievementRequestFinished()) {
        const int storeId = achievementsToComplete.front();
        achievementsToComplete.pop_front();
        Veldra::Debug::Log("Origin: Completing achievement {0}.", storeId);
        services.api->CompleteAchievement(storeId);
    }
}

bool OriginPlatform::HasOverlay() const {
    return services.api->IsIGOUp();
}

std::string OriginPlatform::LocaleId() {
    if (!isRunning) {
        return DRMFreePlatform::LocaleId();
    }
    const char* language = services.api->GetLanguage();
    // The library's text is read at most this far, so that an unterminated one cannot run on.
    constexpr std::size_t MaxTagBytes = 64;
    // A null language becomes an empty tag, since a std::string must not be built from a null
    // pointer.
    const std::string tag = language ? std::string(language, strnlen(language, MaxTagBytes)) : std::string();
    if (std::shared_ptr<const Locale> match = LocaleDatabase::Instance().MatchLocale(tag)) {
        return match->Id();
    }
    return DefaultLocaleId;
}

// True means queued, not completed: the id waits here until Update sends it, which needs a running
// library. Without a callback or a readable store id nothing is queued and the result is false.
bool OriginPlatform::CompleteAchievement(Achievement& achievement, bool) {
    const std::optional<int> storeId =
        services.recordStoreId ? ParseStoreId(services.recordStoreId(achievement, PlatformId)) : std::nullopt;
    if (!storeId) {
        return false;
    }
    achievementsToComplete.push_back(*storeId);
    return true;
}

bool OriginPlatform::IsAchievementCompleted(const AchievementDefinition& definition) const {
    if (!isRunning) {
        return DRMFreePlatform::IsAchievementCompleted(definition);
    }
    const std::optional<int> storeId =
        services.definitionStoreId ? ParseStoreId(services.definitionStoreId(definition, PlatformId)) : std::nullopt;
    // An achievement without a readable store id counts as not completed, and the library is not
    // asked.
    return storeId && services.api->IsAchievementComplete(*storeId);
}
