/*
 * Turns the plug-in's C-style calls into bools, strings and rows, and supplies a desktop plug-in
 * that keeps scores and achievements in memory. The desktop plug-in has one request slot: Begin
 * fills it once the plug-in is started and authenticated, and the caller then polls the matching
 * finished call. No thread or timer is involved, so a request moves on only when polled. The last
 * poll runs Complete, which frees the slot and stores the result; downloaded rows are then read
 * one by one by index.
 */
#include "platform/stores/GameCenterAPI.h"

#include <algorithm>

// The plug-in takes and returns integers: flags go in as 1 or 0, and a result other than 0 counts
// as success. The wrappers below follow the same rule, where true means the request was accepted,
// not that it has finished.
bool GameCenterAPI::Start(IGameCenterPlugin::LogDelegate log, IGameCenterPlugin::FocusChangedDelegate focus,
                          bool autoAuthenticate, bool useRecurringLeaderboards) {
    return plugin->GCStart(log, focus, autoAuthenticate ? 1 : 0, useRecurringLeaderboards ? 1 : 0) != 0;
}

bool GameCenterAPI::SetAchievement(const std::string& achievementId, bool showBanner) {
    return plugin->GCSetAchievement(achievementId.c_str(), showBanner ? 1 : 0) != 0;
}

bool GameCenterAPI::SetLeaderboardScore(const std::string& leaderboardId, int score, int time) {
    return plugin->GCSetLeaderboardScore(leaderboardId.c_str(), score, time) != 0;
}

bool GameCenterAPI::RequestTopLeaderboardEntries(const std::string& leaderboardId, bool weekOnly) {
    return plugin->GCRequestTopLeaderboardEntries(leaderboardId.c_str(), weekOnly ? 1 : 0) != 0;
}

bool GameCenterAPI::RequestFriendsLeaderboardEntries(const std::string& leaderboardId, bool weekOnly) {
    return plugin->GCRequestFriendsLeaderboardEntries(leaderboardId.c_str(), weekOnly ? 1 : 0) != 0;
}

bool GameCenterAPI::RequestSurroundingLeaderboardEntries(const std::string& leaderboardId, std::int64_t playerRank,
                                                         bool weekOnly) {
    return plugin->GCRequestSurroundingLeaderboardEntries(leaderboardId.c_str(), playerRank, weekOnly ? 1 : 0) != 0;
}

bool GameCenterAPI::GetRetrievedLeaderboardEntry(int entryIndex, GameCenterRow& row) {
    const char* id = nullptr;
    const char* name = nullptr;
    std::int32_t score = 0;
    std::int64_t rank = 0;
    std::int32_t context = 0;
    std::int32_t isLocal = 0;
    std::int32_t isFriend = 0;
    // The plug-in writes into locals first, so a refused index leaves the caller's row untouched.
    // A null id or name becomes empty text.
    if (plugin->GCGetRetrievedLeaderboardEntry(entryIndex, &id, &name, &score, &rank, &context, &isLocal,
                                               &isFriend) == 0) {
        return false;
    }
    row.id = id != nullptr ? id : "";
    row.name = name != nullptr ? name : "";
    row.score = score;
    row.rank = rank;
    row.context = context;
    row.isLocal = isLocal != 0;
    row.isFriend = isFriend != 0;
    return true;
}

// ---- The desktop plug-in ----

std::int32_t DesktopGameCenterPlugin::GCStart(LogDelegate log, FocusChangedDelegate, std::int32_t,
                                              std::int32_t) {
    calls.push_back("start");
    logDelegate = log;
    started = startSucceeds;
    // The log delegate is optional, and a start that fails logs nothing.
    if (started && logDelegate != nullptr) {
        logDelegate("GameCenter: The desktop plug-in has started.");
    }
    return started;
}

std::int32_t DesktopGameCenterPlugin::GCAuthenticate() {
    calls.push_back("authenticate");
    hasAttempted = true;
    if (started && canAuthenticate) {
        authenticated = true;
    }
    // The result is 1 even when signing in did not happen, so it says nothing about the outcome.
    // Signing in needs a successful GCStart first.
    return 1;
}

