#pragma once
// The game's Game Center plug-in and its binding. The plug-in works asynchronously: a request is started by one
// call and polled until it reports itself finished, and a download's rows are then read one by one. Its entries
// answer int32 (non-zero: true), take texts valid only during the call and give texts that it owns (copied at
// once). `GameCenterAPI` is the binding the platforms use: bools in and out, texts copied.
//
// No Apple service is on this machine: `DesktopGameCenterPlugin` is our own plug-in, a small store kept in
// memory that a person can try in the running game (a signed-in player by default) and that tests script
// (sign-in, readiness, achievements, boards, refusals, failures and how many polls a request takes).

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class IGameCenterPlugin {
public:
    using LogDelegate = void (*)(const char* logMessage);
    using FocusChangedDelegate = void (*)(std::int32_t gameCenterHasFocus);

    virtual ~IGameCenterPlugin() = default;
    virtual std::int32_t GCStart(LogDelegate log, FocusChangedDelegate focus, std::int32_t autoAuthenticate,
                                 std::int32_t useRecurringLeaderboards) = 0;
    virtual std::int32_t GCAuthenticate() = 0;
    virtual std::int32_t GCHasAttemptedAuthentication() = 0;
    virtual std::int32_t GCCanAuthenticate() = 0;
    virtual std::int32_t GCIsAuthenticated() = 0;
    virtual std::int32_t GCAreAchievementsReady() = 0;
    virtual std::int32_t GCAreLeaderboardsReady() = 0;
    virtual std::int32_t GCSetAchievement(const char* achievementId, std::int32_t showBanner) = 0;
    virtual std::int32_t GCIsAchievementRequestFinished() = 0;
    virtual std::int32_t GCGetAchievement(const char* achievementId) = 0;
    virtual std::int32_t GCSetLeaderboardScore(const char* leaderboardId, std::int32_t score, std::int32_t time) = 0;
    virtual std::int32_t GCRequestTopLeaderboardEntries(const char* leaderboardId, std::int32_t weekOnly) = 0;
    virtual std::int32_t GCRequestFriendsLeaderboardEntries(const char* leaderboardId, std::int32_t weekOnly) = 0;
    virtual std::int32_t GCRequestSurroundingLeaderboardEntries(const char* leaderboardId, std::int64_t playerRank,
                                                                std::int32_t weekOnly) = 0;
    virtual std::int32_t GCGetLeaderboardEntryCount(const char* leaderboardId) = 0;
    virtual std::int32_t GCIsLeaderboardRequestFinished() = 0;
    virtual std::int32_t GCGetRetrievedLeaderboardEntryCount() = 0;
    virtual std::int32_t GCGetRetrievedLeaderboardEntry(std::int32_t entryIndex, const char** id, const char** name,
                                                        std::int32_t* score, std::int64_t* rank,
                                                        std::int32_t* context, std::int32_t* isLocal,
                                                        std::int32_t* isFriend) = 0;
    virtual std::int32_t GCShowAchievementsView() = 0;
    virtual std::int32_t GCSupportsRecurringLeaderboards() = 0;
};

// One row as the binding hands it over.
struct GameCenterRow {
    std::string id;
    std::string name;
    int score = 0;
    std::int64_t rank = 0;
    int context = 0;
    bool isLocal = false;
    bool isFriend = false;
};

class GameCenterAPI {
public:
    // The plug-in must outlive the binding.
    explicit GameCenterAPI(IGameCenterPlugin& storePlugin) : plugin(&storePlugin) {}
    IGameCenterPlugin& Plugin() const { return *plugin; }

    bool Start(IGameCenterPlugin::LogDelegate log, IGameCenterPlugin::FocusChangedDelegate focus,
               bool autoAuthenticate, bool useRecurringLeaderboards);
    void Authenticate() { plugin->GCAuthenticate(); }
    bool HasAttemptedAuthentication() { return plugin->GCHasAttemptedAuthentication() != 0; }
    bool CanAuthenticate() { return plugin->GCCanAuthenticate() != 0; }
    bool IsAuthenticated() { return plugin->GCIsAuthenticated() != 0; }
    bool AreAchievementsReady() { return plugin->GCAreAchievementsReady() != 0; }
    bool AreLeaderboardsReady() { return plugin->GCAreLeaderboardsReady() != 0; }
    bool SetAchievement(const std::string& achievementId, bool showBanner);
    bool IsAchievementRequestFinished() { return plugin->GCIsAchievementRequestFinished() != 0; }
    bool GetAchievement(const std::string& achievementId) { return plugin->GCGetAchievement(achievementId.c_str()) != 0; }
    bool SetLeaderboardScore(const std::string& leaderboardId, int score, int time);
    bool RequestTopLeaderboardEntries(const std::string& leaderboardId, bool weekOnly);
    bool RequestFriendsLeaderboardEntries(const std::string& leaderboardId, bool weekOnly);
    bool RequestSurroundingLeaderboardEntries(const std::string& leaderboardId, std::int64_t playerRank,
                                              bool weekOnly);
    int GetLeaderboardEntryCount(const std::string& leaderboardId) {
        return plugin->GCGetLeaderboardEntryCount(leaderboardId.c_str());
    }
    bool IsLeaderboardRequestFinished() { return plugin->GCIsLeaderboardRequestFinished() != 0; }
    int GetRetrievedLeaderboardEntryCount() { return plugin->GCGetRetrievedLeaderboardEntryCount(); }
    // False when the plug-in has no such row; the texts are copied before this returns.
    bool GetRetrievedLeaderboardEntry(int entryIndex, GameCenterRow& row);
    void ShowAchievementsView() { plugin->GCShowAchievementsView(); }
    bool SupportsRecurringLeaderboards() { return plugin->GCSupportsRecurringLeaderboards() != 0; }

private:
    IGameCenterPlugin* plugin;
};

