#include "simulation/ScoreController.h"

#include "app/Constants.h"
#include "simulation/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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

namespace {

// The rolling score by its definition, walking every delivery: the busiest day counted back from now, and the
// recency-weighted sum per day.
float RollingScoreByDefinition(const std::vector<float>& times, float now) {
    const float days = std::min(now / Clock::DAY_LENGTH, 7.0f);
    const float windowStart = now - days * Clock::DAY_LENGTH;
    int best = 0;
    for (float dayEnd = now; dayEnd > windowStart - Clock::DAY_LENGTH; dayEnd -= Clock::DAY_LENGTH) {
        best = std::max(best, static_cast<int>(std::count_if(times.begin(), times.end(), [&](float t) {
                            return t >= windowStart && t <= dayEnd && t > dayEnd - Clock::DAY_LENGTH;
                        })));
    }
    float sum = 0.0f;
    for (float t : times) {
        sum += t >= windowStart ? 2.0f * (t - windowStart) / (now - windowStart) : 0.0f;
    }
    return std::min(static_cast<float>(best), sum / days);
}

} // namespace

TEST(ScoreController, TheRollingScoreFollowsItsDefinitionThroughAnUnevenFortnight) {
    Clock clock(Clock::CityStartTime);
    ScoreController score(clock);
    std::vector<float> delivered;
    // Bursts and quiet days: deliveries every 0.37 s on some stretches, none on others, for 14 days.
    for (float t = 25.0f; t < 280.0f; t += 0.37f) {
        const int day = static_cast<int>(t / Clock::DAY_LENGTH);
        if (day % 3 == 1 || (day == 6 && t > 135.0f)) {
            continue;
        }
        const int count = day % 4 == 0 ? 3 : 1;
        DeliverAt(clock, score, t, count);
        delivered.insert(delivered.end(), static_cast<std::size_t>(count), t);
        score.Update();
        if (static_cast<int>(t * 100.0f) % 7 == 0) {
            SCOPED_TRACE(t);
            ASSERT_NEAR(score.RollingScore(), RollingScoreByDefinition(delivered, t), 1e-3f);
        }
    }
    // The window moves on without deliveries: the old days leave it one by one.
    for (float t = 280.0f; t < 430.0f; t += 3.1f) {
        clock.SetTime(t);
        score.Update();
        SCOPED_TRACE(t);
        ASSERT_NEAR(score.RollingScore(), RollingScoreByDefinition(delivered, t), 1e-3f);
    }
    EXPECT_TRUE(score.TimedScores().empty());
    EXPECT_FLOAT_EQ(score.RollingScore(), 0.0f);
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

TEST(ScoreController, ARestoredListOutOfOrderIsCountedAsTheSameDeliveriesInOrder) {
    Clock clock(Clock::CityStartTime);
    clock.SetTime(70.0f);
    ScoreState inOrder;
    inOrder.timedScores = {21.0f, 22.0f, 45.0f, 61.0f, 62.0f, 69.0f};
    ScoreState shuffled;
    shuffled.timedScores = {62.0f, 21.0f, 69.0f, 45.0f, 22.0f, 61.0f};
    ScoreController a(clock, inOrder);
    ScoreController b(clock, shuffled);
    EXPECT_FLOAT_EQ(b.RollingScore(), a.RollingScore());
    clock.SetTime(165.0f); // 21 and 22 leave the window
    a.Update();
    b.Update();
    EXPECT_EQ(b.TimedScores(), (std::vector<float>{45.0f, 61.0f, 62.0f, 69.0f}));
    EXPECT_FLOAT_EQ(b.RollingScore(), a.RollingScore());
}

TEST(ScoreController, MilestonesFollowTheTableThenGrowByOneMoreEachStep) {
    EXPECT_EQ(Constants::ZenMilestone(0), 5);
    EXPECT_EQ(Constants::ZenMilestone(20), 150);
    EXPECT_EQ(Constants::ZenMilestone(21), 165);
    EXPECT_EQ(Constants::ZenMilestone(22), 181);
    EXPECT_EQ(Constants::ZenMilestone(23), 198);
}
