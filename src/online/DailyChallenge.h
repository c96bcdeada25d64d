#pragma once
// The daily-challenge service. Today's challenge is fetched from the web API once its handshake is complete;
// while the API cannot be reached the challenge is unavailable and the menu says so.

#include "engine/EnumTable.h"
#include "engine/Signal.h"

#include <cstdint>
#include <string>

class RemoteApi;

enum class DailyChallengeState : int {
    PollingWebsite = 0,
    PollingLeaderboard = 1,
    WaitingOnPlatform = 2,
    Unavailable = 3,
    UnknownCity = 4,
    AlreadyPlayed = 5,
    NotYetPlayed = 6
};

template <> struct EnumInfo<DailyChallengeState> {
    static constexpr bool isFlags = false;
    static constexpr EnumEntry<DailyChallengeState> entries[] = {
        {DailyChallengeState::PollingWebsite, "PollingWebsite"},
        {DailyChallengeState::PollingLeaderboard, "PollingLeaderboard"},
        {DailyChallengeState::WaitingOnPlatform, "WaitingOnPlatform"},
        {DailyChallengeState::Unavailable, "Unavailable"},
        {DailyChallengeState::UnknownCity, "UnknownCity"},
        {DailyChallengeState::AlreadyPlayed, "AlreadyPlayed"},
        {DailyChallengeState::NotYetPlayed, "NotYetPlayed"}};
};

class DailyChallenge {
public:
    static DailyChallenge& Instance();

    // The web API the challenge comes from (owned by Main); none means the API is disabled.
    void SetRemoteApi(const RemoteApi* value) { api = value; }

    void LoadChallenge();
    void Update(float elapsedTime);

    DailyChallengeState State() const { return state; }
    bool IsChallengeLoaded() const { return loaded; }
    bool IsWaitingForHandshake() const { return waitingForHandshake; }
    // Seconds since 1970-01-01 00:00 UTC at which today's challenge ends (0 while none is loaded).
    std::int64_t expiry = 0;
    // "daily_" followed by the UTC date as year-month-day.
    static std::string ChallengeIdFor(std::int64_t unixSeconds);

    Signal<DailyChallenge&> SignalChange;

    void Reset();

private:
    void SetState(DailyChallengeState value);

    const RemoteApi* api = nullptr;
    DailyChallengeState state = DailyChallengeState::PollingWebsite;
    bool loaded = false;
    bool waitingForHandshake = false;
};
