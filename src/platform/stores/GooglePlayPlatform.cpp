/*
 * Connects the game's leaderboards, achievements and cloud profile to Google Play through the
 * `api` wrapper. Start attempts a silent sign-in, and Update then carries the work on: it polls
 * the wrapper, turns its sign-in state into the leaderboard state, runs the syncs that follow a
 * sign-in and moves the request queue along. Score and achievement calls only queue a request; its
 * outcome is settled later in StartRequest and FinishRequest, and downloaded rows go through
 * ArrangeDownloadedRows before they reach the board. The sign-in callback and Disconnect leave the
 * leaderboard state alone and set forceStatusCheck, which Update acts on.
 */
#include "platform/stores/GooglePlayPlatform.h"

#include "platform/SharedServices.h"

#include "base/Debug.h"
#include "base/Format.h"
#include "engine/Preferences.h"

#include <algorithm>
#include <limits>

namespace {

// For log messages. The date stays blank because the store's score records carry none, and a row
// without a challenge id prints an empty one.
std::string RowText(const PlatformLeaderboardStoreRow& row) {
    return Veldra::FormatV("[LeaderboardEntry: Name={0}, Type={1}, Score={2}, Rank={3}, Date=, DailyChallengeId={4}]",
                           row.row.name, row.row.type, row.row.score, row.row.rank,
                           row.dailyChallengeId.value_or(""));
}

// Tells whether the player's own row is already among the rows, so that it is not added a second
// time.
bool AnyLocal(const std::vector<PlatformLeaderboardStoreRow>& rows) {
    return std::any_of(rows.begin(), rows.end(),
                       [](const PlatformLeaderboardStoreRow& r) { return r.row.type == LeaderboardEntryType::LOCAL; });
}

} // namespace

const char* GooglePlayPlatform::TypeName(RequestType type) {
    switch (type) {
    case RequestType::UploadScore:
        return "UploadScore";
    case RequestType::DownloadLocalScore:
        return "DownloadLocalScore";
    case RequestType::DownloadTopScores:
        return "DownloadTopScores";
    case RequestType::DownloadFriendScores:
        return "DownloadFriendScores";
    case RequestType::DownloadSurroundingScores:
        return "DownloadSurroundingScores";
    case RequestType::SetAchievement:
        return "SetAchievement";
    }
    // Reached only by a value that matches no enumerator. The switch has no default, so a compiler
    // with switch warnings on can point out a request type that was added without a name.
    return "Unknown";
}

// `api` takes the store pointer from the `options` member, since the parameter has been moved from
// by then. Members are initialised in the order of their declaration, so `options` has to be
// declared before `api`.
GooglePlayPlatform::GooglePlayPlatform(AndroidPlatform::Services android, Options platformOptions,
                                       StoreServices storeServices)
    : AndroidPlatform(std::move(android)), options(std::move(platformOptions)), services(std::move(storeServices)),
      api(options.store) {}

GooglePlayPlatform::~GooglePlayPlatform() = default;

// Returns whether the wrapper initialised. The answer is kept in `started`, and without it Update
// does nothing.
bool GooglePlayPlatform::Start() {
    AndroidPlatform::Start();
    SetId("googleplay");
    SetHistogramPlatformId("arcade");
    // The setting's link stands until the studio's rate-link document gives another.
    SetRateURL(options.storePageUrl);
    PlatformServices::UpdateRateURL(*this);
    // The store services run once the wrapper is initialised (never without a store connection).
    started = api.Initialize(false);
    SetLeaderboardState(PlatformLeaderboardState::NotAvailable);
    if (started) {
        // An automatic sign-in, which Connect skips when the stored preference says the player is
        // to stay signed out.
        Connect(true);
    }
    return started;
}

