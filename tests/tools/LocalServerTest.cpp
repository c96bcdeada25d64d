// The hand-started local server's services behind the tests' loopback server, spoken to by the game's own clients:
// the web API's handshake, the Android platform's board downloads and uploads (an upload lands on the board its
// device last asked for, the best score kept, ranked from the highest), the challenge-data document, and the
// answers to what is malformed or unknown.

#include "localserver/LocalServices.h"

#include "../platform/PlatformFakes.h"
#include "LoopbackHttpServer.h"
#include "TestSupport.h"
#include "base/JSONTree.h"
#include "online/DailyChallenge.h"
#include "online/RemoteApi.h"
#include "platform/AndroidPlatform.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

// 2026-12-28, a Monday.
constexpr std::int64_t Today = 1798416000;

class LocalServerTest : public ::testing::Test {
protected:
    LocalServerTest()
        : document(DailyChallenge::GenerateLocalChallenge(Today + 3600).Raw().dump()), services([this] {
              LocalServices::Options options;
              options.now = [] { return Today + 3600; };
              options.makeChallenge = [this](std::int64_t) { return document; };
              options.log = [this](const std::string& line) { logged.push_back(line); };
              return options;
          }()),
          server([this](const std::string& request) {
              LocalServices::Reply reply = services.Handle(request);
              LoopbackHttpServer::Reply answer;
              answer.status = reply.status;
              answer.body = reply.body;
              return answer;
          }) {}

    AndroidPlatform::Services Services() {
        AndroidPlatform::Services platformServices;
        platformServices.publisher = &identity;
        platformServices.realtime = [this] { return now; };
        platformServices.leaderboardBaseAddress = server.BaseAddress();
        platformServices.requestOptions = {1000, 2000, 64 * 1024};
        return platformServices;
    }
    template <typename F> static bool StepUntil(const std::function<void()>& step, F done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // The board's rows after a fresh download.
    std::vector<PlatformLeaderboardRow> Download(AndroidPlatform& platform, FakeLeaderboard& board) {
        board.loads.clear();
        EXPECT_TRUE(platform.DownloadScores(board, false));
        EXPECT_TRUE(StepUntil([&] { platform.Update(); }, [&] { return !board.loads.empty(); }));
        return board.rows;
    }
    static std::string Get(const std::string& target) { return "GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n"; }

    GlobalStateGuard globals;
    std::vector<std::string> logged;
    std::string document;
    LocalServices services;
    LoopbackHttpServer server;
    FakePublisherIdentity identity;
    double now = 0.0;
};

} // namespace

TEST_F(LocalServerTest, TheGamesClientsHandshakeAndKeepTheirScoresOnTheBoardTheyAskedFor) {
    RemoteApi api(true, "127.0.0.1:" + std::to_string(server.Port()), {1000, 2000, 16 * 1024});
    // Frames as long as the real time they take: the HTTPS ping fails on the plain server before it is given up.
    auto last = std::chrono::steady_clock::now();
    ASSERT_TRUE(StepUntil(
        [&] {
            const auto at = std::chrono::steady_clock::now();
            api.Update(std::chrono::duration<float>(at - last).count());
            last = at;
        },
        [&] { return api.IsHandshakeComplete(); }));
    EXPECT_EQ(api.GetState(), RemoteApi::State::Available);
    EXPECT_EQ(api.Url(), "http://127.0.0.1:" + std::to_string(server.Port()));

    identity.deviceId = "device 7";
    identity.nickname = "Zoë & 李";
    AndroidPlatform platform(Services());
    platform.Start();
    FakeLeaderboard today{"monday_0", std::string("daily_2026-12-28")};
    EXPECT_TRUE(Download(platform, today).empty());

    // Another player's better score, sent as the game sends it, lands on the board that device asked for last.
    services.Handle(Get("/Leaderboard/index/getLeadboard?leaderboard=daily_2026-12-28&node=other&channel=oppo"
                        "&asc=True&withscores=True&start=0&end=0"));
    services.Handle(Get("/Leaderboard/index/addLeaderboard?node=other&channel=oppo&count=500&nickname=B%20b"));

    ASSERT_TRUE(platform.UploadScore(today, 120, 3, true));
    platform.Update();
    ASSERT_TRUE(StepUntil(
        [&] {
            now += 0.1;
            platform.Update();
        },
        [&] { return platform.CurrentRequest() == nullptr; }));
    // The upload's reply is not waited for: the next download may come first, so it is asked until it shows.
    std::vector<PlatformLeaderboardRow> rows;
    ASSERT_TRUE(StepUntil([] {}, [&] { return (rows = Download(platform, today)).size() == 2; }));
    EXPECT_EQ(rows, (std::vector<PlatformLeaderboardRow>{{"B b", LeaderboardEntryType::GLOBAL, 500, 1},
                                                         {"Zoë & 李", LeaderboardEntryType::LOCAL, 120, 2}}));

    // A lower score later keeps the best; the nickname follows the latest.
    services.Handle(Get("/Leaderboard/index/addLeaderboard?node=other&channel=oppo&count=80&nickname=Bee"));
    rows = Download(platform, today);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (PlatformLeaderboardRow{"Bee", LeaderboardEntryType::GLOBAL, 500, 1}));

    // Another board is another list.
    FakeLeaderboard tuesday{"tuesday_0", std::string("daily_2026-12-29")};
    EXPECT_TRUE(Download(platform, tuesday).empty());
}

