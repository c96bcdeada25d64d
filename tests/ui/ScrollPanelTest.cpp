// The scroll panel's drag, overscroll, flick, snap and docking arithmetic, driven with touches handed to it the
// way the touch manager hands them and with the game's tween manager stepped by hand.

#include "ui/ScrollPanel.h"

#include "TestSupport.h"
#include "engine/TweenManager.h"
#include "simulation/common/TimeInterval.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr float Dt = 1.0f / 60.0f;

class ScrollPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A horizontal track 0..300 mapped onto the owner's 0..-600 (content moves against the finger, twice as
        // far).
        panel.SetTouchCoordinates({0.0f, 0.0f}, {300.0f, 0.0f});
        positions.Connect([this](Vector2 p, float pct, bool over) {
            lastLocal = p;
            lastPercentage = pct;
            lastOver = over;
            ++positionCount;
        });
        starts.Connect([this] { ++startCount; });
        dockings.Connect([this](int i) { dockedAt.push_back(i); });
        ends.Connect([this](bool organic) { endings.push_back(organic); });
    }
    void TearDown() override { TweenManager::Instance().StopAll(); }

    void Touch(FTouchPhase phase, float x) {
        FTouch t;
        t.phase = phase;
        t.position = {x, 0.0f};
        panel.HandleMultiTouch({t});
    }
    // Presses at `from` and slides the finger in steps to each of `to`, then lifts it where it stands.
    void Drag(float from, const std::vector<float>& to, bool lift = true) {
        Touch(FTouchPhase::Began, from);
        float at = from;
        for (float x : to) {
            Touch(FTouchPhase::Moved, x);
            at = x;
        }
        if (lift) {
            Touch(FTouchPhase::Ended, at);
        }
    }
    // Frames of the owner's update and the tween manager, for `seconds`.
    void Run(float seconds) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += Dt) {
            panel.Update(TimeInterval(Dt, TimeScale::Single));
            TweenManager::Instance().Update(Dt);
        }
    }
    float X() const { return panel.LogicalPosition().x; }

    GlobalStateGuard guard;
    ScrollPanel panel{{0.0f, 0.0f}, {-600.0f, 0.0f}};
    Signal<Vector2, float, bool>& positions = panel.SignalPosition;
    Signal<>& starts = panel.SignalScrollStart;
    Signal<int>& dockings = panel.SignalDocking;
    Signal<bool>& ends = panel.SignalScrollEnd;
    Vector2 lastLocal;
    float lastPercentage = 0.0f;
    bool lastOver = false;
    int positionCount = 0;
    int startCount = 0;
    std::vector<int> dockedAt;
    std::vector<bool> endings;
};

TEST_F(ScrollPanelTest, HalfAUnitOfDragMovesNothingAndTheFirstLargerMoveStartsTheScrollOnce) {
    Drag(200.0f, {199.5f}, false);
    EXPECT_EQ(positionCount, 0);
    EXPECT_EQ(startCount, 0);
    EXPECT_EQ(X(), 0.0f);

    Touch(FTouchPhase::Moved, 190.0f);
    Touch(FTouchPhase::Moved, 180.0f);
    EXPECT_EQ(startCount, 1);
    EXPECT_FLOAT_EQ(X(), 20.0f);
    // The local track is twice as long and runs the other way; 20 of 300 is a fifteenth.
    EXPECT_FLOAT_EQ(lastLocal.x, -40.0f);
    EXPECT_NEAR(lastPercentage, 20.0f / 300.0f, 1e-6f);
    EXPECT_TRUE(lastOver); // 20 units of drag, over the threshold of 15
    Touch(FTouchPhase::Ended, 180.0f);
    Run(1.0f);

    // A new drag before any docking completed raises no second start.
    const int before = startCount;
    Drag(200.0f, {190.0f});
    EXPECT_EQ(startCount, before);
}

