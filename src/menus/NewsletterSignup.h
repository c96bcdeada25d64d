#pragma once
// The newsletter sign-up's web requests: an address (and the newsletter's language) posted as a multipart form
// to the sign-up endpoint on the web API's base address, each request polled once a frame by the application
// (`Update`) so that the frame never waits, and each reporting to its own handler when it ends. Several may be in
// flight at once. With no base address set nothing is sent: `Post` answers false at once and nothing waits.
// Nothing is retried or stored, and the address is never logged. Main thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class HttpClient;
class HttpRequest;

class NewsletterSignup {
public:
    // How a request ended.
    struct Result {
        bool succeeded = false;
        long status = 0;   // the reply's HTTP status; 0 when no reply came
        std::string error; // why it failed; empty on success
        std::string body;  // the reply's body (on success, or with a failing status)
    };
    using Handler = std::function<void(const Result&)>;

    // The sign-up endpoint on the maker's web-service host.
    static constexpr const char* Path = "/1/newsletter/quelmir/signup/";
    // Seconds a request may take: to connect, and in all.
    static constexpr long ConnectTimeoutMs = 4000;
    static constexpr long TotalTimeoutMs = 10000;
    // The largest reply read; a longer one fails the request.
    static constexpr std::size_t MaxReplyBytes = 16 * 1024;

    static NewsletterSignup& Instance();

    // The web API's base address ("https://host" or "http://host:port"); empty: off, nothing is sent.
    void SetBaseAddress(std::string value) { baseAddress = std::move(value); }
    const std::string& BaseAddress() const { return baseAddress; }
    // The endpoint's address; empty while off.
    std::string Url() const;
    // Tests shorten the requests' time-outs.
    void SetTimeouts(long connectMs, long totalMs);
    long ConnectTimeout() const { return connectTimeoutMs; }
    long TotalTimeout() const { return totalTimeoutMs; }

    // Starts posting the field "email" with `address` and, when `languageId` is not empty, "language" with it;
    // `onDone` hears how it ended, from a later `Update`. False, with nothing started, while off.
    bool Post(const std::string& address, const std::string& languageId, Handler onDone);
    // Moves the requests on without waiting; each one that ended leaves the list and then calls its handler (a
    // handler may post again).
    void Update();
    std::size_t InFlight() const { return requests.size(); }
    // Back to a fresh service: off, requests dropped unheard, default time-outs (tests, and the application as
    // it goes).
    void Reset();

private:
    NewsletterSignup();
    ~NewsletterSignup();

    struct Pending {
        std::shared_ptr<HttpRequest> request;
        Handler onDone;
    };

    std::string baseAddress;
    long connectTimeoutMs = ConnectTimeoutMs;
    long totalTimeoutMs = TotalTimeoutMs;
    std::unique_ptr<HttpClient> client; // made with the first request
    std::vector<Pending> requests;
    std::vector<Pending> finished; // scratch of Update, kept for its room
};
