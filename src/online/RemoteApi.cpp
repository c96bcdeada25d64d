/*
 * Finds a usable base URL for the web API with a small state machine. The constructor cleans the
 * host name and sends the HTTPS ping, or switches itself off when it is told to or has no host.
 * After that `Update` drives everything: it polls the client, turns a successful ping into an
 * availability and a URL, and moves on to HTTP after a failure or time-out. `GetState` condenses
 * the outcome for callers. Without regular calls of `Update` the handshake never ends.
 */
#include "online/RemoteApi.h"

#include "base/Debug.h"
#include "platform/WebService.h"

#include <algorithm>
#include <cstdlib>

namespace {

std::string WithoutSchemeAndSlashes(std::string domain) {
    const std::size_t scheme = domain.find("://");
    if (scheme != std::string::npos) {
        domain.erase(0, scheme + 3);
    }
    while (!domain.empty() && domain.back() == '/') {
        domain.pop_back();
    }
    return domain;
}

} // namespace

std::string RemoteApi::ConfiguredBaseAddress() {
    return WebService::BaseAddress();
}

std::string RemoteApi::ConfiguredApiDomain() {
    const char* configured = std::getenv("QUELMIR_API_HOST");
    return configured ? WithoutSchemeAndSlashes(configured) : std::string();
}

RemoteApi::RemoteApi(bool enabled) : RemoteApi(enabled, ConfiguredApiDomain()) {}

RemoteApi::RemoteApi(bool enabled, std::string domain, HttpClient::Options options)
    : apiDomain(WithoutSchemeAndSlashes(std::move(domain))), pingOptions(options) {
    if (!enabled || apiDomain.empty()) {
        // Without a host there is nothing to ask.
        isEnabled = false;
        // Leaving Handshaking makes `Update` return early, so no ping is ever sent.
        availability = Availability::None;
        Veldra::Debug::Log("RemoteApi: Disabling all calls and running silent.");
        return;
    }
    isEnabled = true;
    SendPing("https");
    Veldra::Debug::Log("RemoteApi: Sending secure ping to {0}.", ping->Url());
}

RemoteApi::~RemoteApi() = default;

RemoteApi::State RemoteApi::GetState() const {
    if (!isEnabled) {
        return State::Disabled;
    }
    switch (availability) {
    case Availability::Handshaking:
        return State::Pinging;
    case Availability::HTTPS:
    case Availability::HTTP:
        return State::Available;
    case Availability::None:
        break;
    }
    return State::Unavailable;
}

void RemoteApi::SendPing(const char* scheme) {
    if (!http) {
        http = std::make_unique<HttpClient>();
    }
    ping = http->Get(std::string(scheme) + "://" + apiDomain + PingRequest, pingOptions);
    // Each ping gets the full time-out, as the timer restarts with it.
    pingTimer = 0.0f;
}

void RemoteApi::Update(float deltaTime) {
    if (availability != Availability::Handshaking) {
        // The handshake is over (or never ran); pings dropped at their time-out run on until they end.
        if (!abandoned.empty() && http) {
            http->Poll();
            std::erase_if(abandoned, [](const std::shared_ptr<HttpRequest>& r) { return r->IsDone(); });
        }
        return;
    }
    if (http) {
        http->Poll();
    }
    std::erase_if(abandoned, [](const std::shared_ptr<HttpRequest>& r) { return r->IsDone(); });
    pingTimer += deltaTime;
    // The answer is looked at before the timer, so a ping that succeeds in the very frame its time
    // runs out still counts.
    if (ping && ping->IsDone()) {
        if (ping->GetState() == HttpRequest::State::Done) {
            const Handshake step = handshake;
            handshake = Handshake::Complete;
            availability = step == Handshake::SecurePing ? Availability::HTTPS : Availability::HTTP;
            apiUrl = std::string(step == Handshake::SecurePing ? "https" : "http") + "://" + apiDomain;
            Veldra::Debug::Log("RemoteApi: Ping response received in {0}s. API url set to {1}.", pingTimer, *apiUrl);
            ping.reset();
        } else {
            Veldra::Debug::Log("RemoteApi: Ping response failed in {0}s with error {1}.", pingTimer, ping->Error());
            // With `ping` empty the time-out branch below does not wait: a failed HTTPS ping is
            // followed by the HTTP one in the same frame.
            ping.reset();
        }
    }
    if (handshake == Handshake::Complete) {
        return;
    }
    // At 3.99 s a frame of 0.02 s gives 4.01 s, and a ping still running is set aside.
    if (pingTimer > PingTimeout) {
        Veldra::Debug::Log("RemoteApi: Ping timed out.");
        if (ping) {
            abandoned.push_back(std::move(ping));
        }
        ping.reset();
    } else if (ping) {
        return;
    }
    if (handshake == Handshake::SecurePing) {
        SendPing("http");
        handshake = Handshake::InsecurePing;
        Veldra::Debug::Log("RemoteApi: Sending insecure ping to {0}.", ping->Url());
    } else {
        handshake = Handshake::Complete;
        availability = Availability::None;
        Veldra::Debug::Log("RemoteApi: Unable to contact server via HTTPS or HTTP, no API access.");
    }
}
