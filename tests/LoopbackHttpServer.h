#pragma once
// A tiny HTTP server on 127.0.0.1 for the tests of the web clients: it listens on a port the system picks, takes
// one connection at a time on a thread of its own and answers every request the same way, chosen by the test.
// The requests' first lines are kept, so that a test can see which path was asked, and whole requests (headers
// and a body of the length they give), so that a test can read what was posted.

#include <atomic>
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
    };

    LoopbackHttpServer(Mode mode, int status = 200, std::string body = {});
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int Port() const { return port; }
    // "http://127.0.0.1:PORT"
    std::string BaseAddress() const;
    std::vector<std::string> RequestLines() const;
    // Every request as it arrived: its head, the blank line and its body.
    std::vector<std::string> Requests() const;
    // The fields of a multipart form in a request (name to value); empty when the request carries none.
    static std::map<std::string, std::string> FormFields(const std::string& request);

private:
    void Serve();

    Mode mode;
    int status;
    std::string body;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    std::vector<std::string> requestLines;
    std::vector<std::string> requests;
    std::thread thread;
};
