/*
 * Runs HTTP GET and POST requests in the background of the caller's loop, on one libcurl multi
 * handle that moves forward only inside Poll. Prepare checks the address and makes the transfer
 * handle, Get, PostForm or PostBody add the method and body, and Start puts the request on the
 * running list. During Poll the reply gathers through WriteBody, and Finish gives the request its
 * final state. The list and the caller share each request, so a caller that drops its pointer
 * cancels the transfer at the next Poll. Failures never surface as a null pointer: they are told
 * by the request's state and error text.
 */
#include "engine/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace {

void GlobalInit() {
    // libcurl's global set-up has to precede its other calls; the flag keeps it to one run however
    // many clients are constructed.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

} // namespace

bool HttpClient::IsFetchable(std::string_view url) {
    std::string_view rest;
    if (StartsWith(url, "https://")) {
        rest = url.substr(8);
    } else if (StartsWith(url, "http://")) {
        rest = url.substr(7);
    } else {
        return false;
    }
    return !rest.empty() && rest.front() != '/' && rest.find_first_of(" \t\r\n") == std::string_view::npos;
}

std::string HttpClient::Endpoint(std::string_view baseAddress, std::string_view path) {
    if (baseAddress.empty()) {
        return {};
    }
    while (!baseAddress.empty() && baseAddress.back() == '/') {
        baseAddress.remove_suffix(1);
    }
    return std::string(baseAddress) + std::string(path);
}

HttpClient::HttpClient() {
    GlobalInit();
    // This may be null; Prepare then fails each request and Poll does nothing.
    multi = curl_multi_init();
}

HttpClient::~HttpClient() {
    // Callers may still hold these requests, so each gets a final state here; left as Running it
    // would never change again. The transfers also have to leave the multi handle before it is
    // cleaned up.
    for (auto& request : running) {
        Discard(*request);
        if (request->state == HttpRequest::State::Running) {
            request->state = HttpRequest::State::Failed;
            request->error = "cancelled";
        }
    }
    running.clear();
    if (multi != nullptr) {
        curl_multi_cleanup(static_cast<CURLM*>(multi));
    }
}

// Frees the libcurl side of a request and leaves its state, status and text alone. Each pointer is
// nulled once freed, so a second call does nothing. It also serves requests that were never
// started, since libcurl accepts the removal of a handle that was not added.
void HttpClient::Discard(HttpRequest& request) {
    if (request.easy != nullptr) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi), static_cast<CURL*>(request.easy));
        curl_easy_cleanup(static_cast<CURL*>(request.easy));
        request.easy = nullptr;
    }
    // The transfer reads the form and the headers, so they go only after its handle.
    if (request.form != nullptr) {
        curl_mime_free(static_cast<curl_mime*>(request.form));
        request.form = nullptr;
    }
    if (request.headers != nullptr) {
        curl_slist_free_all(static_cast<curl_slist*>(request.headers));
        request.headers = nullptr;
    }
}

// A non-null easy handle in the result means the request is ready to start; otherwise it has
// already failed, with the reason in its error text.
std::shared_ptr<HttpRequest> HttpClient::Prepare(const std::string& url, const Options& options) {
    auto request = std::make_shared<HttpRequest>();
    request->url = url;
    request->maxBytes = options.maxReplyBytes;
    if (!IsFetchable(url)) {
        request->state = HttpRequest::State::Failed;
        request->error = "not an http or https address";
        return request;
    }
    CURL* easy = multi != nullptr ? curl_easy_init() : nullptr;
    if (easy == nullptr) {
        request->state = HttpRequest::State::Failed;
        request->error = "the HTTP library could not start a request";
        return request;
    }
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed, so a 302 ends as a failed request with that status.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    // This limit works from the length the server announces; WriteBody counts the bytes itself for
    // replies that announce none.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxReplyBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpClient::WriteBody);
    // libcurl keeps this bare pointer, so the request must outlive its handle; the running list
    // holds it until Discard has run.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, request.get());
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "quelmir");
    request->easy = easy;
    return request;
}

void HttpClient::Start(const std::shared_ptr<HttpRequest>& request) {
    if (curl_multi_add_handle(static_cast<CURLM*>(multi), static_cast<CURL*>(request->easy)) != CURLM_OK) {
        Discard(*request);
        request->state = HttpRequest::State::Failed;
        request->error = "the HTTP library could not start a request";
        return;
    }
    running.push_back(request);
}

std::shared_ptr<HttpRequest> HttpClient::Get(const std::string& url, const Options& options) {
    std::shared_ptr<HttpRequest> request = Prepare(url, options);
    if (request->easy != nullptr) {
        curl_easy_setopt(static_cast<CURL*>(request->easy), CURLOPT_HTTPGET, 1L);
        Start(request);
    }
    return request;
}

