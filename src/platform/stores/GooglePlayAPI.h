#pragma once
// The game's wrapper around the Google Play Games services: the state the Google Play platform polls (sign-in,
// completed achievements, the rows of the last download, each board's size, whether the current requests are
// done, the profile loaded from the cloud save) and the ids of the store's boards (GPGSValues).
//
// The store itself stands behind `IGooglePlayGames`, which the wrapper drives and polls once a platform step
// (`Poll`). Without one every operation that would reach the store answers false or does nothing and the state
// keeps its first values. `DesktopGooglePlayGames` is our own store, kept in memory: the running game's (a
// signed-in player by default) and the one tests script (sign-in, achievements, boards, refusals, failures and
// how many polls an answer takes). Its downloads come back through `AddScore`, as the store's score records; its
// cloud saves are kept in memory and read at once.
// Main thread only.

#include "platform/PlatformLeaderboard.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// One score record of the store.
struct GooglePlayScore {
    std::string userId;
    std::string userName;
    int value = 0;
    int rank = 0;
    std::string metadata; // the daily challenge id posted with the score, or empty
};

class IGooglePlayGames {
public:
    virtual ~IGooglePlayGames() = default;
    virtual bool Initialize() = 0;
    // Starts a sign-in; its answer comes from PollAuthentication.
    virtual bool BeginAuthentication(bool silent) = 0;
    // None while the sign-in is still under way.
    virtual std::optional<bool> PollAuthentication() = 0;
    virtual void SignOut() = 0;
    // None while the achievements are still loading; else the completed store ids.
    virtual bool BeginLoadAchievements() = 0;
    virtual std::optional<std::set<std::string>> PollAchievements() = 0;
    virtual bool BeginSetAchievement(const std::string& storeId) = 0;
    virtual bool BeginSetScore(const std::string& storeBoardId, int score, const std::string& metadata) = 0;
    virtual bool BeginDownload(const std::string& storeBoardId, bool weekOnly, bool topScores, bool friends) = 0;
    // Whether the started achievement or leaderboard work is over.
    virtual bool PollAchievementRequest() = 0;
    virtual bool PollLeaderboardRequest() = 0;
    // The finished download: its records (the player's own first, as the store reports it, when it has one),
    // whether it failed, and the board's size.
    struct Download {
        bool failed = false;
        std::optional<GooglePlayScore> player;
        std::vector<GooglePlayScore> scores;
        std::uint64_t boardSize = 0;
    };
    virtual Download TakeDownload() = 0;
    virtual std::string LocalUserId() = 0;
    // The signed-in player's cloud save of that name: none when there is none (or no cloud save at all).
    virtual std::optional<std::vector<std::uint8_t>> ReadSavedGame(const std::string& name) {
        (void)name;
        return std::nullopt;
    }
    // Replaces the save; false when the store did not take it.
    virtual bool WriteSavedGame(const std::string& name, const std::vector<std::uint8_t>& data) {
        (void)name;
        (void)data;
        return false;
    }
};

class GooglePlayAPI {
public:
    static constexpr const char* saveGameFileName = "profile.json";

    // The store (not owned; may be null: no store connection).
    explicit GooglePlayAPI(IGooglePlayGames* connection = nullptr) : store(connection) {}

    bool AreAchievementsAvailable() const { return _areAchievementsLoaded; }
    bool AreLeaderboardsAvailable() const { return !_leaderboardEntries.empty(); }
    bool Initialize(bool isDebug);
    bool CanAuthenticate() const { return _isInitialized; }
    bool IsAuthenticated() const { return _isAuthenticated; }
    bool Authenticate(bool silent, std::function<void(bool)> callback);
    void SignOut();
    void ShowAchievementUI(std::function<void()> callbackOnClose);
    void LoadAchievements();
    bool IsAchievementComplete(const std::string& achievementID) const;
    bool IsCloudDataSynced() const { return _isCloudSynced; }
    bool IsCloudReady() const { return _isAuthenticated; }
    bool SetLeaderboardScore(const std::string& leaderboardId, int score, int time, const std::string& metadata);
    // The store's id of a game's board ("london_extreme" -> GPGSValues' "LONDON_EXTREME"); empty when none.
    std::string GetLeaderboardPlatformId(const std::string& leaderboardId) const;
    bool RequestLocalLeaderboardEntry(const std::string& leaderboardId, bool weekOnly);
    bool RequestLeaderboardEntries(const std::string& leaderboardId, bool weekOnly, bool topScores,
                                   LeaderboardEntryType entryType);
    // One store record into the downloaded rows (see the platform's reading of them).
    bool AddScore(const std::optional<GooglePlayScore>& score, const std::string& userName, LeaderboardEntryType type,
                  bool ignoreRank);
    bool SetAchievement(const std::string& achievementID);
    bool IsAchievementRequestComplete() const { return _isAchievementRequestComplete; }
    bool IsLeaderboardRequestComplete() const { return _isLeaderboardRequestComplete; }
    int DownloadedLeaderboardEntryCount() const { return downloadFailed ? -1 : static_cast<int>(_leaderboardEntries.size()); }
    std::optional<PlatformLeaderboardStoreRow> GetDownloadedLeaderboardEntry(int index) const;
    const std::optional<PlatformLeaderboardStoreRow>& DownloadedPlayerLeaderboardEntry() const {
        return _playerLeaderboardEntry;
    }
    std::uint64_t GetLeaderboardSize(const std::string& id) const;
    void ResetLeaderboardEntries();
    void LoadGameData();
    const std::optional<std::vector<std::uint8_t>>& GetDataLoadedFromCloud() const { return _dataLoaded; }
    // Hands the bytes to the store's save named saveGameFileName (nothing without a store or a sign-in).
    void WriteFileToCloud(const std::vector<std::uint8_t>& data);
    void DeleteFileFromCloud() {}

