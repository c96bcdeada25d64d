#include "simulation/ScoreController.h"

#include "base/Constants.h"
#include "simulation/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <random>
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

namespace {

// The score as it was kept before its searches remembered where they ended: the list erased from the front as
// deliveries leave the window, and every count a binary search over the whole list.
class PlainScore {
public:
    explicit PlainScore(const Clock& c) : clock(c) {}

    void IncreaseScore() {
        const float now = clock.Time();
        times.insert(std::upper_bound(times.begin(), times.end(), now), now);
        timeSum += now;
    }

    void Update() {
        const float oldest = clock.Time() - Clock::DAY_LENGTH * 7.0f;
        const auto kept = std::lower_bound(times.begin(), times.end(), oldest);
        if (kept != times.begin()) {
            timeSum -= std::accumulate(times.begin(), kept, 0.0);
            times.erase(times.begin(), kept);
            if (times.empty()) {
                timeSum = 0.0;
            }
        }
        peak = std::max(peak, static_cast<int>(std::ceil(RollingScore())));
    }

    float RollingScore() const {
        if (clock.Day() == 0) {
            return static_cast<float>(times.size());
        }
        const float now = clock.Time();
        const float days = std::min(now / Clock::DAY_LENGTH, 7.0f);
        const float windowStart = now - days * Clock::DAY_LENGTH;
        const float span = now - windowStart;
        const auto first = std::lower_bound(times.begin(), times.end(), windowStart);
        const int inWindow = static_cast<int>(times.end() - first);
        int best = 0;
        int newer = 0;
        float boundary = now - Clock::DAY_LENGTH;
        while (newer < inWindow) {
            const int upToBoundary = static_cast<int>(times.end() - std::upper_bound(first, times.end(), boundary));
            best = std::max(best, upToBoundary - newer);
            newer = upToBoundary;
            const float earlier = boundary - Clock::DAY_LENGTH;
            if (!(boundary > windowStart) || !(earlier < boundary)) {
                best = std::max(best, inWindow - newer);
                break;
            }
            boundary = earlier;
        }
        double sum = 0.0;
        if (span > 0.0f) {
            const double all = first == times.begin() ? timeSum : std::accumulate(first, times.end(), 0.0);
            sum = 2.0 * (all - static_cast<double>(inWindow) * windowStart) / span;
        }
        return days > 0.0f ? std::min(static_cast<float>(best), static_cast<float>(sum) / days) : 0.0f;
    }

    const Clock& clock;
    std::vector<float> times;
    double timeSum = 0.0;
    int peak = 0;
};

std::uint32_t Bits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

// Frame by frame through bursts, lulls, clocks set back and more deliveries than the list's first room (so that it
// is closed up when full and then grows), the score stands bit for bit where searching the whole list afresh puts
// it. The last stretch runs on a clock of whole 64ths and delivers a crowd at each whole day and a trickle between,
// so that just after a crowd the busiest day bounds the score (the weighted sum alone would give more), day
// boundaries fall exactly on deliveries, and the clock set back five seconds moves every boundary back over some.
TEST(ScoreController, RememberedSearchesGiveWhatSearchingTheWholeListGives) {
    Clock clock(Clock::CityStartTime);
    ScoreController score(clock);
    PlainScore plain(clock);
    std::mt19937 random(7);
    float now = 0.0f;
    std::size_t mostKept = 0;
    int bestBound = 0;
    int setBack = 0;
    for (int frame = 0; frame < 80000; ++frame) {
        const int phase = frame / 4000;
        const float before = now;
        int deliveries = 0;
        if (phase >= 10) {
            if (frame == 40000) {
                now = std::ceil(now * 64.0f) / 64.0f;
            }
            const float ofDay = std::fmod(now, Clock::DAY_LENGTH);
            if (frame % 4000 > 2000 && setBack <= phase - 10 && ofDay >= 10.0f && ofDay < 11.0f) {
                now -= 5.0f;
                ++setBack;
            } else {
                now += 1.0f / 64.0f;
            }
            // A crowd each time the clock passes a whole day, and one more every 400 frames.
            const bool dayPassed = std::floor(now / Clock::DAY_LENGTH) > std::floor(before / Clock::DAY_LENGTH);
            deliveries = (dayPassed ? 25 : 0) + (frame % 400 == 0 ? 1 : 0);
        } else {
            now += phase == 9 && frame % 4000 == 0 ? -30.0f : 0.0125f + 0.0001f * static_cast<float>(frame % 7);
            // Quiet and busy stretches (up to 4 deliveries a frame: a week holds more than 4096), and one jump back.
            const int most = phase % 3 == 0 ? 0 : phase % 3 == 1 ? 1 : 4;
            deliveries = most == 0 ? 0 : static_cast<int>(random() % static_cast<unsigned>(most + 1));
        }
        clock.SetTime(std::max(now, 0.0f));
        for (int i = 0; i < deliveries; ++i) {
            score.IncreaseScore();
            plain.IncreaseScore();
        }
        if (deliveries > 0 && frame % 5 == 0) {
            // A look between updates after a delivery (without one the score of the last update stands).
            ASSERT_EQ(Bits(score.RollingScore()), Bits(plain.RollingScore())) << frame;
        }
        score.Update();
        plain.Update();
        ASSERT_EQ(Bits(score.RollingScore()), Bits(plain.RollingScore())) << frame;
        ASSERT_EQ(score.PeakRollingScore(), plain.peak) << frame;
        mostKept = std::max(mostKept, plain.times.size());
        bestBound += plain.RollingScore() == std::floor(plain.RollingScore()) && plain.RollingScore() > 0.0f ? 1 : 0;
        if (frame % 997 == 0) {
            ASSERT_EQ(score.TimedScores(), plain.times) << frame;
            ScoreState saved;
            score.SaveTo(saved);
            ASSERT_EQ(saved.timedScores, plain.times) << frame;
        }
    }
    EXPECT_GT(mostKept, 4096u);
    EXPECT_GT(bestBound, 1000); // frames whose score was a busiest day's count
    EXPECT_GE(setBack, 8);
    EXPECT_EQ(score.TimedScores(), plain.times);
}
