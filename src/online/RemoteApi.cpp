#include "online/RemoteApi.h"

#include "base/Debug.h"
#include "platform/WebService.h"

#include <cstdlib>

RemoteApi::RemoteApi(bool enabled) : isEnabled(enabled), state(enabled ? State::Pinging : State::Disabled) {
    const char* configured = std::getenv("QUELMIR_API_HOST");
    host = configured && *configured ? configured : "api.quelmir.invalid";
}

std::string RemoteApi::ConfiguredBaseAddress() {
    return WebService::BaseAddress();
}

void RemoteApi::Update(float deltaTime) {
    if (state != State::Pinging) {
        return;
    }
    // Without an HTTP client no reply can come: each attempt times out after PingTimeout seconds.
    elapsed += deltaTime;
    if (elapsed >= PingTimeout) {
        elapsed = 0.0f;
        if (++attempt >= 2) {
            state = State::Unavailable;
            Veldra::Debug::Log("RemoteApi: No reply from {0}; the web API is unavailable.", host);
        }
    }
}
