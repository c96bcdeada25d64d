// The platform's shared services: the score reconciliation between the profile and a loaded board, the
// high-score sync, and the two web checks against a loopback server (the rating address, the newest build),
// with their time-outs and bounded replies.

#include "online/PlatformSharedServices.h"

#include "LoopbackHttpServer.h"
#include "TestSupport.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "content/CityProfile.h"
#include "content/CityStatistics.h"
#include "content/ThemeDatabase.h"
#include "online/leaderboards/CityLeaderboards.h"
#include "online/leaderboards/Leaderboard.h"
#include "online/leaderboards/LeaderboardFakes.h"
#include "platform/SharedServices.h"
#include "save/Profile.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Result = Platform::PlayerScoreSyncResult;

// Loads the real content on first use and reuses it for as long as london is in the database. The
// themes are loaded before the cities, and the old city database is released first so that its
// contents do not mix with the loaded ones.
const CityDefinition& London() {
    if (!CityDatabase::Instance().Item("london")) {
        ThemeDatabase::Instance().Load();
        CityDatabase::ReleaseInstance();
        CityDatabase::Instance().Load();
    }
    return *CityDatabase::Instance().Item("london");
}

class PlatformSharedServicesTest : public ::testing::Test {
protected:
    // Leaderboards are made available up front, so a sync that does nothing in a test is due to
    // the scores or the services and not to the platform.
    void SetUp() override {
        Profile::Instance().Reset();
        platform.SetLeaderboardState(PlatformLeaderboardState::Available);
    }
    // The services go first because their callbacks write to this fixture's counters and lists.
    void TearDown() override {
        services.reset();
        CityLeaderboards::Clear();
        Profile::Instance().Reset();
    }
    // Builds and installs new services for the addresses and build given. A build time stamp of 0,
    // the default, stands for a development build, for which no version check is made; tests of
    // that check pass 100.
    PlatformSharedServices::Services& Make(std::string site = {}, std::string api = {},
                                           std::uint64_t buildTimestamp = 0, long totalTimeoutMs = 10000) {
        // Without this the new object would be built, and would install itself, while the old one
        // was still installed, because make_unique runs before the assignment destroys the old
        // one.
        services.reset(); // the installations nest: the old one goes first
        PlatformSharedServices::Services::Settings settings;
        settings.siteAddress = std::move(site);
        settings.apiAddress = std::move(api);
        settings.build = {"1.0", buildTimestamp};
        settings.profileChanged = [this] { ++profileChanges; };
        settings.fetchOptions.totalTimeoutMs = totalTimeoutMs;
        // Connecting may not take longer than the whole fetch: a total of 300 ms gives 300, the
        // default of 10000 gives 4000.
        settings.fetchOptions.connectTimeoutMs = std::min(totalTimeoutMs, 4000L);
        settings.notify = [this](LocalizedString text) { notices.push_back(text.Text()); };
        services = std::make_unique<PlatformSharedServices::Services>(std::move(settings));
        return *services;
    }
    // Fetches finish through Poll, so the test has to keep calling it. After ten seconds it gives
    // up and returns false, so a stuck fetch fails the test instead of hanging the run.
    bool PollUntilDone() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (services->RunningCount() != 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            services->Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Declared first and therefore destroyed last, after the services and the installed platform
    // are gone.
    GlobalStateGuard globals;
    ScriptedLeaderboardPlatform platform;
    Platform::ScopedInstall installed{platform};
    // Declared after the platform, so it is destroyed before it even if TearDown did not run.
    std::unique_ptr<PlatformSharedServices::Services> services;
    int profileChanges = 0;
    std::vector<std::string> notices;
};

} // namespace

