// The camera's springy values: the rubber band beyond the limits, the springs and the velocity.

#include "math/InertialValue.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(InertialValue, TheRubberBandApproachesTheBoundPlusTheRangeButNeverReachesIt) {
    struct Case {
        float min, max, range, raw, shown;
    };
    const Case cases[] = {
        {0, 10, 5, 15, 10 + 5 * (1 - 1 / (0.55f + 1))},           // 11.774
        {0, 10, 5, 10, 10},                                       // on the bound
        {0, 10, 5, 4, 4},                                         // within
        {0, 10, 5, -5, -5 * (1 - 1 / (0.55f + 1))},               // below, the same way
        {0, 10, -1, 20, 10 + 10 * (1 - 1 / (0.55f + 1))},         // range -1: max - min
        {0, 10, 5, 1e7f, 15 - 5 / (0.55f * (1e7f - 10) / 5 + 1)}, // far out: still below 15
    };
    for (const Case& c : cases) {
        InertialValue v(c.min, c.max, c.range);
        v.SetRawValue(c.raw);
        EXPECT_NEAR(v.ConstrainedValue(), c.shown, 1e-3f) << c.raw << " in " << c.min << ".." << c.max;
        EXPECT_EQ(v.IsWithinConstraints(), c.raw >= c.min && c.raw <= c.max) << c.raw;
    }
    InertialValue v(0, 10, 5);
    v.SetRawValue(1e7f);
    EXPECT_LT(v.ConstrainedValue(), 15.0f);
    EXPECT_FLOAT_EQ(InertialValue(0, 10, -1).Range(), 10.0f);
}

TEST(InertialValue, ASpringEasesOutToItsTargetAndEndsExactlyOnIt) {
    InertialValue v(0, 1, 0.5f);
    v.SetRawValue(2.0f);
    v.SpringBackToExtents(); // above max: to Max
    ASSERT_TRUE(v.IsSpringing());
    v.Update(0.225f); // half the duration: 2 - (1 - 0.5^4)
    EXPECT_NEAR(v.RawValue(), 1.0625f, 1e-5f);
    v.Update(0.225f);
    EXPECT_FALSE(v.IsSpringing());
    EXPECT_EQ(v.RawValue(), 1.0f);

    // Frames of 1/60 s reach the target exactly too, and an absolute spring follows a target moved meanwhile.
    v.SpringTo(0.2f);
    for (int i = 0; i < 13; ++i) {
        v.Update(1.0f / 60.0f);
    }
    v.SetSpringTargetAbsolute(0.4f);
    for (int i = 0; i < 30 && v.IsSpringing(); ++i) {
        v.Update(1.0f / 60.0f);
    }
    EXPECT_FALSE(v.IsSpringing());
    EXPECT_EQ(v.RawValue(), 0.4f);

    // Within the limits, springing back does nothing; Hold stops a running spring where it is.
    v.SpringBackToExtents();
    EXPECT_FALSE(v.IsSpringing());
    v.SetRawValue(-3.0f);
    v.SpringToMin();
    v.Update(0.1f);
    const float held = v.RawValue();
    v.Hold();
    v.Update(0.1f);
    EXPECT_EQ(v.RawValue(), held);
    EXPECT_FALSE(v.IsSpringing());
}

TEST(InertialValue, TheVelocityIsSmoothedPerFrameAndHoldForgetsIt) {
    InertialValue v(0, 100, -1);
    v.Update(0.1f); // the first update only records
    EXPECT_EQ(v.AverageVelocity(), 0.0f);
    v.SetRawValue(10.0f);
    v.Update(0.1f);
    const float a = std::exp(-0.1f / 0.3f);
    EXPECT_NEAR(v.AverageVelocity(), 10.0f * (1 - a), 1e-4f);
    v.SetRawValue(10.0f);
    v.Update(0.1f); // no change: the velocity decays
    EXPECT_NEAR(v.AverageVelocity(), 10.0f * (1 - a) * a, 1e-4f);
    v.Hold();
    EXPECT_EQ(v.AverageVelocity(), 0.0f);
    v.SetRawValue(50.0f);
    v.Update(0.1f); // after Hold the jump is not taken for motion
    EXPECT_EQ(v.AverageVelocity(), 0.0f);
}