std::int32_t DesktopGameCenterPlugin::GCShowAchievementsView() {
    calls.push_back("show achievements");
    ++showAchievementsViews;
    return 1;
}

bool DesktopGameCenterPlugin::Begin(Pending kind, const std::string& boardId) {
    // Achievements, scores and downloads share the one slot, so a new request is refused until the
    // one before it has been polled to its end.
    if (!started || !authenticated || refuseStarts || pending != Pending::None) {
        return false;
    }
    pending = kind;
    pendingBoard = boardId;
    pollsLeft = pollsPerRequest;
    return true;
}

std::int32_t DesktopGameCenterPlugin::GCSetAchievement(const char* achievementId, std::int32_t showBanner) {
    calls.push_back("achievement " + std::string(achievementId) + " " + std::to_string(showBanner));
    if (!Begin(Pending::Achievement, "")) {
        return 0;
    }
    // Stored only once Begin has accepted, so a refused call cannot change the achievement of a
    // request still in progress. The score call below keeps the same order.
    pendingAchievement = achievementId;
    return 1;
}

std::int32_t DesktopGameCenterPlugin::GCSetLeaderboardScore(const char* leaderboardId, std::int32_t score,
                                                            std::int32_t time) {
    calls.push_back("score " + std::string(leaderboardId) + " " + std::to_string(score) + " " +
                    std::to_string(time));
    if (!Begin(Pending::Score, leaderboardId)) {
        return 0;
    }
    pendingScore = score;
    pendingContext = time;
    return 1;
}

std::int32_t DesktopGameCenterPlugin::GCRequestTopLeaderboardEntries(const char* leaderboardId,
                                                                     std::int32_t weekOnly) {
    calls.push_back("top " + std::string(leaderboardId) + " " + std::to_string(weekOnly));
    // The week flag is only written to the call log; the rows are the same with or without it.
    return Begin(Pending::Top, leaderboardId);
}

std::int32_t DesktopGameCenterPlugin::GCRequestFriendsLeaderboardEntries(const char* leaderboardId,
                                                                         std::int32_t weekOnly) {
    calls.push_back("friends " + std::string(leaderboardId) + " " + std::to_string(weekOnly));
    return Begin(Pending::Friends, leaderboardId);
}

std::int32_t DesktopGameCenterPlugin::GCRequestSurroundingLeaderboardEntries(const char* leaderboardId,
                                                                             std::int64_t playerRank,
                                                                             std::int32_t weekOnly) {
    calls.push_back("surrounding " + std::string(leaderboardId) + " " + std::to_string(playerRank) + " " +
                    std::to_string(weekOnly));
    pendingRank = playerRank;
    return Begin(Pending::Surrounding, leaderboardId);
}

std::int32_t DesktopGameCenterPlugin::GCGetLeaderboardEntryCount(const char* leaderboardId) {
    // A count set for the board wins over the stored rows. A board with neither gives -1, which
    // keeps it apart from a known but empty board's 0.
    auto count = entryCounts.find(leaderboardId);
    if (count != entryCounts.end()) {
        return count->second;
    }
    auto board = boards.find(leaderboardId);
    return board == boards.end() ? -1 : static_cast<std::int32_t>(board->second.size());
}

std::int32_t DesktopGameCenterPlugin::GCIsAchievementRequestFinished() {
    // Also 1 while a leaderboard request is running: the answer is only about achievements.
    if (pending != Pending::Achievement) {
        return 1;
    }
    // With 2 polls per request, the first two calls return 0 and the third completes it; with 0,
    // the first call does.
    if (pollsLeft-- > 0) {
        return 0;
    }
    Complete();
    return 1;
}

std::int32_t DesktopGameCenterPlugin::GCIsLeaderboardRequestFinished() {
    if (pending == Pending::None || pending == Pending::Achievement) {
        return 1;
    }
    if (pollsLeft-- > 0) {
        return 0;
    }
    Complete();
    return 1;
}

