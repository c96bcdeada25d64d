/*
 * Steps a touch tip by hand, without a window, and checks its drag gesture at chosen times: press,
 * move, lift and end. Each test puts a local tip on the fixture's layer, starts a drag, then
 * advances it with RunTo, whose times count from the gesture's start, so successive calls must
 * name growing times.
 */
#include "ingame/Tip.h"

#include "TestSupport.h"
#include "framework/FInstancedGeoSprite.h"

#include <gtest/gtest.h>

namespace {

struct Counts {
    int starts = 0;
    int ends = 0;
};

// Steps the gesture in frames of `step` seconds up to `until` seconds from its start.
void RunTo(TouchTip& tip, float until, float step = 0.05f) {
    // Stops early once Update returns false, so a far target such as 10 s is fine. The small
    // margin keeps rounding in the summed steps from adding an extra frame.
    while (tip.Elapsed() + 1e-4f < until && tip.Update(step)) {
    }
}

class TouchTipTest : public ::testing::Test {
protected:
    GlobalStateGuard guard;
    FContainer layer;
};

TEST_F(TouchTipTest, TheGesturePressesMovesLiftsAndEndsAfterFiveSeconds) {
    TouchTip tip(nullptr);
    layer.AddChild(&tip);
    Counts counts;
    tip.DoDrag(
        {0.0f, 0.0f}, {100.0f, 0.0f}, {}, [&] { ++counts.starts; }, [&] { ++counts.ends; });
    EXPECT_FLOAT_EQ(tip.Finger().scale(), TouchTip::ORIGINAL_SCALE * TouchTip::SCALE_FACTOR);
    EXPECT_EQ(tip.Finger().alpha(), 0);
    RunTo(tip, 1.0f);
    EXPECT_EQ(counts.starts, 1); // pressed
    EXPECT_NEAR(tip.Finger().scale(), TouchTip::ORIGINAL_SCALE, 0.01f);
    EXPECT_NEAR(tip.Finger().rotation(), TouchTip::ROTATION_ANGLE, 0.01f);
    EXPECT_EQ(tip.GetPosition(), Vector2(0.0f, 0.0f)); // still at the start until 1.5 s
    RunTo(tip, 2.5f);
    EXPECT_NEAR(tip.GetPosition().x, 50.0f, 0.5f); // half way at the move's middle (sine in-out)
    EXPECT_EQ(counts.ends, 0);
    RunTo(tip, 3.55f);
    EXPECT_EQ(counts.ends, 1);
    EXPECT_NEAR(tip.GetPosition().x, 100.0f, 0.01f);
    EXPECT_TRUE(tip.IsAnimating());
    RunTo(tip, 4.55f);
    EXPECT_FALSE(tip.IsAnimating()); // the lift's fade has ended
    // From about 4.55 s this reaches 4.95 s. The update that crosses 5 s still returns true, and
    // only the next one returns false.
    EXPECT_TRUE(tip.Update(0.4f));
    EXPECT_TRUE(tip.Update(0.2f)); // reaches 5.15 s
    EXPECT_FALSE(tip.Update(0.05f));
    EXPECT_EQ(counts.starts, 1);
    EXPECT_EQ(counts.ends, 1);
    // The layer outlives the local tip, so the tip is taken off before it is destroyed.
    layer.RemoveChild(&tip);
}

TEST_F(TouchTipTest, ATipReleasedDuringThePressRunsNoActionButItsAnimationEnds) {
    TouchTip tip(nullptr);
    layer.AddChild(&tip);
    Counts counts;
    tip.DoDrag(
        {0.0f, 0.0f}, {0.0f, 80.0f}, {{40.0f, 40.0f}}, [&] { ++counts.starts; }, [&] { ++counts.ends; });
    RunTo(tip, 0.6f);
    tip.Release();
    RunTo(tip, 1.2f);
    EXPECT_EQ(tip.Finger().alpha(), 0); // the cancel fade took 0.5 s
    RunTo(tip, 10.0f);
    EXPECT_EQ(counts.starts, 0);
    EXPECT_EQ(counts.ends, 0);
    EXPECT_FALSE(tip.Update(0.05f));
    layer.RemoveChild(&tip);
}

TEST_F(TouchTipTest, AFingerStartedOnAScreenPointStaysOnItWhileTheCityMovesUntilItMoves) {
    TouchTip tip(nullptr);
    layer.AddChild(&tip);
    Vector2 cityOffset(0.0f, 0.0f);
    tip.DoDragFromScreenPoint({10.0f, 10.0f}, [&](Vector2 p) { return p - cityOffset; }, {200.0f, 0.0f});
    cityOffset = Vector2(30.0f, 0.0f);
    RunTo(tip, 1.0f);
    // The conversion is run again after the offset changes: 10 - 30 = -20.
    EXPECT_EQ(tip.GetPosition(), Vector2(-20.0f, 10.0f));
    RunTo(tip, 3.6f);
    EXPECT_NEAR(tip.GetPosition().x, 200.0f, 0.01f);
    layer.RemoveChild(&tip);
}

} // namespace
