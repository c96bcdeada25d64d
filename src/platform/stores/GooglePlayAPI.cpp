/*
 * Runs Google Play sign-in, achievements, leaderboards and one cloud save over a store interface,
 * and supplies an in-memory desktop store behind it. Requests are only begun by the calling
 * methods; Poll has to be called repeatedly to collect answers, update the cached results and
 * raise the completion flags. Score uploads and downloads share one pending slot and one
 * completion flag, and each accepted download replaces the rows of the last. The desktop store
 * counts down polls before it answers, so callers meet the same delay between beginning and
 * finishing. Saved games are the exception, being read and written at once.
 */
#include "platform/stores/GooglePlayAPI.h"

#include "base/Debug.h"
#include "base/Format.h"

#include <algorithm>
#include <cctype>

namespace {

// Text of a row for the log; the date is left blank because the row has none to print.
std::string RowText(const PlatformLeaderboardStoreRow& row) {
    return Veldra::FormatV("[LeaderboardEntry: Name={0}, Type={1}, Score={2}, Rank={3}, Date=, DailyChallengeId={4}]",
                           row.row.name, row.row.type, row.row.score, row.row.rank,
                           row.dailyChallengeId.value_or(""));
}

} // namespace

// The flag is ignored. Without a store the result is false, and Authenticate then refuses to
// begin.
bool GooglePlayAPI::Initialize(bool) {
    _isInitialized = store != nullptr && store->Initialize();
    return _isInitialized;
}

// True means that the sign-in has begun; its outcome comes through the callback, from Poll. The
// callback must not be empty, because Poll asks for the answer only while one is held. When the
// start is refused, the callback is dropped without being called.
bool GooglePlayAPI::Authenticate(bool silent, std::function<void(bool)> callback) {
    if (store == nullptr || !_isInitialized || !store->BeginAuthentication(silent)) {
        return false;
    }
    authenticationCallback = std::move(callback);
    return true;
}

void GooglePlayAPI::SignOut() {
    if (store != nullptr) {
        store->SignOut();
    }
    // Everything learned about the player is forgotten here, so that the next one to sign in does
    // not inherit completed achievements or a loaded save.
    _isAuthenticated = false;
    _isAchievementRequestComplete = false;
    _isLeaderboardRequestComplete = false;
    _dataLoaded.reset();
    _isCloudSynced = false;
    _completedAchievements.clear();
    _areAchievementsLoaded = false;
}

void GooglePlayAPI::ShowAchievementUI(std::function<void()> callbackOnClose) {
    // Our store has no page of its own to show: it is closed as soon as it opens.
    if (store != nullptr && callbackOnClose) {
        callbackOnClose();
    }
}

// The previous set stays in use until Poll receives the new one and replaces it.
void GooglePlayAPI::LoadAchievements() {
    Veldra::Debug::Log("GooglePlay: Loading achievements.");
    if (store != nullptr && _isAuthenticated && store->BeginLoadAchievements()) {
        loadingAchievements = true;
    }
}

// False also means not known yet: until a load has finished, even an achievement set in this
// session reads as incomplete.
bool GooglePlayAPI::IsAchievementComplete(const std::string& achievementID) const {
    return _areAchievementsLoaded && _completedAchievements.count(achievementID) != 0;
}

// The table is keyed in upper case, so "berlin" and "BERLIN" find the same board. An unknown name
// gives an empty id, which the request methods treat as a refusal.
std::string GooglePlayAPI::GetLeaderboardPlatformId(const std::string& leaderboardID) const {
    if (store == nullptr) {
        return {};
    }
    std::string upper = leaderboardID;
    // The character is taken as unsigned because toupper is undefined for negative values other
    // than EOF.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return GPGSValues::Find(upper);
}

// The integer argument is ignored; what should accompany the score goes in metadata, which
// AddScore later returns as the row's daily challenge id.
bool GooglePlayAPI::SetLeaderboardScore(const std::string& leaderboardId, int score, int, const std::string& metadata) {
    const std::string storeId = GetLeaderboardPlatformId(leaderboardId);
    if (store == nullptr || !_isAuthenticated || storeId.empty() || !store->BeginSetScore(storeId, score, metadata)) {
        return false;
    }
    // State changes only after the store has accepted the score, so a refused start leaves the
    // previous result readable. Clearing downloadPending keeps Poll from taking a download when
    // this upload completes.
    _isLeaderboardRequestComplete = false;
    leaderboardPending = true;
    downloadPending = false;
    return true;
}

