// The score histogram: its id in the request path, the trimming of its buckets, every way a reply can end, the
// 15 minutes it keeps its data, and the downloads against the loopback server.

#include "online/leaderboards/Histogram.h"

#include "LeaderboardFakes.h"
#include "LoopbackHttpServer.h"
#include "TestSupport.h"

#include <arpa/inet.h>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Tests Histogram at three depths: static helpers called directly, replies handed to a histogram
// through Answer, and real downloads that PollUntil drives to their end. The clock and the base
// address are shared by all histograms, so the fixture swaps them before each test and puts them
// back afterwards. It starts with no web API host, where RequestData fails at once; tests that
// need the network first set the address of a loopback server or of a refused port. Graphable is
// the good reply they share: its five buckets end up as {5, 100, 3}, because the zeros at the end
// are trimmed.
constexpr const char* Graphable =
    R"({"platform":"android","histogram":{"can_be_graphed":true,"bucket_size":100,"buckets":[5,100,3,0,0]}})";

class HistogramTest : public ::testing::Test {
protected:
    // Both setters return what they replace, which the destructor needs later. The clock reads
    // `now` through `this` at each call, so a test moves time on just by adding to `now`.
    HistogramTest() {
        previousClock = Histogram::SetClock([this] { return now; });
        previousAddress = Histogram::SetBaseAddress(std::string());
    }
    // Downloads are ended first, while the test's clock and address are still in place. The clock
    // must then be taken out, because it points into this fixture and would dangle after it.
    ~HistogramTest() override {
        Histogram::ShutDownDownloads();
        Histogram::SetClock(std::move(previousClock));
        Histogram::SetBaseAddress(std::move(previousAddress));
    }
    static void Answer(Histogram& histogram, Histogram::Outcome outcome, const std::string& body,
                       const std::string& error = "") {
        // Reply takes the error before the body, the reverse of this function's parameters. The
        // fixed URL is the one the expected log lines quote.
        histogram.OnRequestReceived(Histogram::Reply{outcome, "https://api.test/x/", error, body});
    }
    // Polls the shared downloads until `done` holds (at most 10 s: the network is real).
    template <typename F> static bool PollUntil(F done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The condition is tested before the first poll, so something already finished returns
        // true without polling or sleeping.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            Histogram::PollDownloads();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    GlobalStateGuard globals;
    ScriptedLeaderboardPlatform platform;
    // Declared after `platform` because it refers to it: members are destroyed in reverse order,
    // so the platform is uninstalled before it goes.
    Platform::ScopedInstall installed{platform};
    // In seconds, and an arbitrary start: the tests only look at differences from it.
    std::int64_t now = 1'800'000'000;
    Histogram::Clock previousClock;
    std::optional<std::string> previousAddress;
};

// A loopback port nobody listens on.
int RefusedPort() {
    // The port stays 0 in the zeroed address, so the system chooses one at bind. Nothing ever
    // listens on it, and after the close a connection is refused at once instead of hanging.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    // Overwrites the requested port 0 with the one really given; the value outlives the socket
    // because it is in the local `address`.
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

} // namespace

// ASCII letters go to lower case, spaces become underscores, and brackets, full stops and commas
// vanish; digits, hyphens and underscores stay. The other bytes in these cases become a hyphen and
// two hex digits, so % turns into -25. This works on bytes, not characters: ã is the two bytes c3
// a3 and gives -c3-a3, and Ü keeps its own bytes c3 9c because only ASCII is put in lower case.
TEST_F(HistogramTest, BoardNamesBecomePathSafeIds) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"London (Extreme)", "london_extreme"},
        {"daily_2024-05-01", "daily_2024-05-01"},
        {"São Paulo", "s-c3-a3o_paulo"},
        {"St. Petersburg, 1990", "st_petersburg_1990"},
        {"100% Fun", "100-25_fun"},
        {"a/b?c=d&e#f", "a-2fb-3fc-3dd-26e-23f"},
        {"x\ty\x7f", "x-09y-7f"},
        {"Ünïcode 北京", "-c3-9cn-c3-afcode_-e5-8c-97-e4-ba-ac"},
        {"@;:<>\"'\\!+$={}|^[]`", "-40-3b-3a-3c-3e-22-27-5c-21-2b-24-3d-7b-7d-7c-5e-5b-5d-60"},
        {"", ""},
    };
    for (const auto& [name, id] : cases) {
        EXPECT_EQ(Histogram::FormatLeaderboardID(name), id) << name;
    }
    // The constructor is given the display name and the path holds the formatted id, so callers
    // need not format it themselves.
    EXPECT_EQ(Histogram("London (Extreme)").RequestPath(), "/1/quelmir/leaderboards/arcade/london_extreme/");
}

