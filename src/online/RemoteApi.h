#pragma once
// The client of the maker's web API. Enabled, it decides the API address with an availability ping ("/1/ping/")
// over HTTPS and falls back to HTTP, each with a 4 s time-out. The host is a setting (QUELMIR_API_HOST, default
// below); requests go through the engine's HTTP service once it exists, and until a reply arrives the API counts
// as unavailable.

#include <string>

class RemoteApi {
public:
    enum class State { Disabled, Pinging, Available, Unavailable };

    explicit RemoteApi(bool isEnabled);

    void Update(float deltaTime);
    bool IsEnabled() const { return isEnabled; }
    State GetState() const { return state; }
    bool IsHandshakeComplete() const { return state == State::Available || state == State::Unavailable; }
    const std::string& Host() const { return host; }
    // The base address of the web API that QUELMIR_API_HOST sets: the setting itself when it names its scheme
    // ("http://127.0.0.1:8080"), else HTTPS on that host; empty when the setting is absent or empty.
    static std::string ConfiguredBaseAddress();
    static constexpr float PingTimeout = 4.0f;

private:
    bool isEnabled;
    State state;
    std::string host;
    float elapsed = 0.0f;
    int attempt = 0; // 0 HTTPS, 1 HTTP
};
