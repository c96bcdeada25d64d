/*
 * Runs the store from the frame loop: Start asks for a silent sign-in, and each Update compares
 * the sign-in with the last one seen, loads a new user's achievements and moves the request queue
 * on. Scores, downloads and achievements are only queued when asked for; StartRequest hands one to
 * the plug-in, and FinishRequest is polled until it is done, after which the status code is read.
 * Some codes sign the user out or set an opt-in flag, kept in the preferences, that makes the
 * platform act as signed out until the player connects or disconnects by hand.
 */
#include "platform/stores/AppGalleryPlatform.h"

#include "base/Debug.h"
#include "base/Format.h"
#include "engine/Preferences.h"

const char* AppGalleryPlatform::TypeName(RequestType type) {
    switch (type) {
    case RequestType::UploadScore:
        return "UploadScore";
    case RequestType::DownloadTopScores:
        return "DownloadTopScores";
    case RequestType::DownloadSurroundingScores:
        return "DownloadSurroundingScores";
    case RequestType::SetAchievement:
        return "SetAchievement";
    }
    return "unknown";
}

std::string AppGalleryPlatform::Request::ToString() const {
    // An achievement request is made without a board, so the id is read only where there is one.
    const std::string boardId = Board() != nullptr ? Board()->Id() : std::string();
    switch (type) {
    case RequestType::UploadScore:
        return Veldra::FormatV("[PlatformRequest Type={0} Leaderboard={1} Score={2}]", TypeName(type), boardId, score);
    case RequestType::DownloadTopScores:
    case RequestType::DownloadSurroundingScores:
        return Veldra::FormatV("[PlatformRequest Type={0} Leaderboard={1}]", TypeName(type), boardId);
    case RequestType::SetAchievement:
        return Veldra::FormatV("[PlatformRequest Type={0} AchievementId={1}]", TypeName(type), achievementId);
    }
    return "[PlatformRequest Type=unknown]";
}

AppGalleryPlatform::AppGalleryPlatform(AndroidPlatform::Services android, AppGalleryServiceObjects serviceObjects,
                                       StoreServices storeServices)
    : AndroidPlatform(std::move(android)), services(std::move(storeServices)), objects(serviceObjects),
      api(serviceObjects) {}

AppGalleryPlatform::~AppGalleryPlatform() = default;

void AppGalleryPlatform::StoreOptIn(int value) {
    Preferences& prefs = services.Prefs();
    // 1 means the player must opt in by hand, 0 that no opt-in is needed; Start reads it back on
    // the next run.
    prefs.SetInt(ManualOptInKey, value);
    prefs.Save();
}

bool AppGalleryPlatform::Start() {
    AndroidPlatform::Start();
    SetId("appgallery");
    SetHistogramPlatformId("arcade");
    SetLeaderboardState(PlatformLeaderboardState::WaitingOnInitialization);
    needsManualOptIn = services.Prefs().GetInt(ManualOptInKey, 0) == 1;
    Veldra::Debug::Log("[AppGalleryPlatform] The user {0} to manually opt-in to sync with AppGallery.",
                       needsManualOptIn ? "needs" : "does not need");
    Veldra::Debug::Log("[AppGalleryPlatform] Attempting silent sign-in.");
    // The outcome is not read here; Update learns it from IsSignedIn. The attempt is made even
    // when an opt-in is pending, so clearing the flag may later be all that is needed.
    api.AttemptSilentSignIn();
    return true;
}