// Compares the device's best with the player's own row. A higher row is copied to the profile
// whatever the trust flag says; a higher local best is uploaded if the flag is set and at least
// one day was played, and is otherwise left alone on both sides.
TEST_F(PlatformSharedServicesTest, ACityBoardTakesTheBetterOfTheDevicesBestAndThePlayersRow) {
    struct Case {
        const char* what;
        int localBest;
        int localDays;
        std::optional<int> remote; // the board's LOCAL row
        bool trust;
        Result result;
        int bestAfter;
        // The board name written in the table is a placeholder, replaced by the real board's id
        // before the comparison.
        std::vector<ScriptedLeaderboardPlatform::Upload> uploads;
        int profileChanges;
    };
    const Case cases[] = {
        {"a remote best the device lacks is copied", 0, 0, 250, true, Result::RemoteSyncedToLocal, 250, {}, 1},
        {"a remote best above the device's wins", 100, 4, 250, false, Result::RemoteSyncedToLocal, 250, {}, 1},
        {"an upload needs a day played", 300, 0, 250, true, Result::IgnoringHigherLocal, 300, {}, 0},
        {"a trusted local best is uploaded", 300, 12, std::nullopt, true, Result::LocalSyncedToRemote, 300,
         {{"london_classic_board", 300}}, 0},
        {"an untrusted local best is not", 300, 12, 250, false, Result::IgnoringHigherLocal, 300, {}, 0},
        {"equal scores", 300, 12, 300, true, Result::AlreadySynced, 300, {}, 0},
        {"nothing on either side", 0, 0, std::nullopt, true, Result::AlreadySynced, 0, {}, 0},
        {"a remote row of 0 is no score", 0, 0, 0, true, Result::AlreadySynced, 0, {}, 0},
    };
    Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The services are shared by all the cases, so the profile, the change counter and the
        // recorded uploads have to be cleared for each.
        Profile::Instance().Reset();
        profileChanges = 0;
        platform.uploads.clear();
        CityStatistics& statistics = Profile::Instance().GetCityProfile("london").GetStatistics(GameMode::CLASSIC);
        statistics.SetMaxTrips(c.localBest);
        statistics.SetMaxTripsDayCount(c.localDays);
        Leaderboard board(London(), GameMode::CLASSIC);
        if (c.remote) {
            board.AddEntry(Row("me", *c.remote, 7, LeaderboardEntryType::LOCAL));
        }
        // A stranger's row above every local best in the table. If it were taken for the player's,
        // the expected results would not hold.
        board.AddEntry(Row("someone", 900, 1));
        EXPECT_EQ(PlatformServices::SyncPlayerScore(platform, board, c.trust), c.result);
        EXPECT_EQ(Profile::Instance().GetCityProfile("london").GetStatistics(GameMode::CLASSIC).MaxTrips(),
                  c.bestAfter);
        EXPECT_EQ(Profile::Instance().GetCityProfile("london").GetStatistics(GameMode::CLASSIC).MaxTripsDayCount(),
                  c.localDays)
            << "the day count stays";
        std::vector<ScriptedLeaderboardPlatform::Upload> expected = c.uploads;
        for (auto& upload : expected) {
            upload.board = board.Id();
        }
        EXPECT_EQ(platform.uploads, expected);
        EXPECT_EQ(profileChanges, c.profileChanges);
    }
}

// On a daily board the higher row replaces the day's result, 200 by 500, and its day count becomes
// 0 instead of staying 9. A city board, by contrast, keeps its day count.
TEST_F(PlatformSharedServicesTest, ADailyBoardsHigherRowBecomesTheDaysResultAndItsStepsAreLogged) {
    Make();
    Profile& profile = Profile::Instance();
    profile.AddDailyChallengeResult("daily_2026-12-28", 200, 9);
    Leaderboard board("monday_1", "daily_2026-12-28");
    board.AddEntry(Row("me", 500, 4, LeaderboardEntryType::LOCAL));
    LogCapture log;
    EXPECT_EQ(PlatformServices::SyncPlayerScore(platform, board, true), Result::RemoteSyncedToLocal);
    ASSERT_NE(profile.GetDailyChallengeResult("daily_2026-12-28"), nullptr);
    EXPECT_EQ(profile.GetDailyChallengeResult("daily_2026-12-28")->Score, 500);
    EXPECT_EQ(profile.GetDailyChallengeResult("daily_2026-12-28")->DayCount, 0);
    EXPECT_EQ(profileChanges, 1);
    for (const char* line : {"Platform: SyncPlayerScore for daily_2026-12-28, trusting local score? True",
                             "Platform: Found local daily challenge result (200) for daily_2026-12-28.",
                             "Platform: SyncPlayerScore(daily_2026-12-28). The player's local score is 200, remote "
                             "score is 500.",
                             "Platform: SyncPlayerScore(daily_2026-12-28). Updating daily challenge score to 500."}) {
        EXPECT_TRUE(log->Contains(line)) << line;
    }

    // Another day with no result on the device and no row of the player.
    Leaderboard other("tuesday_1", "daily_2026-12-29");
    EXPECT_EQ(PlatformServices::SyncPlayerScore(platform, other, true), Result::AlreadySynced);
    EXPECT_TRUE(log->Contains("Platform: Found no local daily challenge result for daily_2026-12-29."));
    EXPECT_EQ(profile.GetDailyChallengeResult("daily_2026-12-29"), nullptr);
}

