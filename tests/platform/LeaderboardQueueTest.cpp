// The Android platform's daily-board queue against a loopback server speaking the publisher's leaderboard wire
// form: the exact queries, the rows read back, one request at a time, the upload's 1.2 s, and every way a
// request can fail ending it with its log line and freeing the queue.

#include "platform/AndroidPlatform.h"

#include "LoopbackHttpServer.h"
#include "PlatformFakes.h"
#include "TestSupport.h"
#include "platform/PublisherLeaderboardWire.h"

#include <arpa/inet.h>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A download reply in the service's form. Rows are keyed by device id, the score is a text and the
// rank a number. With the device id set to "device 7" the second row is the local player's and the
// first a stranger's; the separate rank object adds no row, so two rows are expected.
constexpr const char* TwoRows =
    R"({"leadboard":{"other":{"name":"B","score":"500","rank":1},"device 7":{"name":"我","score":"340","rank":2}},)"
    R"("rank":{"rank":2,"score":"340","name":"我","addition":"","channel":"sundrel"}})";

// A loopback port nobody listens on.
int RefusedPort() {
    // The port in the zeroed address is 0, which makes bind pick a free one.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    // Reads back the port the system chose, since the address passed to bind still says 0.
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    // The socket never listened and is closed before the port is handed out, so a connection
    // attempt is refused at once and does not hang.
    close(s);
    return ntohs(address.sin_port);
}

// Shares a scripted identity, a hand-set clock and two daily boards among the queue tests. Game
// time moves only when a test assigns now, while the loopback traffic takes real time; tests
// therefore step the platform with Update until a reply has been handled. Boards record what they
// are told in rows, count, clears and loads.
class LeaderboardQueueTest : public ::testing::Test {
protected:
    // The services point back into the fixture, through the identity's address and the captured
    // this, so a platform built from them must not outlive the test. An empty base stands for no
    // configured host.
    AndroidPlatform::Services Services(const std::string& base) {
        AndroidPlatform::Services services;
        services.publisher = &identity;
        services.realtime = [this] { return now; };
        services.deviceUniqueIdentifier = [] { return std::string("engine id"); };
        services.leaderboardBaseAddress = base;
        services.requestOptions = {1000, 1500, 64 * 1024};
        return services;
    }

    // Fixed steps until `done` holds (at most 10 s of real time: the network is real).
    template <typename F> bool StepUntil(AndroidPlatform& platform, F done) {
        // A real clock and not now, because now may stand still for the whole wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            // Gives up with false, so a reply that never comes fails the caller's ASSERT and does
            // not hang the run.
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            platform.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    GlobalStateGuard globals;
    FakePublisherIdentity identity;
    double now = 0.0;
    // The second argument is the name the service knows the board by, sent as the leaderboard
    // parameter; the first is the game's own id, used in log lines. A board without a second
    // argument is not a daily one.
    FakeLeaderboard today{"daily-board-0", std::string("daily_2026-12-28")};
    FakeLeaderboard tomorrow{"daily-board-1", std::string("daily_2026-12-29")};
};

} // namespace

