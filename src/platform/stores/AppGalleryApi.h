#pragma once
// The binding of the game's Android plug-in for AppGallery game services: four Android service objects (account,
// achievements, leaderboards, diagnostics), the store's status codes and the store ids of the daily boards (no
// other board has one). A leaderboard call for a board without a store id answers false without reaching the
// plug-in.
//
// No AppGallery is on this machine: `DesktopAppGalleryServices` is our own plug-in, a small store kept in memory,
// the running game's (a signed-in player by default) and the one tests script (sign-in, achievements, rows, the
// status code of each answer, and how many polls a task runs for). Main thread only.

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

class IAppGalleryAccountService {
public:
    virtual ~IAppGalleryAccountService() = default;
    virtual void attemptSilentSignIn() = 0;
    virtual bool isSignedIn() = 0;
    virtual bool canSignIn() = 0;
    virtual void signIn() = 0;
    virtual void signOut() = 0;
};

class IAppGalleryAchievementService {
public:
    virtual ~IAppGalleryAchievementService() = default;
    virtual bool loadAchievements() = 0;
    virtual bool areAchievementsLoaded() = 0;
    virtual void showAchievementPage() = 0;
    virtual bool isAchievementComplete(const std::string& storeId) = 0;
    virtual bool completeAchievement(const std::string& storeId) = 0;
    virtual bool isRunningTask() = 0;
};

class IAppGalleryLeaderboardService {
public:
    virtual ~IAppGalleryLeaderboardService() = default;
    virtual bool uploadScore(const std::string& storeId, int score) = 0;
    virtual bool downloadTopScores(const std::string& storeId, bool weekOnly) = 0;
    virtual bool downloadSurroundingScores(const std::string& storeId, bool weekOnly) = 0;
    virtual std::string getLeaderboardEntryName(int index) = 0;
    virtual int getLeaderboardEntryRank(int index) = 0;
    virtual int getLeaderboardEntryScore(int index) = 0;
    virtual int getLeaderboardEntryType(int index) = 0;
    virtual int getDownloadedLeaderboardEntryCount() = 0;
    virtual bool isRunningTask() = 0;
};

class IAppGalleryDiagnosticsService {
public:
    virtual ~IAppGalleryDiagnosticsService() = default;
    virtual int GetLastStatusCode() = 0;
};

struct AppGalleryServiceObjects {
    IAppGalleryAccountService* account = nullptr;
    IAppGalleryAchievementService* achievements = nullptr;
    IAppGalleryLeaderboardService* leaderboards = nullptr;
    IAppGalleryDiagnosticsService* diagnostics = nullptr;
};

namespace AppGalleryStatus {
inline constexpr int GAME_STATE_SUCCESS = 0;
inline constexpr int GAME_STATE_FAILED = -1;
inline constexpr int GAME_STATE_ERROR = 7001;
inline constexpr int GAME_STATE_NETWORK_ERROR = 7002;
inline constexpr int GAME_STATE_USER_CANCEL = 7003;
inline constexpr int GAME_STATE_USER_CANCEL_LOGIN = 7004;
inline constexpr int GAME_STATE_PARAM_ERROR = 7005;
inline constexpr int GAME_STATE_NO_SUPPORT = 7006;
inline constexpr int GAME_STATE_NOT_SUPPORT = 7010;
inline constexpr int GAME_STATE_PARAM_NULL = 7011;
inline constexpr int GAME_STATE_CALL_REPEAT = 7012;
inline constexpr int GAME_STATE_NOT_LOGIN = 7013;
inline constexpr int GAME_STATE_REALNAME_REGISTER = 7016;
inline constexpr int GAME_STATE_REGISTER_FAIL = 7017;
inline constexpr int GAME_STATE_NOT_INIT = 7018;
inline constexpr int GAME_STATE_ACCOUNT_NOT_MATCH = 7019;
inline constexpr int GAME_STATE_GAME_NOT_FOUND = 7020;
inline constexpr int GAME_STATE_REALNAME_CANCEL = 7021;
inline constexpr int GAME_STATE_REALNAME_NOT_SUPPORT = 7022;
inline constexpr int GAME_STATE_CALL_FREQUENTLY = 7023;
inline constexpr int GAME_STATE_APPGALLERY_NOT_SUPPORT = 7024;
inline constexpr int GAME_STATE_ACHIEVEMENT_NO_UPGRADE = 7200;
inline constexpr int GAME_STATE_ACHIEVEMENT_NONEXIST = 7201;
inline constexpr int GAME_STATE_ACHIEVEMENT_UNLOCKED = 7202;
inline constexpr int GAME_STATE_ACHIEVEMENT_UNLOCK_FAILED = 7203;
inline constexpr int GAME_STATE_ACHIEVEMENT_NOT_SUPPORT = 7204;
inline constexpr int GAME_STATE_RANKINGS_NOT_SUPPORT = 7205;
inline constexpr int GAME_STATE_ARCHIVE_CONFLICT_LOST = 7207;
inline constexpr int GAME_STATE_ARCHIVE_OPEN_FAILED = 7208;
inline constexpr int GAME_STATE_ARCHIVE_ADD_FAILED = 7209;
inline constexpr int GAME_STATE_ARCHIVE_DIRECTORY_FAILED = 7210;
inline constexpr int GAME_STATE_ARCHIVE_NOT_FOUND = 7211;
inline constexpr int GAME_STATE_ARCHIVE_NOT_SUPPORT = 7212;
inline constexpr int GAME_STATE_ARCHIVE_NUM_MAX_LIMIT = 7213;
inline constexpr int GAME_STATE_ARCHIVE_SIZE_MAX_LIMIT = 7214;
inline constexpr int GAME_STATE_RINGINGS_NOT_FOUND = 7215;
inline constexpr int GAME_STATE_ARCHIVE_IMAGE_NOT_SUPPORT = 7216;
inline constexpr int GAME_STATE_ARCHIVE_COMMIT_CACHED = 7217;
inline constexpr int GAME_STATE_GAMESERVICE_AUTHOR_FAILURE = 7218;
inline constexpr int GAME_STATE_ARCHIVE_NO_DRIVE = 7219;
} // namespace AppGalleryStatus