TEST_F(ScrollPanelTest, OverscrollShowsHalfTheLogicalOvershootAtMostAndBouncesBackOnlyPastATenth) {
    // The finger moves right: the position runs back past the start.
    Drag(0.0f, {500.0f}, false);
    EXPECT_FLOAT_EQ(X(), -500.0f);
    EXPECT_NEAR(panel.VisualPosition().x, -250.0f, 1e-3f);
    Touch(FTouchPhase::Moved, 800.0f);
    EXPECT_NEAR(panel.VisualPosition().x, -250.0f, 1e-3f);
    Touch(FTouchPhase::Moved, 100.0f);
    EXPECT_NEAR(panel.VisualPosition().x, -250.0f * std::sin(0.4f * 3.14159265f / 4.0f), 1e-3f);

    // Released 5 past the start, it bounces back within 0.15 s.
    Touch(FTouchPhase::Moved, 5.0f);
    Touch(FTouchPhase::Moved, 5.0f);
    Touch(FTouchPhase::Ended, 5.0f);
    EXPECT_TRUE(panel.IsRubberBanding());
    Run(0.1f);
    EXPECT_LT(X(), 0.0f);
    Run(0.07f);
    EXPECT_FALSE(panel.IsRubberBanding());
    EXPECT_FLOAT_EQ(X(), 0.0f);

    // Released 0.1 or less past the start counts as within the track: no bounce, then or later.
    panel.SetPosition(-0.09f / 300.0f);
    Drag(100.0f, {});
    Run(0.2f);
    EXPECT_FALSE(panel.IsRubberBanding());
    EXPECT_NEAR(X(), -0.09f, 1e-5f);
}

TEST_F(ScrollPanelTest, AFlickWithoutSnapPointsCoastsByTheSquareOfItsSpeedOverASixteenth) {
    struct Case {
        float speed;
        float coast;
        float seconds;
    };
    for (const Case c : {Case{20.0f, 25.0f, 0.25f}, Case{40.0f, 100.0f, 0.5f}}) {
        SCOPED_TRACE(c.speed);
        panel.Reset();
        Drag(300.0f, {300.0f - c.speed, 300.0f - 2.0f * c.speed});
        const float released = X();
        EXPECT_FLOAT_EQ(released, 2.0f * c.speed);
        EXPECT_FLOAT_EQ(panel.ReleaseVelocity(), c.speed);
        Run(c.seconds - 2.0f * Dt);
        EXPECT_LT(X(), released + c.coast - 0.01f);
        Run(3.0f * Dt);
        EXPECT_FLOAT_EQ(X(), released + c.coast);
        EXPECT_TRUE(panel.IsStopped()); // the tween's end cleared the samples
    }
}

TEST_F(ScrollPanelTest, AFlickThatStaysNearestItsPointAdvancesOnePointAndDocks) {
    panel.SetNumSnapPoints(4); // 0, 100, 200, 300
    // From 100 a gentle flick forward: at speed 1 it projects a sixteenth further, still nearest 100, which it
    // has passed, so the target is the next point.
    panel.SetPosition(100.0f / 300.0f);
    Drag(200.0f, {198.0f, 197.0f}); // logical 103, last step 1
    EXPECT_FLOAT_EQ(X(), 103.0f);
    EXPECT_EQ(panel.TargetSnapPoint(), 2);
    Run(1.5f);
    EXPECT_FLOAT_EQ(X(), 200.0f);
    EXPECT_EQ(dockedAt, std::vector<int>{2});
    EXPECT_EQ(endings, std::vector<bool>{true});
}

