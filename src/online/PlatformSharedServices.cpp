/*
 * Reconciles the player's scores between profile and leaderboard, and runs two web checks, one for
 * the rating address and one for a newer build. A `Services` object hands these bodies to the
 * platform as callbacks bound to itself and puts the earlier ones back when destroyed. The score
 * functions work straight on the shared profile, while the web checks only queue a request in
 * `pending`. `Poll` must therefore be called regularly: it advances the shared HTTP client, takes
 * out finished requests and passes each reply to its handler. The handlers parse the body with the
 * free functions above them and then change the platform's rating address or post a notification.
 */
#include "online/PlatformSharedServices.h"

#include "base/Debug.h"
#include "base/JSON.h"
#include "base/Version.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "content/CityProfile.h"
#include "content/CityStatistics.h"
#include "ingame/NotificationSystem.h"
#include "online/AchievementAwards.h"
#include "online/leaderboards/CityLeaderboards.h"
#include "online/leaderboards/Leaderboard.h"
#include "platform/PlatformLeaderboard.h"
#include "platform/WebService.h"
#include "save/Profile.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"
#include "text/StringKey.h"

#include <charconv>
#include <cstdlib>
#include <utility>

namespace {

const char* TrueOrFalse(bool value) {
    return value ? "True" : "False";
}

} // namespace

// Works in three steps: read the local best and its day count, read the board's local row, then
// compare. A daily challenge id takes precedence over a city, so a board that has both is compared
// with the daily result alone.
Platform::PlayerScoreSyncResult PlatformSharedServices::SyncPlayerScore(PlatformLeaderboard& leaderboard,
                                                                        bool trustLocalScore,
                                                                        const std::function<void()>& profileChanged) {
    using Result = Platform::PlayerScoreSyncResult;
    // The cast is null for a board of another type. Such a board has no city and no readable row
    // here, so its remote score stays -1 and only the upload or ignore outcomes can follow a local
    // score.
    Leaderboard* board = dynamic_cast<Leaderboard*>(&leaderboard);
    const std::optional<std::string>& dailyId = leaderboard.DailyChallengeId();
    const std::optional<std::string> cityId = board ? board->CityId() : std::nullopt;
    const std::string label = dailyId ? *dailyId : cityId.value_or("");
    Veldra::Debug::Log("Platform: SyncPlayerScore for {0}, trusting local score? {1}", label,
                       TrueOrFalse(trustLocalScore));

    Profile& profile = Profile::Instance();
    // -1 means no score was found. It lies below each real score, so a missing local result loses
    // to a remote score of 1 or more, and a missing remote row loses to a local one.
    int local = -1;
    int days = -1;
    // Kept beyond the read so that a higher remote score is written back to the same city and mode
    // it was compared with.
    CityStatistics* statistics = nullptr;
    if (dailyId) {
        if (const DailyChallengeResult* result = profile.GetDailyChallengeResult(*dailyId)) {
            local = result->Score;
            days = result->DayCount;
            Veldra::Debug::Log("Platform: Found local daily challenge result ({0}) for {1}.", local, *dailyId);
        } else {
            Veldra::Debug::Log("Platform: Found no local daily challenge result for {0}.", *dailyId);
        }
    } else if (cityId) {
        statistics = &profile.GetCityProfile(*cityId).GetStatistics(board->Mode());
        local = statistics->MaxTrips();
        days = statistics->MaxTripsDayCount();
    }
    const LeaderboardEntry* localEntry = board ? board->GetLocalEntry() : nullptr;
    const int remote = localEntry ? localEntry->Score : -1;
    Veldra::Debug::Log("Platform: SyncPlayerScore({0}). The player's local score is {1}, remote score is {2}.", label,
                       local, remote);

    // A remote score counts only from 1 up. With local 120 and remote 150 the profile takes 150;
    // with local -1 and remote 0 nothing is copied, and the next test reports the scores as
    // synced.
    if (remote >= 1 && remote > local) {
        if (dailyId) {
            Veldra::Debug::Log("Platform: SyncPlayerScore({0}). Updating daily challenge score to {1}.", label, remote);
            // The board's day count is not read here, so 0 days is passed along with the score.
            profile.AddDailyChallengeResult(*dailyId, remote, 0);
        } else if (statistics) {
            Veldra::Debug::Log("Platform: SyncPlayerScore({0}). Updating city's maximum trips to {1}.", label, remote);
            statistics->SetMaxTrips(remote);
        }
        if (profileChanged) {
            profileChanged();
        }
        return Result::RemoteSyncedToLocal;
    }
    // Past the branch above, the remote score is either no higher than the local one or below 1.
    // Local 150 against remote 150 ends here, as does local 0 with no remote row; local 150
    // against 120 goes on.
    if (local < 1 || remote >= local) {
        return Result::AlreadySynced;
    }
    // The day count has to be at least 1 even for a trusted score, so a result held with 0 days is
    // not uploaded.
    if (trustLocalScore && days >= 1) {
        Veldra::Debug::Log("Platform: SyncPlayerScore({0}). Uploading trusted local score of {1}, in {2} days.", label,
                           local, days);
        // One of the game's boards uploads through its own method; another type goes directly
        // through the platform.
        if (board) {
            board->UploadScore(local, days, false);
        } else {
            Platform::Instance().UploadScore(leaderboard, local, days, false);
        }
        return Result::LocalSyncedToRemote;
    }
    Veldra::Debug::Log(
        "Platform: SyncPlayerScore({0}). Ignoring local score of {1}. Using the remote's score of {2} instead.", label,
        local, remote);
    // Neither side is changed: the profile keeps its higher score and the caller learns of the
    // mismatch from this result.
    return Result::IgnoringHigherLocal;
}