std::vector<DesktopGameCenterPlugin::StoredScore> DesktopGameCenterPlugin::Ranked(const std::string& boardId) const {
    auto board = boards.find(boardId);
    std::vector<StoredScore> rows = board == boards.end() ? std::vector<StoredScore>() : board->second;
    // Works on a copy, so the stored order stays as it is. The stable sort leaves equal scores in
    // stored order: 50, 70, 50 becomes 70, then the first 50, then the second.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const StoredScore& a, const StoredScore& b) { return a.score > b.score; });
    return rows;
}

void DesktopGameCenterPlugin::Complete() {
    const Pending kind = pending;
    // The slot is freed on every path, including a scripted or failed download, so the next
    // request can begin.
    pending = Pending::None;
    if (kind == Pending::Achievement) {
        completedAchievements.insert(pendingAchievement);
        return;
    }
    if (kind == Pending::Score) {
        // The first score sent to an unknown board creates that board.
        std::vector<StoredScore>& rows = boards[pendingBoard];
        auto mine = std::find_if(rows.begin(), rows.end(),
                                 [&](const StoredScore& s) { return s.playerId == localPlayerId; });
        if (mine == rows.end()) {
            rows.push_back({localPlayerId, localPlayerName, pendingScore, pendingContext, false});
        } else if (pendingScore > mine->score) {
            mine->score = pendingScore;
            mine->context = pendingContext;
        }
        return;
    }
    // Rows of the previous download go first, so a failed one cannot leave old rows to be read.
    retrieved.clear();
    // The script is tested before the failure switch and wins when both are set. Its count is
    // given apart from its rows, so the two may differ.
    if (useScriptedReply) {
        retrieved = scriptedRows;
        retrievedCount = scriptedCount;
        return;
    }
    if (failDownloads) {
        retrievedCount = -1;
        return;
    }
    const std::vector<StoredScore> ranked = Ranked(pendingBoard);
    std::size_t first = 0;
    std::size_t last = std::min<std::size_t>(ranked.size(), 10);
    // The window is up to eleven rows. Rank 8 gives index 7, first 2 and last 13, which is ranks 3
    // to 13. Near the top it is not centred: rank 2 gives first 0 and last 11, ranks 1 to 11. A
    // rank of 0 or less is treated as rank 1, and one far past the end gives no rows.
    if (kind == Pending::Surrounding) {
        // Five rows either side of the player's.
        const std::int64_t at = pendingRank > 0 ? pendingRank - 1 : 0;
        first = static_cast<std::size_t>(std::max<std::int64_t>(0, at - 5));
        last = std::min<std::size_t>(ranked.size(), first + 11);
    }
    for (std::size_t i = first; i < last; ++i) {
        const StoredScore& s = ranked[i];
        const bool isLocal = s.playerId == localPlayerId;
        // The filter runs inside the top ten and ranks come from the whole board, so a player in
        // 2nd place with a friend in 5th gets two rows, ranked 2 and 5.
        if (kind == Pending::Friends && !isLocal && !s.isFriend) {
            continue;
        }
        retrieved.push_back({s.playerId, s.name, s.score, static_cast<std::int64_t>(i + 1), s.context, isLocal,
                             s.isFriend});
    }
    retrievedCount = static_cast<int>(retrieved.size());
}

std::int32_t DesktopGameCenterPlugin::GCGetRetrievedLeaderboardEntry(std::int32_t entryIndex, const char** id,
                                                                     const char** name, std::int32_t* score,
                                                                     std::int64_t* rank, std::int32_t* context,
                                                                     std::int32_t* isLocal, std::int32_t* isFriend) {
    // A bad index returns 0 and writes nothing.
    if (entryIndex < 0 || static_cast<std::size_t>(entryIndex) >= retrieved.size()) {
        return 0;
    }
    // The id and name handed out point into the stored rows and are valid only until the next
    // download completes, so the caller must copy them. The output pointers are written without a
    // null test and must all be given.
    const GameCenterRow& row = retrieved[static_cast<std::size_t>(entryIndex)];
    *id = row.id.c_str();
    *name = row.name.c_str();
    *score = row.score;
    *rank = row.rank;
    *context = row.context;
    *isLocal = row.isLocal;
    *isFriend = row.isFriend;
    return 1;
}
