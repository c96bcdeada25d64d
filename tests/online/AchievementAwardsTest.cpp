/*
 * Checks the two ways a profile catches up on achievements: awarding plain score goals from bests
 * it already holds, and syncing its records with a platform store. Both tests work on the
 * process-wide AchievementDatabase and Profile, so the fixture resets the profile before each
 * test, then clears the database and resets the profile again afterwards. Each test fills the
 * database, puts the profile in a starting state, makes the call under test and reads the records
 * back. The sync test also installs a platform of its own and a hook that notes what is offered.
 */
#include "online/AchievementAwards.h"

#include "TestSupport.h"
#include "content/AchievementDatabase.h"
#include "content/CityProfile.h"
#include "content/CityStatistics.h"
#include "platform/Platform.h"
#include "save/Achievement.h"
#include "save/Profile.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct AchievementAwardsTest : ::testing::Test {
    GlobalStateGuard guard;
    void SetUp() override { Profile::Instance().Reset(); }
    void TearDown() override {
        AchievementDatabase::Instance().Clear();
        Profile::Instance().Reset();
    }
};

TEST_F(AchievementAwardsTest, OlderProfilesGetTheUnrestrictedScoreGoalsTheirBestsReached) {
    using R = AchievementRestrictionDefinition;
    AchievementDatabase& database = AchievementDatabase::Instance();
    // London's classic best is 1000, so a goal of 1000 is met, 1001 is missed by one point, and
    // 700 is passed but carries a restriction that a bare best cannot show was kept. Only london1
    // is left to award.
    database.Add(AchievementDefinition("london1", "london", AchievementType::Score, 1000, 0, {}));
    database.Add(AchievementDefinition("london3", "london", AchievementType::Score, 700, 0,
                                       {R(RestrictionType::Line, RestrictionScope::Global, 3)}));
    database.Add(AchievementDefinition("london_high", "london", AchievementType::Score, 1001, 0, {}));
    database.Add(AchievementDefinition("london_day", "london", AchievementType::Day, 0, 1, {}));
    database.Add(AchievementDefinition("paris1", "paris", AchievementType::Score, 1000, 0, {}));
    database.Add(AchievementDefinition("zen_only", "berlin", AchievementType::Score, 10, 0, {}));
    Profile& profile = Profile::Instance();
    profile.GetCityProfile("london").GetStatistics(GameMode::CLASSIC).SetMaxTrips(1000);
    profile.GetCityProfile("berlin").GetStatistics(GameMode::ZEN).SetMaxTrips(5000); // only classic counts

    LogCapture log;
    EXPECT_EQ(AchievementAwards::RetroactivelyAwardScoreAchievements(), 1);
    EXPECT_TRUE(profile.IsAchievementCompleted("london1", false)); // a best equal to the goal
    EXPECT_TRUE(log->Contains("Profile: Completing achievement london1 locally."));
    for (const char* id : {"london3", "london_high", "london_day", "paris1", "zen_only"}) {
        EXPECT_FALSE(profile.IsAchievementCompleted(id, false)) << id;
    }
    EXPECT_EQ(AchievementAwards::RetroactivelyAwardScoreAchievements(), 0); // already complete
}

// A store that holds some achievements as awarded.
class StorePlatform final : public Platform {
public:
    std::set<std::string> awarded;
    bool IsAchievementCompleted(const AchievementDefinition& achievement) const override {
        return awarded.count(achievement.Id()) != 0;
    }
};

TEST_F(AchievementAwardsTest, SyncingWithAStoreTakesItsAwardsAndOffersWhatOnlyTheProfileHolds) {
    AchievementDatabase& database = AchievementDatabase::Instance();
    for (const char* id : {"both", "store_only", "profile_only", "hidden_here", "neither"}) {
        database.Add(AchievementDefinition(id, "london", AchievementType::Score, 10, 0, {}));
    }
    StorePlatform store;
    store.awarded = {"both", "store_only", "hidden_here"};
    // store is declared first, so it is destroyed after install and outlives its use as the
    // platform.
    Platform::ScopedInstall install(store);
    Profile& profile = Profile::Instance();
    std::vector<std::string> offered;
    int changes = 0;
    Profile::Hooks hooks;
    // Answering true stands for the store accepting the award, which is what turns profile_only's
    // flag to true in the sync.
    hooks.completeAchievementOnPlatform = [&offered](const Achievement& record, bool) {
        offered.push_back(record.Id());
        return true;
    };
    profile.SetHooks(hooks);
    profile.CompleteAchievement("both", false, false);
    profile.CompleteAchievement("profile_only", false, false);
    profile.CompleteAchievement("hidden_here", false, false);
    profile.GetOrCreateAchievement("hidden_here").SetIsHiddenLocally(true);
    profile.GetOrCreateAchievement("profile_only").SetIsAwardedOnPlatform(false); // the store never took it
    // The hook was already in place for the completions above, so any offers they made are dropped
    // here and the list holds only what the sync itself offers.
    offered.clear();

    AchievementAwards::SyncAchievements([&changes] { ++changes; });
    struct Case {
        const char* id;
        bool complete;  // hidden ones counted
        bool onStore;   // the record's awarded-on-platform flag
        bool hidden;
    };
    const Case cases[] = {
        {"both", true, true, false},
        {"store_only", true, true, false}, // the store's award completes it here too
        {"profile_only", true, true, false}, // offered to the store, which took it
        {"hidden_here", true, true, true},  // hidden locally, but complete: nothing to sync
        {"neither", false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(profile.IsAchievementCompleted(c.id, true), c.complete) << c.id;
        EXPECT_EQ(profile.GetOrCreateAchievement(c.id).IsAwardedOnPlatform(), c.onStore) << c.id;
        EXPECT_EQ(profile.GetOrCreateAchievement(c.id).IsHiddenLocally(), c.hidden) << c.id;
    }
    EXPECT_EQ(offered, std::vector<std::string>{"profile_only"});
    // Two records change in this sync, store_only and profile_only, yet the callback runs once for
    // the whole of it.
    EXPECT_EQ(changes, 1);
    // The hook holds a reference to the local offered, while the profile lives on past this test,
    // so the hook is taken out before that vector is destroyed.
    profile.SetHooks({});
}

} // namespace
