/*
 * Checks the profile service in memory, with no file loaded: saves asked for too early, daily
 * results and viewed messages. The tests share the one Profile instance, so the fixture resets it
 * on both sides of each test.
 */
#include "save/Profile.h"

#include <gtest/gtest.h>

namespace {

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override { Profile::Instance().Reset(); }
    void TearDown() override { Profile::Instance().Reset(); }
};

// The counters count requests, refused ones too: one direct local save plus the one SetFxSupport
// asks for makes 2, and the single Save makes 1. The setting itself still changes in memory.
TEST_F(ProfileTest, SavesReportFailureUntilTheFilesWereRead) {
    Profile& profile = Profile::Instance();
    EXPECT_FALSE(profile.SaveLocal());
    EXPECT_FALSE(profile.Save());
    profile.SetFxSupport(FxSupport::Supported); // asks for a local save as a side effect
    EXPECT_EQ(profile.GetFxSupport(), FxSupport::Supported);
    EXPECT_EQ(profile.SaveLocalCount(), 2);
    EXPECT_EQ(profile.SaveCount(), 1);
}

TEST_F(ProfileTest, DailyResultsAreReplacedAndMessagesRecordedOnce) {
    Profile& profile = Profile::Instance();
    EXPECT_EQ(profile.GetDailyChallengeResult("daily_2017-07-13"), nullptr);
    profile.AddDailyChallengeResult("daily_2017-07-13", 500, 12);
    profile.AddDailyChallengeResult("daily_2017-07-13", 300, 0); // replaces, lower score or not
    const DailyChallengeResult* result = profile.GetDailyChallengeResult("daily_2017-07-13");
    // Stops the test here on null, since the next lines dereference the pointer.
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Score, 300);
    EXPECT_EQ(result->DayCount, 0);

    EXPECT_FALSE(profile.HasMessageBeenViewed(7));
    profile.MessageViewed(7);
    profile.MessageViewed(7);
    EXPECT_TRUE(profile.HasMessageBeenViewed(7));
    EXPECT_FALSE(profile.HasMessageBeenViewed(8));
}

} // namespace