void GooglePlayPlatform::Update() {
    if (!started) {
        return;
    }
    api.Poll();
    // A negative time means that no check is due. The time is set when the achievements screen
    // closes; if the wrapper is no longer signed in by then, Disconnect brings the stored
    // preference and the sync flags into line.
    if (disconnectionCheckAt >= 0.0 && services.Now() >= disconnectionCheckAt) {
        disconnectionCheckAt = -1.0;
        if (!api.IsAuthenticated()) {
            Disconnect();
        }
    }
    const bool initialized = api.CanAuthenticate();
    const bool authenticated = api.IsAuthenticated();
    // The state is worked out again only on a change or when forced. A failed sign-in changes
    // neither value, so without the forced check the boards would stay at WaitingOnInitialization
    // instead of moving to NotLoggedIn.
    if (forceStatusCheck || authenticated != isAvailable || initialized != canAuthenticate) {
        forceStatusCheck = false;
        isAvailable = authenticated;
        canAuthenticate = initialized;
        SetLeaderboardState(authenticated      ? PlatformLeaderboardState::Available
                            : isAuthenticating ? PlatformLeaderboardState::WaitingOnInitialization
                            : initialized      ? PlatformLeaderboardState::NotLoggedIn
                                               : PlatformLeaderboardState::NotAvailable);
    }
    // Runs once for each successful sign-in, as soon as the achievements have loaded; the sign-in
    // callback and Disconnect clear the flag.
    if (!hasSyncedProfile && api.AreAchievementsAvailable()) {
        if (services.checkPlatformIsSupported) {
            services.checkPlatformIsSupported(PlatformId);
        }
        if (services.syncAchievements) {
            services.syncAchievements();
        }
        hasSyncedProfile = true;
    }
    // Leaderboards count as available once a download has left at least one row in the wrapper, so
    // this waits for the first download with rows and not merely for the sign-in.
    if (!hasSyncedHighScores && api.AreLeaderboardsAvailable()) {
        if (services.syncHighScores) {
            services.syncHighScores();
        }
        hasSyncedHighScores = true;
    }
    UpdateCloudProfile();
    // Finishing comes before starting, so a request that ends in this step can make room for the
    // next one in the same step.
    if (queue.FinishCurrent(*this)) {
        Veldra::Debug::Log("GooglePlay: Finished request, ready to begin the next one.");
    }
    queue.StartNext(*this, [this] { return api.AreAchievementsAvailable(); });
    AndroidPlatform::Update();
}

// Works over two calls: the first starts the load, the next reads what it brought and closes the
// matter until hasSyncedCloud is cleared again. Having no data at the second call counts as having
// no cloud save.
void GooglePlayPlatform::UpdateCloudProfile() {
    if (hasSyncedCloud || !api.IsAuthenticated()) {
        return;
    }
    if (!isCloudLoading) {
        isCloudLoading = true;
        api.LoadGameData();
        return;
    }
    if (const std::optional<std::vector<std::uint8_t>>& data = api.GetDataLoadedFromCloud()) {
        // A cloud save is taken as proof that the player has played before, which CanGameStart
        // uses to let them in.
        _hasAlreadyPlayed = true;
        if (options.profile.mergeCloudProfile) {
            options.profile.mergeCloudProfile(*data);
        }
        // Saved after the merge, so that what is written includes the cloud's progress.
        if (options.profile.saveProfile) {
            options.profile.saveProfile();
        }
    } else {
        _hasAlreadyPlayed = false;
    }
    isCloudLoading = false;
    hasSyncedCloud = true;
}

// Holds the game back in one case only: a player with no sign of earlier play, whose profile syncs
// to the cloud, while a sign-in is under way and the cloud data is not yet synced. Although const,
// it marks the tutorial as played through the profile callback when a cloud save or the profile
// itself shows earlier play. A missing hasPlayedTutorial callback counts as not played, and a
// missing syncsToCloud as no syncing.
bool GooglePlayPlatform::CanGameStart() const {
    const bool played = options.profile.hasPlayedTutorial && options.profile.hasPlayedTutorial();
    if ((_hasAlreadyPlayed || played) && options.profile.setHasPlayedTutorial) {
        options.profile.setHasPlayedTutorial();
    }
    if (_hasAlreadyPlayed || played || !options.profile.syncsToCloud || !options.profile.syncsToCloud()) {
        return true;
    }
    return !isAuthenticating || api.IsCloudDataSynced();
}

