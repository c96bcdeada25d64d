#pragma once
// The distribution of all players' scores on one leaderboard, fetched from the maker's web API: how many players
// fell into each score bucket of a fixed width. Every board makes its own. A histogram fetches at most once at a
// time, keeps its data for 15 minutes and reports every change of its state through StateChanged.
//
// The downloads of all histograms share one HTTP client, which `PollDownloads` moves on once a frame (the
// application's frame update; tests call it themselves). A histogram that goes while its download runs is
// forgotten by the download: the late reply touches nothing. The web API's address is the setting
// QUELMIR_API_HOST (HTTPS unless the setting names its scheme); without it every request fails as a connection
// error. Replies are read with bounds: at most MaxReplyBytes, at most MaxBucketCount buckets, and a score range
// (bucket count times bucket size) that fits a 32-bit score. Main thread only.

#include "engine/EnumTable.h"
#include "engine/LifeToken.h"
#include "engine/Signal.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class HttpRequest;

enum class HistogramState : int { NotReady = 0, Loading = 1, Error = 2, Ready = 3 };
enum class HistogramError : int { None = 0, ConnectionError = 1, RequestError = 2, DataError = 3, CannotBeGraphed = 4 };

template <> struct EnumInfo<HistogramState> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<HistogramState> entries[] = {{HistogramState::NotReady, "NotReady"},
                                                            {HistogramState::Loading, "Loading"},
                                                            {HistogramState::Error, "Error"},
                                                            {HistogramState::Ready, "Ready"}};
};

template <> struct EnumInfo<HistogramError> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<HistogramError> entries[] = {{HistogramError::None, "None"},
                                                            {HistogramError::ConnectionError, "ConnectionError"},
                                                            {HistogramError::RequestError, "RequestError"},
                                                            {HistogramError::DataError, "DataError"},
                                                            {HistogramError::CannotBeGraphed, "CannotBeGraphed"}};
};

class Histogram {
public:
    static constexpr int ExpiryDurationInMinutes = 15;
    static constexpr float MinBucketSizeRelativeToMax = 0.008f;
    // Bounds of a reply.
    static constexpr std::size_t MaxReplyBytes = 256 * 1024;
    static constexpr int MaxBucketCount = 10000;

    // How a finished download ended, as the reply handler reads it.
    enum class Outcome { Success, ConnectionError, ErrorStatus, ReceiveFailure };
    struct Reply {
        Outcome outcome = Outcome::Success;
        std::string url;
        std::string error;
        std::string body;
    };

    // What a reply's document says, read with bounds.
    struct Document {
        enum class Verdict { Graphable, NoHistogramObject, CannotBeGraphed, NoBuckets, NoBucketSize, OutOfBounds };
        Verdict verdict = Verdict::NoHistogramObject;
        std::optional<std::string> serviceId; // "platform", when it is a text
        bool hasHistogramObject = false;
        std::vector<int> buckets;
        int bucketSize = 0;
    };
    static Document ReadDocument(std::string_view body);

    // `leaderboardId` is formatted at once (FormatLeaderboardID).
    explicit Histogram(std::string_view leaderboardId);
    ~Histogram();
    Histogram(const Histogram&) = delete;
    Histogram& operator=(const Histogram&) = delete;

    // Lower case, spaces to "_", no ".", ",", "(" or ")", escaped for a URL over UTF-8 with lower-case hex digits,
    // and every "%" then "-": "London (Extreme)" gives "london_extreme", "São Paulo" "s-c3-a3o_paulo".
    static std::string FormatLeaderboardID(std::string_view leaderboardID);

    // Starts a download unless one runs or the data is still fresh.
    void RequestData();
    // A Ready histogram whose data has expired asks again (the old buckets stay readable meanwhile).
    void CheckDataExpiry();
    // Handles a finished download (the shared client's poll calls it; tests hand replies in directly).
    void OnRequestReceived(const Reply& reply);

    HistogramState State() const { return state; }
    HistogramError Error() const { return error; }
    const std::vector<int>& Buckets() const { return buckets; }
    int BucketSize() const { return bucketSize; }
    const std::optional<std::string>& ServiceId() const { return serviceId; }
    const std::string& LeaderboardId() const { return leaderboardId; }
    std::int64_t Expiry() const { return expiry; }
    bool HasDataExpired() const;
    // "[Histogram: LeaderboardId={0}, State={1}, Error={2}]"
    std::string ToString() const;
    // The request path: "/1/quelmir/leaderboards/" + the platform's histogram id + "/" + the id + "/".
    std::string RequestPath() const;

    // Copies the raw counts and drops the trailing buckets below 0.008 of the largest (rounded up).
    void GenerateBuckets(const std::vector<int>& rawBuckets);

    Signal<> StateChanged;

    // ---- The shared downloads ----
    // Moves every running download on and hands the finished ones to their histograms.
    static void PollDownloads();
    static std::size_t RunningDownloads();
    // The web API's base address ("https://host" or "http://127.0.0.1:port"); none: QUELMIR_API_HOST. Gives
    // back the one it replaced (tests put it back).
    static std::optional<std::string> SetBaseAddress(std::optional<std::string> address);
    // Unix seconds now; empty: the system clock. Gives back the one it replaced.
    using Clock = std::function<std::int64_t()>;
    static Clock SetClock(Clock clock);
    static std::int64_t Now();
    // Drops the shared client and its running downloads (the application's end; tests).
    static void ShutDownDownloads();

private:
    void SetState(HistogramState newState, HistogramError newError);
    void StartDownload();

    std::optional<std::string> serviceId;
    HistogramState state = HistogramState::NotReady;
    HistogramError error = HistogramError::None;
    std::vector<int> buckets;
    int bucketSize = 0;
    std::string leaderboardId;
    std::int64_t expiry = 0;
    LifeToken life;
};
