#pragma once
// The client of the maker's web API: at start-up it finds out whether the API can be reached and over which
// scheme. It pings "/1/ping/" over HTTPS and, when that fails or has not answered after more than 4 s of frame
// time, once more over plain HTTP, then settles on an availability and a base URL ("https://host" or
// "http://host"; none when neither answered). Only success or failure of a ping counts: its reply is never
// read. A ping abandoned at its time-out is not cancelled; its later answer is ignored.
//
// The host is the setting QUELMIR_API_HOST (its scheme, when it names one, is left aside: the handshake tries
// both). With no host set there is nothing to ask: the API is disabled, so that the offline paths run. Every
// ping has a connect and a total time-out of its own. Main thread only; `Update` once per frame.

#include "engine/HttpClient.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class RemoteApi {
public:
    enum class Availability : int { Handshaking = 0, HTTPS = 1, HTTP = 2, None = 3 };
    enum class Handshake : int { SecurePing = 0, InsecurePing = 1, Complete = 2 };
    // The summary the daily challenge reads.
    enum class State { Disabled, Pinging, Available, Unavailable };

    static constexpr const char* PingRequest = "/1/ping/";
    static constexpr float PingTimeout = 4.0f;

    // The host of QUELMIR_API_HOST; disabled when `isEnabled` is false or no host is set.
    explicit RemoteApi(bool isEnabled);
    // `apiDomain`: host name with an optional ":port" (a scheme and trailing slashes are dropped).
    RemoteApi(bool isEnabled, std::string apiDomain, HttpClient::Options pingOptions = DefaultPingOptions());
    ~RemoteApi();
    RemoteApi(const RemoteApi&) = delete;
    RemoteApi& operator=(const RemoteApi&) = delete;

    void Update(float deltaTime);

    bool IsEnabled() const { return isEnabled; }
    bool IsHandshakeComplete() const { return handshake == Handshake::Complete; }
    Availability GetAvailability() const { return availability; }
    Handshake GetHandshake() const { return handshake; }
    State GetState() const;
    // Scheme "://" host once a ping succeeded; none before that, after a failed handshake and when disabled.
    const std::optional<std::string>& Url() const { return apiUrl; }
    const std::string& ApiDomain() const { return apiDomain; }
    // Seconds since the current ping was sent.
    float PingTimer() const { return pingTimer; }
    // Pings that still run: the current one and abandoned ones not yet ended.
    std::size_t RunningPingCount() const { return http ? http->RunningCount() : 0; }

    // The base address of the web API that QUELMIR_API_HOST sets: the setting itself when it names its scheme
    // ("http://127.0.0.1:8080"), else HTTPS on that host; empty when the setting is absent or empty.
    static std::string ConfiguredBaseAddress();
    // The host of QUELMIR_API_HOST without its scheme; empty when unset.
    static std::string ConfiguredApiDomain();
    static HttpClient::Options DefaultPingOptions() { return HttpClient::Options{4000, 5000, 16 * 1024}; }

private:
    void SendPing(const char* scheme);

    std::unique_ptr<HttpClient> http; // made by the first ping: a disabled API starts no HTTP library
    std::string apiDomain;
    HttpClient::Options pingOptions;
    Availability availability = Availability::Handshaking;
    std::optional<std::string> apiUrl;
    Handshake handshake = Handshake::SecurePing;
    std::shared_ptr<HttpRequest> ping;
    std::vector<std::shared_ptr<HttpRequest>> abandoned; // dropped pings, held until they end
    float pingTimer = 0.0f;
    bool isEnabled = false;
};
