#include "online/AchievementAwards.h"

#include "TestSupport.h"
#include "content/AchievementDatabase.h"
#include "content/CityProfile.h"
#include "content/CityStatistics.h"
#include "save/Profile.h"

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

} // namespace
