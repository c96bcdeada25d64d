#include "online/DailyChallenge.h"

#include "base/Debug.h"
#include "online/RemoteApi.h"

#include <ctime>

DailyChallenge& DailyChallenge::Instance() {
    static DailyChallenge challenge;
    return challenge;
}

std::string DailyChallenge::ChallengeIdFor(std::int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "daily_%Y-%m-%d", &utc);
    return buf;
}

void DailyChallenge::SetState(DailyChallengeState value) {
    if (state == value) {
        return;
    }
    state = value;
    SignalChange.Raise(*this);
}

void DailyChallenge::LoadChallenge() {
    loaded = false;
    if (!api || !api->IsEnabled()) {
        // Generating a challenge locally needs the city list; without one there is nothing to play.
        SetState(DailyChallengeState::Unavailable);
        return;
    }
    waitingForHandshake = !api->IsHandshakeComplete();
    SetState(DailyChallengeState::PollingWebsite);
    Update(0.0f);
}

void DailyChallenge::Update(float) {
    if (!waitingForHandshake && state != DailyChallengeState::PollingWebsite) {
        return;
    }
    if (!api || !api->IsHandshakeComplete()) {
        return;
    }
    waitingForHandshake = false;
    if (api->GetState() != RemoteApi::State::Available) {
        Veldra::Debug::Log("DailyChallenge: The web API is unavailable; no challenge today.");
        SetState(DailyChallengeState::Unavailable);
    }
}

void DailyChallenge::Reset() {
    api = nullptr;
    state = DailyChallengeState::PollingWebsite;
    loaded = false;
    waitingForHandshake = false;
    expiry = 0;
}