void GooglePlayPlatform::AddInterfaceToOptionsScreen(Panel& optionsPanel) {
    AndroidPlatform::AddInterfaceToOptionsScreen(optionsPanel);
    if (!services.addConnectionWidget) {
        return;
    }
    StoreConnectionWidget widget;
    widget.optionStyle = true;
    widget.text = StringId::GOOGLE_PLAY;
    // The callbacks capture `this`, so the platform has to outlive the widget that holds them.
    widget.onConnect = [this] { OnConnectionRequest(); };
    widget.onDisconnect = [this] { OnDisconnectionRequest(); };
    services.addConnectionWidget(optionsPanel, widget);
}

void GooglePlayPlatform::AddLoginInterfaceToLeaderboard(Panel& leaderboardPanel) {
    if (!services.addConnectionWidget) {
        return;
    }
    StoreConnectionWidget widget;
    widget.service = "Google Play";
    widget.onConnect = [this] { OnConnectionRequest(); };
    widget.onDisconnect = [this] { OnDisconnectionRequest(); };
    services.addConnectionWidget(leaderboardPanel, widget);
}

// A sign-in the player asked for: it ignores the stored preference, and a failure is remembered,
// unlike that of an automatic one.
void GooglePlayPlatform::OnConnectionRequest() {
    if (!IsAuthenticated()) {
        Connect(false);
    }
}

void GooglePlayPlatform::OnDisconnectionRequest() {
    if (IsAuthenticated()) {
        Disconnect();
    }
}

void GooglePlayPlatform::Connect(bool automatic) {
    Preferences& prefs = services.Prefs();
    // A missing key lets the automatic attempt through, so a first run tries to sign in. A stored
    // -1, left by Disconnect or by a failed manual sign-in, stops it.
    if (automatic && prefs.HasKey(AUTO_PLAY_CONNECT) && prefs.GetInt(AUTO_PLAY_CONNECT) < 1) {
        return;
    }
    // Set before the call, because the callback clears it: were the answer to come during
    // Authenticate, setting it afterwards would leave the platform waiting for good.
    isAuthenticating = true;
    const bool asked = api.Authenticate(automatic, [this, automatic](bool success) {
        Veldra::Debug::Log("GooglePlay: Got authentication result, user is {0}.",
                           success ? "authenticated" : "not authenticated");
        isAuthenticating = false;
        forceStatusCheck = true;
        Preferences& preferences = services.Prefs();
        if (success) {
            Veldra::Debug::Log("Successful connection to Google Play.");
            preferences.SetInt(AUTO_PLAY_CONNECT, 1);
            preferences.Save();
            // Clearing both flags makes the following updates load the cloud save and sync the
            // achievements again for the player who has just signed in. The achievement sync waits
            // for the load started here.
            hasSyncedCloud = false;
            hasSyncedProfile = false;
            api.LoadAchievements();
        } else {
            Veldra::Debug::Log("Failed to connect to Google Play.");
            // A failed automatic attempt leaves the preference as it was, so a stored 1 stays 1
            // and the next start tries again.
            if (!automatic) {
                preferences.SetInt(AUTO_PLAY_CONNECT, -1);
                preferences.Save();
            }
        }
    });
    if (!asked) {
        // A sign-in the store never took will never answer: it is not waited for.
        isAuthenticating = false;
        forceStatusCheck = true;
    }
}

// Also stores -1, so the next start does not sign the player straight back in.
void GooglePlayPlatform::Disconnect() {
    hasSyncedCloud = false;
    hasSyncedProfile = false;
    Preferences& prefs = services.Prefs();
    prefs.SetInt(AUTO_PLAY_CONNECT, -1);
    prefs.Save();
    api.SignOut();
    forceStatusCheck = true;
}

