/*
 * Downloads a leaderboard's score histogram, checks the JSON reply and keeps the buckets until
 * they expire. RequestData moves to Loading and queues a request on one client shared by all
 * histograms; PollDownloads must be called regularly, as it is what passes finished replies to
 * OnRequestReceived. That method ends in Ready or Error through SetState, which raises
 * StateChanged. The shared downloads, base address and clock live in a single static object.
 */
#include "online/leaderboards/Histogram.h"

#include "base/Debug.h"
#include "base/Format.h"
#include "base/JSON.h"
#include "engine/HttpClient.h"
#include "online/RemoteApi.h"
#include "platform/Platform.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace {

// The shared downloads: one client, and the histograms waiting on it (each watched, not owned).
struct PendingDownload {
    // A plain pointer that may be followed only while the watch says the histogram is alive; it
    // can be destroyed with its request still running.
    Histogram* histogram = nullptr;
    LifeWatch watch;
    std::shared_ptr<HttpRequest> request;
};

struct Downloads {
    std::unique_ptr<HttpClient> client;
    std::vector<PendingDownload> pending;
    // Empty until the first download reads the configured address or SetBaseAddress gives one.
    std::optional<std::string> baseAddress;
    Histogram::Clock clock;
};

Downloads& Shared() {
    static Downloads downloads;
    return downloads;
}

const HttpClient::Options RequestOptions{4000, 10000, Histogram::MaxReplyBytes};

bool IsEscapedCharacter(unsigned char c) {
    static constexpr std::string_view escaped = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
    return escaped.find(static_cast<char>(c)) != std::string_view::npos;
}

// A whole number of a reply in 0 .. 2^31-1; anything else (another kind, a negative or larger number) is 0.
int BoundedCount(const JSON::Value& value) {
    if (value.GetKind() != JSON::Kind::Integer) {
        return 0;
    }
    try {
        return std::max(0, JSON::ToInt(value, 0));
    } catch (const JSON::Error&) {
        return 0;
    }
}

// Sorts a finished request into an outcome. With status 0 it tells an oversized reply from a
// failed connection by how the error text begins, so this depends on the HTTP client's wording.
Histogram::Reply ReplyOf(const HttpRequest& request) {
    Histogram::Reply reply;
    reply.url = request.Url();
    reply.error = request.Error();
    if (request.GetState() == HttpRequest::State::Done) {
        reply.outcome = Histogram::Outcome::Success;
        reply.body = request.Text();
    } else if (request.Status() == 0) {
        // No reply arrived at all: no connection, a refused address or a time-out before any answer.
        reply.outcome = request.Error().rfind("the reply is larger", 0) == 0 ? Histogram::Outcome::ReceiveFailure
                                                                              : Histogram::Outcome::ConnectionError;
    } else {
        // A success status on a request that did not finish means the answer broke off on the way:
        // 404 gives ErrorStatus, 200 gives ReceiveFailure.
        reply.outcome = request.Status() >= 200 && request.Status() <= 299 ? Histogram::Outcome::ReceiveFailure
                                                                           : Histogram::Outcome::ErrorStatus;
    }
    return reply;
}

} // namespace

Histogram::Histogram(std::string_view id) : leaderboardId(FormatLeaderboardID(id)) {}

Histogram::~Histogram() = default;

// Makes an id fit for the request path in two passes: first dots, commas and brackets are dropped,
// spaces become underscores and A to Z lower case, then remaining special bytes are escaped. "St.
// John's (Extreme)" becomes "st_john's_extreme" and then "st_john-27s_extreme".
std::string Histogram::FormatLeaderboardID(std::string_view id) {
    std::string cleaned;
    cleaned.reserve(id.size());
    for (char ch : id) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '.' || ch == ',' || ch == '(' || ch == ')') {
            continue;
        }
        if (ch == ' ') {
            cleaned += '_';
        } else if (c >= 'A' && c <= 'Z') {
            cleaned += static_cast<char>(c - 'A' + 'a');
        } else {
            cleaned += ch;
        }
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string result;
    result.reserve(cleaned.size() * 3);
    for (char ch : cleaned) {
        // Taken as unsigned, since a byte above 127 could otherwise be negative and index outside
        // the hex digits. Each byte of a UTF-8 character is escaped by itself.
        const auto c = static_cast<unsigned char>(ch);
        if (c == ' ') {
            result += '+';
        } else if (c < 32 || c > 126 || IsEscapedCharacter(c)) {
            // The escape's "%" is written as "-" at once: the last step replaces every "%".
            result += '-';
            result += hex[c >> 4];
            result += hex[c & 15];
        } else {
            result += ch;
        }
    }
    return result;
}

bool Histogram::HasDataExpired() const {
    // The comparison is strict: data with expiry 1000 still counts as fresh at 1000 and expires at
    // 1001.
    return expiry < Now();
}

