/*
 * Forwards each platform service to a function held in one process-wide set of bodies. Install
 * swaps the whole set; each call then looks up its own body there, and an empty one leads to a
 * warning through NotInstalled and an early return.
 */
#include "platform/SharedServices.h"

#include "base/Debug.h"

#include <string_view>
#include <utility>

namespace {

// Built on the first call, so Install works even during static initialisation.
PlatformServices::Bodies& Installed() {
    static PlatformServices::Bodies bodies;
    return bodies;
}

void NotInstalled(std::string_view what) {
    Veldra::Debug::LogWarning("Platform: No shared services are installed for {0}.", what);
}

} // namespace

// The set is replaced whole: a body left empty in the new one is gone even if the old one had it.
// Handing the answer back to Install restores the former set.
PlatformServices::Bodies PlatformServices::Install(Bodies bodies) {
    return std::exchange(Installed(), std::move(bodies));
}

bool PlatformServices::IsInstalled() {
    const Bodies& b = Installed();
    // One body is enough for true, so each call still has to test its own.
    return b.syncPlayerScore || b.syncAchievements || b.syncHighScores || b.updateRateUrl || b.checkForNewVersion;
}

Platform::PlayerScoreSyncResult PlatformServices::SyncPlayerScore(Platform& platform, PlatformLeaderboard& leaderboard,
                                                                  bool trustLocalScore) {
    const Bodies& b = Installed();
    // Calling an empty std::function would throw std::bad_function_call.
    if (!b.syncPlayerScore) {
        NotInstalled("SyncPlayerScore");
        return Platform::PlayerScoreSyncResult::AlreadySynced;
    }
    return b.syncPlayerScore(platform, leaderboard, trustLocalScore);
}

void PlatformServices::SyncAchievements(Platform& platform) {
    const Bodies& b = Installed();
    if (!b.syncAchievements) {
        NotInstalled("SyncAchievements");
        return;
    }
    b.syncAchievements(platform);
}

void PlatformServices::SyncHighScores(Platform& platform) {
    const Bodies& b = Installed();
    if (!b.syncHighScores) {
        NotInstalled("SyncHighScores");
        return;
    }
    b.syncHighScores(platform);
}

void PlatformServices::UpdateRateURL(Platform& platform) {
    const Bodies& b = Installed();
    if (!b.updateRateUrl) {
        NotInstalled("UpdateRateURL");
        return;
    }
    b.updateRateUrl(platform);
}

void PlatformServices::CheckForNewVersion(Platform& platform, const std::string& token,
                                          const std::optional<std::string>& updateUrl) {
    const Bodies& b = Installed();
    if (!b.checkForNewVersion) {
        NotInstalled("CheckForNewVersion");
        return;
    }
    b.checkForNewVersion(platform, token, updateUrl);
}