TEST_F(LeaderboardQueueTest, ADownloadAsksInTheWireFormAndKeysTheLocalRowByOurDeviceId) {
    LoopbackHttpServer server(LoopbackHttpServer::Mode::Reply, 200, TwoRows);
    // Equal to the key of the second row in TwoRows, which is what marks that row as LOCAL. The
    // space also has to be escaped in the query, as %20.
    identity.deviceId = "device 7";
    // Characters outside ASCII and an ampersand: unescaped, the ampersand would end the channel
    // value and start a new parameter.
    identity.channel = "渠道&1";
    LogCapture log;
    AndroidPlatform platform(Services(server.BaseAddress()));
    platform.Start();
    // A leftover row that must be gone after the download, proving the board is cleared before the
    // new rows are added.
    today.rows.push_back({"stale", LeaderboardEntryType::GLOBAL, 1, 9});
    ASSERT_TRUE(platform.DownloadScores(today, true));
    ASSERT_TRUE(platform.DownloadScores(tomorrow, false));
    EXPECT_TRUE(log->Contains("AndroidPlatform: Adding request DownloadScores for leaderboard daily-board-0."));

    platform.Update(); // starts the first
    ASSERT_TRUE(StepUntil(platform, [&] { return !today.loads.empty(); }));
    // The second started on the step on which the first was found done, never earlier.
    ASSERT_NE(platform.CurrentRequest(), nullptr);
    // Only one request is current at a time, so the second could not start before the first had
    // reported to its board.
    EXPECT_EQ(platform.CurrentRequest()->leaderboard, &tomorrow);
    ASSERT_TRUE(StepUntil(platform, [&] { return !tomorrow.loads.empty(); }));

    const std::vector<std::string> lines = server.RequestLines();
    ASSERT_EQ(lines.size(), 2u);
    // The exact request line, with fixed parameter order. The space becomes %20, each Chinese
    // character three escaped UTF-8 bytes and the ampersand %26.
    EXPECT_EQ(lines[0], "GET /Leaderboard/index/getLeadboard?leaderboard=daily_2026-12-28&node=device%207"
                        "&channel=%E6%B8%A0%E9%81%93%261&asc=True&withscores=True&start=0&end=0 HTTP/1.1");
    // Cleared once for the whole reply, not per row, or only the last row would remain.
    EXPECT_EQ(today.clears, 1);
    EXPECT_EQ(today.rows, (std::vector<PlatformLeaderboardRow>{{"B", LeaderboardEntryType::GLOBAL, 500, 1},
                                                               {"我", LeaderboardEntryType::LOCAL, 340, 2}}));
    EXPECT_EQ(today.count, 2);
    EXPECT_EQ(today.loads, std::vector<bool>{true});
    EXPECT_TRUE(log->Contains("leadboard onload-daily-board-0"));
    EXPECT_TRUE(log->Contains("[DownloadScores]daily-board-0"));
    // The device id never reaches the log, not even inside the address.
    EXPECT_TRUE(log->Contains("[real path]" + server.BaseAddress() +
                              "/Leaderboard/index/getLeadboard?leaderboard=daily_2026-12-28&node=[device id]"
                              "&channel=%E6%B8%A0%E9%81%93%261&asc=True&withscores=True&start=0&end=0"));
    // Both spellings are searched, since masking just the plain id would still leak the escaped
    // one through a logged address.
    for (const std::string& line : log->Texts()) {
        EXPECT_EQ(line.find("device 7"), std::string::npos) << line;
        EXPECT_EQ(line.find("device%207"), std::string::npos) << line;
    }
}

// An empty publisher id falls back to the engine's identifier. The same value must serve both as
// the node parameter and as the key that finds the local row, or the player's own row would be
// listed as a stranger's.
TEST_F(LeaderboardQueueTest, WithoutAPublisherDeviceIdTheEnginesIdentifierAsksAndFindsTheLocalRow) {
    LoopbackHttpServer server(LoopbackHttpServer::Mode::Reply, 200,
                              R"({"leadboard":{"engine id":{"name":"me","score":"12","rank":3}}})");
    identity.deviceId = "";
    AndroidPlatform platform(Services(server.BaseAddress()));
    platform.DownloadScores(today, false);
    ASSERT_TRUE(StepUntil(platform, [&] { return !today.loads.empty(); }));
    // The ampersands on both sides pin the whole parameter, so a longer value would not match.
    EXPECT_NE(server.RequestLines().at(0).find("&node=engine%20id&"), std::string::npos);
    ASSERT_EQ(today.rows.size(), 1u);
    EXPECT_EQ(today.rows[0].type, LeaderboardEntryType::LOCAL);
}