TEST_F(LocalServerTest, AnUploadFromADeviceThatAskedForNoBoardGoesToTodaysBoardOfTheChallenge) {
    const JSON::Tree parsed = JSON::Tree::parse(document);
    const std::string todays = parsed.at("leaderboard").at(0).get<std::string>(); // a Monday: day 0
    EXPECT_EQ(services.Handle(Get("/Leaderboard/index/addLeaderboard?node=n&channel=c&count=7&nickname=x")).body,
              R"({"code":1})");
    const LocalServices::Reply reply = services.Handle(Get("/Leaderboard/index/getLeadboard?leaderboard=" + todays +
                                                           "&node=n&channel=c&asc=True&withscores=True"
                                                           "&start=0&end=0"));
    EXPECT_EQ(reply.body, R"({"leadboard":{"n":{"name":"x","score":"7","rank":1}},)"
                          R"("rank":{"rank":1,"score":"7","name":"x","addition":"","channel":"c"}})");
    // The challenge-data path serves the day's document as the game generates it.
    EXPECT_EQ(services.Handle(Get("/Leaderboard/ChallengeData/getChallengeData")).body, document);
}

TEST_F(LocalServerTest, MalformedAndUnknownRequestsAreRefusedAndNoAddressIsLogged) {
    struct Case {
        std::string request;
        int status;
        std::string body;
    };
    const std::vector<Case> cases = {
        {Get("/1/ping/"), 200, "{}"},
        {Get("/1/quelmir/messages/"), 200, R"({"messages":[]})"},
        {"POST /1/newsletter/quelmir/signup/ HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=b\r\n\r\n"
         "--b\r\nContent-Disposition: form-data; name=\"email\"\r\n\r\nme@example.org\r\n--b--\r\n",
         200, "{}"},
        {"POST /1/newsletter/quelmir/signup/ HTTP/1.1\r\n\r\n", 400, "{}"},
        {Get("/Leaderboard/index/getLeadboard?node=n"), 400, "{}"},
        {Get("/Leaderboard/index/getLeadboard?leaderboard=b&node=%zz"), 400, "{}"},
        {Get("/Leaderboard/index/addLeaderboard?node=n&count=12x&nickname=a"), 200, R"({"code":0})"},
        {Get("/Leaderboard/index/addLeaderboard?node=n&count=99999999999&nickname=a"), 200, R"({"code":0})"},
        {Get("/Leaderboard/index/addLeaderboard?node=n&count=5&nickname=" + std::string(300, 'a')), 200,
         R"({"code":0})"},
        {Get("/1/elsewhere/"), 404, "{}"},
        {"garbage", 400, "{}"},
    };
    for (const Case& c : cases) {
        const LocalServices::Reply reply = services.Handle(c.request);
        EXPECT_EQ(reply.status, c.status) << c.request;
        EXPECT_EQ(reply.body, c.body) << c.request;
    }
    for (const std::string& line : logged) {
        EXPECT_EQ(line.find("example.org"), std::string::npos) << line;
    }
    EXPECT_EQ(LocalServices::ParseQuery("a=1&b=x%20y+z&&c"),
              (std::vector<std::pair<std::string, std::string>>{{"a", "1"}, {"b", "x y z"}, {"c", ""}}));
    EXPECT_FALSE(LocalServices::ParseQuery("a=%4"));
}