void GooglePlayPlatform::ShowAchievementsUI() {
    // The check is put off for 0.4 seconds after the screen closes: closed at 10.0, it runs in the
    // first update at or after 10.4.
    api.ShowAchievementUI([this] { disconnectionCheckAt = services.Now() + 0.4; });
}

std::unique_ptr<GooglePlayPlatform::Request> GooglePlayPlatform::MakeRequest(RequestType type,
                                                                             PlatformLeaderboard& leaderboard,
                                                                             bool lowPriority) const {
    auto request = std::make_unique<Request>();
    request->type = type;
    request->SetBoard(leaderboard);
    request->lowPriority = lowPriority;
    return request;
}

void GooglePlayPlatform::AddRequest(std::unique_ptr<Request> request) {
    // The log line reads the request before it is moved into the queue, as the pointer is empty
    // afterwards. Achievement requests have no board and are logged by CompleteAchievement.
    if (request->HasLeaderboard()) {
        Veldra::Debug::Log("GooglePlay: Adding request {0} for leaderboard {1}.", TypeName(request->type),
                           request->leaderboard->Id());
    }
    queue.AddRequest(std::move(request));
}

// True means that the upload was queued, not that the store accepted it. The time and the last
// argument are not used.
bool GooglePlayPlatform::UploadScore(PlatformLeaderboard& leaderboard, int score, int, bool) {
    if (!IsAuthenticated()) {
        return false;
    }
    auto request = MakeRequest(RequestType::UploadScore, leaderboard, false);
    request->score = score;
    AddRequest(std::move(request));
    return true;
}

// True means only that the player is signed in; nothing is queued when the board does not need
// populating.
bool GooglePlayPlatform::DownloadScores(PlatformLeaderboard& leaderboard, bool lowPriority) {
    if (!IsAuthenticated()) {
        return false;
    }
    PopulateLeaderboard(leaderboard, false, lowPriority);
    return true;
}

bool GooglePlayPlatform::PopulateLeaderboard(PlatformLeaderboard& leaderboard, bool force, bool lowPriority) {
    if (!force && !leaderboard.NeedsPopulating()) {
        return true;
    }
    Veldra::Debug::Log("GooglePlay: Populating leaderboard {0}.", leaderboard.Id());
    // Finished downloads add their rows to the board, so the old ones have to go first or they
    // would mix with the new.
    leaderboard.Clear();
    // Top scores are queued ahead of the surrounding ones because ArrangeDownloadedRows continues
    // the ranks of the rows already on the board when it handles the surrounding download.
    for (RequestType type : {RequestType::DownloadTopScores, RequestType::DownloadSurroundingScores,
                             RequestType::DownloadFriendScores}) {
        AddRequest(MakeRequest(type, leaderboard, lowPriority));
    }
    return true;
}

bool GooglePlayPlatform::CompleteAchievement(Achievement& achievement, bool) {
    if (!IsAuthenticated()) {
        return false;
    }
    auto request = std::make_unique<Request>();
    request->type = RequestType::SetAchievement;
    // Both ids are kept: the game's for the log and the store's for the call in StartRequest.
    request->achievementId = services.AchievementId(achievement);
    request->storeAchievementId = services.AchievementStoreId(achievement, PlatformId);
    Veldra::Debug::Log("GooglePlayPlatform: Completing achievement '{0}'.", request->achievementId);
    AddRequest(std::move(request));
    return true;
}

// Answers false until the achievements have loaded, so a false here does not prove that the
// achievement is still open.
bool GooglePlayPlatform::IsAchievementCompleted(const AchievementDefinition& definition) const {
    if (!IsAuthenticated() || !api.AreAchievementsAvailable()) {
        return false;
    }
    return api.IsAchievementComplete(services.DefinitionStoreId(definition, PlatformId));
}