TEST_F(LeaderboardQueueTest, AnUploadEndsOnePointTwoSecondsAfterItsFirstPollAndTheNextStartsOnThatStep) {
    LoopbackHttpServer server(LoopbackHttpServer::Mode::Reply, 200, R"({"code":1})");
    // Holds each kind of character that would break the query if left alone: an ampersand, spaces,
    // a non-ASCII letter and an equals sign.
    identity.nickname = "A&B 名 x=1";
    identity.channel = "oppo";
    LogCapture log;
    AndroidPlatform platform(Services(server.BaseAddress()));
    ASSERT_TRUE(platform.UploadScore(today, 1234, 40, true));
    ASSERT_TRUE(platform.DownloadScores(tomorrow, false));

    // The start time is set apart from the first poll to show which of the two the 1.2 seconds run
    // from.
    now = 5.0;
    platform.Update(); // the upload starts
    ASSERT_NE(platform.CurrentRequest(), nullptr);
    EXPECT_EQ(platform.CurrentRequest()->type, AndroidPlatform::PlatformRequest::Type::UploadScore);
    now = 6.0;
    platform.Update(); // its first poll, at 6.0
    // Counted from the start at 5.0 the upload would have ended at 6.2, yet it is still current at
    // 6.5. At 7.19 only 1.19 seconds have passed since the poll at 6.0.
    for (double t : {6.5, 7.0, 7.19}) {
        now = t;
        platform.Update();
        EXPECT_EQ(platform.CurrentRequest()->type, AndroidPlatform::PlatformRequest::Type::UploadScore) << t;
    }
    now = 7.2; // 1.2 s since the first poll: the upload ends and the download starts on this step
    platform.Update();
    ASSERT_NE(platform.CurrentRequest(), nullptr);
    EXPECT_EQ(platform.CurrentRequest()->type, AndroidPlatform::PlatformRequest::Type::DownloadScores);
    EXPECT_TRUE(today.loads.empty()) << "an upload reports nothing to its board";

    // The upload's reply is still read when it comes, and only logged.
    ASSERT_TRUE(StepUntil(platform, [&] { return platform.AwaitedReplyCount() == 0 && !tomorrow.loads.empty(); }));
    ASSERT_GE(server.RequestLines().size(), 1u);
    // The score 1234 is sent as count, and the 40 passed with it does not appear in the query. The
    // nickname's ampersand, spaces and equals sign come out as %26, %20 and %3D.
    EXPECT_EQ(server.RequestLines()[0], "GET /Leaderboard/index/addLeaderboard?node=device%207&channel=oppo"
                                        "&count=1234&nickname=A%26B%20%E5%90%8D%20x%3D1 HTTP/1.1");
    EXPECT_TRUE(log->Contains("[UploadScore]daily-board-0"));
    EXPECT_TRUE(log->Contains("[UploadScore]{\"code\":1}"));
    EXPECT_TRUE(log->Contains("UploadScore sucess"));
    // The player's nickname must stay out of the log, both as typed and as escaped in the address.
    for (const std::string& line : log->Texts()) {
        EXPECT_EQ(line.find("A&B"), std::string::npos) << line;
        EXPECT_EQ(line.find("A%26B"), std::string::npos) << line;
    }
}

TEST_F(LeaderboardQueueTest, UploadRepliesThatAreNotSuccessAreLoggedAsFailures) {
    struct Case {
        std::string body;
        const char* line;
    };
    // Any code other than success is reported with its number. A reply without a code and one that
    // is not JSON are both logged as code 0, so they look the same as an explicit 0.
    const Case cases[] = {
        {R"({"code":0})", "UploadScore fail with code-0"},
        {R"({"code":7})", "UploadScore fail with code-7"},
        {R"({"msg":"x"})", "UploadScore fail with code-0"},
        {"not json", "UploadScore fail with code-0"},
    };
    for (const Case& c : cases) {
        LoopbackHttpServer server(LoopbackHttpServer::Mode::Reply, 200, c.body);
        LogCapture log;
        AndroidPlatform platform(Services(server.BaseAddress()));
        platform.UploadScore(today, 5, 1, false);
        // Starts the upload before waiting: with nothing sent there is no awaited reply, and the
        // wait would be over at once.
        platform.Update();
        ASSERT_TRUE(StepUntil(platform, [&] { return platform.AwaitedReplyCount() == 0; })) << c.body;
        EXPECT_TRUE(log->Contains(c.line)) << c.body;
    }
}

