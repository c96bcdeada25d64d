#pragma once
// Ties the player's profile record to the daily challenge while it lives: the record learns today's challenge
// id once the challenge has loaded (results dated later than it are dropped), and prunes its daily results on
// every change of the challenge's state but to polling the website or unavailable. The application holds one
// for its run; the record's previous hook comes back when it goes. Main thread only.

#include "engine/Signal.h"

#include <functional>
#include <optional>
#include <string>

class DailyChallenge;
class ProfileData;

class DailyChallengeProfile {
public:
    // `record` answers the record to prune (the profile's own in the application); it may answer null.
    DailyChallengeProfile(DailyChallenge& challenge, std::function<ProfileData*()> record);
    ~DailyChallengeProfile();
    DailyChallengeProfile(const DailyChallengeProfile&) = delete;
    DailyChallengeProfile& operator=(const DailyChallengeProfile&) = delete;

    // "daily_yyyy-MM-dd" of the challenge's current board once it has loaded, else none.
    static std::optional<std::string> CurrentChallengeId(const DailyChallenge& challenge);

private:
    void HandleChange(DailyChallenge& challenge);

    std::function<ProfileData*()> record;
    std::function<std::optional<std::string>()> previousHook;
    Connection connection;
};