// True means that the bytes were handed to the wrapper, which reports no result of the write.
bool GooglePlayPlatform::WriteProfileToCloud(std::span<const std::uint8_t> profileData) {
    if (!IsAuthenticated() || !api.IsAuthenticated()) {
        return false;
    }
    api.WriteFileToCloud(std::vector<std::uint8_t>(profileData.begin(), profileData.end()));
    return true;
}

// Returns whether the wrapper accepted the work. The cast relies on the queue holding only this
// class's Request, which AddRequest's parameter type ensures.
bool GooglePlayPlatform::StartRequest(StoreRequest& base) {
    Request& request = static_cast<Request&>(base);
    if (request.type == RequestType::SetAchievement) {
        Veldra::Debug::Log("GooglePlay: Starting set achievement request for {0}.", request.achievementId);
        return api.SetAchievement(request.storeAchievementId);
    }
    PlatformLeaderboard& leaderboard = *request.Board();
    const std::string& boardId = leaderboard.Id();
    const bool weekOnly = leaderboard.IsDailyChallenge();
    switch (request.type) {
    case RequestType::UploadScore:
        Veldra::Debug::Log("GooglePlay: Starting score upload request on {0}.", boardId);
        // The challenge id travels as the score's metadata, and ArrangeDownloadedRows later
        // compares it to sort out rows of other challenges. An ordinary board sends an empty
        // string.
        return api.SetLeaderboardScore(boardId, request.score, 0, leaderboard.DailyChallengeId().value_or(""));
    case RequestType::DownloadLocalScore:
        Veldra::Debug::Log("GooglePlay: Starting download local score request on {0}.", boardId);
        leaderboard.ClearLocalScore();
        return api.RequestLocalLeaderboardEntry(boardId, weekOnly);
    case RequestType::DownloadTopScores:
        Veldra::Debug::Log("GooglePlay: Starting download top scores request on {0}.", boardId);
        return api.RequestLeaderboardEntries(boardId, weekOnly, true, LeaderboardEntryType::GLOBAL);
    case RequestType::DownloadFriendScores:
        Veldra::Debug::Log("GooglePlay: Starting download friend scores request on {0}.", boardId);
        return api.RequestLeaderboardEntries(boardId, weekOnly, true, LeaderboardEntryType::FRIEND);
    case RequestType::DownloadSurroundingScores:
        Veldra::Debug::Log("GooglePlay: Starting download surrounding scores request on {0}.", boardId);
        return api.RequestLeaderboardEntries(boardId, weekOnly, false, LeaderboardEntryType::GLOBAL);
    // Dealt with before the switch; listed so that the switch names every request type.
    case RequestType::SetAchievement:
        break;
    }
    return false;
}

