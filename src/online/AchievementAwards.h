#pragma once
// Achievements awarded outside a game. Main thread only.

#include <functional>

namespace AchievementAwards {

// Completes every unrestricted score achievement, in database order, whose city's best classic score in the
// profile already reaches its goal: profiles older than the achievement get what they earned. Each completion is
// the profile's own (it logs, marks the cities it unlocks as newly unlocked and offers it to the platform).
// Returns how many were completed.
int RetroactivelyAwardScoreAchievements();

// After a store platform has signed in: every achievement, in database order, whose completion in the profile
// (hidden ones counted) differs from the platform's takes the platform's word on whether it is awarded there and
// is completed in the profile when needed (offered to the platform when not awarded there); then
// `profileChanged` (the application's handler of a changed profile; may be empty) runs. Needs the installed
// platform.
void SyncAchievements(const std::function<void()>& profileChanged);

} // namespace AchievementAwards
