/*
 * Points one of ProfileData's hooks at the challenge's current id and prunes the record when the
 * challenge changes. The hook and the connection both refer to the challenge, so it must outlive
 * this object.
 */
#include "online/DailyChallengeProfile.h"

#include "online/DailyChallenge.h"
#include "save/ProfileData.h"

#include <utility>

DailyChallengeProfile::DailyChallengeProfile(DailyChallenge& challenge, std::function<ProfileData*()> recordOf)
    : record(std::move(recordOf)) {
    ProfileData::Hooks hooks = ProfileData::GetHooks();
    previousHook = hooks.currentDailyChallengeId;
    DailyChallenge* watched = &challenge;
    hooks.currentDailyChallengeId = [watched] { return CurrentChallengeId(*watched); };
    ProfileData::SetHooks(std::move(hooks));
    connection = challenge.SignalChange.Connect([this](DailyChallenge& changed) { HandleChange(changed); });
}

DailyChallengeProfile::~DailyChallengeProfile() {
    connection.Disconnect();
    // Read afresh rather than kept from the constructor, so that other hooks set in the meantime
    // survive.
    ProfileData::Hooks hooks = ProfileData::GetHooks();
    hooks.currentDailyChallengeId = std::move(previousHook);
    ProfileData::SetHooks(std::move(hooks));
}

std::optional<std::string> DailyChallengeProfile::CurrentChallengeId(const DailyChallenge& challenge) {
    if (!challenge.IsChallengeLoaded()) {
        return std::nullopt;
    }
    const Leaderboard* board = challenge.GetCurrentLeaderboard();
    if (board == nullptr || board->DailyChallengeId()->empty()) {
        return std::nullopt;
    }
    return *board->DailyChallengeId();
}

void DailyChallengeProfile::HandleChange(DailyChallenge& challenge) {
    const DailyChallengeState state = challenge.State();
    if (state == DailyChallengeState::PollingWebsite || state == DailyChallengeState::Unavailable) {
        return;
    }
    // The record is asked for at each change and not stored, so it may be absent or a different
    // one next time.
    if (ProfileData* data = record ? record() : nullptr) {
        data->PruneDailyChallengeResults();
    }
}
