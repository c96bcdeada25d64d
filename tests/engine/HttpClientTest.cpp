/*
 * Runs an HTTP client against a small server on the loopback address and checks how a request
 * ends: with a reply, with a failure and its reason, or cancelled. A test starts the server in a
 * chosen mode, gets a shared request from the client, and drives it by calling Poll, since the
 * request moves on only as the client is polled. Results are read once the request has left its
 * running state. An address the client refuses skips all this and fails before any Poll.
 */
#include "engine/HttpClient.h"

#include "LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

namespace {

using Mode = LoopbackHttpServer::Mode;

// Polls as a frame would until the request ends (the client's own time-outs bound the wait).
void PollUntilDone(HttpClient& client, const HttpRequest& request) {
    // Thirty seconds is far above the limits set in Quick, so this deadline counts only if the
    // client never ends the request. The caller's state check then fails instead of the test
    // hanging.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!request.IsDone() && std::chrono::steady_clock::now() < giveUp) {
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The short total limit lets a request to a hanging server end after 400 ms, and the small size
// limit lets a modest body exceed it.
HttpClient::Options Quick() {
    HttpClient::Options options;
    options.connectTimeoutMs = 1000;
    options.totalTimeoutMs = 400;
    options.maxReplyBytes = 1024;
    return options;
}

} // namespace

TEST(HttpClient, AReplyArrivesThroughPollingWithoutBlocking) {
    LoopbackHttpServer server(Mode::Reply, 200, "{\"messages\":[]}");
    HttpClient client;
    std::shared_ptr<HttpRequest> request = client.Get(server.BaseAddress() + "/1/quelmir/messages/", Quick());
    // No Poll has run yet, so this shows that Get returned without waiting for the reply.
    EXPECT_EQ(request->GetState(), HttpRequest::State::Running);
    PollUntilDone(client, *request);
    ASSERT_EQ(request->GetState(), HttpRequest::State::Done) << request->Error();
    EXPECT_EQ(request->Status(), 200);
    EXPECT_EQ(request->Text(), "{\"messages\":[]}");
    EXPECT_EQ(client.RunningCount(), 0u);
    // ASSERT rather than EXPECT, because the next line indexes the list.
    ASSERT_EQ(server.RequestLines().size(), 1u);
    EXPECT_EQ(server.RequestLines()[0], "GET /1/quelmir/messages/ HTTP/1.1");
}

TEST(HttpClient, FailuresEndTheRequestWithAReason) {
    struct Case {
        const char* name;
        Mode mode;
        int status;
        std::string body;
        // Matched as a part of the error text, so "imeout" accepts "Timeout" and "timeout" alike.
        const char* errorContains;
        const char* keptText; // a whole reply with a failing status keeps its body
    };
    // The 5000-byte body passes the 1024-byte limit from Quick, so that case fails although its
    // status is 200.
    const Case cases[] = {
        {"server error", Mode::Reply, 500, "oops", "HTTP status 500", "oops"},
        {"not found", Mode::Reply, 404, "", "HTTP status 404", ""},
        {"hangs", Mode::Hang, 0, "", "imeout", ""},
        {"garbage", Mode::Garbage, 0, "", "", ""},
        {"too large", Mode::Reply, 200, std::string(5000, 'x'), "larger than 1024 bytes", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server(c.mode, c.status, c.body);
        HttpClient client;
        std::shared_ptr<HttpRequest> request = client.Get(server.BaseAddress() + "/x", Quick());
        PollUntilDone(client, *request);
        EXPECT_EQ(request->GetState(), HttpRequest::State::Failed);
        EXPECT_FALSE(request->Error().empty());
        EXPECT_NE(request->Error().find(c.errorContains), std::string::npos) << request->Error();
        EXPECT_EQ(request->Text(), c.keptText);
    }
}

TEST(HttpClient, AFormIsPostedWithItsFieldsIntact) {
    LoopbackHttpServer server(Mode::Reply, 200, "{}");
    HttpClient client;
    // A value that looks like the form's own framing still arrives as it was given.
    const std::string awkward = "a\r\n--x\r\nContent-Disposition: form-data; name=\"language\"\r\n\r\nfr\"";
    std::shared_ptr<HttpRequest> request =
        client.PostForm(server.BaseAddress() + "/1/form/", {{"email", awkward}, {"language", "de"}}, Quick());
    PollUntilDone(client, *request);
    ASSERT_EQ(request->GetState(), HttpRequest::State::Done) << request->Error();
    EXPECT_EQ(request->Text(), "{}");
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string sent = server.Requests()[0];
    // With a start position of 0, rfind can match only at the very beginning, which makes this a
    // prefix test.
    EXPECT_EQ(sent.rfind("POST /1/form/ HTTP/1.1\r\n", 0), 0u) << sent;
    EXPECT_EQ(sent.find("Expect:"), std::string::npos) << "no wait for a go-ahead";
    // Comparing the whole map catches a lost, cut or extra field. If the awkward value broke out
    // of its part, email would no longer equal it.
    const std::map<std::string, std::string> fields = LoopbackHttpServer::FormFields(sent);
    EXPECT_EQ(fields, (std::map<std::string, std::string>{{"email", awkward}, {"language", "de"}})) << sent;

    // A refused address fails at once, as a GET does.
    std::shared_ptr<HttpRequest> refused = client.PostForm("file:///etc/passwd", {{"email", "x"}}, Quick());
    EXPECT_EQ(refused->GetState(), HttpRequest::State::Failed);
    EXPECT_EQ(client.RunningCount(), 0u);
}

TEST(HttpClient, OnlyHttpAndHttpsAddressesAreFetched) {
    EXPECT_TRUE(HttpClient::IsFetchable("https://api.example.org/1/"));
    EXPECT_TRUE(HttpClient::IsFetchable("http://127.0.0.1:8080/x"));
    // The list covers other schemes, a missing host, a missing scheme and a space inside the
    // address.
    for (const char* url :
         {"file:///etc/passwd", "ftp://host/x", "https://", "http:///x", "api.example.org/x", "https://host/a b", ""}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(HttpClient::IsFetchable(url));
        HttpClient client;
        std::shared_ptr<HttpRequest> request = client.Get(url);
        EXPECT_EQ(request->GetState(), HttpRequest::State::Failed);
        EXPECT_EQ(client.RunningCount(), 0u);
    }
}

TEST(HttpClient, ARequestNobodyHoldsIsCancelledAndTheClientGoesCleanlyMidRequest) {
    LoopbackHttpServer server(Mode::Hang);
    HttpClient client;
    // The returned pointer is dropped at once. The client still counts the request until the next
    // Poll, which finds that nobody holds it and ends it. The server hangs, so no reply can end it
    // first.
    client.Get(server.BaseAddress() + "/dropped", Quick());
    EXPECT_EQ(client.RunningCount(), 1u);
    client.Poll();
    EXPECT_EQ(client.RunningCount(), 0u);

    std::shared_ptr<HttpRequest> held;
    {
        HttpClient shortLived;
        held = shortLived.Get(server.BaseAddress() + "/held", Quick());
        shortLived.Poll();
    }
    // The request outlives its client, so the client must mark it failed on destruction. Otherwise
    // a caller waiting for IsDone would wait for ever.
    EXPECT_EQ(held->GetState(), HttpRequest::State::Failed);
}