std::string Histogram::ToString() const {
    return Veldra::FormatV("[Histogram: LeaderboardId={0}, State={1}, Error={2}]", leaderboardId, state, error);
}

std::string Histogram::RequestPath() const {
    const std::string platformId = Platform::HasInstance() ? Platform::Instance().HistogramPlatformId() : "";
    return "/1/quelmir/leaderboards/" + platformId + "/" + leaderboardId + "/";
}

// Does nothing while a download runs or fresh data is held; in any other state, an earlier error
// included, it tries again.
void Histogram::RequestData() {
    if (state == HistogramState::Loading || (state == HistogramState::Ready && !HasDataExpired())) {
        return;
    }
    // Loading must be set before the download starts. StartDownload can fail at once and set Error
    // itself; in the other order Loading would overwrite that error and block every later request.
    SetState(HistogramState::Loading, HistogramError::None);
    StartDownload();
}

// Refreshes only data that was once received; after an error nothing is retried from here.
void Histogram::CheckDataExpiry() {
    if (state == HistogramState::Ready && HasDataExpired()) {
        RequestData();
    }
}

void Histogram::StartDownload() {
    Downloads& shared = Shared();
    if (!shared.baseAddress) {
        shared.baseAddress = RemoteApi::ConfiguredBaseAddress();
    }
    const std::string url = HttpClient::Endpoint(*shared.baseAddress, RequestPath());
    // Without a usable address the failure takes the same path as a lost connection, and it is
    // reported before this call returns.
    if (url.empty()) {
        OnRequestReceived(Reply{Outcome::ConnectionError, RequestPath(), "no web API host is set", ""});
        return;
    }
    if (!shared.client) {
        shared.client = std::make_unique<HttpClient>();
    }
    shared.pending.push_back(PendingDownload{this, life.Watch(), shared.client->Get(url, RequestOptions)});
}

void Histogram::PollDownloads() {
    Downloads& shared = Shared();
    if (!shared.client) {
        return;
    }
    shared.client->Poll();
    // Finished downloads leave the list before their handlers run: a handler may start the next download.
    std::vector<PendingDownload> finished;
    for (auto it = shared.pending.begin(); it != shared.pending.end();) {
        // Requests whose histogram is gone are taken out too, even if unfinished, or they would
        // stay in the list until they ended.
        if (it->request->IsDone() || !it->watch.IsAlive()) {
            finished.push_back(std::move(*it));
            it = shared.pending.erase(it);
        } else {
            ++it;
        }
    }
    for (const PendingDownload& download : finished) {
        // Checked again because a handler run earlier in this loop may have destroyed a histogram
        // that comes later.
        if (download.watch.IsAlive() && download.request->IsDone()) {
            download.histogram->OnRequestReceived(ReplyOf(*download.request));
        }
    }
}

std::size_t Histogram::RunningDownloads() {
    return Shared().pending.size();
}

// Returns the previous address so that a caller can put it back. Setting none makes the next
// download read the configured address again.
std::optional<std::string> Histogram::SetBaseAddress(std::optional<std::string> address) {
    return std::exchange(Shared().baseAddress, std::move(address));
}

Histogram::Clock Histogram::SetClock(Clock clock) {
    return std::exchange(Shared().clock, std::move(clock));
}