// There is no separate request for the player's own entry; Poll picks it up from each successful
// download.
bool GooglePlayAPI::RequestLocalLeaderboardEntry(const std::string&, bool) {
    return false;
}

bool GooglePlayAPI::RequestLeaderboardEntries(const std::string& leaderboardId, bool weekOnly, bool topScores,
                                              LeaderboardEntryType entryType) {
    if (!_isAuthenticated) {
        Veldra::Debug::Log(
            "GooglePlay: Ignoring RequestLeaderboardEntries({0}, {1}) because the player is not authenticated.",
            leaderboardId, weekOnly);
        return false;
    }
    const std::string storeId = GetLeaderboardPlatformId(leaderboardId);
    if (store == nullptr || storeId.empty() ||
        !store->BeginDownload(storeId, weekOnly, topScores, entryType == LeaderboardEntryType::FRIEND)) {
        return false;
    }
    // The old rows go only once the new download is accepted. They must go before its scores
    // arrive, since AddScore would take players still listed for duplicates.
    ResetLeaderboardEntries();
    downloadFailed = false;
    _isLeaderboardRequestComplete = false;
    leaderboardPending = true;
    downloadPending = true;
    // Keeps the game's name for the board, not the store's id, because GetLeaderboardSize is asked
    // by that name.
    downloadBoard = leaderboardId;
    downloadType = entryType;
    return true;
}

// Adds one score to the downloaded rows, at most one row per user id, and returns whether the rows
// changed or a rank update was made. A repeated user is dropped, except that a ranked score can
// fill in a local row that was added without a rank.
bool GooglePlayAPI::AddScore(const std::optional<GooglePlayScore>& score, const std::string& userName,
                             LeaderboardEntryType type, bool ignoreRank) {
    if (!score) {
        Veldra::Debug::Log("GooglePlay: Ignoring null score of expected type {0}.", type);
        return false;
    }
    // A value or rank of 0 is taken as no score, so such an entry never becomes a row.
    if (score->value == 0 || score->rank == 0) {
        Veldra::Debug::Log("GooglePlay: Ignoring score with value {0} and rank {1}.", score->value, score->rank);
        return false;
    }
    if (_leaderboardUsers.count(score->userId) == 0) {
        // With ignoreRank the row gets rank -1, which marks it as still waiting for a real one.
        // Empty metadata becomes no daily challenge id rather than an empty one.
        PlatformLeaderboardStoreRow row{PlatformLeaderboardRow{userName, type, score->value, ignoreRank ? -1 : score->rank},
                                        score->userId,
                                        score->metadata.empty() ? std::nullopt : std::optional(score->metadata)};
        Veldra::Debug::Log("GooglePlay: Adding {0}.", RowText(row));
        _leaderboardEntries.push_back(std::move(row));
        _leaderboardUsers.insert(score->userId);
        return true;
    }
    const bool hasUnrankedLocal =
        std::any_of(_leaderboardEntries.begin(), _leaderboardEntries.end(), [](const PlatformLeaderboardStoreRow& r) {
            return r.row.type == LeaderboardEntryType::LOCAL && r.row.rank < 0;
        });
    // Say the local row was added with score 500 and rank -1, and the same user comes again with
    // rank 12: the row becomes rank 12 and keeps its score of 500. Only the rank is taken over,
    // and only by the first unranked local row.
    if (type == LeaderboardEntryType::LOCAL && score->rank > 0 && hasUnrankedLocal) {
        Veldra::Debug::Log("GooglePlay: Attempting to update local player's rank to {0}.", score->rank);
        bool updated = false;
        for (PlatformLeaderboardStoreRow& row : _leaderboardEntries) {
            if (row.row.type != LeaderboardEntryType::LOCAL) {
                continue;
            }
            Veldra::Debug::Log(
                "GooglePlay: Found existing local score with value {0}, replacing it with this one (value {1}, rank "
                "{2}).",
                row.row.score, score->value, score->rank);
            if (!updated && row.row.rank < 0) {
                row.row.rank = score->rank;
                updated = true;
            }
        }
        return true;
    }
    Veldra::Debug::Log("GooglePlay: Ignoring score with duplicate user id {0}.", score->userId);
    return false;
}

bool GooglePlayAPI::SetAchievement(const std::string& achievementID) {
    if (store == nullptr || !_isAuthenticated || achievementID.empty() || !store->BeginSetAchievement(achievementID)) {
        return false;
    }
    // Cleared once the store has accepted the request, so a completion left from an earlier
    // achievement is not read as this one's.
    _isAchievementRequestComplete = false;
    achievementPending = true;
    pendingAchievementId = achievementID;
    return true;
}