TEST_F(ScrollPanelTest, AFlickOutOfTheLastPointCoastsPastTheEndBouncesAndDocksThere) {
    panel.SetNumSnapPoints(4);
    panel.SetPosition(0.9f);
    Drag(200.0f, {190.0f, 180.0f}); // logical 290, speed 10: projects to 296.25
    Drag(100.0f, {90.0f, 80.0f});   // logical 310 past the end: bounces back itself
    EXPECT_TRUE(panel.IsRubberBanding());
    EXPECT_EQ(panel.TargetSnapPoint(), 3);
    Run(1.0f);
    EXPECT_FLOAT_EQ(X(), 300.0f);
    EXPECT_EQ(dockedAt, std::vector<int>{3});
    EXPECT_EQ(endings.size(), 1u);

    // A fast flick from the point before the end projects past the end: no target, it coasts out and comes back.
    dockedAt.clear();
    panel.SetPosition(200.0f / 300.0f);
    Drag(200.0f, {170.0f, 140.0f}); // logical 260, speed 30: projects to 316.25
    EXPECT_EQ(panel.TargetSnapPoint(), -1);
    bool wentPast = false;
    for (int frame = 0; frame < 120; ++frame) {
        Run(Dt);
        wentPast = wentPast || X() > 300.1f;
    }
    EXPECT_TRUE(wentPast);
    EXPECT_FLOAT_EQ(X(), 300.0f);
    EXPECT_EQ(dockedAt, std::vector<int>{3});
}

TEST_F(ScrollPanelTest, AReleaseAtRestSnapsToTheNearestPoint) {
    panel.SetNumSnapPoints(4);
    Drag(200.0f, {160.0f, 160.0f, 160.0f}, false); // logical 40, last step 0: at rest
    Touch(FTouchPhase::Ended, 160.0f);
    Run(1.0f);
    EXPECT_FLOAT_EQ(X(), 0.0f);
    EXPECT_EQ(dockedAt, std::vector<int>{0});
}

TEST_F(ScrollPanelTest, ScrollingToAPointAtOnceDocksOnTheNextUpdateAndEndsAfterTheDockingTime) {
    panel.SetNumSnapPoints(4);
    panel.ScrollToSnapPoint(4, 0.0f, false); // no such point
    EXPECT_EQ(positionCount, 0);
    panel.ScrollToSnapPoint(2, 0.0f, false);
    EXPECT_FLOAT_EQ(X(), 200.0f);
    EXPECT_EQ(positionCount, 1);
    EXPECT_TRUE(dockedAt.empty());
    Run(Dt);
    EXPECT_EQ(dockedAt, std::vector<int>{2});
    EXPECT_TRUE(endings.empty());
    Run(ScrollPanel::dockingDuration + Dt);
    EXPECT_EQ(endings, std::vector<bool>{false});
}

TEST_F(ScrollPanelTest, NoPressBeginsOutsideTheTouchableAreaOrOnTheIgnoredFrame) {
    panel.SetTouchableArea(Rect(100.0f, -50.0f, 100.0f, 100.0f));
    Drag(50.0f, {10.0f});
    EXPECT_EQ(X(), 0.0f);
    Drag(150.0f, {140.0f});
    EXPECT_FLOAT_EQ(X(), 10.0f);

    panel.SetIgnoreInputOnFrame(Engine::Get().Time().FrameCount());
    Drag(150.0f, {100.0f});
    EXPECT_FLOAT_EQ(X(), 10.0f);
    EXPECT_FALSE(panel.IsPressed());
}

TEST_F(ScrollPanelTest, AZeroLengthTrackIsInert) {
    ScrollPanel inert({0.0f, 0.0f}, {0.0f, 0.0f});
    inert.SetTouchCoordinates({5.0f, 5.0f}, {5.0f, 5.0f});
    int heard = 0;
    inert.SignalPosition.Connect([&](Vector2, float, bool) { ++heard; });
    FTouch t;
    inert.HandleMultiTouch({t});
    EXPECT_FALSE(inert.IsPressed());
    inert.Update(TimeInterval(Dt, TimeScale::Single));
    EXPECT_EQ(heard, 0);
}

TEST_F(ScrollPanelTest, LockingDropsThePressWithoutReleaseHandling) {
    panel.SetNumSnapPoints(4);
    Drag(200.0f, {160.0f}, false);
    ASSERT_TRUE(panel.IsPressed());
    panel.SetIsLocked(true);
    EXPECT_FALSE(panel.IsPressed());
    Run(1.0f);
    EXPECT_FLOAT_EQ(X(), 40.0f); // neither snapped nor docked
    EXPECT_TRUE(dockedAt.empty());
}

} // namespace