// Trimming works from the end and stops at the first bucket that is large enough. In the second
// case the final 1 stays and so shields the 0 before it. In the third, 7, 0 and 3 go one after the
// other until 1000 stops it, and the small 5 in front survives. The threshold is no fixed count: a
// 1 stays beside 100, while a 7 goes beside 1000. A list of zeros keeps its full length.
TEST_F(HistogramTest, TrailingBucketsBelowTheThresholdAreDropped) {
    const std::vector<std::pair<std::vector<int>, std::vector<int>>> cases = {
        {{5, 100, 3, 0, 0}, {5, 100, 3}},
        {{5, 100, 3, 0, 1}, {5, 100, 3, 0, 1}},
        {{5, 1000, 3, 0, 7}, {5, 1000}},
        {{0, 0, 0}, {0, 0, 0}},
        {{0, 0, 2, 0}, {0, 0, 2}},
        {{7}, {7}},
    };
    for (const auto& [raw, kept] : cases) {
        Histogram histogram("x");
        histogram.GenerateBuckets(raw);
        EXPECT_EQ(histogram.Buckets(), kept);
    }
}

TEST_F(HistogramTest, EveryEndOfADownloadGivesItsStateErrorAndLogLine) {
    using O = Histogram::Outcome;
    using S = HistogramState;
    using E = HistogramError;
    // One way a reply can end, with what the histogram must show and log for it. `what` only
    // labels a failed check.
    struct Case {
        const char* what;
        O outcome;
        std::string body;
        S state;
        E error;
        std::string line; // "" for none expected
        // False where the service itself says the data cannot be graphed: that line is logged, but
        // not as a warning.
        bool warning;
    };
    // The last two size cases fail for different reasons. 99999999999 does not fit an int by
    // itself, whereas 1000000000 does, but three buckets of it reach 3000000000, above the largest
    // int, 2147483647. Flags and sizes are not converted either: the text "true" is not true, and
    // 2.5 is not rounded.
    const std::vector<Case> cases = {
        {"graphable", O::Success, Graphable, S::Ready, E::None, "", false},
        {"refused", O::ConnectionError, "", S::Error, E::ConnectionError,
         "Failed to connect to histogram data server - URL: https://api.test/x/, Error: why", true},
        {"an error status", O::ErrorStatus, "busy", S::Error, E::RequestError,
         "Failed to get histogram data - URL: https://api.test/x/, Error: why", true},
        {"cut off", O::ReceiveFailure, "", S::Error, E::RequestError,
         "Failed to get histogram data - URL: https://api.test/x/, Error: why", true},
        {"not JSON", O::Success, "<html>", S::Error, E::DataError,
         "Retrieved histogram data has no histogram object - URL: https://api.test/x/", true},
        {"an array", O::Success, "[1,2]", S::Error, E::DataError,
         "Retrieved histogram data has no histogram object - URL: https://api.test/x/", true},
        {"histogram not an object", O::Success, R"({"histogram":[1]})", S::Error, E::DataError,
         "Retrieved histogram data has no histogram object - URL: https://api.test/x/", true},
        {"cannot be graphed", O::Success, R"({"histogram":{"can_be_graphed":false,"bucket_size":1,"buckets":[1]}})",
         S::Error, E::CannotBeGraphed, "Retrieved histogram data that cannot be graphed - URL: https://api.test/x/",
         false},
        {"graphable as a text is not true", O::Success,
         R"({"histogram":{"can_be_graphed":"true","bucket_size":1,"buckets":[1]}})", S::Error, E::CannotBeGraphed,
         "Retrieved histogram data that cannot be graphed - URL: https://api.test/x/", false},
        {"no buckets", O::Success, R"({"histogram":{"can_be_graphed":true,"bucket_size":1,"buckets":[]}})", S::Error,
         E::DataError, "Retrieved no histogram bucket data - URL: https://api.test/x/", true},
        {"buckets not a list", O::Success, R"({"histogram":{"can_be_graphed":true,"bucket_size":1,"buckets":3}})",
         S::Error, E::DataError, "Retrieved no histogram bucket data - URL: https://api.test/x/", true},
        {"bucket size 0", O::Success, R"({"histogram":{"can_be_graphed":true,"bucket_size":0,"buckets":[1]}})",
         S::Error, E::DataError, "Retrieved no histogram bucket size data - URL: https://api.test/x/", true},
        {"bucket size a fraction", O::Success,
         R"({"histogram":{"can_be_graphed":true,"bucket_size":2.5,"buckets":[1]}})", S::Error, E::DataError,
         "Retrieved no histogram bucket size data - URL: https://api.test/x/", true},
        {"bucket size beyond 32 bits", O::Success,
         R"({"histogram":{"can_be_graphed":true,"bucket_size":99999999999,"buckets":[1]}})", S::Error, E::DataError,
         "Retrieved no histogram bucket size data - URL: https://api.test/x/", true},
        {"a score range beyond a score", O::Success,
         R"({"histogram":{"can_be_graphed":true,"bucket_size":1000000000,"buckets":[1,2,3]}})", S::Error,
         E::DataError, "Retrieved histogram data beyond its bounds - URL: https://api.test/x/", true},
    };
    for (const Case& c : cases) {
        Histogram histogram("x");
        std::vector<std::pair<HistogramState, HistogramError>> seen;
        // State and error are read inside the handler, so the error must already be set when the
        // signal goes out.
        histogram.StateChanged.Connect([&] { seen.emplace_back(histogram.State(), histogram.Error()); });
        histogram.RequestData(); // no web API: fails at once; the answer below is the one under test
        // Capturing starts after RequestData so that the line of its own failure is not counted;
        // exactly one line is expected below.
        LogCapture log;
        // "why" turns up in the log only for failures of the transfer or its status. Complaints
        // about the content of a reply quote just the URL.
        Answer(histogram, c.outcome, c.body, "why");
        EXPECT_EQ(histogram.State(), c.state) << c.what;
        EXPECT_EQ(histogram.Error(), c.error) << c.what;
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), std::make_pair(c.state, c.error)) << c.what;
        if (!c.line.empty()) {
            ASSERT_EQ(log->Texts().size(), 1u) << c.what;
            EXPECT_EQ(log->Texts()[0], c.line) << c.what;
            EXPECT_EQ(log->Lines()[0].isWarning, c.warning) << c.what;
        }
    }
}