void AppGalleryPlatform::Update() {
    AndroidPlatform::Update();
    // A store sign-in does not count while an opt-in is pending. Setting or clearing the flag
    // during a store session thus passes through the same sign-out or sign-in steps below.
    const bool signedIn = api.IsSignedIn() && !needsManualOptIn;
    if (signedIn != isSignedIn) {
        isSignedIn = signedIn;
        if (signedIn) {
            Veldra::Debug::Log("[AppGalleryPlatform] New user is signed in, loading their achievements.");
            areAchievementsAvailable = false;
            api.LoadAchievements();
            SetLeaderboardState(PlatformLeaderboardState::Available);
        } else {
            Veldra::Debug::Log("[AppGalleryPlatform] Existing user has signed out.");
            SetLeaderboardState(PlatformLeaderboardState::NotLoggedIn);
            areAchievementsAvailable = false;
            CancelRequests();
        }
    }
    // Each branch sets the state, so while signed out a state set elsewhere, as by
    // OnSignInRequest, lasts only until the next Update. A pending opt-in comes first, then a
    // store that cannot sign in, then a retry.
    if (!signedIn) {
        if (needsManualOptIn) {
            SetLeaderboardState(PlatformLeaderboardState::NotLoggedIn);
        } else if (!api.CanSignIn()) {
            SetLeaderboardState(PlatformLeaderboardState::CannotLogIn);
        } else if (attemptSignIn) {
            // Cleared before the call, so one account mismatch leads to one sign-in attempt and
            // not one per frame.
            attemptSignIn = false;
            SetLeaderboardState(PlatformLeaderboardState::WaitingOnInitialization);
            api.SignIn();
        } else {
            SetLeaderboardState(PlatformLeaderboardState::NotLoggedIn);
        }
        return;
    }
    if (!areAchievementsAvailable) {
        // Polled until true and then left alone until the sign-in changes, so the sync calls below
        // run once per sign-in.
        areAchievementsAvailable = api.AreAchievementsLoaded();
        if (areAchievementsAvailable) {
            if (const int code = api.LastStatusCode(); code != 0) {
                Veldra::Debug::Log("[AppGalleryPlatform] Picked up status code {0} from achievement loading.", code);
                HandleStatusCode(code);
            }
            Veldra::Debug::Log("[AppGalleryPlatform] New user's achievements are loaded.");
            if (services.checkPlatformIsSupported) {
                services.checkPlatformIsSupported(PlatformId);
            }
            if (services.syncAchievements) {
                services.syncAchievements();
            }
        }
    }
    if (StoreRequest* current = queue.Current()) {
        Request& request = static_cast<Request&>(*current);
        if (services.FrameCount() % 60 == 0) {
            Veldra::Debug::Log("[AppGalleryPlatform] Waiting for request {0} to complete.", request.ToString());
        }
        if (FinishRequest(request)) {
            Veldra::Debug::Log("[AppGalleryPlatform] Request {0} has finished.", request.ToString());
            if (const int code = api.LastStatusCode(); code != 0) {
                HandleStatusCode(code);
            }
            // HandleStatusCode may have emptied the queue through ForceManualOptIn. Only the
            // pointers are compared here, and the request must not be used after that call.
            if (queue.Current() == current) {
                queue.HandleFinishedCurrent(*this);
            }
        }
    }
    queue.StartNext(*this, [this] { return areAchievementsAvailable; });
}

void AppGalleryPlatform::HandleStatusCode(int statusCode) {
    Veldra::Debug::LogWarning("[AppGalleryPlatform] Encountered status code {0}.", statusCode);
    // Codes without a case, such as 7002, are only logged, and the request's own result is not
    // changed here.
    switch (statusCode) {
    case AppGalleryStatus::GAME_STATE_NO_SUPPORT:
        SetLeaderboardState(PlatformLeaderboardState::CannotLogIn);
        break;
    case AppGalleryStatus::GAME_STATE_NOT_LOGIN:
        SetLeaderboardState(PlatformLeaderboardState::NotLoggedIn);
        api.SignOut();
        break;
    case AppGalleryStatus::GAME_STATE_ACCOUNT_NOT_MATCH:
        // Once the store reports the sign-out, Update drops the queue and, in the same pass, finds
        // this flag and signs in again if the store allows it.
        attemptSignIn = true;
        api.SignOut();
        break;
    case AppGalleryStatus::GAME_STATE_APPGALLERY_NOT_SUPPORT:
    case AppGalleryStatus::GAME_STATE_GAMESERVICE_AUTHOR_FAILURE:
        ForceManualOptIn();
        break;
    default:
        break;
    }
}

void AppGalleryPlatform::ForceManualOptIn() {
    Veldra::Debug::Log("[AppGalleryPlatform] Forcing manual opt-in to resume Game Service functionality.");
    // The store is not signed out; the flag alone makes the next Update treat the player as signed
    // out, and storing it keeps that across restarts.
    StoreOptIn(1);
    needsManualOptIn = true;
    SetLeaderboardState(PlatformLeaderboardState::NotLoggedIn);
    CancelRequests();
}

