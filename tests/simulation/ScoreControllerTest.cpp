#include "simulation/ScoreController.h"

#include "app/Constants.h"
#include "simulation/Clock.h"

#include <gtest/gtest.h>

namespace {

// Deliveries at the given clock times.
void DeliverAt(Clock& clock, ScoreController& score, float time, int count = 1) {
    clock.SetTime(time);
    for (int i = 0; i < count; ++i) {
        score.IncreaseScore();
    }
}

} // namespace

TEST(ScoreController, OnDayZeroTheRollingScoreIsTheDeliveriesSoFar) {
    Clock clock(Clock::CityStartTime);
    ScoreController score(clock);
    DeliverAt(clock, score, 5.0f, 2);
    DeliverAt(clock, score, 19.0f, 1);
    score.Update();
    EXPECT_EQ(score.Score(), 3);
    EXPECT_FLOAT_EQ(score.RollingScore(), 3.0f);
    EXPECT_EQ(score.PeakRollingScore(), 3);
}

TEST(ScoreController, TenDeliveriesAtTheStartOfDayThreeScoreTwentyThirds) {
    Clock clock(Clock::CityStartTime);
    ScoreController score(clock);
    DeliverAt(clock, score, 60.0f, 10);
    EXPECT_NEAR(score.RollingScore(), 20.0f / 3.0f, 1e-5f);
    EXPECT_EQ(score.DiscreteRollingScore(), 7);
    score.Update();
    EXPECT_EQ(score.PeakRollingScore(), 7);
}

TEST(ScoreController, TheRollingScoreNeverPassesTheBusiestDay) {
    Clock clock(Clock::CityStartTime);
    ScoreController score(clock);
    // Four deliveries on each of seven days, just before the day's end: the weighted sum alone would give more.
    for (int d = 0; d < 7; ++d) {
        DeliverAt(clock, score, static_cast<float>(d) * 20.0f + 19.5f, 4);
    }
    clock.SetTime(140.0f);
    score.Update();
    EXPECT_LE(score.RollingScore(), 4.0f);
    EXPECT_GT(score.RollingScore(), 3.0f);
    EXPECT_EQ(score.PeakRollingScore(), 4);
    // Days are counted back from now: six more now share the last day with the four of 139.5, ten in all.
    DeliverAt(clock, score, 140.0f, 6);
    score.Update();
    EXPECT_GT(score.RollingScore(), 4.0f);
    EXPECT_LE(score.RollingScore(), 10.0f);
}

TEST(ScoreController, DeliveriesLeaveTheWindowAfterSevenDaysAndThePeakStays) {
    Clock clock(Clock::CityStartTime);
    ScoreController score(clock);
    DeliverAt(clock, score, 30.0f, 10);
    clock.SetTime(40.0f);
    score.Update();
    const int peak = score.PeakRollingScore();
    EXPECT_GT(peak, 0);
    clock.SetTime(30.0f + 140.0f);
    score.Update();
    EXPECT_EQ(score.TimedScores().size(), 10u);
    clock.SetTime(30.0f + 140.5f);
    score.Update();
    EXPECT_TRUE(score.TimedScores().empty());
    EXPECT_FLOAT_EQ(score.RollingScore(), 0.0f);
    EXPECT_EQ(score.Score(), 10);
    EXPECT_EQ(score.PeakRollingScore(), peak);
}

TEST(ScoreController, SavesRestoresAndResets) {
    Clock clock(Clock::CityStartTime);
    ScoreController score(clock);
    DeliverAt(clock, score, 25.0f, 3);
    score.Update();
    ScoreState saved;
    score.SaveTo(saved);
    EXPECT_EQ(saved.score, 3);
    EXPECT_EQ(saved.timedScores, (std::vector<float>{25.0f, 25.0f, 25.0f}));

    ScoreController restored(clock, saved);
    EXPECT_EQ(restored.Score(), 3);
    EXPECT_EQ(restored.PeakRollingScore(), score.PeakRollingScore());
    EXPECT_FLOAT_EQ(restored.RollingScore(), score.RollingScore());

    restored.Reset();
    EXPECT_EQ(restored.Score(), 0);
    EXPECT_EQ(restored.PeakRollingScore(), 0);
    EXPECT_TRUE(restored.TimedScores().empty());
}

TEST(ScoreController, ARestoredListWithAncientTimesIsCountedWithoutWalkingBackToThem) {
    Clock clock(Clock::CityStartTime);
    clock.SetTime(60.0f);
    ScoreState saved;
    saved.score = 2;
    saved.timedScores = {-3.0e38f, 59.0f};
    ScoreController score(clock, saved);
    EXPECT_LE(score.RollingScore(), 1.0f);
    score.Update();
    EXPECT_EQ(score.TimedScores(), (std::vector<float>{59.0f}));
}

TEST(ScoreController, MilestonesFollowTheTableThenGrowByOneMoreEachStep) {
    EXPECT_EQ(Constants::ZenMilestone(0), 5);
    EXPECT_EQ(Constants::ZenMilestone(20), 150);
    EXPECT_EQ(Constants::ZenMilestone(21), 165);
    EXPECT_EQ(Constants::ZenMilestone(22), 181);
    EXPECT_EQ(Constants::ZenMilestone(23), 198);
}