// An unusable bucket becomes 0 and keeps its place, so the buckets after it do not shift: the text
// "9", -3, 99999999999, 2.5 and null all turn into 0, and 8 is still at index 6. Those zeros are
// not trimmed because the 8 stands behind them.
TEST_F(HistogramTest, BucketValuesAreBoundedAndTheServiceIdIsKeptEvenWhenNotGraphable) {
    Histogram histogram("x");
    // No request was made before this: a reply is taken in whatever the state.
    Answer(histogram, Histogram::Outcome::Success,
           R"({"platform":"android","histogram":{"can_be_graphed":true,"bucket_size":10,)"
           R"("buckets":[4,"9",-3,99999999999,2.5,null,8]}})");
    EXPECT_EQ(histogram.Buckets(), (std::vector<int>{4, 0, 0, 0, 0, 0, 8}));
    EXPECT_EQ(histogram.BucketSize(), 10);
    EXPECT_EQ(histogram.ServiceId(), std::optional<std::string>("android"));
    // A later reply that cannot be graphed still tells its service; the buckets of the success stay.
    Answer(histogram, Histogram::Outcome::Success, R"({"platform":"steam","histogram":{"can_be_graphed":false}})");
    EXPECT_EQ(histogram.ServiceId(), std::optional<std::string>("steam"));
    EXPECT_EQ(histogram.Buckets(), (std::vector<int>{4, 0, 0, 0, 0, 0, 8}));
    EXPECT_EQ(histogram.BucketSize(), 10);
    // Too many buckets is no histogram.
    std::string many = R"({"histogram":{"can_be_graphed":true,"bucket_size":1,"buckets":[)";
    // The `<=` makes one bucket more than the maximum, the smallest count that must be turned
    // down.
    for (int i = 0; i <= Histogram::MaxBucketCount; ++i) {
        many += i == 0 ? "1" : ",1";
    }
    many += "]}}";
    EXPECT_EQ(Histogram::ReadDocument(many).verdict, Histogram::Document::Verdict::OutOfBounds);
    // Blanks alone are not JSON, so the out-of-bounds verdict shows that the length counts before
    // the content does.
    EXPECT_EQ(Histogram::ReadDocument(std::string(Histogram::MaxReplyBytes + 1, ' ')).verdict,
              Histogram::Document::Verdict::OutOfBounds);
}

