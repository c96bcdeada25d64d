#pragma once
// The platform's shared services that the store platforms call: the score reconciliation after a board has
// loaded, the achievement and high-score syncs, the rating address and the new-version check. Their bodies need
// what stands above this folder (the profile, the cities' boards, the notifications), so the application
// installs them (`Install`); while none are installed each call logs a warning and does nothing (SyncPlayerScore
// then answers AlreadySynced: nothing was changed). Main thread only.

#include "platform/Platform.h"

#include <functional>
#include <optional>
#include <string>

class PlatformLeaderboard;

namespace PlatformServices {

struct Bodies {
    std::function<Platform::PlayerScoreSyncResult(Platform&, PlatformLeaderboard&, bool trustLocalScore)>
        syncPlayerScore;
    std::function<void(Platform&)> syncAchievements;
    std::function<void(Platform&)> syncHighScores;
    std::function<void(Platform&)> updateRateUrl;
    std::function<void(Platform&, const std::string& token, const std::optional<std::string>& updateUrl)>
        checkForNewVersion;
};
// Answers the bodies it replaced; empty bodies uninstall.
Bodies Install(Bodies bodies);
bool IsInstalled();

// After a board of `platform` has loaded: brings the player's best on this device and the board's row of the
// player into line (the better one wins; a higher local best is uploaded only when trusted and played for at
// least a day).
Platform::PlayerScoreSyncResult SyncPlayerScore(Platform& platform, PlatformLeaderboard& leaderboard,
                                                bool trustLocalScore);
// After signing in: the profile's achievements and the platform's brought into line.
void SyncAchievements(Platform& platform);
// Once leaderboards are available: every board of an unlocked city and mode with no best on this device asks,
// with low priority, for its rows (whose load then ends in SyncPlayerScore).
void SyncHighScores(Platform& platform);
// Fetches the rating address of the platform's Id from the studio's site; a fetched one replaces its RateURL.
void UpdateRateURL(Platform& platform);
// Asks the web API for the newest build (a development build, time stamp 0, asks nothing) and tells the player of
// a newer one, with `updateUrl` where there is one.
void CheckForNewVersion(Platform& platform, const std::string& token, const std::optional<std::string>& updateUrl);

} // namespace PlatformServices