// Runs five kinds of failure under both report settings, ten runs in all. Whatever the cause, the
// board must hear exactly one result and the next request must start, since a failed request that
// stayed current would block every later one.
TEST_F(LeaderboardQueueTest, EveryFailedDownloadEndsWithItsLogLineFreesTheQueueAndIsReportedAsChosen) {
    struct Server {
        const char* name;
        // An empty function means that no server is made and the address points to a closed port.
        std::function<std::unique_ptr<LoopbackHttpServer>()> make;
        const char* error; // the start of the logged error
    };
    const Server servers[] = {
        {"hang", [] { return std::make_unique<LoopbackHttpServer>(LoopbackHttpServer::Mode::Hang); },
         "DownloadScores fail with err-Timeout was reached"},
        {"garbage", [] { return std::make_unique<LoopbackHttpServer>(LoopbackHttpServer::Mode::Garbage); },
         "DownloadScores fail with err-"},
        {"500", [] { return std::make_unique<LoopbackHttpServer>(LoopbackHttpServer::Mode::Reply, 500, "{}"); },
         "DownloadScores fail with err-HTTP status 500"},
        {"refused", nullptr, "DownloadScores fail with err-Couldn't connect to server"},
        {"unreadable",
         [] {
             // The first row is sound and the second has a score that is no number, so reading
             // breaks halfway through a reply that is valid JSON with status 200.
             return std::make_unique<LoopbackHttpServer>(LoopbackHttpServer::Mode::Reply, 200,
                                                          R"({"leadboard":{"x":{"name":"A","score":"9","rank":1},)"
                                                          R"("y":{"name":"B","score":"lots"}}})");
         },
         "DownloadScores fail with err-the reply could not be read"},
    };
    // The setting changes only what the board is told, false or true; the log line and the queue
    // behave the same in both.
    for (auto report : {AndroidPlatform::FailedDownloadReport::AsFailure,
                        AndroidPlatform::FailedDownloadReport::AsLoaded}) {
        for (const Server& s : servers) {
            SCOPED_TRACE(s.name);
            std::unique_ptr<LoopbackHttpServer> server = s.make ? s.make() : nullptr;
            const std::string base =
                server ? server->BaseAddress() : "http://127.0.0.1:" + std::to_string(RefusedPort());
            LogCapture log;
            // Changed on a copy made for this run, so the setting does not carry over to the next
            // one.
            AndroidPlatform::Services services = Services(base);
            services.failedDownloads = report;
            AndroidPlatform platform(std::move(services));
            // Fresh boards for each run, because loads and rows would otherwise add up across the
            // cases.
            FakeLeaderboard board{"daily-board-0", std::string("daily_2026-12-28")};
            FakeLeaderboard next{"daily-board-1", std::string("daily_2026-12-29")};
            platform.DownloadScores(board, false);
            platform.DownloadScores(next, false);
            platform.Update();
            ASSERT_TRUE(StepUntil(platform, [&] { return !board.loads.empty(); }));
            bool logged = false;
            for (const std::string& line : log->Texts()) {
                // Finding the text at position 0 makes this a prefix test. The rest of the message
                // varies with the transport error, and for garbage nothing after err- is fixed.
                logged = logged || line.rfind(s.error, 0) == 0;
            }
            EXPECT_TRUE(logged) << s.error;
            // A single entry, so the board is told once; its value is true only when failures are
            // reported as loaded.
            EXPECT_EQ(board.loads, std::vector<bool>{report == AndroidPlatform::FailedDownloadReport::AsLoaded});
            // The count must agree with what the board holds even after a failure, including the
            // unreadable reply that leaves one row behind.
            EXPECT_EQ(board.count, board.EntryCount());
            // The queue moved on: the next board's request is the current one.
            ASSERT_NE(platform.CurrentRequest(), nullptr);
            EXPECT_EQ(platform.CurrentRequest()->leaderboard, &next);
            if (std::string(s.name) == "unreadable") {
                // The rows read before the one that broke stay on the board.
                ASSERT_EQ(board.rows.size(), 1u);
                EXPECT_EQ(board.rows[0].name, "A");
            }
        }
    }
}

