/*
 * Posts newsletter sign-ups without blocking and hands each result to its caller's handler. Post
 * builds the form and queues the started request together with its handler; Update polls the
 * shared client, takes the ended requests out of the queue and only then reports them. Both work
 * on the one instance's lists, and the client lives from the first accepted Post until Reset.
 */
#include "menus/NewsletterSignup.h"

#include "engine/HttpClient.h"

#include <algorithm>

NewsletterSignup& NewsletterSignup::Instance() {
    static NewsletterSignup instance;
    return instance;
}

NewsletterSignup::NewsletterSignup() = default;
NewsletterSignup::~NewsletterSignup() = default;

std::string NewsletterSignup::Url() const {
    return HttpClient::Endpoint(baseAddress, Path);
}

void NewsletterSignup::SetTimeouts(long connectMs, long totalMs) {
    connectTimeoutMs = connectMs;
    totalTimeoutMs = totalMs;
}

bool NewsletterSignup::Post(const std::string& address, const std::string& languageId, Handler onDone) {
    const std::string url = Url();
    if (url.empty()) {
        return false;
    }
    if (!client) {
        client = std::make_unique<HttpClient>();
    }
    HttpClient::Options options;
    options.connectTimeoutMs = connectTimeoutMs;
    options.totalTimeoutMs = totalTimeoutMs;
    options.maxReplyBytes = MaxReplyBytes;
    std::vector<HttpFormField> fields{{"email", address}};
    if (!languageId.empty()) {
        fields.push_back({"language", languageId});
    }
    // A request refused at once (an address that is no web address) reports at the next update, as any other.
    requests.push_back({client->PostForm(url, fields, options), std::move(onDone)});
    return true;
}

void NewsletterSignup::Update() {
    if (requests.empty()) {
        return;
    }
    // The queue holds something only after Post has made the client, so the empty check above also
    // keeps this pointer from being null.
    client->Poll();
    finished.clear();
    auto done = [](const Pending& p) { return p.request->IsDone(); };
    for (Pending& pending : requests) {
        if (done(pending)) {
            finished.push_back(std::move(pending));
        }
    }
    // Moving a Pending out leaves its shared pointer null, which marks the entry for erasing;
    // requests still running keep their order.
    requests.erase(std::remove_if(requests.begin(), requests.end(), [](const Pending& p) { return !p.request; }),
                   requests.end());
    // The handlers run from a list of their own, so that one may post again or reset the service.
    std::vector<Pending> ended;
    ended.swap(finished);
    for (Pending& pending : ended) {
        const HttpRequest& request = *pending.request;
        Result result;
        result.succeeded = request.GetState() == HttpRequest::State::Done;
        result.status = request.Status();
        result.error = request.Error();
        result.body = request.Text();
        if (pending.onDone) {
            pending.onDone(result);
        }
    }
    // The emptied vector goes back to `finished`, so its storage serves the next Update.
    ended.clear();
    finished.swap(ended);
}

void NewsletterSignup::Reset() {
    requests.clear();
    finished.clear();
    client.reset();
    baseAddress.clear();
    connectTimeoutMs = ConnectTimeoutMs;
    totalTimeoutMs = TotalTimeoutMs;
}