// False means that the request is still under way and has to be asked about again. True means that
// it is over, whether or not it succeeded; DidSucceed tells which.
bool GooglePlayPlatform::FinishRequest(StoreRequest& base) {
    Request& request = static_cast<Request&>(base);
    if (request.type == RequestType::SetAchievement) {
        if (!api.IsAchievementRequestComplete()) {
            return false;
        }
        Veldra::Debug::Log("GooglePlay: Finishing request {0} for achievement {1}.", TypeName(request.type),
                           request.achievementId);
        request.DidSucceed = true;
        return true;
    }
    if (!api.IsLeaderboardRequestComplete()) {
        return false;
    }
    const std::string boardId = request.Board() ? request.Board()->Id() : std::string();
    Veldra::Debug::Log("GooglePlay: Finishing request {0} for leaderboard {1}.", TypeName(request.type), boardId);
    if (request.type == RequestType::UploadScore) {
        const double now = services.Now();
        // A negative finish time means that the extra wait has not begun. The messages are chosen
        // before FinishUpload is called, and the upload is not reported as done until that call
        // agrees.
        if (request.scoreUploadFinishTime < 0.0) {
            Veldra::Debug::Log(
                "GooglePlay: Waiting for an additional {0}s from {1} before reporting the upload as complete.",
                UploadDelay, now);
        } else if (now - request.scoreUploadFinishTime < UploadDelay) {
            Veldra::Debug::Log("GooglePlay: {0}s to wait ...", UploadDelay - (now - request.scoreUploadFinishTime));
        }
        if (!FinishUpload(request, false, now, UploadDelay)) {
            return false;
        }
        Veldra::Debug::Log("GooglePlay: Finished request.");
        return true;
    }
    const int count = api.DownloadedLeaderboardEntryCount();
    Veldra::Debug::Log("GooglePlay: Fetched {0} leaderboard entries.", count);
    // The wrapper reports -1 for a failed download, while 0 is a success without rows. A failure
    // still ends the request, and the board keeps what it had.
    if (count < 0) {
        request.DidSucceed = false;
        return true;
    }
    // Without a board the rows are dropped, yet the request still counts as a success.
    if (PlatformLeaderboard* board = request.Board()) {
        std::vector<PlatformLeaderboardStoreRow> newRows;
        for (int i = 0; i < count; ++i) {
            if (std::optional<PlatformLeaderboardStoreRow> row = api.GetDownloadedLeaderboardEntry(i)) {
                newRows.push_back(std::move(*row));
            }
        }
        // The arranged rows are a vector of their own, so adding to the board inside the loop does
        // not disturb the iteration.
        for (PlatformLeaderboardStoreRow& row :
             ArrangeDownloadedRows(request.type, *board, board->StoreRows(), std::move(newRows),
                                   api.DownloadedPlayerLeaderboardEntry())) {
            board->AddStoreEntry(std::move(row));
        }
        // The count is the size of the whole board as the store gives it, not the number of rows
        // downloaded.
        board->SetCount(ClampedSize(*board));
    }
    request.DidSucceed = true;
    Veldra::Debug::Log("GooglePlay: Finished request.");
    return true;
}