// A board without a daily name has no place on the service. An upload is refused on the spot with
// false, while a download is accepted and answered later with a failure, without passing through
// the queue.
TEST_F(LeaderboardQueueTest, ACityBoardIsAnsweredOnTheNextStepAndNeverSent) {
    LoopbackHttpServer server(LoopbackHttpServer::Mode::Reply, 200, TwoRows);
    LogCapture log;
    AndroidPlatform platform(Services(server.BaseAddress()));
    FakeLeaderboard city{"london-CLASSIC"};
    EXPECT_FALSE(platform.UploadScore(city, 10, 3, true));
    EXPECT_TRUE(log->Contains("[UploadScore] isn't challange"));
    EXPECT_EQ(platform.QueuedRequestCount(), 0u);

    EXPECT_TRUE(platform.DownloadScores(city, false));
    // Still zero although the download was accepted: the pending answer is held outside the
    // request queue and cannot delay a real request.
    EXPECT_EQ(platform.QueuedRequestCount(), 0u);
    EXPECT_TRUE(city.loads.empty()) << "answered on the next step, after the board has marked itself loading";
    platform.Update();
    EXPECT_EQ(city.loads, std::vector<bool>{false});
    EXPECT_EQ(platform.CurrentRequest(), nullptr);
    // Gives a request sent by mistake time to reach the server, so the empty list below means
    // something.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(server.RequestLines().empty());
}

TEST_F(LeaderboardQueueTest, WithoutAHostEveryRequestFailsAtOnceAndABoardGoneMeanwhileIsLeftAlone) {
    LogCapture log;
    // An empty base address: requests are still queued and started, and fail when they would be
    // sent.
    AndroidPlatform platform(Services(""));
    {
        FakeLeaderboard gone{"daily-board-9", std::string("daily_2026-12-20")};
        // The platform keeps a reference to a board it does not own. When the board is destroyed
        // at the end of this block, the request must let go of it, or finishing it would touch
        // freed memory.
        platform.DownloadScores(gone, false);
        platform.Update();
    } // the board goes while its request is current
    platform.DownloadScores(today, false);
    // The request for the vanished board has to end as well, otherwise this one would never get
    // its turn.
    ASSERT_TRUE(StepUntil(platform, [&] { return !today.loads.empty(); }));
    EXPECT_TRUE(log->Contains("DownloadScores fail with err-no leaderboard host is set (QUELMIR_LEADERBOARD_HOST)"));
    EXPECT_FALSE(log->Contains("leadboard onload-daily-board-9"));
}

