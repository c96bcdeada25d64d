// The daily challenge against loopback servers: the challenge-data host (which also answers the web API's ping)
// and the publisher's leaderboard host that carries today's board.

#include "online/DailyChallenge.h"

#include "LocaleTestSupport.h"
#include "LoopbackHttpServer.h"
#include "TestSupport.h"
#include "content/CityDatabase.h"
#include "online/RemoteApi.h"
#include "platform/AndroidPlatform.h"
#include "platform/Platform.h"
#include "platform/PlatformFakes.h"
#include "save/Profile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// 2017-07-13 (a Thursday) 12:00 UTC.
constexpr std::int64_t Noon = 1499904000 + 12 * 3600;
// The end of 13 July: 1499904000 + 86400. It lies 43200 s after Noon, the twelve hours that
// SecondsLeft is expected to give, and is the default expiry of Document.
constexpr std::int64_t Midnight = 1499990400;

// Board ids from Monday on, matched by index with the challenge ids below: day 3 is board "th" and
// challenge "daily_2017-07-13". The ids in Days are also the keys under which the profile keeps
// results.
const std::string Week = R"(["mo","tu","we","th","fr","sa","su"])";
const std::string Days =
    R"(["daily_2017-07-10","daily_2017-07-11","daily_2017-07-12","daily_2017-07-13","daily_2017-07-14","daily_2017-07-15","daily_2017-07-16"])";

// Builds a complete challenge document around a city id and a seed. The day is always 3 and stands
// at character 8 of the text, which the midnight test relies on when it replaces that digit;
// moving the field would break it. Mode 2 is read back as EXTREME.
std::string Document(const std::string& city, int seed, std::int64_t expiry = Midnight) {
    return R"({"day": 3, "seed": )" + std::to_string(seed) + R"(, "mode": 2, "expiry": )" + std::to_string(expiry) +
           R"(, "leaderboard": )" + Week + R"(, "challengeIds": )" + Days + R"(, "city": {"id": ")" + city +
           R"(", "name": {"zh_CN": "远城", "en_US": "Far Town"}}})";
}

// Runs the real service singleton against local servers, with a one-city database, two test
// locales and a clock the tests can move. The singleton outlives every test, so it is reset both
// before and after.
class DailyChallengeServiceTest : public ::testing::Test {
protected:
    // The Monday locale is chosen before any document is read, since day indices depend on the
    // start of the week; en_US is given a Sunday week for the reload test. London is the one city
    // known, so any other id counts as unknown. The clock is set after Reset, the order the table
    // tests repeat for every case.
    void SetUp() override {
        resources.WriteLocale("zh_CN", LocaleFile("zh_CN", R"({"LONDON": "伦敦"})"));
        resources.WriteLocale("en_US", LocaleFile("en_US", R"({"LONDON": "London"})", R"("startOfWeek": "SUNDAY")"));
        LocaleDatabase::Instance().Load();
        LocaleDatabase::Instance().SetCurrentLocaleId("zh_CN");
        CityDatabase::ReleaseInstance();
        auto city = std::make_unique<CityDefinition>();
        city->SetId("london");
        city->SetNameId(StringId::LONDON);
        CityDatabase::Instance().AddCity(std::move(city));
        challenge.Reset();
        Profile::Instance().Reset();
        challenge.SetClock([this] { return now; });
        states = challenge.SignalChange.Connect([this](DailyChallenge& c) { seen.push_back(c.State()); });
    }
    // The slot captures this fixture, so it is disconnected before the fixture goes away. The
    // service is reset while api and the installed platform still exist, because members are
    // destroyed after TearDown.
    void TearDown() override {
        states.Disconnect();
        challenge.Reset();
        Profile::Instance().Reset();
        CityDatabase::ReleaseInstance();
    }

