#pragma once
// The bodies of the platform's shared services (platform/SharedServices.h): the score reconciliation between
// the profile and a loaded board, the high-score sync, and the two web checks (the rating address from the
// studio's site, the newest build from the web API). The application makes one `Services` object, which
// installs them into the platform while it lives. Main thread only.

#include "engine/HttpClient.h"
#include "platform/Platform.h"
#include "platform/SharedServices.h"
#include "text/LocalizedString.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class PlatformLeaderboard;

namespace PlatformSharedServices {

// The player's best on this device against the board's LOCAL row: the higher one wins, a remote one is copied
// into the profile (then `profileChanged` runs), a local one is uploaded only when trusted and it took at least
// a day. Logs every step. A board that is not one of the game's boards counts as one with no city.
Platform::PlayerScoreSyncResult SyncPlayerScore(PlatformLeaderboard& leaderboard, bool trustLocalScore,
                                                const std::function<void()>& profileChanged);

// For every enabled city in the database's order and every mode (classic, zen, extreme, sandbox): a board of
// an unlocked city and mode whose best on this device is 0 asks, with low priority, for its rows. Answers how
// many boards were asked.
int SyncHighScores();

// What a version document says; `timestamp` 0 when it did not read.
struct RemoteVersion {
    std::string name;
    std::uint64_t timestamp = 0;
};
// The rating address the rate-link document gives for `platformId`; none when the document is not an object,
// has no "links" object or no string member of that id, or the address is not an http(s) one; a body past
// Services::MaxReplyBytes is not read.
std::optional<std::string> ReadRateLink(std::string_view body, std::string_view platformId);
// A version document: none when it is not an object ("Platform: Unable to parse version text.") or has no string
// "name" ("Platform: Unable to parse remote name."); a "timestamp" that is not an unsigned 64-bit decimal
// number logs "Platform: Unable to parse remote timestamp." and reads as 0.
std::optional<RemoteVersion> ReadVersion(std::string_view body);
// A whole unsigned 64-bit decimal number: digits only, no sign, no blanks, no overflow.
std::optional<std::uint64_t> ParseUnsigned64(std::string_view text);

class Services {
public:
    // The fetches' replies are at most this many bytes.
    static constexpr std::size_t MaxReplyBytes = 16 * 1024;
    // The build the version check compares with.
    struct LocalBuild {
        std::string name;
        std::uint64_t timestamp = 0;
    };
    struct Settings {
        // The studio's web site, which serves "/quelmir/ratelinks.json"; empty: no rating address is fetched.
        std::string siteAddress;
        // The web API, which serves "/1/quelmir/version/<token>/"; empty: no version check is made.
        std::string apiAddress;
        LocalBuild build;
        // The application's handler of a changed profile; may be empty.
        std::function<void()> profileChanged;
        // Both fetches' time-outs and reply bound.
        HttpClient::Options fetchOptions{4000, 10000, MaxReplyBytes};
        // Where the news of a newer build goes; empty: the notifications at the bottom left.
        std::function<void(LocalizedString)> notify;
    };
    // The site address the setting QUELMIR_SITE_HOST gives: with its scheme as given, else HTTPS on that host;
    // empty when unset.
    static std::string ConfiguredSiteAddress();
    // The build this program is.
    static LocalBuild ThisBuild();

    // Installs the services into the platform; the ones installed before come back when this goes (so the
    // lifetimes of two must nest).
    explicit Services(Settings settings);
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    void UpdateRateURL(Platform& platform);
    // GET of `url`; its link for the platform's id replaces the platform's RateURL ("Platform: Updating rate URL
    // to {0}."); an error is logged and changes nothing.
    void FetchRateURL(Platform& platform, const std::string& url);
    // Nothing for a build with time stamp 0; else GetLatestVersion.
    void CheckForNewVersion(const std::string& token, const std::optional<std::string>& updateUrl);
    // GET of the version document; a newer build is told at the bottom left (UPDATE_MESSAGE with the update
    // address, UPDATE_NO_LINK_MESSAGE without one).
    void GetLatestVersion(const std::string& token, const std::optional<std::string>& updateUrl);

    // Moves the fetches on; once a frame.
    void Poll();
    std::size_t RunningCount() const { return pending.size(); }

private:
    struct Pending {
        enum class Kind { RateLinks, Version } kind = Kind::RateLinks;
        Platform* platform = nullptr; // the platform that asked (rate links); checked to be installed on reply
        std::optional<std::string> updateUrl;
        std::shared_ptr<HttpRequest> request;
    };
    void OnRateLinks(const Pending& done);
    void OnVersion(const Pending& done);

    Settings settings;
    PlatformServices::Bodies previous;
    std::unique_ptr<HttpClient> client;
    std::vector<Pending> pending;
};

} // namespace PlatformSharedServices