// Whole seconds since the Unix epoch, unless a clock has been installed; expiry is kept in the
// same unit.
std::int64_t Histogram::Now() {
    const Clock& clock = Shared().clock;
    if (clock) {
        return clock();
    }
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void Histogram::ShutDownDownloads() {
    Downloads& shared = Shared();
    shared.pending.clear();
    shared.client.reset();
}

// Touches no histogram, only turns text into a document. The checks run in order and the first
// that fails decides the verdict.
Histogram::Document Histogram::ReadDocument(std::string_view body) {
    Document document;
    if (body.size() > MaxReplyBytes) {
        document.verdict = Document::Verdict::OutOfBounds;
        return document;
    }
    const std::optional<JSON::Dictionary> root = JSON::ToDictionary(JSON::LoadFromStringQuietly(body));
    const std::optional<JSON::Dictionary> histogram = root ? root->GetDictionary("histogram") : std::nullopt;
    if (!histogram) {
        document.verdict = Document::Verdict::NoHistogramObject;
        return document;
    }
    document.hasHistogramObject = true;
    const JSON::Value platform = root->Item("platform");
    if (platform.GetKind() == JSON::Kind::String) {
        document.serviceId = JSON::ToString(platform);
    }
    const JSON::Value graphable = histogram->Item("can_be_graphed");
    // A missing flag, or one that is not a boolean, counts as a no.
    if (graphable.GetKind() != JSON::Kind::Bool || !JSON::ToBool(graphable)) {
        document.verdict = Document::Verdict::CannotBeGraphed;
        return document;
    }
    const std::optional<JSON::Array> list = histogram->GetArray("buckets");
    if (!list || list->Count() == 0) {
        document.verdict = Document::Verdict::NoBuckets;
        return document;
    }
    document.bucketSize = BoundedCount(histogram->Item("bucket_size"));
    if (document.bucketSize < 1) {
        document.verdict = Document::Verdict::NoBucketSize;
        return document;
    }
    // The graph's score range (count times size) must stay a score.
    if (list->Count() > MaxBucketCount ||
        static_cast<std::int64_t>(list->Count()) * document.bucketSize > std::numeric_limits<std::int32_t>::max()) {
        // The product is taken in 64 bits, as int could overflow: 1000 buckets of size 3,000,000
        // cover 3,000,000,000, beyond 2,147,483,647.
        document.verdict = Document::Verdict::OutOfBounds;
        return document;
    }
    document.buckets.reserve(static_cast<std::size_t>(list->Count()));
    for (int i = 0; i < list->Count(); ++i) {
        // An unreadable entry becomes 0 but keeps its place, so the buckets after it still stand
        // for their own score ranges.
        document.buckets.push_back(BoundedCount(list->Item(i)));
    }
    document.verdict = Document::Verdict::Graphable;
    return document;
}

void Histogram::OnRequestReceived(const Reply& reply) {
    switch (reply.outcome) {
    case Outcome::ConnectionError:
        SetState(HistogramState::Error, HistogramError::ConnectionError);
        Veldra::Debug::LogWarning("Failed to connect to histogram data server - URL: " + reply.url +
                                  ", Error: " + reply.error);
        return;
    case Outcome::ErrorStatus:
    case Outcome::ReceiveFailure:
        SetState(HistogramState::Error, HistogramError::RequestError);
        Veldra::Debug::LogWarning("Failed to get histogram data - URL: " + reply.url + ", Error: " + reply.error);
        return;
    case Outcome::Success:
        break;
    }
    Document document = ReadDocument(reply.body);
    // Taken over even when a later check rejects the buckets.
    if (document.hasHistogramObject) {
        serviceId = document.serviceId;
    }
    switch (document.verdict) {
    case Document::Verdict::NoHistogramObject:
        SetState(HistogramState::Error, HistogramError::DataError);
        Veldra::Debug::LogWarning("Retrieved histogram data has no histogram object - URL: " + reply.url);
        return;
    case Document::Verdict::CannotBeGraphed:
        SetState(HistogramState::Error, HistogramError::CannotBeGraphed);
        Veldra::Debug::Log("Retrieved histogram data that cannot be graphed - URL: " + reply.url);
        return;
    case Document::Verdict::NoBuckets:
        SetState(HistogramState::Error, HistogramError::DataError);
        Veldra::Debug::LogWarning("Retrieved no histogram bucket data - URL: " + reply.url);
        return;
    case Document::Verdict::NoBucketSize:
        SetState(HistogramState::Error, HistogramError::DataError);
        Veldra::Debug::LogWarning("Retrieved no histogram bucket size data - URL: " + reply.url);
        return;
    case Document::Verdict::OutOfBounds:
        SetState(HistogramState::Error, HistogramError::DataError);
        Veldra::Debug::LogWarning("Retrieved histogram data beyond its bounds - URL: " + reply.url);
        return;
    case Document::Verdict::Graphable:
        break;
    }
    // Buckets, size and expiry are all stored before Ready is announced, because listeners may
    // read them as soon as StateChanged is raised. The failing paths above leave the earlier
    // values untouched.
    GenerateBuckets(document.buckets);
    bucketSize = document.bucketSize;
    expiry = Now() + ExpiryDurationInMinutes * 60;
    SetState(HistogramState::Ready, HistogramError::None);
}

void Histogram::GenerateBuckets(const std::vector<int>& rawBuckets) {
    buckets.assign(rawBuckets.begin(), rawBuckets.end());
    int largest = 0;
    for (int value : buckets) {
        largest = std::max(largest, value);
    }
    const auto threshold = static_cast<int>(std::ceil(MinBucketSizeRelativeToMax * static_cast<float>(largest)));
    std::size_t keep = buckets.size();
    // Cuts only the thin tail at the high end; small buckets further in stay. With a threshold of
    // 3, the buckets 5, 250, 2, 40, 1, 2 are cut to 5, 250, 2, 40. If all are 0 the threshold is 0
    // and none is removed.
    while (keep > 0 && buckets[keep - 1] < threshold) {
        --keep;
    }
    buckets.resize(keep);
}

// State and error are changed together before the event, so a listener never sees a new state with
// an old error. The event is raised even when neither value has changed.
void Histogram::SetState(HistogramState newState, HistogramError newError) {
    Veldra::Debug::Assert(!(newState == HistogramState::Error && newError == HistogramError::None),
                          "Histogram.State is Error, but Histogram.Error is None");
    state = newState;
    error = newError;
    StateChanged.Raise();
}
