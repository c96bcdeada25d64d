/*
 * Brings the profile's achievements in line with two outside facts: the scores already stored in
 * it and what the platform reports. Both functions walk the whole database and complete entries
 * through the profile, which has to be loaded with its real contents by then.
 */
#include "online/AchievementAwards.h"

#include "content/AchievementDatabase.h"
#include "content/CityProfile.h"
#include "content/CityStatistics.h"
#include "platform/Platform.h"
#include "save/Achievement.h"
#include "save/Profile.h"

int AchievementAwards::RetroactivelyAwardScoreAchievements() {
    const AchievementDatabase& database = AchievementDatabase::Instance();
    Profile& profile = Profile::Instance();
    int awarded = 0;
    for (int i = 0; i < database.Count(); ++i) {
        const AchievementDefinition& a = *database.Item(i);
        if (a.Type() != AchievementType::Score || a.HasRestrictions() || a.CityId().empty()) {
            continue;
        }
        const int best = profile.GetCityProfile(a.CityId()).GetStatistics(GameMode::CLASSIC).MaxTrips();
        // Reaching the goal exactly is enough: a best of 500 meets a goal of 500.
        if (!profile.IsAchievementCompleted(a.Id(), false) && best >= a.Score()) {
            profile.CompleteAchievement(a.Id(), true, false);
            ++awarded;
        }
    }
    return awarded;
}

void AchievementAwards::SyncAchievements(const std::function<void()>& profileChanged) {
    const AchievementDatabase& database = AchievementDatabase::Instance();
    Profile& profile = Profile::Instance();
    Platform& platform = Platform::Instance();
    for (int i = 0; i < database.Count(); ++i) {
        const AchievementDefinition& a = *database.Item(i);
        const bool local = profile.IsAchievementCompleted(a.Id(), true);
        const bool onPlatform = platform.IsAchievementCompleted(a);
        if (local != onPlatform) {
            // The platform's answer is stored first, so that the completion below already finds it
            // in the profile.
            profile.GetOrCreateAchievement(a.Id()).SetIsAwardedOnPlatform(onPlatform);
            profile.CompleteAchievement(a.Id(), false, true);
        }
    }
    // Runs even when nothing differed. Calling an empty std::function would throw, hence the
    // check.
    if (profileChanged) {
        profileChanged();
    }
}
