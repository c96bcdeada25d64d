// The web API's handshake against loopback servers: HTTPS first, plain HTTP after a failure or a time-out
// strictly above 4 s of frame time, and the lines that tell how it ended.

#include "online/RemoteApi.h"

#include "LoopbackHttpServer.h"
#include "TestSupport.h"

#include <arpa/inet.h>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

std::string Domain(const LoopbackHttpServer& server) {
    return "127.0.0.1:" + std::to_string(server.Port());
}

// The zeroed address asks for port 0, so the system picks a free port and getsockname reads its
// number back. The socket is closed without ever listening, which is why a connection to that port
// is refused.
int RefusedPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

// Frames of `dt` until the handshake completes (at most 10 s of real time).
bool FramesUntilComplete(RemoteApi& api, float dt) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!api.IsHandshakeComplete()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        api.Update(dt);
        // Each frame costs at least 2 ms of real time. At a `dt` of 0.001 the ping timer needs
        // some 4000 frames, at least 8 s, to reach its limit, so an earlier failure on the network
        // ends the ping instead.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The lines starting "RemoteApi: ", in order, with the seconds of the timed lines left out.
std::vector<std::string> HandshakeLines(RecordingLog& log) {
    std::vector<std::string> lines;
    for (std::string line : log.Texts()) {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        if (line.rfind("RemoteApi: ", 0) != 0) {
            continue;
        }
        const std::size_t in = line.find(" in ");
        if (in != std::string::npos) {
            // "Ping timed out in 4.1s." would become "Ping timed out.": the text before " in " is
            // joined to what follows the first s after the number. The measured seconds change
            // from run to run and could not be compared.
            line = line.substr(0, in) + line.substr(line.find("s", in + 4) + 1);
        }
        lines.push_back(line);
    }
    return lines;
}

} // namespace

TEST(RemoteApi, AFailedSecurePingFallsBackToPlainHttpWhichSetsTheUrl) {
    // A plain HTTP server never finishes a TLS handshake: the HTTPS ping fails at its connect time-out.
    LoopbackHttpServer server(LoopbackHttpServer::Mode::Reply, 200, "pong, never read");
    LogCapture log;
    // The address has a scheme and a final slash here; ApiDomain has to drop both, because each
    // ping puts its own scheme in front.
    RemoteApi api(true, "http://" + Domain(server) + "/", HttpClient::Options{300, 2000, 1024});
    EXPECT_EQ(api.ApiDomain(), Domain(server));
    EXPECT_EQ(api.GetAvailability(), RemoteApi::Availability::Handshaking);
    EXPECT_FALSE(api.Url());
    ASSERT_TRUE(FramesUntilComplete(api, 0.001f));
    EXPECT_EQ(api.GetAvailability(), RemoteApi::Availability::HTTP);
    EXPECT_EQ(api.GetState(), RemoteApi::State::Available);
    EXPECT_EQ(api.Url(), "http://" + Domain(server));
    // Only the last request counts, whatever the server recorded of the TLS attempt before it.
    EXPECT_EQ(server.RequestLines().back(), "GET /1/ping/ HTTP/1.1");
    const std::vector<std::string> lines = HandshakeLines(*log);
    // Stops the test here on a wrong count, since the lines below are read by index.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "RemoteApi: Sending secure ping to https://" + Domain(server) + "/1/ping/.");
    EXPECT_EQ(lines[1].rfind("RemoteApi: Ping response failed with error ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "RemoteApi: Sending insecure ping to http://" + Domain(server) + "/1/ping/.");
    EXPECT_EQ(lines[3], "RemoteApi: Ping response received. API url set to http://" + Domain(server) + ".");

    // Over: no further ping, whatever the frames.
    api.Update(10.0f);
    // Ten seconds is far above the limit, so a ping still being timed would have added a line.
    EXPECT_EQ(HandshakeLines(*log).size(), 4u);
}

TEST(RemoteApi, APingIsAbandonedOnlyWhenItsTimerIsStrictlyAboveFourSeconds) {
    LoopbackHttpServer server(LoopbackHttpServer::Mode::Hang);
    LogCapture log;
    RemoteApi api(true, Domain(server));
    api.Update(4.0f); // exactly 4 s: still waiting
    EXPECT_EQ(api.GetHandshake(), RemoteApi::Handshake::SecurePing);
    // A float holds 4.0 exactly, so the timer stood right at the limit and this small step takes
    // it over.
    api.Update(0.001f);
    EXPECT_EQ(api.GetHandshake(), RemoteApi::Handshake::InsecurePing);
    EXPECT_FLOAT_EQ(api.PingTimer(), 0.0f) << "the timer restarts with the HTTP ping";
    api.Update(3.9f);
    EXPECT_FALSE(api.IsHandshakeComplete());
    // 3.9 + 0.2 = 4.1 ends the HTTP ping. Had the timer run on from the HTTPS ping, the 3.9 s
    // alone would have ended it.
    api.Update(0.2f);
    EXPECT_TRUE(api.IsHandshakeComplete());
    EXPECT_EQ(api.GetAvailability(), RemoteApi::Availability::None);
    EXPECT_EQ(api.GetState(), RemoteApi::State::Unavailable);
    EXPECT_FALSE(api.Url());
    EXPECT_EQ(HandshakeLines(*log),
              (std::vector<std::string>{"RemoteApi: Sending secure ping to https://" + Domain(server) + "/1/ping/.",
                                        "RemoteApi: Ping timed out.",
                                        "RemoteApi: Sending insecure ping to http://" + Domain(server) + "/1/ping/.",
                                        "RemoteApi: Ping timed out.",
                                        "RemoteApi: Unable to contact server via HTTPS or HTTP, no API access."}));
}

TEST(RemoteApi, WhenNeitherSchemeAnswersBothFailuresAndTheEndAreLogged) {
    const std::string domain = "127.0.0.1:" + std::to_string(RefusedPort());
    LogCapture log;
    RemoteApi api(true, domain);
    ASSERT_TRUE(FramesUntilComplete(api, 0.001f));
    EXPECT_EQ(api.GetAvailability(), RemoteApi::Availability::None);
    const std::vector<std::string> lines = HandshakeLines(*log);
    // Two pings sent, two failures and the closing line.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1].rfind("RemoteApi: Ping response failed with error ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[3].rfind("RemoteApi: Ping response failed with error ", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4], "RemoteApi: Unable to contact server via HTTPS or HTTP, no API access.");
}

TEST(RemoteApi, ADisabledOrHostlessApiSendsNothingAndNeverCompletes) {
    LoopbackHttpServer server(LoopbackHttpServer::Mode::Reply, 200, "{}");
    // The loop adopts each object in turn. Keep to EXPECT in the body: an ASSERT failing in the
    // first pass would return before the second object has an owner.
    for (RemoteApi* api : {new RemoteApi(false, Domain(server)), new RemoteApi(true, "")}) {
        LogCapture log;
        std::unique_ptr<RemoteApi> owned(api);
        // Ten seconds of frames would have timed out any ping that had been started.
        for (int i = 0; i < 10; ++i) {
            api->Update(1.0f);
        }
        EXPECT_FALSE(api->IsEnabled());
        EXPECT_FALSE(api->IsHandshakeComplete());
        EXPECT_EQ(api->GetAvailability(), RemoteApi::Availability::None);
        EXPECT_EQ(api->GetState(), RemoteApi::State::Disabled);
        EXPECT_FALSE(api->Url());
    }
    // Gives a stray request time to reach the server before the check that none came.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(server.RequestLines().empty());
}