// Returns a copy, which stays valid when the next download clears the rows; an index outside them
// gives no value.
std::optional<PlatformLeaderboardStoreRow> GooglePlayAPI::GetDownloadedLeaderboardEntry(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= _leaderboardEntries.size()) {
        return std::nullopt;
    }
    return _leaderboardEntries[static_cast<std::size_t>(index)];
}

// Gives the size from the last successful download of that board, or 0 if there was none, so 0
// does not prove that the board is empty.
std::uint64_t GooglePlayAPI::GetLeaderboardSize(const std::string& id) const {
    auto size = _leaderboardsSize.find(id);
    return size == _leaderboardsSize.end() ? 0 : size->second;
}

void GooglePlayAPI::ResetLeaderboardEntries() {
    _leaderboardEntries.clear();
    _leaderboardUsers.clear();
    _playerLeaderboardEntry.reset();
}

void GooglePlayAPI::LoadGameData() {
    Veldra::Debug::Log("GooglePlay: Attempting to load saved game from the cloud.");
    // Our stores answer at once: the save, or nothing found.
    _dataLoaded.reset();
    if (store != nullptr && _isAuthenticated) {
        _dataLoaded = store->ReadSavedGame(saveGameFileName);
    }
    // Set even when no save was found or nobody is signed in: it says that the attempt is over,
    // while _dataLoaded tells whether there is a save.
    _isCloudSynced = true;
}

void GooglePlayAPI::WriteFileToCloud(const std::vector<std::uint8_t>& data) {
    if (store != nullptr && _isAuthenticated && !store->WriteSavedGame(saveGameFileName, data)) {
        Veldra::Debug::LogWarning("GooglePlay: The store did not take the cloud save.");
    }
}

// Collects the answers to whatever is pending; without these calls no request ever completes. Each
// part is guarded by its own pending state, so one poll can finish a sign-in, an achievement and a
// leaderboard request together.
void GooglePlayAPI::Poll() {
    if (store == nullptr) {
        return;
    }
    if (authenticationCallback) {
        if (const std::optional<bool> result = store->PollAuthentication()) {
            _isAuthenticated = *result;
            // The callback is moved out and the member cleared before the call, so a callback that
            // calls Authenticate again keeps its new callback. The explicit clearing is needed
            // because a moved-from std::function may still hold something.
            std::function<void(bool)> callback = std::move(authenticationCallback);
            authenticationCallback = nullptr;
            callback(*result);
        }
    }
    if (loadingAchievements) {
        if (std::optional<std::set<std::string>> completed = store->PollAchievements()) {
            _completedAchievements = std::move(*completed);
            _areAchievementsLoaded = true;
            loadingAchievements = false;
        }
    }
    if (achievementPending && store->PollAchievementRequest()) {
        achievementPending = false;
        // The finished achievement is added to the local set directly, so it counts as complete
        // without another load.
        _completedAchievements.insert(pendingAchievementId);
        _isAchievementRequestComplete = true;
    }
    if (leaderboardPending && store->PollLeaderboardRequest()) {
        leaderboardPending = false;
        if (downloadPending) {
            downloadPending = false;
            IGooglePlayGames::Download download = store->TakeDownload();
            downloadFailed = download.failed;
            // A failed download adds no rows and leaves the stored board size alone; it still
            // completes below, with downloadFailed telling the two outcomes apart.
            if (!download.failed) {
                const std::string me = store->LocalUserId();
                for (const GooglePlayScore& score : download.scores) {
                    // The local player is recognised by user id and marked LOCAL even in a friends
                    // download; everyone else gets the type the request named.
                    AddScore(score, score.userName,
                             score.userId == me ? LeaderboardEntryType::LOCAL : downloadType, false);
                }
                // Kept apart from the rows, so the player's standing is known even when the
                // downloaded rows do not reach it.
                if (download.player) {
                    _playerLeaderboardEntry = PlatformLeaderboardStoreRow{
                        PlatformLeaderboardRow{download.player->userName, LeaderboardEntryType::LOCAL,
                                               download.player->value, download.player->rank},
                        download.player->userId,
                        download.player->metadata.empty() ? std::nullopt
                                                          : std::optional(download.player->metadata)};
                }
                _leaderboardsSize[downloadBoard] = download.boardSize;
            }
        }
        // Raised last, after the rows, the player's entry and the size are in place, so whoever
        // sees the flag can read them.
        _isLeaderboardRequestComplete = true;
    }
}

// ---- The store's board ids ----