void AppGalleryPlatform::CancelRequests() {
    // A board waiting for a download is told that its load failed; uploads and achievements are
    // dropped without notice.
    queue.DropAll([](StoreRequest& request) {
        if (PlatformLeaderboard* board = request.Board(); board != nullptr && !request.IsUpload()) {
            board->OnLoad(false);
        }
    });
}

void AppGalleryPlatform::OnSignInRequest() {
    Veldra::Debug::Log("[AppGallery] Attempting a manual sign in.");
    // No SignIn in this case: clearing the flag lets the next Update accept a store session that
    // still stands. Without one, that Update replaces the Available state, and another request
    // takes the SignIn path.
    if (needsManualOptIn) {
        StoreOptIn(0);
        needsManualOptIn = false;
        SetLeaderboardState(PlatformLeaderboardState::Available);
    } else {
        SetLeaderboardState(PlatformLeaderboardState::WaitingOnInitialization);
        api.SignIn();
    }
}

void AppGalleryPlatform::OnSignOutRequest() {
    // A pending opt-in is cleared too, so the next connect goes to SignIn. The queue is left to
    // the Update that notices the sign-out.
    StoreOptIn(0);
    needsManualOptIn = false;
    SetLeaderboardState(PlatformLeaderboardState::NotLoggedIn);
    api.SignOut();
}

void AppGalleryPlatform::AddLoginInterfaceToLeaderboard(Panel& leaderboardPanel) {
    if (!services.addConnectionWidget) {
        return;
    }
    StoreConnectionWidget widget;
    widget.preferredText = StringId::LEADERBOARD_CONNECT_REQUEST_APPGALLERY;
    widget.service = "AppGallery";
    // Both callbacks hold a pointer to this platform, which must outlive their use by the widget.
    widget.onConnect = [this] { OnSignInRequest(); };
    widget.onDisconnect = [this] { OnSignOutRequest(); };
    services.addConnectionWidget(leaderboardPanel, widget);
}

std::unique_ptr<AppGalleryPlatform::Request>
AppGalleryPlatform::MakeRequest(RequestType type, PlatformLeaderboard& leaderboard, bool lowPriority) const {
    auto request = std::make_unique<Request>();
    request->type = type;
    request->SetBoard(leaderboard);
    request->lowPriority = lowPriority;
    return request;
}

bool AppGalleryPlatform::UploadScore(PlatformLeaderboard& leaderboard, int score, int, bool) {
    auto request = MakeRequest(RequestType::UploadScore, leaderboard, false);
    request->score = score;
    // The true below means queued, not uploaded; the unnamed arguments are ignored.
    queue.AddRequest(std::move(request));
    return true;
}

bool AppGalleryPlatform::DownloadScores(PlatformLeaderboard& leaderboard, bool lowPriority) {
    Veldra::Debug::Log("[AppGalleryPlatform] DownloadScores({0}, {1})", leaderboard.Id(),
                       leaderboard.CityId().value_or(""));
    // Cleared once, before either request is queued: both downloads add rows to this board, so
    // clearing between them would lose the top rows.
    leaderboard.Clear();
    queue.AddRequest(MakeRequest(RequestType::DownloadTopScores, leaderboard, lowPriority));
    queue.AddRequest(MakeRequest(RequestType::DownloadSurroundingScores, leaderboard, lowPriority));
    return true;
}

bool AppGalleryPlatform::CompleteAchievement(Achievement& achievement, bool) {
    auto request = std::make_unique<Request>();
    request->type = RequestType::SetAchievement;
    request->achievementId = services.AchievementId(achievement);
    // An empty id is not refused here; the request is queued and StartRequest turns it down.
    request->storeAchievementId = services.AchievementStoreId(achievement, PlatformId);
    queue.AddRequest(std::move(request));
    return true;
}