// Checks the reader without network or queue. Two flags matter to the caller: hasBoard tells
// whether the reply carries a board at all, and complete whether it was read to its end. A reply
// can lack a board and still be complete.
TEST(PublisherLeaderboardWire, DownloadRepliesReadAsTheServiceWritesThem) {
    using PublisherLeaderboardWire::ReadDownloadReply;
    struct Case {
        const char* reply;
        bool hasBoard;
        std::size_t rows;
        bool complete;
    };
    // Reading stops at the first bad entry and keeps the rows before it: with a sound, b the
    // number 7 and c sound, one row is left and complete is false. Scores must be whole numbers
    // written as text; 99999999999 is refused because a signed 32-bit value ends at 2147483647.
    const Case cases[] = {
        {TwoRows, true, 2, true},
        {R"({"rank":{"rank":1}})", false, 0, true},                                  // no board: rows kept
        {R"({"leadboard":{}})", true, 0, true},                                      // an empty board
        {R"({"leadboard":{"a":{"name":"A","score":"1"}}})", true, 1, true},          // no rank: 0
        {R"({"leadboard":{"a":{"score":"1"},"b":7,"c":{"score":"2"}}})", true, 1, false}, // b is no object
        {R"({"leadboard":{"a":{"score":3}}})", true, 0, false},                      // a number, not a text
        {R"({"leadboard":{"a":{"score":"3.5"}}})", true, 0, false},
        {R"({"leadboard":{"a":{"score":"99999999999"}}})", true, 0, false},          // beyond 32 bits
        {R"({"leadboard":{"a":{"score":"1","rank":99999999999}}})", true, 0, false},
        {R"({"leadboard":[]})", false, 0, false},
        {"[1,2]", false, 0, false},
        {"", false, 0, false},
    };
    for (const Case& c : cases) {
        const PublisherLeaderboardWire::DownloadReply reply = ReadDownloadReply(c.reply, "device 7");
        EXPECT_EQ(reply.hasBoard, c.hasBoard) << c.reply;
        EXPECT_EQ(reply.rows.size(), c.rows) << c.reply;
        EXPECT_EQ(reply.complete, c.complete) << c.reply;
    }
    // A minus sign is accepted, but a plus sign or a leading space is not, so the whole text has
    // to be a plain decimal number.
    EXPECT_EQ(PublisherLeaderboardWire::ParseDecimal("-12"), -12);
    EXPECT_FALSE(PublisherLeaderboardWire::ParseDecimal("+12"));
    EXPECT_FALSE(PublisherLeaderboardWire::ParseDecimal(" 12"));
    // Letters, digits and the marks - _ . ~ stay as they are; everything else is escaped byte by
    // byte. The last letter is two bytes in UTF-8 and gives %C3%A9.
    EXPECT_EQ(PublisherLeaderboardWire::EscapeQueryValue("a-Z_0.~ &=+/%é"), "a-Z_0.~%20%26%3D%2B%2F%25%C3%A9");
}

TEST_F(LeaderboardQueueTest, NormalRequestsGoBeforeLowPriorityOnesAndAnUnknownKindEndsAtOnce) {
    LogCapture log;
    AndroidPlatform platform(Services(""));
    FakeLeaderboard low{"low", std::string("daily_2026-12-01")};
    // Queued first but marked as low priority, so it must come out last.
    platform.AddRequest(AndroidPlatform::DownloadScoresRequest(low, true));
    platform.AddRequest(AndroidPlatform::DownloadScoresRequest(today, false));
    // A request built by hand, with a kind the platform cannot start and no board. It keeps the
    // default priority and so belongs among the normal ones, in order of arrival.
    auto achievement = std::make_unique<AndroidPlatform::PlatformRequest>();
    achievement->type = AndroidPlatform::PlatformRequest::Type::SetAchievement;
    platform.AddRequest(std::move(achievement));
    EXPECT_EQ(platform.QueuedRequestCount(), 3u);

    std::vector<std::string> order;
    // Eight steps are ample for three requests that fail without a network, and the limit keeps a
    // stuck queue from looping forever.
    for (int step = 0; step < 8 && order.size() < 3; ++step) {
        platform.Update();
        const AndroidPlatform::PlatformRequest* current = platform.CurrentRequest();
        // The hand-built request has no board, so it gets a fixed name; an empty name means that
        // nothing is current on this step.
        const std::string name = current == nullptr ? "" : current->leaderboard ? current->leaderboard->Id() : "achievement";
        // A request may stay current for several steps and is noted once, when it first appears.
        if (!name.empty() && (order.empty() || order.back() != name)) {
            order.push_back(name);
        }
    }
    // The daily board and the achievement keep their order of arrival, and the low-priority board
    // follows although it was added before both.
    EXPECT_EQ(order, (std::vector<std::string>{"daily-board-0", "achievement", "low"}));
    EXPECT_TRUE(log->Contains("start request err!SetAchievement"));
}
