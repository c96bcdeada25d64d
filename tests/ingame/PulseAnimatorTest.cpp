// The toolbar's thump: its shape in time, and thumps armed for the music's pulses.

#include "ingame/PulseAnimator.h"

#include "framework/FContainer.h"

#include <gtest/gtest.h>

TEST(PulseAnimator, AThumpPeaksAtOneAndThreeQuartersHoldsAndSpringsBackByPointSeven) {
    FContainer node;
    node.SetScale(2.0f);
    PulseAnimator pulse(node);
    int peaks = 0;
    int ends = 0;
    pulse.SignalPeak.Connect([&] { ++peaks; });
    pulse.SignalEnd.Connect([&] { ++ends; });
    ASSERT_TRUE(pulse.Start(PulseAnimator::PlayMode::Now, 1));
    const struct {
        float until;
        float scale;
        float tolerance;
    } samples[] = {
        {0.025f, 2.0f + 1.5f * 0.5f, 0.05f}, // half way up (sine in-out)
        {0.06f, 3.5f, 1e-4f},                // at the peak, held
        {0.099f, 3.5f, 1e-4f},
        {0.69f, 2.0f, 0.1f}, // nearly back at rest
    };
    float t = 0.0f;
    for (const auto& sample : samples) {
        pulse.Update(sample.until - t);
        t = sample.until;
        EXPECT_NEAR(node.scale(), sample.scale, sample.tolerance) << sample.until;
    }
    EXPECT_EQ(peaks, 1);
    EXPECT_EQ(ends, 0);
    pulse.Update(0.02f);
    EXPECT_FLOAT_EQ(node.scale(), 2.0f);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(pulse.IsPulsing());
}

TEST(PulseAnimator, ThumpsArmedForPulsesPlayOneAPulseAndEndAfterTheLast) {
    FContainer node;
    PulseAnimator pulse(node);
    int ends = 0;
    pulse.SignalEnd.Connect([&] { ++ends; });
    pulse.Start(PulseAnimator::PlayMode::Pulse, 3);
    EXPECT_FALSE(pulse.IsThumping());
    EXPECT_TRUE(pulse.WillPulse(0.1f));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(pulse.Pulse()) << i;
        // A pulse during a thump starts nothing.
        EXPECT_FALSE(pulse.Pulse()) << i;
        pulse.Update(PulseAnimator::AnimationDuration + 0.01f);
    }
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(pulse.Pulse());
    EXPECT_FALSE(pulse.WillPulse(10.0f));
    // Without end until stopped; a stop lets the running thump finish.
    pulse.Start(PulseAnimator::PlayMode::Pulse, -1);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(pulse.Pulse());
        pulse.Update(1.0f);
    }
    EXPECT_TRUE(pulse.Pulse());
    pulse.Stop();
    EXPECT_TRUE(pulse.IsThumping());
    pulse.Update(1.0f);
    EXPECT_FALSE(pulse.IsPulsing());
    EXPECT_EQ(ends, 2);
}
