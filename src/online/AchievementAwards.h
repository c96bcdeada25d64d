#pragma once
// Achievements awarded outside a game. Main thread only.

namespace AchievementAwards {

// Completes every unrestricted score achievement, in database order, whose city's best classic score in the
// profile already reaches its goal: profiles older than the achievement get what they earned. Each completion is
// the profile's own (it logs, marks the cities it unlocks as newly unlocked and offers it to the platform).
// Returns how many were completed.
int RetroactivelyAwardScoreAchievements();

} // namespace AchievementAwards