// Make is not called at first, so nothing is installed. The scores, 0 against 250, would be copied
// if the services were there; the return value is the same as for equal scores, and the log line
// tells the two apart.
TEST_F(PlatformSharedServicesTest, WithoutTheServicesInstalledASyncChangesNothingAndSaysSo) {
    Profile::Instance().GetCityProfile("london").GetStatistics(GameMode::CLASSIC).SetMaxTrips(0);
    Leaderboard board(London(), GameMode::CLASSIC);
    board.AddEntry(Row("me", 250, 7, LeaderboardEntryType::LOCAL));
    LogCapture log;
    EXPECT_EQ(PlatformServices::SyncPlayerScore(platform, board, true), Result::AlreadySynced);
    EXPECT_EQ(Profile::Instance().GetCityProfile("london").GetStatistics(GameMode::CLASSIC).MaxTrips(), 0);
    EXPECT_TRUE(log->Contains("Platform: No shared services are installed for SyncPlayerScore."));
    // The services put back what was installed before them.
    Make();
    EXPECT_TRUE(PlatformServices::IsInstalled());
    // Nothing was installed before Make, so destroying the services has to return to nothing
    // installed.
    services.reset();
    EXPECT_FALSE(PlatformServices::IsInstalled());
}

TEST_F(PlatformSharedServicesTest, HighScoresAreAskedForWithLowPriorityWhereTheDeviceHasNoBest) {
    Make();
    const CityDefinition& london = London();
    // A mode without a board could not be asked for either, so both boards are confirmed before a
    // missing request is taken to mean that the device already has a best.
    ASSERT_TRUE(london.IsUnlocked(GameMode::CLASSIC));
    ASSERT_TRUE(london.GetLeaderboard(GameMode::CLASSIC));
    ASSERT_TRUE(london.GetLeaderboard(GameMode::EXTREME));
    // Gives EXTREME a best on the device while CLASSIC has none, so one sync shows both outcomes.
    Profile::Instance().GetCityProfile("london").GetStatistics(GameMode::EXTREME).SetMaxTrips(40);
    PlatformServices::SyncHighScores(platform);
    // Looks through the recorded downloads by board id, so it does not depend on how many other
    // cities were asked for or in what order.
    auto asked = [&](GameMode mode) {
        for (const auto& download : platform.downloads) {
            if (download.board == london.GetLeaderboardId(mode)) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(asked(GameMode::CLASSIC));
    EXPECT_FALSE(asked(GameMode::EXTREME)) << "the device has a best there";
    for (const auto& download : platform.downloads) {
        EXPECT_TRUE(download.lowPriority) << download.board;
    }

    // A disabled city is left out.
    platform.downloads.clear();
    // Drops the boards kept from the first sync, so that a missing request is due to the disabled
    // city and not to a board already held.
    CityLeaderboards::Clear();
    CityDefinition& editable = *CityDatabase::Instance().Item("london");
    editable.SetIsDisabled(true);
    PlatformServices::SyncHighScores(platform);
    // The city database outlives this test and London reuses it, so the flag has to be put back.
    editable.SetIsDisabled(false);
    EXPECT_FALSE(asked(GameMode::CLASSIC));
}

// The built-in address stays unless the reply has status 200, fits the size bound, and holds a web
// link for the platform under "links". The error case carries a good link in its body, which shows
// that the status counts.
TEST_F(PlatformSharedServicesTest, TheRateAddressOfThePlatformsIdReplacesTheBuiltInOne) {
    struct Case {
        const char* what;
        int status;
        std::string body;
        std::optional<std::string> rateUrl;
    };
    const Case cases[] = {
        {"the platform's link", 200, R"({"links":{"ios":"https://a.example/ios","android":"https://a.example/rate"}})",
         "https://a.example/rate"},
        {"no link for the platform", 200, R"({"links":{"ios":"https://a.example/ios"}})", "https://built.in/"},
        {"a link that is no string", 200, R"({"links":{"android":7}})", "https://built.in/"},
        {"no links object", 200, R"({"android":"https://a.example/rate"})", "https://built.in/"},
        {"not JSON", 200, "<html>", "https://built.in/"},
        {"an empty reply", 200, "", "https://built.in/"},
        {"a link that is no web page", 200, R"({"links":{"android":"file:///etc/passwd"}})", "https://built.in/"},
        {"a server error", 500, R"({"links":{"android":"https://a.example/rate"}})", "https://built.in/"},
        {"a reply past the bound", 200,
         R"({"links":{"android":"https://a.example/rate"},"pad":")" +
             std::string(PlatformSharedServices::Services::MaxReplyBytes, 'x') + "\"}",
         "https://built.in/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackHttpServer server(LoopbackHttpServer::Mode::Reply, c.status, c.body);
        Make(server.BaseAddress());
        // Set again for each case, because an earlier one may have replaced it.
        platform.SetRateURL("https://built.in/");
        PlatformServices::UpdateRateURL(platform);
        ASSERT_TRUE(PollUntilDone());
        EXPECT_EQ(platform.RateURL(), c.rateUrl);
        // The whole list is compared, so a second request or a retry would fail the test as well
        // as a wrong path.
        EXPECT_EQ(server.RequestLines(), (std::vector<std::string>{"GET /quelmir/ratelinks.json HTTP/1.1"}));
    }
}

// The server accepts requests but sends no reply, so the 300 ms limit is what ends both fetches.
// The build time stamp is 100 because with 0 the version check would not be made. Both run at
// once, and the ten seconds PollUntilDone allows are far more than they need.
TEST_F(PlatformSharedServicesTest, AHungRateOrVersionFetchEndsAtItsTimeOutChangingNothing) {
    LoopbackHttpServer server(LoopbackHttpServer::Mode::Hang);
    Make(server.BaseAddress(), server.BaseAddress(), 100, 300);
    platform.SetRateURL("https://built.in/");
    LogCapture log;
    PlatformServices::UpdateRateURL(platform);
    PlatformServices::CheckForNewVersion(platform, "android", std::nullopt);
    EXPECT_EQ(services->RunningCount(), 2u);
    ASSERT_TRUE(PollUntilDone());
    EXPECT_EQ(platform.RateURL(), std::optional<std::string>("https://built.in/"));
    EXPECT_TRUE(notices.empty());
}

// The time stamp arrives as a string and is read as an unsigned 64-bit number:
// 18446744073709551615 is the highest that fits, and one more is refused instead of wrapping to 0.
// Against the local 100, a remote 200 gives a notice, while 100 and 99 are logged without one.
TEST_F(PlatformSharedServicesTest, ANewerBuildIsToldWithOrWithoutItsAddressAndBadDocumentsAreWarnedOf) {
    struct Case {
        const char* what;
        std::string body;
        // With an address the notice names it; without one the player is told to update the game.
        // The version check runs in both cases.
        std::optional<std::string> updateUrl;
        std::vector<std::string> notices;
        const char* logLine;
    };
    const Case cases[] = {
        {"newer, with an address", R"({"name":"2.0","timestamp":"200"})", "https://get.example/",
         {"Version 2.0 is out! Get it at https://get.example/"},
         "Platform: Remote version is 200 (2.0), local version is 100 (1.0)."},
        {"newer, without one", R"({"name":"2.0","timestamp":"18446744073709551615"})", std::nullopt,
         {"Version 2.0 is out! Update the game to get it."},
         "Platform: Remote version is 18446744073709551615 (2.0), local version is 100 (1.0)."},
        {"the same build", R"({"name":"1.0","timestamp":"100"})", std::nullopt, {},
         "Platform: Remote version is 100 (1.0), local version is 100 (1.0)."},
        {"an older one", R"({"name":"0.9","timestamp":"99"})", std::nullopt, {},
         "Platform: Remote version is 99 (0.9), local version is 100 (1.0)."},
        {"a time stamp that is no number", R"({"name":"2.0","timestamp":"2x"})", std::nullopt, {},
         "Platform: Unable to parse remote timestamp."},
        {"a negative time stamp", R"({"name":"2.0","timestamp":"-5"})", std::nullopt, {},
         "Platform: Unable to parse remote timestamp."},
        {"a time stamp past 64 bits", R"({"name":"2.0","timestamp":"18446744073709551616"})", std::nullopt, {},
         "Platform: Unable to parse remote timestamp."},
        {"no name", R"({"timestamp":"200"})", std::nullopt, {}, "Platform: Unable to parse remote name."},
        {"not an object", R"([1,2])", std::nullopt, {}, "Platform: Unable to parse version text."},
    };
    LocaleDatabase& locales = LocaleDatabase::Instance();
    locales.Load();
    // Remembers the current locale, or falls back to zh_CN if there is none, so it can be put back
    // at the end. The expected notices are the en_US texts.
    const std::string previousLocale = locales.CurrentLocale() ? locales.CurrentLocale()->Id() : "zh_CN";
    locales.SetCurrentLocaleId("en_US");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackHttpServer server(LoopbackHttpServer::Mode::Reply, 200, c.body);
        notices.clear();
        Make({}, server.BaseAddress(), 100);
        // Starts for each case after the services are built, so a line logged for an earlier
        // document cannot match.
        LogCapture log;
        PlatformServices::CheckForNewVersion(platform, "android-abc_1.2", c.updateUrl);
        ASSERT_TRUE(PollUntilDone());
        EXPECT_EQ(notices, c.notices);
        EXPECT_TRUE(log->Contains(c.logLine)) << c.logLine;
        // The token goes into the path as given: letters, digits, a hyphen, an underscore and a
        // single dot are all accepted.
        EXPECT_EQ(server.RequestLines(),
                  (std::vector<std::string>{"GET /1/quelmir/version/android-abc_1.2/ HTTP/1.1"}));
    }
    locales.SetCurrentLocaleId(previousLocale);
}

// The server would report a newer build, so a request let through by mistake would be recorded.
TEST_F(PlatformSharedServicesTest, ADevelopmentBuildOrATokenThatLeavesItsPathSegmentAsksNothing) {
    LoopbackHttpServer server(LoopbackHttpServer::Mode::Reply, 200, R"({"name":"2.0","timestamp":"200"})");
    // Everything but the time stamp of 0 would allow a request: the token is a plain word and the
    // address is answered.
    Make({}, server.BaseAddress(), 0);
    PlatformServices::CheckForNewVersion(platform, "android", "https://get.example/");
    EXPECT_EQ(services->RunningCount(), 0u);
    // A real time stamp this time, so that the token is the one thing left to refuse.
    Make({}, server.BaseAddress(), 100);
    // A slash would add path segments, a question mark would start a query, ".." would climb a
    // level, and an empty token would leave its segment blank. The request is refused before a
    // fetch starts, so the running count is 0 at once, without polling.
    for (const char* token : {"../../admin", "a/b", "a?b=1", "..", ""}) {
        PlatformServices::CheckForNewVersion(platform, token, std::nullopt);
        EXPECT_EQ(services->RunningCount(), 0u) << token;
    }
    EXPECT_TRUE(server.RequestLines().empty());
}