    // Hands on what the store finished since the last step.
    void Poll();

private:
    IGooglePlayGames* store;
    bool _isInitialized = false;
    std::set<std::string> _completedAchievements;
    bool _areAchievementsLoaded = false;
    bool _isAuthenticated = false;
    std::vector<PlatformLeaderboardStoreRow> _leaderboardEntries;
    std::optional<PlatformLeaderboardStoreRow> _playerLeaderboardEntry;
    std::set<std::string> _leaderboardUsers;
    std::map<std::string, std::uint64_t> _leaderboardsSize;
    bool _isAchievementRequestComplete = true;
    bool _isLeaderboardRequestComplete = true;
    bool _isCloudSynced = false;
    std::optional<std::vector<std::uint8_t>> _dataLoaded;

    std::function<void(bool)> authenticationCallback;
    bool loadingAchievements = false;
    bool achievementPending = false;
    bool leaderboardPending = false;
    bool downloadPending = false;
    bool downloadFailed = false;
    std::string downloadBoard;
    std::string pendingAchievementId;
    LeaderboardEntryType downloadType = LeaderboardEntryType::GLOBAL;
};

namespace GPGSValues {
// The game's board names in upper case to the store's ids, in the store console's order (80 rows).
const std::vector<std::pair<std::string, std::string>>& Leaderboards();
// The store id of a name; empty when the table has none.
std::string Find(const std::string& upperCaseName);
} // namespace GPGSValues

class DesktopGooglePlayGames final : public IGooglePlayGames {
public:
    // ---- The script ----
    bool initializes = true;
    bool signInSucceeds = true;
    bool refuseStarts = false;
    bool failDownloads = false;
    int pollsPerRequest = 1; // polls an answer (sign-in, load, request) stays pending for
    std::string localUserId = "g-desktop";
    std::string localUserName = "Desktop player";
    // Each board's records by store id (rank follows the order of the score, best first).
    std::map<std::string, std::vector<GooglePlayScore>> boards;
    std::set<std::string> friends;
    std::set<std::string> completed;
    // A scripted reply for the next download, in place of the board's records.
    std::optional<Download> scriptedDownload;
    std::vector<std::string> calls;
    // The players' cloud saves by name, kept for the run.
    std::map<std::string, std::vector<std::uint8_t>> savedGames;

    bool Initialize() override { return initializes; }
    bool BeginAuthentication(bool silent) override;
    std::optional<bool> PollAuthentication() override;
    void SignOut() override { calls.push_back("sign out"); }
    bool BeginLoadAchievements() override;
    std::optional<std::set<std::string>> PollAchievements() override;
    bool BeginSetAchievement(const std::string& storeId) override;
    bool BeginSetScore(const std::string& storeBoardId, int score, const std::string& metadata) override;
    bool BeginDownload(const std::string& storeBoardId, bool weekOnly, bool topScores, bool friendsOnly) override;
    bool PollAchievementRequest() override;
    bool PollLeaderboardRequest() override;
    Download TakeDownload() override;
    std::string LocalUserId() override { return localUserId; }
    std::optional<std::vector<std::uint8_t>> ReadSavedGame(const std::string& name) override;
    bool WriteSavedGame(const std::string& name, const std::vector<std::uint8_t>& data) override;

private:
    bool Tick(int& polls);
    std::vector<GooglePlayScore> Ranked(const std::string& board) const;

    int authPolls = -1;
    int achievementLoadPolls = -1;
    int achievementPolls = -1;
    int leaderboardPolls = -1;
    std::string pendingAchievement;
    std::string pendingBoard;
    int pendingScore = 0;
    std::string pendingMetadata;
    bool pendingIsScore = false;
    bool pendingTop = true;
    bool pendingFriends = false;
    Download finished;
};