const std::vector<std::pair<std::string, std::string>>& GPGSValues::Leaderboards() {
    // Built on first use and kept for the life of the program, so the returned reference stays
    // valid.
    static const std::vector<std::pair<std::string, std::string>> table = [] {
        const char* const cities[] = {"AUCKLAND", "BERLIN", "CAIRO", "HONG_KONG", "LONDON", "MELBOURNE", "MONTREAL",
                                      "NEW_YORK_CITY", "OSAKA", "PARIS", "SAINT_PETERSBURG", "SAO_PAULO",
                                      "SAN_FRANCISCO", "SEOUL", "SHANGHAI", "WASHINGTON_DC", "ISTANBUL", "MUMBAI",
                                      "STOCKHOLM", "SINGAPORE", "PARIS_1937", "LONDON_1960", "NEW_YORK_CITY_1972",
                                      "GUANGZHOU", "BARCELONA", "SANTIAGO", "LAGOS", "CHICAGO", "CHONGQING",
                                      "BUDAPEST", "ADDIS_ABABA", "NANJING", "TASHKENT"};
        const char* const days[] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};
        std::vector<std::string> names;
        for (const char* city : cities) {
            names.emplace_back(city);
        }
        for (const char* city : cities) {
            names.push_back(std::string(city) + "_EXTREME");
        }
        for (int week = 0; week < 2; ++week) {
            for (const char* day : days) {
                names.push_back(std::string(day) + "_" + std::to_string(week));
            }
        }
        // The store console issues the ids; these are our desktop store's, of the console's shape (a shared
        // 16-character stem and a serial).
        std::vector<std::pair<std::string, std::string>> rows;
        // The serial follows the position in names: the 33 cities take 100 to 132, their
        // "_EXTREME" boards 133 to 165, and the two weeks of days 166 to 179. BERLIN is 101,
        // BERLIN_EXTREME 134 and MONDAY_0 166. Inserting a city in the list shifts the serials
        // after it, which detaches scores stored under the old ids.
        for (std::size_t i = 0; i < names.size(); ++i) {
            rows.emplace_back(names[i], "QuelmirDesktopGP" + std::to_string(100 + i));
        }
        return rows;
    }();
    return table;
}

// The match is exact, so the caller has to convert the name to upper case first, as
// GetLeaderboardPlatformId does.
std::string GPGSValues::Find(const std::string& upperCaseName) {
    for (const auto& [name, id] : Leaderboards()) {
        if (name == upperCaseName) {
            return id;
        }
    }
    return {};
}

// ---- The desktop store ----

bool DesktopGooglePlayGames::Tick(int& polls) {
    if (polls < 0) {
        return false;
    }
    if (polls > 0) {
        --polls;
        return false;
    }
    polls = -1;
    return true;
}

// Silent or not changes only the recorded call; the answer is the same either way.
bool DesktopGooglePlayGames::BeginAuthentication(bool silent) {
    calls.push_back(silent ? "sign in silently" : "sign in");
    authPolls = pollsPerRequest;
    return true;
}

std::optional<bool> DesktopGooglePlayGames::PollAuthentication() {
    if (!Tick(authPolls)) {
        return std::nullopt;
    }
    // The outcome is read when the answer falls due, so a change to signInSucceeds after the
    // request began still counts.
    return signInSucceeds;
}

bool DesktopGooglePlayGames::BeginLoadAchievements() {
    calls.push_back("load achievements");
    achievementLoadPolls = pollsPerRequest;
    return true;
}

std::optional<std::set<std::string>> DesktopGooglePlayGames::PollAchievements() {
    if (!Tick(achievementLoadPolls)) {
        return std::nullopt;
    }
    return completed;
}

bool DesktopGooglePlayGames::BeginSetAchievement(const std::string& storeId) {
    // Recorded before the refusal is tested, so refused starts are listed in calls too; scores and
    // downloads do the same.
    calls.push_back("achievement " + storeId);
    if (refuseStarts) {
        return false;
    }
    pendingAchievement = storeId;
    achievementPolls = pollsPerRequest;
    return true;
}

bool DesktopGooglePlayGames::BeginSetScore(const std::string& storeBoardId, int score, const std::string& metadata) {
    calls.push_back("score " + storeBoardId + " " + std::to_string(score) + " " + metadata);
    if (refuseStarts) {
        return false;
    }
    // Uploads and downloads share the pending fields and the countdown, so beginning another
    // before this one is finished replaces it.
    pendingIsScore = true;
    pendingBoard = storeBoardId;
    pendingScore = score;
    pendingMetadata = metadata;
    leaderboardPolls = pollsPerRequest;
    return true;
}