bool AppGalleryPlatform::IsAchievementCompleted(const AchievementDefinition& definition) const {
    // Until the load is done, false means "not known yet" as well as "not completed".
    if (!areAchievementsAvailable) {
        return false;
    }
    const std::string storeId = services.DefinitionStoreId(definition, PlatformId);
    if (storeId.empty()) {
        Veldra::Debug::LogWarning("[AppGalleryPlatform] Cannot query unknown achievement {0}.",
                                  services.DefinitionId(definition));
        return false;
    }
    return api.IsAchievementComplete(storeId);
}

void AppGalleryPlatform::RequestTaken(StoreRequest& base, bool started) {
    // Each request queued in this file is a Request, which the static_cast here, in StartRequest
    // and in FinishRequest relies on.
    const Request& request = static_cast<const Request&>(base);
    if (started) {
        Veldra::Debug::Log("[AppGalleryPlatform] Request {0} started.", request.ToString());
    } else {
        Veldra::Debug::Log("[AppGalleryPlatform] Request {0} failed to start.", request.ToString());
    }
}

bool AppGalleryPlatform::StartRequest(StoreRequest& base) {
    Request& request = static_cast<Request&>(base);
    // Handled before the board is dereferenced, since an achievement request has none.
    if (request.type == RequestType::SetAchievement) {
        if (request.storeAchievementId.empty()) {
            Veldra::Debug::Log("[AppGalleryPlatform] Unable to complete achievement {0} with unknown platform id.",
                               request.achievementId);
            return false;
        }
        return api.CompleteAchievement(request.storeAchievementId);
    }
    PlatformLeaderboard& leaderboard = *request.Board();
    Veldra::Debug::Log("[AppGalleryPlatform] Starting leaderboard request {0} on {1}.", TypeName(request.type),
                       leaderboard.Id());
    const bool weekOnly = leaderboard.IsDailyChallenge();
    switch (request.type) {
    case RequestType::UploadScore:
        request.scoreUploadFinishTime = -1.0;
        return api.UploadScore(leaderboard.Id(), request.score);
    case RequestType::DownloadTopScores:
        return api.DownloadTopLeaderboardEntries(leaderboard.Id(), weekOnly);
    case RequestType::DownloadSurroundingScores:
        return api.DownloadSurroundingEntries(leaderboard.Id(), weekOnly);
    case RequestType::SetAchievement:
        break;
    }
    return false;
}

bool AppGalleryPlatform::FinishRequest(StoreRequest& base) {
    Request& request = static_cast<Request&>(base);
    if (request.type == RequestType::SetAchievement) {
        if (api.IsAchievementServiceBusy()) {
            return false;
        }
        // Success means only that the service is no longer busy; an error shows in the status
        // code, which Update reads afterwards.
        request.DidSucceed = true;
        return true;
    }
    if (api.IsLeaderboardServiceBusy()) {
        return false;
    }
    if (request.type == RequestType::UploadScore) {
        return FinishUpload(request, false, services.Now(), Request::UploadDelay);
    }
    const int count = api.LeaderboardEntryCount();
    // Below 0 the download failed; a count of 0 is a successful load without rows.
    if (count < 0) {
        request.DidSucceed = false;
        return true;
    }
    if (PlatformLeaderboard* board = request.Board()) {
        for (int i = 0; i < count; ++i) {
            std::string name;
            int score = 0;
            int rank = 0;
            int entryType = 0;
            // An invalid row is skipped without failing the load: a count of 5 with 3 valid rows
            // adds 3 and still succeeds.
            if (!api.GetLeaderboardEntry(i, name, score, rank, entryType)) {
                continue;
            }
            const LeaderboardEntryType type = entryType == 1   ? LeaderboardEntryType::LOCAL
                                              : entryType == 2 ? LeaderboardEntryType::FRIEND
                                                               : LeaderboardEntryType::GLOBAL;
            board->AddEntry(PlatformLeaderboardRow{name, type, score, rank});
        }
    }
    request.DidSucceed = true;
    return true;
}

void AppGalleryPlatform::CompleteLeaderboardLoad(PlatformLeaderboard& leaderboard) {
    // The board is told first, so the score sync runs after its load has been reported;
    // CancelRequests reports the failed case.
    leaderboard.OnLoad(true);
    if (services.syncPlayerScore) {
        services.syncPlayerScore(leaderboard, true);
    }
}