std::shared_ptr<HttpRequest> HttpClient::PostForm(const std::string& url, const std::vector<HttpFormField>& fields,
                                                  const Options& options) {
    std::shared_ptr<HttpRequest> request = Prepare(url, options);
    if (request->easy == nullptr) {
        return request;
    }
    CURL* easy = static_cast<CURL*>(request->easy);
    curl_mime* form = curl_mime_init(easy);
    // Stored before it is filled, so that Discard can free it if a later step fails.
    request->form = form;
    bool built = form != nullptr;
    for (const HttpFormField& field : fields) {
        curl_mimepart* part = built ? curl_mime_addpart(form) : nullptr;
        // After one failure no further part is added, and built stays false to the end of the
        // loop. libcurl copies names and values, so the fields need not outlive this call.
        built = part != nullptr && curl_mime_name(part, field.name.c_str()) == CURLE_OK &&
                curl_mime_data(part, field.value.data(), field.value.size()) == CURLE_OK;
    }
    // No "Expect: 100-continue": the form is small, and waiting for the go-ahead only adds a round trip.
    curl_slist* headers = built ? curl_slist_append(nullptr, "Expect:") : nullptr;
    request->headers = headers;
    if (headers == nullptr) {
        Discard(*request);
        request->state = HttpRequest::State::Failed;
        request->error = "the HTTP library could not build the form";
        return request;
    }
    curl_easy_setopt(easy, CURLOPT_MIMEPOST, form);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    Start(request);
    return request;
}

std::shared_ptr<HttpRequest> HttpClient::PostBody(const std::string& url, const std::string& contentType,
                                                  const std::string& body, const Options& options) {
    std::shared_ptr<HttpRequest> request = Prepare(url, options);
    if (request->easy == nullptr) {
        return request;
    }
    // A content type is one header line: nothing in it may start another.
    const bool plainType = !contentType.empty() && std::none_of(contentType.begin(), contentType.end(), [](char c) {
        // The cast matters where char is signed: byte 0xC3 would be -61 and count as a control
        // character.
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
    const std::string typeLine = "Content-Type: " + contentType;
    curl_slist* headers = plainType ? curl_slist_append(nullptr, typeLine.c_str()) : nullptr;
    curl_slist* withExpect = headers ? curl_slist_append(headers, "Expect:") : nullptr;
    // A failed append returns null but leaves the first list allocated, so that list is kept for
    // Discard to free.
    request->headers = withExpect ? withExpect : headers;
    if (withExpect == nullptr) {
        Discard(*request);
        request->state = HttpRequest::State::Failed;
        request->error = plainType ? "the HTTP library could not build the headers" : "a content type that is no header";
        return request;
    }
    CURL* easy = static_cast<CURL*>(request->easy);
    // The size has to be set before the copy below, which uses it to know how many bytes to take;
    // a body with zero bytes inside thus goes out whole.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.data());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, request->headers);
    Start(request);
    return request;
}

// The room left is the limit less what has arrived: with a limit of 100 and 80 bytes held, 20 more
// fit and a piece of 21 is refused whole. The min keeps the unsigned subtraction from wrapping
// below zero.
std::size_t HttpClient::WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& request = *static_cast<HttpRequest*>(user);
    const std::size_t bytes = size * count;
    // Returning less than was handed in makes the library end the transfer with an error.
    if (bytes > request.maxBytes - std::min(request.maxBytes, request.text.size())) {
        request.tooLarge = true;
        return 0;
    }
    request.text.append(data, bytes);
    return bytes;
}

void HttpClient::Poll() {
    if (multi == nullptr) {
        return;
    }
    // Requests that nobody holds any more are cancelled.
    for (auto it = running.begin(); it != running.end();) {
        // A count of one means only the list still holds it, so no final state is needed.
        if (it->use_count() == 1) {
            Discard(**it);
            it = running.erase(it);
        } else {
            ++it;
        }
    }
    if (running.empty()) {
        return;
    }
    int stillRunning = 0;
    // Does what can be done now without waiting for the network; WriteBody is called from in here.
    curl_multi_perform(static_cast<CURLM*>(multi), &stillRunning);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(static_cast<CURLM*>(multi), &queued)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        HttpRequest* raw = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw);
        // Read before Finish, because removing the handle invalidates the message.
        const CURLcode code = message->data.result;
        auto it = std::find_if(running.begin(), running.end(),
                               [raw](const std::shared_ptr<HttpRequest>& r) { return r.get() == raw; });
        if (it == running.end()) {
            continue;
        }
        // This copy keeps the request alive once the list has let go of it.
        std::shared_ptr<HttpRequest> request = *it;
        running.erase(it);
        Finish(*request, static_cast<int>(code));
    }
}

void HttpClient::Finish(HttpRequest& request, int curlCode) {
    CURL* easy = static_cast<CURL*>(request.easy);
    long status = 0;
    // Read before Discard frees the handle; it stays 0 when no response came.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    request.status = status;
    Discard(request);

    const auto code = static_cast<CURLcode>(curlCode);
    // Tested first, because WriteBody's refusal reaches here as a general write error that would
    // hide the real reason.
    if (request.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        request.state = HttpRequest::State::Failed;
        request.error = "the reply is larger than " + std::to_string(request.maxBytes) + " bytes";
    } else if (code != CURLE_OK) {
        request.state = HttpRequest::State::Failed;
        request.error = curl_easy_strerror(code);
    } else if (status < 200 || status > 299) {
        // The whole reply arrived: its body (the server's reason) stays for the caller to report.
        request.state = HttpRequest::State::Failed;
        request.error = "HTTP status " + std::to_string(status);
        return;
    } else {
        request.state = HttpRequest::State::Done;
        return;
    }
    // Only oversized and broken transfers get here; their partial text is dropped so that it can't
    // pass for a reply.
    request.text.clear();
}