int PlatformSharedServices::SyncHighScores() {
    static constexpr GameMode modes[] = {GameMode::CLASSIC, GameMode::ZEN, GameMode::EXTREME, GameMode::SANDBOX};
    Profile& profile = Profile::Instance();
    int asked = 0;
    for (const std::unique_ptr<CityDefinition>& city : CityDatabase::Instance().Cities()) {
        if (!city || city->IsDisabled()) {
            continue;
        }
        for (GameMode mode : modes) {
            // A best other than 0 leaves the mode out, so boards are asked only where this device
            // has no score to show.
            if (profile.GetCityProfile(city->Id()).GetStatistics(mode).MaxTrips() != 0 || !city->IsUnlocked(mode)) {
                continue;
            }
            // A city and mode without a board are passed over and not counted.
            if (Leaderboard* board = CityLeaderboards::Get(*city, mode)) {
                board->DownloadScores(true);
                ++asked;
            }
        }
    }
    return asked;
}

// The first-character test also keeps `front` off an empty view. Parsing must then consume the
// whole text: "12a" stops at the letter and is refused, and 18446744073709551616, one past the
// largest value, fails with a range error.
std::optional<std::uint64_t> PlatformSharedServices::ParseUnsigned64(std::string_view text) {
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Each lookup runs only if the one before it succeeded, so a missing step anywhere ends in an
// empty result without a log line. The size is checked before parsing, to bound the work done on a
// reply.
std::optional<std::string> PlatformSharedServices::ReadRateLink(std::string_view body, std::string_view platformId) {
    if (body.size() > Services::MaxReplyBytes) {
        return std::nullopt;
    }
    const std::optional<JSON::Dictionary> root = JSON::ToDictionary(JSON::LoadFromStringQuietly(body));
    const std::optional<JSON::Dictionary> links = root ? root->GetDictionary("links") : std::nullopt;
    std::optional<std::string> link = links ? links->GetString(platformId) : std::nullopt;
    if (link && !HttpClient::IsFetchable(*link)) {
        // The game opens this address for the player: only a web page is taken.
        Veldra::Debug::LogWarning("Platform: Ignoring a rate URL that is no web address.");
        return std::nullopt;
    }
    return link;
}

std::optional<PlatformSharedServices::RemoteVersion> PlatformSharedServices::ReadVersion(std::string_view body) {
    // A body over the limit is treated like one that does not parse, with the same warning.
    const std::optional<JSON::Dictionary> root = body.size() > Services::MaxReplyBytes
                                                     ? std::nullopt
                                                     : JSON::ToDictionary(JSON::LoadFromStringQuietly(body));
    if (!root) {
        Veldra::Debug::LogWarning("Platform: Unable to parse version text.");
        return std::nullopt;
    }
    std::optional<std::string> name = root->GetString("name");
    if (!name) {
        Veldra::Debug::LogWarning("Platform: Unable to parse remote name.");
        return std::nullopt;
    }
    // The name is required but the time stamp is not. A stamp left at 0 can never exceed the local
    // one, so `OnVersion` announces nothing for it.
    RemoteVersion version{std::move(*name), 0};
    const std::optional<std::string> timestamp = root->GetString("timestamp");
    const std::optional<std::uint64_t> value = timestamp ? ParseUnsigned64(*timestamp) : std::nullopt;
    if (value) {
        version.timestamp = *value;
    } else {
        Veldra::Debug::LogWarning("Platform: Unable to parse remote timestamp.");
    }
    return version;
}

namespace PlatformSharedServices {

std::string Services::ConfiguredSiteAddress() {
    const char* configured = std::getenv("QUELMIR_SITE_HOST");
    if (configured == nullptr || *configured == '\0') {
        return {};
    }
    std::string value = configured;
    return value.find("://") != std::string::npos ? value : "https://" + value;
}

Services::LocalBuild Services::ThisBuild() {
    return LocalBuild{Version::Name, Version::Timestamp};
}

// The callbacks capture `this` and read `settings` when they are called, so the object has to stay
// at its address while installed; copying is deleted for that reason as well.
Services::Services(Settings given) : settings(std::move(given)) {
    PlatformServices::Bodies services;
    services.syncPlayerScore = [this](Platform&, PlatformLeaderboard& board, bool trust) {
        return SyncPlayerScore(board, trust, settings.profileChanged);
    };
    services.syncAchievements = [this](Platform&) { AchievementAwards::SyncAchievements(settings.profileChanged); };
    services.syncHighScores = [](Platform&) { SyncHighScores(); };
    services.updateRateUrl = [this](Platform& platform) { UpdateRateURL(platform); };
    services.checkForNewVersion = [this](Platform&, const std::string& token,
                                         const std::optional<std::string>& updateUrl) {
        CheckForNewVersion(token, updateUrl);
    };
    previous = PlatformServices::Install(std::move(services));
}

Services::~Services() {
    // Restoring in reverse order matters: if an outer object went first, the inner one would later
    // reinstall callbacks bound to an object that no longer exists.
    PlatformServices::Install(std::move(previous));
}

void Services::UpdateRateURL(Platform& platform) {
    FetchRateURL(platform, HttpClient::Endpoint(settings.siteAddress, "/quelmir/ratelinks.json"));
}

void Services::FetchRateURL(Platform& platform, const std::string& url) {
    if (url.empty()) {
        Veldra::Debug::Log("Platform: No site host is set to fetch the rate URL from.");
        return;
    }
    // The client is created on the first fetch and shared by both kinds. Until then `Poll` has
    // nothing to do.
    if (!client) {
        client = std::make_unique<HttpClient>();
    }
    pending.push_back(Pending{Pending::Kind::RateLinks, &platform, std::nullopt, client->Get(url, settings.fetchOptions)});
}

void Services::CheckForNewVersion(const std::string& token, const std::optional<std::string>& updateUrl) {
    // With a local stamp of 0, each remote stamp above 0 would look newer. The guard is here and
    // not in `GetLatestVersion`, so a direct call to that method goes past it.
    if (settings.build.timestamp == 0) {
        return;
    }
    GetLatestVersion(token, updateUrl);
}

void Services::GetLatestVersion(const std::string& token, const std::optional<std::string>& updateUrl) {
    // The token is one path segment: anything that could leave it is refused.
    bool plain = !token.empty() && token != "." && token != "..";
    for (const char c : token) {
        plain = plain && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
                          c == '_' || c == '.');
    }
    if (!plain) {
        Veldra::Debug::LogWarning("Platform: Refusing a version token that is not one plain path segment.");
        return;
    }
    const std::string url = HttpClient::Endpoint(settings.apiAddress, "/1/quelmir/version/" + token + "/");
    if (url.empty()) {
        Veldra::Debug::Log("Platform: No web API host is set to ask for the newest version.");
        return;
    }
    if (!client) {
        client = std::make_unique<HttpClient>();
    }
    // No platform is stored, since the version handler does not use one.
    pending.push_back(Pending{Pending::Kind::Version, nullptr, updateUrl, client->Get(url, settings.fetchOptions)});
}

void Services::Poll() {
    if (!client) {
        return;
    }
    client->Poll();
    // Finished fetches leave the list before their handlers run: a handler may start another.
    std::vector<Pending> finished;
    // The entry is moved out before `erase`, which returns the next position. Handlers run after
    // this loop because a new fetch appends to `pending` and could invalidate the iterator. Order
    // of request is kept.
    for (auto it = pending.begin(); it != pending.end();) {
        if (it->request->IsDone()) {
            finished.push_back(std::move(*it));
            it = pending.erase(it);
        } else {
            ++it;
        }
    }
    for (const Pending& done : finished) {
        if (done.kind == Pending::Kind::RateLinks) {
            OnRateLinks(done);
        } else {
            OnVersion(done);
        }
    }
}

void Services::OnRateLinks(const Pending& done) {
    const HttpRequest& request = *done.request;
    // `Poll` hands over each request that has ended, so success is tested here. An empty error
    // text at this point means the fetch succeeded but brought no body.
    if (request.GetState() != HttpRequest::State::Done || request.Text().empty()) {
        Veldra::Debug::Log(request.Error().empty() ? std::string("Platform: The rate URL reply is empty.")
                                                   : request.Error());
        return;
    }
    // The platform that asked may have gone meanwhile.
    if (!Platform::HasInstance() || &Platform::Instance() != done.platform) {
        return;
    }
    if (std::optional<std::string> link = ReadRateLink(request.Text(), done.platform->Id())) {
        Veldra::Debug::Log("Platform: Updating rate URL to {0}.", *link);
        done.platform->SetRateURL(std::move(*link));
    }
}

void Services::OnVersion(const Pending& done) {
    const HttpRequest& request = *done.request;
    if (request.GetState() != HttpRequest::State::Done) {
        Veldra::Debug::Log(request.Error());
        return;
    }
    const std::optional<RemoteVersion> remote = ReadVersion(request.Text());
    if (!remote) {
        return;
    }
    Veldra::Debug::Log("Platform: Remote version is {0} ({1}), local version is {2} ({3}).", remote->timestamp,
                       remote->name, settings.build.timestamp, settings.build.name);
    // Equal stamps count as up to date: local 1700 against remote 1700 stays silent, and 1701 is
    // announced.
    if (settings.build.timestamp >= remote->timestamp) {
        return;
    }
    const LocaleDatabase& locales = LocaleDatabase::Instance();
    // The fallback locale serves when no current one is set; without either there is no text to
    // build, so the news is only logged.
    const std::shared_ptr<const Locale>& locale = locales.CurrentLocale() ? locales.CurrentLocale()
                                                                          : locales.FallbackLocale();
    if (!locale) {
        Veldra::Debug::LogWarning("Platform: No locale to tell of version {0} in.", remote->name);
        return;
    }
    LocalizedString text =
        done.updateUrl
            ? locale->GetString(StringKey(StringId::UPDATE_MESSAGE,
                                          MakeStringParameters({{StringParameterId::UPDATE_VERSION, remote->name},
                                                                {StringParameterId::UPDATE_URL, *done.updateUrl}})))
            : locale->GetString(StringKey(StringId::UPDATE_NO_LINK_MESSAGE,
                                          MakeStringParameters({{StringParameterId::UPDATE_VERSION, remote->name}})));
    if (settings.notify) {
        settings.notify(std::move(text));
    } else {
        NotificationSystem::Instance().AddNotification(std::move(text), NotificationSystem::Position::BOTTOM_LEFT);
    }
}

} // namespace PlatformSharedServices