class DesktopGameCenterPlugin final : public IGameCenterPlugin {
public:
    struct StoredScore {
        std::string playerId;
        std::string name;
        int score = 0;
        int context = 0;
        bool isFriend = false;
    };

    // ---- The script (public so that tests and the desktop set-up can change it at any time) ----
    bool startSucceeds = true;
    bool canAuthenticate = true;
    bool authenticated = true;       // the player signed in
    bool hasAttempted = true;        // a sign-in attempt has been seen
    bool achievementsReady = true;
    bool leaderboardsReady = true;
    bool supportsRecurring = false;
    bool refuseStarts = false;       // every request is refused when asked
    bool failDownloads = false;      // a finished download reports -1 rows
    // Polls of "finished" that a request stays unfinished for (0: finished at the first poll).
    int pollsPerRequest = 1;
    std::string localPlayerId = "G:desktop";
    std::string localPlayerName = "Desktop player";
    // Rows of each board by store id, and their total counts where they differ from the rows held.
    std::map<std::string, std::vector<StoredScore>> boards;
    std::map<std::string, int> entryCounts;
    std::set<std::string> completedAchievements;
    // What was asked, in order ("start", "authenticate", "achievement <id> <banner>", "score <id> <score>
    // <time>", "top <id> <weekOnly>", "friends <id> <weekOnly>", "surrounding <id> <rank> <weekOnly>",
    // "show achievements").
    std::vector<std::string> calls;
    int showAchievementsViews = 0;

    // A scripted reply: the next download hands out these rows and this count (which may exceed the rows, or
    // be negative) instead of the board's.
    bool useScriptedReply = false;
    std::vector<GameCenterRow> scriptedRows;
    int scriptedCount = 0;

    std::int32_t GCStart(LogDelegate log, FocusChangedDelegate focus, std::int32_t autoAuthenticate,
                         std::int32_t useRecurringLeaderboards) override;
    std::int32_t GCAuthenticate() override;
    std::int32_t GCHasAttemptedAuthentication() override { return started && hasAttempted; }
    std::int32_t GCCanAuthenticate() override { return started && canAuthenticate; }
    std::int32_t GCIsAuthenticated() override { return started && authenticated; }
    std::int32_t GCAreAchievementsReady() override { return started && authenticated && achievementsReady; }
    std::int32_t GCAreLeaderboardsReady() override { return started && authenticated && leaderboardsReady; }
    std::int32_t GCSetAchievement(const char* achievementId, std::int32_t showBanner) override;
    std::int32_t GCIsAchievementRequestFinished() override;
    std::int32_t GCGetAchievement(const char* achievementId) override {
        return completedAchievements.count(achievementId) != 0;
    }
    std::int32_t GCSetLeaderboardScore(const char* leaderboardId, std::int32_t score, std::int32_t time) override;
    std::int32_t GCRequestTopLeaderboardEntries(const char* leaderboardId, std::int32_t weekOnly) override;
    std::int32_t GCRequestFriendsLeaderboardEntries(const char* leaderboardId, std::int32_t weekOnly) override;
    std::int32_t GCRequestSurroundingLeaderboardEntries(const char* leaderboardId, std::int64_t playerRank,
                                                        std::int32_t weekOnly) override;
    std::int32_t GCGetLeaderboardEntryCount(const char* leaderboardId) override;
    std::int32_t GCIsLeaderboardRequestFinished() override;
    std::int32_t GCGetRetrievedLeaderboardEntryCount() override { return retrievedCount; }
    std::int32_t GCGetRetrievedLeaderboardEntry(std::int32_t entryIndex, const char** id, const char** name,
                                                std::int32_t* score, std::int64_t* rank, std::int32_t* context,
                                                std::int32_t* isLocal, std::int32_t* isFriend) override;
    std::int32_t GCShowAchievementsView() override;
    std::int32_t GCSupportsRecurringLeaderboards() override { return supportsRecurring; }

    bool IsStarted() const { return started; }

private:
    enum class Pending { None, Achievement, Score, Top, Friends, Surrounding };
    bool Begin(Pending kind, const std::string& boardId);
    void Complete();
    // The board's rows, best first.
    std::vector<StoredScore> Ranked(const std::string& boardId) const;

    bool started = false;
    LogDelegate logDelegate = nullptr;
    Pending pending = Pending::None;
    int pollsLeft = 0;
    std::string pendingBoard;
    std::string pendingAchievement;
    std::vector<GameCenterRow> retrieved;
    int retrievedCount = 0;
    int pendingScore = 0;
    int pendingContext = 0;
    std::int64_t pendingRank = -1;
};