TEST_F(HistogramTest, ReadyDataIsKeptFifteenMinutesThenFetchedAgainWhileTheOldBucketsStayReadable) {
    LoopbackHttpServer server(LoopbackHttpServer::Mode::Reply, 200, Graphable);
    Histogram::SetBaseAddress(server.BaseAddress());
    Histogram histogram("London");
    EXPECT_TRUE(histogram.HasDataExpired()) << "never loaded";
    histogram.RequestData();
    EXPECT_EQ(histogram.State(), HistogramState::Loading);
    histogram.RequestData(); // ignored while loading
    // One download for two requests: the second call did not start another.
    EXPECT_EQ(Histogram::RunningDownloads(), 1u);
    ASSERT_TRUE(PollUntil([&] { return histogram.State() != HistogramState::Loading; }));
    EXPECT_EQ(histogram.State(), HistogramState::Ready);
    EXPECT_EQ(histogram.Buckets(), (std::vector<int>{5, 100, 3}));
    // Expiry is counted from the test clock, which has not moved: 1800000000 + 900 s.
    EXPECT_EQ(histogram.Expiry(), now + 900);
    EXPECT_EQ(server.RequestLines(), (std::vector<std::string>{"GET /1/quelmir/leaderboards/arcade/london/ HTTP/1.1"}));

    // One second short of the expiry, neither call may start a download.
    now += 899;
    histogram.RequestData();
    histogram.CheckDataExpiry();
    EXPECT_EQ(histogram.State(), HistogramState::Ready);
    EXPECT_EQ(Histogram::RunningDownloads(), 0u);
    // 899 + 2 = 901 s, just past the expiry, so the check alone starts the reload without a call
    // to RequestData.
    now += 2;
    histogram.CheckDataExpiry();
    EXPECT_EQ(histogram.State(), HistogramState::Loading);
    EXPECT_EQ(histogram.Buckets(), (std::vector<int>{5, 100, 3}));
    ASSERT_TRUE(PollUntil([&] { return histogram.State() != HistogramState::Loading; }));
    // The first load and one reload, nothing in between.
    EXPECT_EQ(server.RequestLines().size(), 2u);
}

// Each block has its own address and histogram, and the histogram is declared after the server so
// that it goes first.
TEST_F(HistogramTest, AServerErrorARefusedConnectionAndAHistogramThatWentWhileLoading) {
    {
        // The server was reached but answered with status 500, so this is a request error and not
        // a connection error.
        LoopbackHttpServer server(LoopbackHttpServer::Mode::Reply, 500, "down");
        Histogram::SetBaseAddress(server.BaseAddress());
        Histogram histogram("x");
        histogram.RequestData();
        ASSERT_TRUE(PollUntil([&] { return histogram.State() != HistogramState::Loading; }));
        EXPECT_EQ(histogram.Error(), HistogramError::RequestError);
    }
    {
        Histogram::SetBaseAddress("http://127.0.0.1:" + std::to_string(RefusedPort()));
        Histogram histogram("x");
        histogram.RequestData();
        ASSERT_TRUE(PollUntil([&] { return histogram.State() != HistogramState::Loading; }));
        EXPECT_EQ(histogram.Error(), HistogramError::ConnectionError);
    }
    {
        LoopbackHttpServer server(LoopbackHttpServer::Mode::Garbage);
        Histogram::SetBaseAddress(server.BaseAddress());
        Histogram histogram("x");
        histogram.RequestData();
        ASSERT_TRUE(PollUntil([&] { return histogram.State() != HistogramState::Loading; }));
        // Only the state is checked here; which error garbage leads to is left open.
        EXPECT_EQ(histogram.State(), HistogramState::Error);
    }
    LoopbackHttpServer server(LoopbackHttpServer::Mode::Reply, 200, Graphable);
    Histogram::SetBaseAddress(server.BaseAddress());
    auto gone = std::make_unique<Histogram>("x");
    gone->RequestData();
    // The histogram goes while its download is still running, so the reply has no one to be
    // delivered to.
    gone.reset();
    // The late reply touches nothing (ASan would see a use after free) and the download is forgotten.
    ASSERT_TRUE(PollUntil([] { return Histogram::RunningDownloads() == 0; }));
    // None or one: the download may be dropped before its request reaches the server.
    EXPECT_TRUE(server.RequestLines().size() <= 1u);
}

TEST_F(HistogramTest, WithoutAWebApiARequestFailsAtOnceAsAConnectionErrorAndAnErrorStateIsNeverWithoutAReason) {
    Histogram histogram("x");
    LogCapture log;
    histogram.RequestData();
    // The error is there as soon as RequestData returns, with no Loading phase to poll through.
    EXPECT_EQ(histogram.State(), HistogramState::Error);
    EXPECT_EQ(histogram.Error(), HistogramError::ConnectionError);
    EXPECT_EQ(histogram.ToString(), "[Histogram: LeaderboardId=x, State=Error, Error=ConnectionError]");
    // With no host to put in front, the URL in the line is the bare request path.
    EXPECT_TRUE(log->Contains(
        "Failed to connect to histogram data server - URL: /1/quelmir/leaderboards/arcade/x/, Error: no web API host is set"));
}