class AppGalleryApi {
public:
    // The daily boards' ids ("monday_0" .. "sunday_1") to the store's (64 upper-case hexadecimal digits).
    static const std::map<std::string, std::string>& LeaderboardIdsToAppGalleryIds();

    // The service objects must outlive the binding.
    explicit AppGalleryApi(AppGalleryServiceObjects objects) : services(objects) {}

    void AttemptSilentSignIn() { services.account->attemptSilentSignIn(); }
    bool IsSignedIn() { return services.account->isSignedIn(); }
    bool CanSignIn() { return services.account->canSignIn(); }
    void SignIn() { services.account->signIn(); }
    void SignOut() { services.account->signOut(); }
    bool LoadAchievements() { return services.achievements->loadAchievements(); }
    bool AreAchievementsLoaded() { return services.achievements->areAchievementsLoaded(); }
    bool UploadScore(const std::string& leaderboardId, int score);
    bool DownloadTopLeaderboardEntries(const std::string& leaderboardId, bool weekOnly);
    bool DownloadSurroundingEntries(const std::string& leaderboardId, bool weekOnly);
    // The row's four values (filled whatever the answer); true when the name is not empty, the rank at least 1
    // and the score at least 0. The type code: 0 global, 1 the player's own, 2 a friend's.
    bool GetLeaderboardEntry(int index, std::string& name, int& score, int& rank, int& entryType);
    int LeaderboardEntryCount() { return services.leaderboards->getDownloadedLeaderboardEntryCount(); }
    bool IsLeaderboardServiceBusy() { return services.leaderboards->isRunningTask(); }
    void ShowAchievementList() { services.achievements->showAchievementPage(); }
    bool IsAchievementComplete(const std::string& storeId) { return services.achievements->isAchievementComplete(storeId); }
    bool CompleteAchievement(const std::string& storeId) { return services.achievements->completeAchievement(storeId); }
    bool IsAchievementServiceBusy() { return services.achievements->isRunningTask(); }
    int LastStatusCode() { return services.diagnostics->GetLastStatusCode(); }

private:
    // The store id of a board, logged and empty when it has none.
    static std::string StoreId(const std::string& leaderboardId);

    AppGalleryServiceObjects services;
};

class DesktopAppGalleryServices final : public IAppGalleryAccountService,
                                        public IAppGalleryAchievementService,
                                        public IAppGalleryLeaderboardService,
                                        public IAppGalleryDiagnosticsService {
public:
    struct Row {
        std::string name;
        int score = 0;
        int rank = 0; // 0: ranked by score when handed out
        int type = 0;
    };

    // ---- The script ----
    bool signedIn = false;        // signed in at the store (a silent sign-in signs in when allowed)
    bool silentSignInSucceeds = true;
    bool signInSucceeds = true;
    bool canSignInAnswer = true;
    bool refuseTasks = false;
    bool failDownloads = false;   // a finished download reports -1 rows
    int pollsPerTask = 1;         // polls of "running" that a task stays running for
    std::string playerName = "Desktop player";
    std::map<std::string, std::vector<Row>> boards; // by store id; the player's row has type 1
    std::set<std::string> completed;
    // Status codes to report, one per finished answer (sign-in, achievement load, each task), then 0.
    std::deque<int> statusCodes;
    std::vector<std::string> calls;
    // A scripted reply for the next download, in place of the board's rows (count may differ from the rows).
    bool useScriptedReply = false;
    std::vector<Row> scriptedRows;
    int scriptedCount = 0;

    AppGalleryServiceObjects Objects() { return {this, this, this, this}; }

    void attemptSilentSignIn() override;
    bool isSignedIn() override { return signedIn; }
    bool canSignIn() override { return canSignInAnswer; }
    void signIn() override;
    void signOut() override;
    bool loadAchievements() override;
    bool areAchievementsLoaded() override;
    void showAchievementPage() override { calls.push_back("show achievements"); }
    bool isAchievementComplete(const std::string& storeId) override { return completed.count(storeId) != 0; }
    bool completeAchievement(const std::string& storeId) override;
    bool uploadScore(const std::string& storeId, int score) override;
    bool downloadTopScores(const std::string& storeId, bool weekOnly) override;
    bool downloadSurroundingScores(const std::string& storeId, bool weekOnly) override;
    std::string getLeaderboardEntryName(int index) override;
    int getLeaderboardEntryRank(int index) override;
    int getLeaderboardEntryScore(int index) override;
    int getLeaderboardEntryType(int index) override;
    int getDownloadedLeaderboardEntryCount() override { return retrievedCount; }
    // Both services share one task slot.
    bool isRunningTask() override;
    int GetLastStatusCode() override { return lastStatus; }

private:
    enum class Task { None, Achievement, Upload, Top, Surrounding };
    bool Begin(Task kind, const std::string& storeId);
    void Answer();
    const Row* RowAt(int index) const;

    Task task = Task::None;
    int pollsLeft = 0;
    std::string taskId;
    int taskScore = 0;
    bool achievementsLoading = false;
    bool achievementsLoaded = false;
    int lastStatus = 0;
    std::vector<Row> retrieved;
    int retrievedCount = 0;
};