// Turns a raw download into the rows to add: drops those of other daily challenges, sets ranks and
// puts in the player's own row where the download lacks it. It changes only its own copy;
// `boardRows` are the rows already shown, which matter for the surrounding scores alone.
std::vector<PlatformLeaderboardStoreRow>
GooglePlayPlatform::ArrangeDownloadedRows(RequestType type, const PlatformLeaderboard& leaderboard,
                                          const std::vector<PlatformLeaderboardStoreRow>& boardRows,
                                          std::vector<PlatformLeaderboardStoreRow> newRows,
                                          const std::optional<PlatformLeaderboardStoreRow>& player) {
    if (leaderboard.IsDailyChallenge()) {
        const std::string& expected = *leaderboard.DailyChallengeId();
        // A row with no challenge id is dropped as well. Expecting "a", rows marked "b" and
        // unmarked rows both go.
        std::erase_if(newRows, [&](const PlatformLeaderboardStoreRow& row) {
            if (row.dailyChallengeId && *row.dailyChallengeId == expected) {
                return false;
            }
            Veldra::Debug::LogWarning("Detected leaked score! {0} is for daily challenge id {1}; we're loading "
                                      "scores for {2}. This score will be ignored.",
                                      RowText(row), row.dailyChallengeId.value_or(""), expected);
            return true;
        });
    }
    const bool anyLocal = AnyLocal(newRows);
    switch (type) {
    case RequestType::DownloadTopScores:
        // Ranks come from the position after filtering, so they have no gaps. The player's row is
        // appended after this loop and keeps the store's rank: three rows get 1, 2 and 3, and a
        // player ranked 57 follows as 57.
        for (std::size_t i = 0; i < newRows.size(); ++i) {
            newRows[i].row.rank = static_cast<int>(i + 1);
        }
        if (player && !anyLocal) {
            newRows.push_back(*player);
        }
        break;
    case RequestType::DownloadFriendScores:
    case RequestType::DownloadLocalScore:
        if (player && !anyLocal) {
            newRows.push_back(*player);
        }
        break;
    case RequestType::DownloadSurroundingScores: {
        // With no rows there is no first rank to count from, and front() below would be undefined,
        // so the player's row is not added either.
        if (newRows.empty()) {
            break;
        }
        // A ranked row of the player on the board means that the new rows can simply carry on
        // below it; otherwise they form a block with its own ranks.
        const bool rankedLocal =
            std::any_of(boardRows.begin(), boardRows.end(), [](const PlatformLeaderboardStoreRow& r) {
                return r.row.type == LeaderboardEntryType::LOCAL && r.row.rank >= 1;
            });
        // Searches from the end, so this is the last row in board order that has a rank.
        const auto anchor = std::find_if(boardRows.rbegin(), boardRows.rend(),
                                         [](const PlatformLeaderboardStoreRow& r) { return r.row.rank >= 0; });
        if (rankedLocal && anchor != boardRows.rend()) {
            Veldra::Debug::Log("Found {0} as the lowest-ranked entry in already the leaderboard.", RowText(*anchor));
            std::vector<PlatformLeaderboardStoreRow> kept;
            for (PlatformLeaderboardStoreRow& row : newRows) {
                const bool known =
                    std::any_of(boardRows.begin(), boardRows.end(),
                                [&](const PlatformLeaderboardStoreRow& r) { return r.playerId == row.playerId; });
                // Leaves out rows that score above the anchor and players already shown; an equal
                // score from a new player stays. With an anchor at rank 10 and 500 points, new
                // rows of 620, 480 and 450 leave 480 at rank 11 and 450 at rank 12.
                if (row.row.score > anchor->row.score || known) {
                    Veldra::Debug::Log("Discarding {0} from the new leaderboard entries.", RowText(row));
                    continue;
                }
                row.row.rank = anchor->row.rank + static_cast<int>(kept.size()) + 1;
                kept.push_back(std::move(row));
            }
            newRows = std::move(kept);
            break;
        }
        // Read before the insertion below, which may put the player's row at the front.
        const int baseRank = newRows.front().row.rank;
        if (player && !anyLocal) {
            const std::size_t n = newRows.size();
            std::size_t below = n;
            for (std::size_t i = 0; i < n; ++i) {
                if (newRows[i].row.score < player->row.score) {
                    below = i;
                    break;
                }
            }
            // The player's row goes before the first lower score, but no further down than the
            // middle. With scores 900, 800, 700 and 600 and a player at 850, `below` is 1 and the
            // middle is 2, so the row goes in at index 1. From a base rank of 41 the loop then
            // numbers the five rows 41 to 45, the player being 42.
            newRows.insert(newRows.begin() + static_cast<std::ptrdiff_t>(std::min(n / 2, below)), *player);
        }
        for (std::size_t i = 0; i < newRows.size(); ++i) {
            newRows[i].row.rank = baseRank + static_cast<int>(i);
        }
        break;
    }
    case RequestType::UploadScore:
    case RequestType::SetAchievement:
        break;
    }
    return newRows;
}

// The store's size is 64 bits wide and the board's count is an int. The comparison is made in 64
// bits before narrowing, so with a 32-bit int a size of 3000000000 becomes 2147483647 rather than
// a wrapped value.
int GooglePlayPlatform::ClampedSize(const PlatformLeaderboard& leaderboard) const {
    return static_cast<int>(std::min<std::uint64_t>(api.GetLeaderboardSize(leaderboard.Id()),
                                                    static_cast<std::uint64_t>(std::numeric_limits<int>::max())));
}

void GooglePlayPlatform::CompleteLeaderboardLoad(PlatformLeaderboard& leaderboard) {
    Veldra::Debug::Log("GooglePlay: Finishing leaderboard load for {0}.", leaderboard.Id());
    // The count is set before OnLoad, so whatever reacts to the load already sees the new size;
    // the player's score is synced last.
    leaderboard.SetCount(ClampedSize(leaderboard));
    leaderboard.OnLoad(true);
    if (services.syncPlayerScore) {
        services.syncPlayerScore(leaderboard, true);
    }
}