// The week restriction shows only in the recorded call; the rows returned are not filtered by it.
bool DesktopGooglePlayGames::BeginDownload(const std::string& storeBoardId, bool weekOnly, bool topScores,
                                           bool friendsOnly) {
    calls.push_back(std::string(topScores ? "top " : "surrounding ") + (friendsOnly ? "friends " : "") + storeBoardId +
                    (weekOnly ? " week" : ""));
    if (refuseStarts) {
        return false;
    }
    pendingIsScore = false;
    pendingBoard = storeBoardId;
    pendingTop = topScores;
    pendingFriends = friendsOnly;
    leaderboardPolls = pollsPerRequest;
    return true;
}

bool DesktopGooglePlayGames::PollAchievementRequest() {
    if (!Tick(achievementPolls)) {
        return false;
    }
    // The achievement joins the completed set only now, when its request falls due, so a load that
    // answers earlier does not include it.
    completed.insert(pendingAchievement);
    return true;
}

// Returns a sorted copy and leaves the stored board untouched; an unknown board gives no rows and
// is not created. Ranks are positions, so ties get different ones in their stored order: values
// 50, 80, 80 become 80 at rank 1, 80 at rank 2 and 50 at rank 3.
std::vector<GooglePlayScore> DesktopGooglePlayGames::Ranked(const std::string& board) const {
    auto found = boards.find(board);
    std::vector<GooglePlayScore> rows = found == boards.end() ? std::vector<GooglePlayScore>() : found->second;
    std::stable_sort(rows.begin(), rows.end(),
                     [](const GooglePlayScore& a, const GooglePlayScore& b) { return a.value > b.value; });
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].rank = static_cast<int>(i + 1);
    }
    return rows;
}

bool DesktopGooglePlayGames::PollLeaderboardRequest() {
    if (!Tick(leaderboardPolls)) {
        return false;
    }
    if (pendingIsScore) {
        // Indexing the map creates the board on its first score.
        std::vector<GooglePlayScore>& rows = boards[pendingBoard];
        auto mine = std::find_if(rows.begin(), rows.end(),
                                 [&](const GooglePlayScore& s) { return s.userId == localUserId; });
        if (mine == rows.end()) {
            // The rank is stored as 0 because Ranked works it out afresh at each download.
            rows.push_back({localUserId, localUserName, pendingScore, 0, pendingMetadata});
        } else if (pendingScore > mine->value) {
            mine->value = pendingScore;
            mine->metadata = pendingMetadata;
        }
        return true;
    }
    // A scripted download is handed out once in place of the computed one, and failDownloads does
    // not affect it.
    if (scriptedDownload) {
        finished = *scriptedDownload;
        scriptedDownload.reset();
        return true;
    }
    finished = Download();
    finished.failed = failDownloads;
    const std::vector<GooglePlayScore> ranked = Ranked(pendingBoard);
    finished.boardSize = ranked.size();
    std::size_t first = 0;
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        if (ranked[i].userId == localUserId) {
            finished.player = ranked[i];
            // A surrounding download starts five places above the player: at index 12, rank 13, it
            // starts at index 7 and returns ranks 8 to 17 if there are that many. The test keeps
            // the unsigned subtraction from wrapping for the top places. A player who is not on
            // the board leaves first at 0, which gives the top rows.
            first = pendingTop ? 0 : (i > 5 ? i - 5 : 0);
        }
    }
    // The limit of ten counts accepted rows, so a friends download reads past strangers further
    // down the board. The rows keep their rank on the whole board, not among friends.
    for (std::size_t i = first; i < ranked.size() && finished.scores.size() < 10; ++i) {
        const GooglePlayScore& s = ranked[i];
        if (pendingFriends && s.userId != localUserId && friends.count(s.userId) == 0) {
            continue;
        }
        finished.scores.push_back(s);
    }
    return true;
}

// Hands the result over and leaves an empty one behind, so a second call does not return the same
// scores again.
IGooglePlayGames::Download DesktopGooglePlayGames::TakeDownload() {
    Download taken = std::move(finished);
    finished = Download();
    return taken;
}

// No value means that there is no such save, which differs from a save that exists with no bytes.
std::optional<std::vector<std::uint8_t>> DesktopGooglePlayGames::ReadSavedGame(const std::string& name) {
    auto save = savedGames.find(name);
    if (save == savedGames.end()) {
        return std::nullopt;
    }
    return save->second;
}

// Replaces any earlier save of that name as a whole.
bool DesktopGooglePlayGames::WriteSavedGame(const std::string& name, const std::vector<std::uint8_t>& data) {
    savedGames[name] = data;
    return true;
}
