#pragma once
// A tiny HTTP server on 127.0.0.1 for the tests of the web clients: it listens on a port the system picks, takes
// one connection at a time on a thread of its own and answers every request the same way, chosen by the test.
// The requests' first lines are kept, so that a test can see which path was asked, and whole requests (headers
// and a body of the length they give), so that a test can read what was posted. In its handler mode it answers
// each request with what a handler makes of it (the hand-started local server, tools/localserver/, uses that
// mode, on a port of its choice).

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackHttpServer {
public:
    enum class Mode {
        Reply,   // status and body as set
        Hang,    // reads the request and never answers (until the server goes)
        Garbage, // bytes that are no HTTP at all, then closes
        Handler, // what the handler answers
    };
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
    };
    // Given the whole request (head, blank line, body); called on the server's thread.
    using RequestHandler = std::function<Reply(const std::string& request)>;

    LoopbackHttpServer(Mode mode, int status = 200, std::string body = {});
    // Answers with `handler`, on `port` of 127.0.0.1 (0: one the system picks); throws std::runtime_error when
    // the port cannot be had.
    explicit LoopbackHttpServer(RequestHandler handler, int port = 0);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int Port() const { return port; }
    // "http://127.0.0.1:PORT"
    std::string BaseAddress() const;
    // What came, except in the handler mode, which keeps nothing.
    std::vector<std::string> RequestLines() const;
    // Every request as it arrived: its head, the blank line and its body.
    std::vector<std::string> Requests() const;
    // The fields of a multipart form in a request (name to value); empty when the request carries none.
    static std::map<std::string, std::string> FormFields(const std::string& request);

private:
    void Listen(int wantedPort);
    void Serve();

    Mode mode;
    int status;
    std::string body;
    RequestHandler handler;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    std::vector<std::string> requestLines;
    std::vector<std::string> requests;
    std::thread thread;
};
