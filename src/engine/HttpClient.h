#pragma once
// Asynchronous HTTP GET, and POST of a multipart form or of a raw body, with text replies, polled from the frame: a libcurl multi handle
// that `Poll` advances without ever blocking (no call waits for the network). Every request has a connect and a total
// time-out and a cap on the reply's size; a reply that passes the cap ends the request with an error instead of
// growing. Only "http" and "https" addresses are fetched, TLS certificates are always verified and redirects are not
// followed. Main thread only (the client and its requests belong to the thread that made them).
//
// A request is a shared handle: dropping the last handle while it runs cancels it at the next Poll (or at once
// when the client goes).

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class HttpRequest {
public:
    enum class State { Running, Done, Failed };

    State GetState() const { return state; }
    bool IsDone() const { return state != State::Running; }
    // The HTTP status of a reply (0 before one arrived or when no connection was made).
    long Status() const { return status; }
    // The reply's body: while Done, and after a whole reply whose status is not 2xx (the server's reason). Empty
    // after any other failure.
    const std::string& Text() const { return text; }
    // Why the request failed: a time-out, no connection, a refused address, a reply too large, an HTTP status
    // that is not 2xx. Empty while running or done.
    const std::string& Error() const { return error; }
    const std::string& Url() const { return url; }

private:
    friend class HttpClient;
    State state = State::Running;
    long status = 0;
    std::string text;
    std::string error;
    std::string url;
    std::size_t maxBytes = 0;
    bool tooLarge = false;
    void* easy = nullptr;    // the libcurl easy handle while running; owned by the client
    void* form = nullptr;    // the libcurl form of a POST while running; owned by the client
    void* headers = nullptr; // the extra request headers while running; owned by the client
};

// One field of a multipart form: its name and its value, sent as they are (the encoder frames them; nothing in
// a value can end its part early).
struct HttpFormField {
    std::string name;
    std::string value;
};

class HttpClient {
public:
    struct Options {
        long connectTimeoutMs = 4000;
        long totalTimeoutMs = 10000;
        std::size_t maxReplyBytes = 256 * 1024;
    };

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a GET of `url`. An address that is not http or https fails at once (the handle answers Failed).
    std::shared_ptr<HttpRequest> Get(const std::string& url, const Options& options);
    std::shared_ptr<HttpRequest> Get(const std::string& url) { return Get(url, Options{}); }
    // Starts a POST of `fields` to `url` as a multipart form ("multipart/form-data"), encoded by the HTTP
    // library. Refused addresses fail at once as with Get.
    std::shared_ptr<HttpRequest> PostForm(const std::string& url, const std::vector<HttpFormField>& fields,
                                          const Options& options);
    // Starts a POST of `body` as it is to `url`, with the given "Content-Type" (one header line; a type holding a
    // control character fails at once). Refused addresses fail at once as with Get.
    std::shared_ptr<HttpRequest> PostBody(const std::string& url, const std::string& contentType,
                                          const std::string& body, const Options& options);
    // Moves every running request on as far as the network allows without waiting, and finishes those that
    // ended. Requests nobody holds any more are cancelled.
    void Poll();
    std::size_t RunningCount() const { return running.size(); }

    // Whether `url` names an http or https address with a host.
    static bool IsFetchable(std::string_view url);
    // `path` (which starts with '/') on a service's base address, whose trailing slashes are dropped; empty when
    // the base address is.
    static std::string Endpoint(std::string_view baseAddress, std::string_view path);

private:
    // A new request for `url`, with its easy handle set up; failed (and without a handle) when refused.
    std::shared_ptr<HttpRequest> Prepare(const std::string& url, const Options& options);
    // Hands a prepared request to the multi handle.
    void Start(const std::shared_ptr<HttpRequest>& request);
    void Finish(HttpRequest& request, int curlCode);
    // Takes the request's handles off the multi handle and frees them.
    void Discard(HttpRequest& request);
    static std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user);

    void* multi = nullptr;
    std::vector<std::shared_ptr<HttpRequest>> running;
};