    // The service connected to a web API on `server`, whose handshake is run to its end.
    void Connect(const LoopbackHttpServer& server, HttpClient::Options fetch = DailyChallenge::DefaultFetchOptions()) {
        // The HTTPS ping to a plain-HTTP server gets no answer: a short time-out of its own lets the handshake go on.
        api = std::make_unique<RemoteApi>(true, "127.0.0.1:" + std::to_string(server.Port()),
                                          HttpClient::Options{300, 400, 16 * 1024});
        // The service gets a plain pointer and the fixture keeps ownership, so api has to stay
        // alive while the service may still use it.
        challenge.SetRemoteApi(api.get());
        challenge.SetChallengeHost(server.BaseAddress(), fetch);
        ASSERT_TRUE(Frames([this] { return api->IsHandshakeComplete(); }));
        ASSERT_TRUE(api->Url().has_value());
    }
    // Frames of real time (the network is real) until `done`, at most 10 s.
    template <typename F> bool Frames(F done, AndroidPlatform* android = nullptr) {
        // The limit is on real time from the steady clock, so changing the test's own now neither
        // shortens nor extends it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The condition is tested before the first update: if it already holds, no frame runs and
        // no service moves on.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            // The board tests never call Connect, so there api is null and just the challenge and
            // the Android platform are updated.
            if (api) {
                api->Update(0.002f);
            }
            if (android) {
                android->Update();
            }
            challenge.Update(0.002f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // True once no fetch is running, whether it succeeded or failed, so callers check the state
    // afterwards.
    bool Settled() const { return !challenge.IsGettingChallenge(); }
    // Compares the start of a line, since some expected messages end in an error text that differs
    // by cause. Searching backwards from position 0 can match at the beginning and nowhere else.
    static bool Logged(LogCapture& log, const std::string& start) {
        for (const std::string& line : log->Texts()) {
            if (line.rfind(start, 0) == 0) {
                return true;
            }
        }
        return false;
    }
    // Counts lines, not occurrences: a line that holds the part twice still adds one.
    static int Count(const std::vector<std::string>& lines, const std::string& part) {
        int n = 0;
        for (const std::string& line : lines) {
            n += line.find(part) != std::string::npos ? 1 : 0;
        }
        return n;
    }

    ScratchResources resources;
    DRMFreePlatform platform; // leaderboards not supported unless a test installs the Android platform
    // Declared after platform so that it is destroyed first; the installation must not outlast the
    // object it refers to.
    Platform::ScopedInstall installed{platform};
    DailyChallenge& challenge = DailyChallenge::Instance();
    std::unique_ptr<RemoteApi> api;
    // The clock lambda reads this at every call, so assigning to it moves the service's time at
    // once.
    std::int64_t now = Noon;
    std::vector<DailyChallengeState> seen;
    Connection states;
};

// Follows one challenge through its life: fetched, played, replayed, expired and fetched again.
// The server gives the same reply to every request, so the fetch after midnight brings seed 77 a
// second time.
TEST_F(DailyChallengeServiceTest, AFetchedDocumentIsUsedAndItsExpiryReloadsIt) {
    LoopbackHttpServer server(LoopbackHttpServer::Mode::Reply, 200, Document("london", 77));
    Connect(server);
    LogCapture log;
    challenge.LoadChallenge();
    // LoadChallenge changes the state itself, before any frame has run. Until a document arrives
    // there is no expiry, hence the -1 for the seconds left.
    EXPECT_EQ(challenge.State(), DailyChallengeState::PollingWebsite); // fetching
    EXPECT_FALSE(challenge.CanPlay());
    EXPECT_EQ(challenge.SecondsLeft(), -1);
    challenge.LoadChallenge(); // a second load while one runs does nothing
    ASSERT_TRUE(Frames([this] { return Settled(); }));
    EXPECT_EQ(Count(server.RequestLines(), "GET /Leaderboard/ChallengeData/getChallengeData HTTP/1.1"), 1);
    EXPECT_TRUE(log->Contains("DailyChallenge: Querying daily challenge from " + server.BaseAddress() +
                              "/Leaderboard/ChallengeData/getChallengeData."));
    // Fetched: the document's day, seed, mode and city; not yet played on this device.
    EXPECT_EQ(challenge.State(), DailyChallengeState::NotYetPlayed);
    EXPECT_TRUE(challenge.IsChallengeLoaded());
    EXPECT_EQ(challenge.DayIndex(), 3);
    EXPECT_EQ(challenge.Seed(), 77u);
    EXPECT_EQ(challenge.Mode(), GameMode::EXTREME);
    EXPECT_EQ(challenge.GetCurrentLeaderboard()->Id(), "th");
    // Midnight less Noon, 1499990400 - 1499947200 = 43200. The fake clock stands still, so the
    // frames spent fetching do not reduce it.
    EXPECT_EQ(challenge.SecondsLeft(), 12 * 3600);
    // No block on reloading is running after a first document; compare the value after the
    // repeated seed below.
    EXPECT_FLOAT_EQ(challenge.RefreshTimeout(), -1.0f);

    // Played: a finished daily game's score is kept and the state follows.
    challenge.SubmitScore(420, 9, challenge.GetCurrentLeaderboard(), true);
    EXPECT_EQ(challenge.State(), DailyChallengeState::AlreadyPlayed);
    ASSERT_NE(Profile::Instance().GetDailyChallengeResult("daily_2017-07-13"), nullptr);
    EXPECT_EQ(Profile::Instance().GetDailyChallengeResult("daily_2017-07-13")->Score, 420);
    EXPECT_TRUE(Profile::Instance().IsAchievementCompleted("dailychallengeoneday", false));
    // A replay is not submitted; the first attempt's result stays.
    challenge.SubmitScore(900, 12, challenge.GetCurrentLeaderboard(), false);
    EXPECT_EQ(Profile::Instance().GetDailyChallengeResult("daily_2017-07-13")->Score, 420);

    // Expiry: the first frame past midnight reloads. The host still sends the same seed, so the document is a
    // repeat and reloads are held off for 1800 s of frame time; already played, from the profile.
    now = Midnight + 5;
    challenge.Update(0.016f);
    EXPECT_EQ(challenge.State(), DailyChallengeState::PollingWebsite);
    ASSERT_TRUE(Frames([this] { return Settled(); }));
    EXPECT_EQ(Count(server.RequestLines(), "getChallengeData"), 2);
    EXPECT_TRUE(log->Contains("DailyChallenge: Detected repeat seed, preventing rapid challenge refresh."));
    // The block is counted down by frame time, so the check allows a second of the 1800 to have
    // gone already.
    EXPECT_GT(challenge.RefreshTimeout(), DailyChallenge::RepeatSeedRefreshTimeout - 1.0f);
    // 1000 + 799 + 0.016 makes 1799.016 s, just short of 1800. The further second below brings it
    // to 1800.016 and ends the block.
    challenge.Update(1000.0f);
    challenge.Update(799.0f);
    // A request sent too early would reach the server from another thread; the pause gives it time
    // to show up in the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    challenge.Update(0.016f);
    EXPECT_EQ(Count(server.RequestLines(), "getChallengeData"), 2); // still blocked
    challenge.Update(1.0f);                                          // the block runs out
    challenge.Update(0.016f);                                        // expiry still past: reload
    ASSERT_TRUE(Frames([this] { return Settled(); }));
    EXPECT_EQ(Count(server.RequestLines(), "getChallengeData"), 3);
}

TEST_F(DailyChallengeServiceTest, FailedFetchesAndBadDocumentsLeaveItUnavailableAndRetryOnTheNextLoad) {
    // One way for a fetch to fail: how the server behaves, what it sends, and the start of the log
    // line that must follow.
    struct Case {
        const char* what;
        LoopbackHttpServer::Mode mode;
        int status;
        std::string body;
        const char* logged;
    };
    // The first three fail as fetches, the empty body among them although its status is 200. The
    // rest arrive whole and are refused by validation; the last has an expiry of 1099511627776,
    // which does not fit in 32 bits.
    const Case cases[] = {
        {"an error status", LoopbackHttpServer::Mode::Reply, 500, "oops",
         "DailyChallenge: Error when fetching daily challenge. Error: "},
        {"no HTTP at all", LoopbackHttpServer::Mode::Garbage, 200, "", "DailyChallenge: Error when fetching"},
        {"an empty body", LoopbackHttpServer::Mode::Reply, 200, "", "DailyChallenge: Error when fetching"},
        {"no document", LoopbackHttpServer::Mode::Reply, 200, "[1,2]", "DailyChallenge: Unable to validate JSON.\n[1,2]"},
        {"a week of six boards", LoopbackHttpServer::Mode::Reply, 200,
         R"({"day":1,"seed":1,"mode":0,"expiry":5,"leaderboard":["a","b","c","d","e","f"],"city":{"id":"london","name":{}}})",
         "DailyChallenge: Unable to validate JSON."},
        {"an expiry beyond 32 bits", LoopbackHttpServer::Mode::Reply, 200, Document("london", 5, 1LL << 40),
         "DailyChallenge: Unable to validate JSON."},
    };
    // This server serves the web API handshake, which is done once for all cases. Every case then
    // points the service at a server of its own, so request counts start from zero.
    LoopbackHttpServer ping(LoopbackHttpServer::Mode::Reply, 200, "{}");
    Connect(ping);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before left behind. The clock, the web API and the host are then
        // given to the service again before it loads.
        challenge.Reset();
        challenge.SetClock([this] { return now; });
        challenge.SetRemoteApi(api.get());
        LoopbackHttpServer server(c.mode, c.status, c.body);
        challenge.SetChallengeHost(server.BaseAddress());
        LogCapture log;
        challenge.LoadChallenge();
        ASSERT_TRUE(Frames([this] { return Settled(); }));
        EXPECT_EQ(challenge.State(), DailyChallengeState::Unavailable);
        EXPECT_FALSE(challenge.IsChallengeLoaded());
        EXPECT_EQ(challenge.Expiry(), -1); // Update does not retry by itself
        EXPECT_TRUE(Logged(log, c.logged)) << ::testing::PrintToString(log->Texts());
        challenge.Update(1.0f);
        EXPECT_FALSE(challenge.IsGettingChallenge());
        challenge.LoadChallenge(); // the next load (the screen's retry) fetches again
        ASSERT_TRUE(Frames([this] { return Settled(); }));
        // One request for each of the two LoadChallenge calls, which also shows that the Update
        // between them sent none.
        EXPECT_EQ(Count(server.RequestLines(), "getChallengeData"), 2);
    }
}

TEST_F(DailyChallengeServiceTest, AHungFetchTimesOut) {
    LoopbackHttpServer ping(LoopbackHttpServer::Mode::Reply, 200, "{}");
    LoopbackHttpServer hung(LoopbackHttpServer::Mode::Hang);
    Connect(ping, HttpClient::Options{300, 600, 64 * 1024});
    // Connect has just made the ping server the challenge host, so the hanging one must be set
    // afterwards. The short time-outs end the fetch long before Frames gives up at 10 s.
    challenge.SetChallengeHost(hung.BaseAddress(), HttpClient::Options{300, 600, 64 * 1024});
    LogCapture log;
    challenge.LoadChallenge();
    EXPECT_EQ(challenge.State(), DailyChallengeState::PollingWebsite);
    ASSERT_TRUE(Frames([this] { return Settled(); }));
    EXPECT_EQ(challenge.State(), DailyChallengeState::Unavailable);
    EXPECT_TRUE(log->Contains("DailyChallenge: Error when fetching daily challenge. Error: Timeout was reached"));
}

// An unknown city is not a failed load: the document is kept and its own name table supplies the
// text, following the current locale, but the challenge cannot be played.
TEST_F(DailyChallengeServiceTest, AnUnknownCityIsLoadedWithTheDocumentsName) {
    LoopbackHttpServer server(LoopbackHttpServer::Mode::Reply, 200, Document("atlantis", 3));
    Connect(server);
    challenge.LoadChallenge();
    ASSERT_TRUE(Frames([this] { return Settled(); }));
    EXPECT_EQ(challenge.State(), DailyChallengeState::UnknownCity);
    EXPECT_FALSE(challenge.CanPlay());
    EXPECT_TRUE(challenge.IsChallengeLoaded());
    EXPECT_EQ(challenge.City(), nullptr);
    EXPECT_EQ(challenge.CityName().Text(), "远城");
    LocaleDatabase::Instance().SetCurrentLocaleId("en_US"); // a Sunday week: reloaded, still unknown
    ASSERT_TRUE(Frames([this] { return Settled(); }));
    EXPECT_EQ(challenge.CityName().Text(), "Far Town");
    EXPECT_EQ(challenge.State(), DailyChallengeState::UnknownCity);
}

// Today's board on the publisher's leaderboard host decides played or not.
class DailyChallengeBoardTest : public DailyChallengeServiceTest {
protected:
    // Builds the services for an Android platform whose leaderboard host is the given loopback
    // server. The publisher is a pointer to a fixture member, which outlives the platforms the
    // tests create locally.
    AndroidPlatform::Services Services(const std::string& base) {
        AndroidPlatform::Services services;
        services.publisher = &identity;
        // Time advances by 0.01 with every call, so what the platform measures depends on how
        // often it asks and not on the speed of the machine.
        services.realtime = [this] { return realtime += 0.01; };
        services.leaderboardBaseAddress = base;
        services.requestOptions = {1000, 2000, 64 * 1024};
        return services;
    }
    FakePublisherIdentity identity;
    double realtime = 0.0;
};

TEST_F(DailyChallengeBoardTest, TodaysBoardSaysWhetherThePlayerHasPlayed) {
    // What the board replies and what this device has stored, then the outcome: the state, the
    // number of uploads and the score in the profile, where -1 stands for no result.
    struct Case {
        const char* what;
        std::string reply;
        std::optional<int> stored; // a result already on this device
        DailyChallengeState state;
        int uploads;
        int keptScore;
    };
    // The row keyed "device 7" is the one taken as the player's own. In the second case its 340 is
    // copied into the empty profile; in the third the stored 120 is uploaded because the board
    // lacks it.
    const Case cases[] = {
        {"a board without our row", R"({"leadboard":{"x":{"name":"A","score":"500","rank":1}}})", std::nullopt,
         DailyChallengeState::NotYetPlayed, 0, -1},
        {"our row on the board: played elsewhere, its score is kept",
         R"({"leadboard":{"device 7":{"name":"me","score":"340","rank":2}}})", std::nullopt,
         DailyChallengeState::AlreadyPlayed, 0, 340},
        {"our result but no row: sent once more", R"({"leadboard":{"x":{"name":"A","score":"500","rank":1}}})", 120,
         DailyChallengeState::AlreadyPlayed, 1, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        challenge.Reset();
        challenge.SetClock([this] { return now; });
        Profile::Instance().Reset();
        // Stored before the document is processed, so the result is already there when the board's
        // reply is judged.
        if (c.stored) {
            Profile::Instance().AddDailyChallengeResult("daily_2017-07-13", *c.stored, 4);
        }
        // Server, platform and installation are local to the case and go in reverse order, so the
        // server is still there while the platform shuts down.
        LoopbackHttpServer boards(LoopbackHttpServer::Mode::Reply, 200, c.reply);
        AndroidPlatform android(Services(boards.BaseAddress()));
        Platform::ScopedInstall installAndroid(android);
        android.Start();
        challenge.ProcessChallengeString(Document("london", 9), 0);
        EXPECT_EQ(challenge.State(), DailyChallengeState::PollingLeaderboard);
        // The Android platform has to be updated too, as it carries the board's request; without
        // it the state would stay at PollingLeaderboard until the time limit.
        ASSERT_TRUE(Frames([&] { return challenge.State() != DailyChallengeState::PollingLeaderboard; }, &android));
        EXPECT_EQ(challenge.State(), c.state);
        // Let a queued upload go out; a later download of the board that still lacks our row sends nothing more.
        Frames([&] { return Count(boards.RequestLines(), "addLeaderboard") >= c.uploads; }, &android);
        Leaderboard* today = challenge.GetCurrentLeaderboard();
        // Marks the load as failed so the board leaves Ready; the wait below then needs the answer
        // to the new download and cannot pass on the old one.
        today->OnLoad(false);
        today->DownloadScores(false);
        ASSERT_TRUE(Frames([&] { return today->State() == LeaderboardState::Ready; }, &android));
        // Keeps the platform running for at least 200 ms, so that a surplus upload would reach the
        // server before the exact count is taken.
        for (int i = 0; i < 200; ++i) {
            android.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(Count(boards.RequestLines(), "addLeaderboard"), c.uploads);
        EXPECT_EQ(challenge.State(), c.state);
        const DailyChallengeResult* kept = Profile::Instance().GetDailyChallengeResult("daily_2017-07-13");
        EXPECT_EQ(kept ? kept->Score : -1, c.keptScore);
    }
}

// The counterpart of the third case above: a stored result missing from today's board is sent
// again, but one missing from an earlier day's board stays on the device.
TEST_F(DailyChallengeBoardTest, APastDaysBoardWithoutOurRowIsNotSentOurOldScore) {
    Profile::Instance().AddDailyChallengeResult("daily_2017-07-11", 250, 6);
    LoopbackHttpServer boards(LoopbackHttpServer::Mode::Reply, 200,
                              R"({"leadboard":{"x":{"name":"A","score":"500","rank":1}}})");
    AndroidPlatform android(Services(boards.BaseAddress()));
    Platform::ScopedInstall installAndroid(android);
    android.Start();
    challenge.ProcessChallengeString(Document("london", 9), 0);
    ASSERT_TRUE(Frames([&] { return challenge.State() == DailyChallengeState::NotYetPlayed; }, &android));
    for (int visit = 0; visit < 2; ++visit) { // the week screen asks again on each visit
        // With a Monday week, index 1 is "daily_2017-07-11", the day whose result was stored at
        // the start.
        Leaderboard* tuesday = challenge.GetLeaderboard(1);
        tuesday->DownloadScores(false);
        ASSERT_TRUE(Frames([&] { return tuesday->State() == LeaderboardState::Ready; }, &android));
        tuesday->OnLoad(false); // as a later reload that failed, so the next visit downloads again
    }
    for (int i = 0; i < 300; ++i) { // time for an upload to go out, were one queued
        android.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(Count(boards.RequestLines(), "addLeaderboard"), 0);
    EXPECT_EQ(challenge.State(), DailyChallengeState::NotYetPlayed); // today's state is today's
    EXPECT_EQ(Profile::Instance().GetDailyChallengeResult("daily_2017-07-11")->Score, 250);
}

// A game keeps the board it was started on, so its score is filed under that day even when the
// service has since moved to the next one.
TEST_F(DailyChallengeServiceTest, YesterdaysGameEndingAfterMidnightIsKeptAsYesterdaysOnce) {
    // Holders of the week's boards hear of a new document while the old boards still stand.
    std::vector<bool> oldBoardsStood;
    // Declared after the vector it writes to, so it disconnects before the vector is destroyed.
    // The first document finds no earlier boards and records false, the second finds the first
    // one's and records true.
    ScopedConnection watch = challenge.SignalLeaderboardsReplacing.Connect(
        [&](DailyChallenge& c) { oldBoardsStood.push_back(c.GetLeaderboard(0) != nullptr); });
    challenge.ProcessChallengeString(Document("london", 9), 0);
    // A copy, not a reference: the next document replaces the service's boards, and the score must
    // still name the 13th.
    const DailyScoreBoard started = *challenge.CurrentLeaderboard();
    ASSERT_EQ(started.challengeId, "daily_2017-07-13");
    now = Midnight + 60; // the game ends a minute into the 14th; the service has loaded the 14th
    // Character 8 is the day, so 3 becomes 4, "daily_2017-07-14", with an expiry one day later.
    // The final 9 is the seed of the document before; this one carries 10.
    challenge.ProcessChallengeString(Document("london", 10, Midnight + 86400).replace(8, 1, "4"), 9);
    ASSERT_EQ(challenge.DayIndex(), 4);
    ASSERT_EQ(challenge.State(), DailyChallengeState::NotYetPlayed);
    EXPECT_EQ(oldBoardsStood, (std::vector<bool>{false, true}));
    challenge.SubmitScore(77, 3, started, true);
    challenge.SubmitScore(77, 3, started, false); // a second end of the same game changes nothing
    EXPECT_EQ(Profile::Instance().GetDailyChallengeResult("daily_2017-07-13")->Score, 77);
    EXPECT_EQ(Profile::Instance().GetDailyChallengeResult("daily_2017-07-14"), nullptr);
    EXPECT_EQ(challenge.State(), DailyChallengeState::NotYetPlayed); // today's is still to play
    // The score under the 13th does not count as having played the 14th.
    EXPECT_FALSE(challenge.HasBeenPlayedLocally());
}

} // namespace
