/*
 * Tracks the Game Center sign-in and turns score uploads, leaderboard downloads and achievement
 * unlocks into requests that the store queue runs. The public operations only add requests and
 * return; Update, called regularly after StartPlugin has succeeded, finishes the current request
 * and asks for the next. The queue calls back into StartRequest, which makes the plug-in call, and
 * FinishRequest, which checks for its answer and copies the rows onto the board. Each request
 * carries its own copy of the store-id settings, so StartRequest and FinishRequest judge it by the
 * same values.
 */
#include "platform/stores/GameCenterStore.h"

#include "base/Debug.h"

#include <algorithm>
#include <limits>

namespace {

// Direction marks that some store names carry and that the game's fonts would show as boxes.
void RemoveDirectionMarks(std::string& name) {
    // Each mark is three bytes long, which the erase below relies on; a mark of another length
    // would leave stray bytes or eat into the name.
    static const char* const marks[] = {"\xE2\x80\x8E", "\xE2\x80\x8F", "\xE2\x80\xAA", "\xE2\x80\xAB",
                                        "\xE2\x80\xAC"};
    for (const char* mark : marks) {
        // The search resumes at the position just erased, because the following text has moved
        // there; this way two marks in a row both go.
        for (std::size_t at = name.find(mark); at != std::string::npos; at = name.find(mark, at)) {
            name.erase(at, 3);
        }
    }
}

// Narrows the plug-in's 64-bit rank to the int of a leaderboard row without wrapping: 3000000000
// becomes 2147483647 instead of a negative number.
int ClampRank(std::int64_t rank) {
    return static_cast<int>(
        std::clamp<std::int64_t>(rank, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

const char* GameCenterStore::TypeName(RequestType type) {
    switch (type) {
    case RequestType::UploadScore:
        return "UploadScore";
    case RequestType::DownloadTopScores:
        return "DownloadTopScores";
    case RequestType::DownloadFriendsScores:
        return "DownloadFriendsScores";
    case RequestType::DownloadSurroundingScores:
        return "DownloadSurroundingScores";
    case RequestType::SetAchievement:
        return "SetAchievement";
    }
    // Reached only by a value outside the enumeration, since the switch has a case for each
    // enumerator.
    return "Unknown";
}

GameCenterStore::GameCenterStore(Platform& platform, IGameCenterPlugin& plugin, StoreServices storeServices,
                                 Config storeConfig)
    : owner(platform), api(plugin), services(std::move(storeServices)), config(storeConfig) {}

// A null line is logged as an empty one, because building a string_view from a null pointer is
// undefined. It is static so that it can be passed to the plug-in as a plain function.
void GameCenterStore::OnLog(const char* logMessage) {
    Veldra::Debug::Log(std::string_view(logMessage != nullptr ? logMessage : ""));
}

// The answer is kept in started, which gates Update and IsAuthenticated; after a failed start
// uploads, downloads and achievements are therefore refused.
bool GameCenterStore::StartPlugin(bool autoAuthenticate, bool useRecurringLeaderboards) {
    started = api.Start(&GameCenterStore::OnLog, nullptr, autoAuthenticate, useRecurringLeaderboards);
    return started;
}

void GameCenterStore::Update() {
    if (!started) {
        return;
    }
    const bool canAuth = api.CanAuthenticate();
    const bool authenticated = api.IsAuthenticated();
    // The platform is told only when something differs from the last report. As both remembered
    // flags begin false, a player who cannot sign in would cause no report at all; the last
    // condition covers that by firing once when the plug-in has made its first attempt.
    if (canAuth != canAuthenticate || authenticated != isAvailable || forceUpdate ||
        (!hasAttemptedAuthentication && api.HasAttemptedAuthentication())) {
        Veldra::Debug::Log("GameCenterPlatform: Updating state, canAuth: {0}, isAvailable: {1}.", canAuth,
                           authenticated);
        forceUpdate = false;
        canAuthenticate = canAuth;
        isAvailable = authenticated;
        // Set on every report, whatever caused it, so the first-attempt condition above cannot
        // fire again.
        hasAttemptedAuthentication = true;
        // Being signed in wins over being able to sign in: Available if authenticated, otherwise
        // NotLoggedIn if a sign-in is possible, otherwise CannotLogIn.
        owner.SetLeaderboardState(authenticated ? PlatformLeaderboardState::Available
                                  : canAuth     ? PlatformLeaderboardState::NotLoggedIn
                                                : PlatformLeaderboardState::CannotLogIn);
    }
    if (!hasSyncedProfile && api.AreAchievementsReady()) {
        if (services.syncAchievements) {
            services.syncAchievements();
        }
        // Marked done even when no callback is set, so the sync is tried once in the store's
        // lifetime; a later sign-in does not repeat it. The high scores below follow the same
        // rule.
        hasSyncedProfile = true;
    }
    if (!hasSyncedHighScores && api.AreLeaderboardsReady()) {
        if (services.syncHighScores) {
            services.syncHighScores();
        }
        hasSyncedHighScores = true;
    }
    // The current request is finished before StartNext is called, so one update can both close a
    // request and ask for the next.
    if (queue.Current() != nullptr && FinishRequest(*queue.Current())) {
        if (config.logFinishing) {
            Veldra::Debug::Log("GameCenterPlatform: Current request is finishing.");
        }
        queue.HandleFinishedCurrent(*this);
    }
    // The condition handed to the queue needs achievements to be ready even for leaderboard
    // requests; leaderboards are required as well only if the configuration says so.
    queue.StartNext(*this, [this] {
        return api.AreAchievementsReady() && (!config.startNeedsLeaderboardsReady || api.AreLeaderboardsReady());
    });
}

// Copies the public store-id settings into the request, so changing them later affects new
// requests but not those already queued.
std::unique_ptr<GameCenterStore::Request> GameCenterStore::MakeRequest(RequestType type,
                                                                       PlatformLeaderboard& leaderboard,
                                                                       bool lowPriority) const {
    auto request = std::make_unique<Request>();
    request->type = type;
    request->SetBoard(leaderboard);
    request->usesRecurringLeaderboards = usesRecurringLeaderboards;
    request->idSuffix = idSuffix;
    request->supportsDailyChallenge = supportsDailyLeaderboards;
    request->lowPriority = lowPriority;
    return request;
}

// True means that the upload was queued, not that the score has arrived; without a sign-in nothing
// is queued and the score is not kept here.
bool GameCenterStore::UploadScore(PlatformLeaderboard& leaderboard, int score) {
    if (!IsAuthenticated()) {
        return false;
    }
    auto request = MakeRequest(RequestType::UploadScore, leaderboard, false);
    request->score = score;
    queue.AddRequest(std::move(request));
    return true;
}

bool GameCenterStore::DownloadScores(PlatformLeaderboard& leaderboard, bool lowPriority) {
    if (!IsAuthenticated()) {
        return false;
    }
    PopulateLeaderboard(leaderboard, false, lowPriority);
    return true;
}

bool GameCenterStore::PopulateLeaderboard(PlatformLeaderboard& leaderboard, bool force, bool lowPriority) {
    Veldra::Debug::Log("GameCenterPlatform: PopulateLeaderboard({0}, {1})", leaderboard.Id(),
                       leaderboard.CityId().value_or(""));
    // The old rows are cleared before the downloads are queued, because ReadRows only adds rows.
    // The surrounding download is added last: when it starts, it looks for the local player's rank
    // among rows the earlier two may have brought. The result is true even when the board needed
    // nothing.
    if (force || leaderboard.NeedsPopulating()) {
        leaderboard.Clear();
        for (RequestType type : {RequestType::DownloadTopScores, RequestType::DownloadFriendsScores,
                                 RequestType::DownloadSurroundingScores}) {
            queue.AddRequest(MakeRequest(type, leaderboard, lowPriority));
        }
    }
    return true;
}

bool GameCenterStore::CompleteAchievement(const Achievement& achievement, bool showNotification) {
    if (!IsAuthenticated()) {
        return false;
    }
    const std::string id = services.AchievementId(achievement);
    Veldra::Debug::Log("GameCenterPlatform: Completing achievement '{0}'.", id);
    // Built by hand rather than by MakeRequest, which needs a board. The id is stored without the
    // suffix; StartRequest appends it.
    auto request = std::make_unique<Request>();
    request->type = RequestType::SetAchievement;
    request->achievementId = id;
    request->idSuffix = idSuffix;
    request->showBanner = showNotification;
    request->usesRecurringLeaderboards = false;
    queue.AddRequest(std::move(request));
    return true;
}

bool GameCenterStore::IsAchievementCompleted(const AchievementDefinition& definition) {
    return IsAuthenticated() && api.AreAchievementsReady() && api.GetAchievement(services.DefinitionId(definition));
}

// Builds the id the store knows a board by. Without a suffix it is the board's own id. With the
// suffix ".china", an ordinary board "X" becomes "X.china", while a daily board "X_1" may first be
// cut to "X" and also become "X.china". An id with no underscore is kept whole, since find then
// returns npos.
std::string GameCenterStore::StoreId(const Request& request, const PlatformLeaderboard& leaderboard) const {
    std::string id = leaderboard.Id();
    if (!request.idSuffix.empty()) {
        if (leaderboard.IsDailyChallenge() &&
            (request.usesRecurringLeaderboards || !config.cutDailyIdOnlyWhenRecurring)) {
            id = id.substr(0, id.find('_'));
        }
        id += request.idSuffix;
    }
    return id;
}

// Makes the plug-in call for one request and returns whether it was started. The cast relies on
// this class being the one that fills its queue, always with its own Request type.
bool GameCenterStore::StartRequest(StoreRequest& base) {
    Request& request = static_cast<Request&>(base);
    if (request.type == RequestType::SetAchievement) {
        return api.SetAchievement(request.achievementId + request.idSuffix, request.showBanner);
    }
    PlatformLeaderboard& leaderboard = *request.Board();
    Veldra::Debug::Log("GameCenterPlatform: Starting leaderboard request {0} on {1}.", TypeName(request.type),
                       leaderboard.Id());
    const bool daily = leaderboard.IsDailyChallenge();
    // Returns true without calling the plug-in, so the skipped request counts as started;
    // FinishRequest has the matching test and ends it at once.
    if (!request.supportsDailyChallenge && daily) {
        Veldra::Debug::Log("GameCenterPlatform: Skipping because we don't support daily leaderboards.");
        return true;
    }
    const std::string storeId = StoreId(request, leaderboard);
    switch (request.type) {
    case RequestType::UploadScore:
        // The daily number travels with the score as its context, 0 for an ordinary board;
        // ReadRows compares it when the score comes back.
        return api.SetLeaderboardScore(storeId, request.score, daily ? leaderboard.DailyChallengeIntegerId() : 0);
    case RequestType::DownloadTopScores:
        return api.RequestTopLeaderboardEntries(storeId, daily);
    case RequestType::DownloadFriendsScores:
        return api.RequestFriendsLeaderboardEntries(storeId, daily);
    case RequestType::DownloadSurroundingScores: {
        // The first local row gives the rank to centre on; -1 is passed when the board holds no
        // such row.
        std::int64_t playerRank = -1;
        for (const PlatformLeaderboardStoreRow& row : leaderboard.StoreRows()) {
            if (row.row.type == LeaderboardEntryType::LOCAL) {
                playerRank = row.row.rank;
                break;
            }
        }
        return api.RequestSurroundingLeaderboardEntries(storeId, playerRank, daily);
    }
    case RequestType::SetAchievement:
        break;
    }
    return false;
}

// Returns whether the request is over, while DidSucceed tells how it ended; a failed download thus
// returns true with DidSucceed false.
bool GameCenterStore::FinishRequest(StoreRequest& base) {
    Request& request = static_cast<Request&>(base);
    if (request.type == RequestType::SetAchievement) {
        if (!api.IsAchievementRequestFinished()) {
            return false;
        }
        request.DidSucceed = true;
        return true;
    }
    // Must come before the plug-in is asked: no call was made for this request, so the plug-in's
    // finished state would belong to something else.
    if (!request.supportsDailyChallenge && request.leaderboard != nullptr && request.board &&
        request.leaderboard->IsDailyChallenge()) {
        request.DidSucceed = true;
        return true;
    }
    if (!api.IsLeaderboardRequestFinished()) {
        return false;
    }
    if (request.type == RequestType::UploadScore) {
        return FinishUpload(request, false, services.Now(), config.uploadDelay);
    }
    const int count = api.GetRetrievedLeaderboardEntryCount();
    // A negative count marks a failed download, whereas 0 is a successful one with no rows.
    if (count < 0) {
        request.DidSucceed = false;
        return true;
    }
    // If the board is gone by now, the rows are dropped and the request still succeeds.
    if (PlatformLeaderboard* board = request.Board()) {
        ReadRows(request, *board);
    }
    request.DidSucceed = true;
    return true;
}

void GameCenterStore::ReadRows(Request& request, PlatformLeaderboard& leaderboard) {
    const int count = api.GetRetrievedLeaderboardEntryCount();
    for (int i = 0; i < count; ++i) {
        GameCenterRow row;
        if (!api.GetRetrievedLeaderboardEntry(i, row)) {
            continue;
        }
        RemoveDirectionMarks(row.name);
        // The local player is tested first, so a row flagged both local and friend becomes LOCAL.
        const LeaderboardEntryType type = row.isLocal    ? LeaderboardEntryType::LOCAL
                                          : row.isFriend ? LeaderboardEntryType::FRIEND
                                                         : LeaderboardEntryType::GLOBAL;
        // Without a suffix, the local score is accepted only if its context is this board's daily
        // number: on daily challenge 42, a local score sent with 41 is skipped. Other players'
        // rows are not checked.
        if (request.idSuffix.empty() && leaderboard.IsDailyChallenge() && type == LeaderboardEntryType::LOCAL &&
            row.context != leaderboard.DailyChallengeIntegerId()) {
            Veldra::Debug::Log(
                "GameCenterPlatform: Ignoring local score for daily challenge {0}, as it was submitted for daily "
                "challenge {1}.",
                leaderboard.DailyChallengeIntegerId(), row.context);
            continue;
        }
        leaderboard.AddStoreEntry({PlatformLeaderboardRow{row.name, type, row.score, ClampRank(row.rank)}, row.id,
                                   std::nullopt});
    }
}

void GameCenterStore::CompleteLeaderboardLoad(PlatformLeaderboard& leaderboard) {
    const int count = api.GetLeaderboardEntryCount(leaderboard.Id() + idSuffix);
    // A count of -1 becomes 0, so the board does not hold a negative size.
    leaderboard.SetCount(count == -1 ? 0 : count);
    leaderboard.OnLoad(true);
    // Runs after the count is set and OnLoad has been called, so the callback gets a board already
    // marked as loaded.
    if (services.syncPlayerScore) {
        services.syncPlayerScore(leaderboard, config.trustLocalScore);
    }
}
