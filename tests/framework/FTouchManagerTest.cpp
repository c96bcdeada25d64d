/*
 * Drives FTouchManager with mouse and finger input and compares the calls that reach recording
 * targets. A test registers targets, changes the engine's input and calls Frame, which dispatches
 * the touches. A target that accepts the began call captures the touch and gets the later calls
 * for that slot. Targets are asked in falling priority, and a press that is declined goes on to
 * the next one. The last tests change targets in the middle of a touch, where the manager must not
 * call one that has gone.
 */
#include "FrameworkTestSupport.h"

#include <string>
#include <vector>

namespace {

// Writes each callback it gets as text, so a test can compare the whole sequence at once. The two
// flags are the answers to the began calls: true captures the touch, false passes it on. Positions
// and deltas are in points and cut to whole numbers.
class Recorder : public FNode, public FSingleTouchableInterface, public FSmartTouchableInterface {
public:
    explicit Recorder(std::string n, bool acceptSingle = true, bool acceptSmart = true)
        : name(std::move(n)), single(acceptSingle), smart(acceptSmart) {}
    int touchPriority() const override { return priority; }
    bool HandleSingleTouchBegan(const FTouch& t) override {
        log.push_back("began " + std::to_string(static_cast<int>(t.position.x)));
        return single;
    }
    void HandleSingleTouchMoved(const FTouch& t) override {
        log.push_back("moved " + std::to_string(static_cast<int>(t.deltaPosition.x)));
    }
    void HandleSingleTouchEnded(const FTouch&) override { log.push_back("ended"); }
    void HandleSingleTouchCanceled(const FTouch&) override { log.push_back("canceled"); }
    bool HandleSmartTouchBegan(int index, const FTouch&) override {
        log.push_back("smart began " + std::to_string(index));
        return smart;
    }
    void HandleSmartTouchMoved(int index, const FTouch&) override {
        log.push_back("smart moved " + std::to_string(index));
    }
    void HandleSmartTouchEnded(int index, const FTouch&) override {
        log.push_back("smart ended " + std::to_string(index));
    }
    void HandleSmartTouchCanceled(int index, const FTouch&) override {
        log.push_back("smart canceled " + std::to_string(index));
    }

    std::string name;
    bool single;
    bool smart;
    int priority = 0;
    std::vector<std::string> log;
};

class MultiRecorder : public FMultiTouchableInterface {
public:
    void HandleMultiTouch(const std::vector<FTouch>& touches) override {
        // Keeps the phase of the first touch of each call; the list must not be empty.
        phases.push_back(static_cast<int>(touches[0].phase));
    }
    std::vector<int> phases;
};

// Pixel x of a point x with the origin at the screen centre (1280 px wide, 1.25 px per point).
float PixelX(float points) {
    // 100 points is pixel 640 + 125 = 765. The tests pair it with y 360, the middle of a 720-pixel
    // screen.
    return 640.0f + points * 1.25f;
}

} // namespace

TEST_F(FrameworkTest, MouseEmulationGivesBeganMovedAndEnded) {
    FTouchManager& touch = *Corvane::touchManager;
    Recorder r("r", true, false);
    touch.AddSingleTouchTarget(&r);
    EngineInput& input = Engine::Get().Input();
    input.SetMousePosition(PixelX(100.0f), 360.0f);
    input.MouseButtonDown();
    Frame();
    // Ten points further is 12.5 pixels, which the target sees as a delta of 10.
    input.SetMousePosition(PixelX(110.0f), 360.0f);
    Frame();
    Frame(); // held still: moved with zero delta
    input.MouseButtonUp();
    Frame();
    Frame(); // nothing
    EXPECT_EQ(r.log, (std::vector<std::string>{"began 100", "moved 10", "moved 0", "ended"}));
    EXPECT_FALSE(touch.Slot(0).doesHaveTouch);
}

TEST_F(FrameworkTest, PressAndReleaseInOneFrameGiveBeganThenEndedAndTwoMultiTouchCalls) {
    FTouchManager& touch = *Corvane::touchManager;
    Recorder r("r");
    MultiRecorder m;
    touch.AddSingleTouchTarget(&r);
    touch.AddMultiTouchTarget(&m);
    Engine::Get().Input().SetMousePosition(PixelX(0.0f), 360.0f);
    Engine::Get().Input().MouseButtonDown();
    // Both edges happen before the frame, so a manager that looked just at the final button state
    // would miss the click.
    Engine::Get().Input().MouseButtonUp();
    Frame();
    EXPECT_EQ(r.log, (std::vector<std::string>{"began 0", "ended"}));
    // The two calls carry phase 0 for began and 3 for ended, both within the same frame.
    EXPECT_EQ(m.phases, (std::vector<int>{0, 3}));
    EXPECT_FALSE(touch.Slot(0).doesHaveTouch);
}

TEST_F(FrameworkTest, TouchesGoByPriorityAndSecondFingersOnlyToSmartTargets) {
    FTouchManager& touch = *Corvane::touchManager;
    Recorder low("low", true, false), high("high", false, false), smart("smart", false, true);
    low.priority = 5;
    high.priority = 9;
    smart.priority = 1;
    touch.AddSingleTouchTarget(&low);
    touch.AddSingleTouchTarget(&high);
    touch.AddSmartTouchTarget(&smart);
    auto& fingers = Engine::Get().Input().MutableTouches();
    // The first value is the finger's id and the last its phase, 0 for a new touch. Id 7 still
    // lands in slot 0, as slots don't follow ids.
    fingers = {EngineTouch{7, PixelX(0.0f), 360.0f, 0, 0, 0.016f, 1, 0}};
    Frame();
    // The highest priority is asked first. It was added as a single target, yet after declining
    // that call it is offered the touch as a smart target too.
    EXPECT_EQ(high.log, (std::vector<std::string>{"began 0", "smart began 0"}));
    // Priority 5 accepts and ends the search, so the smart target with priority 1 is not asked
    // about the first finger.
    EXPECT_EQ(low.log, (std::vector<std::string>{"began 0"}));
    fingers = {EngineTouch{7, PixelX(0.0f), 360.0f, 0, 0, 0.016f, 1, 2},
               EngineTouch{8, PixelX(5.0f), 360.0f, 0, 0, 0.016f, 1, 0}};
    Frame();
    // The second finger lands in slot 1: single targets never see it, the smart one takes it.
    EXPECT_EQ(low.log.size(), 2u);
    EXPECT_EQ(smart.log.back(), "smart began 1");
    EXPECT_EQ(touch.Slot(1).touchable, static_cast<FCapturedTouchableInterface*>(&smart));
    // A finger that vanishes without an ended phase frees its slot silently.
    fingers.clear();
    Frame();
    EXPECT_FALSE(touch.Slot(0).doesHaveTouch);
    EXPECT_FALSE(touch.Slot(1).doesHaveTouch);
    // The last entry is unchanged, so losing the finger produced neither an ended nor a canceled
    // call.
    EXPECT_EQ(smart.log.back(), "smart began 1");
}

TEST_F(FrameworkTest, RemovedOrDestroyedTargetsAreNotCalledAgain) {
    FTouchManager& touch = *Corvane::touchManager;
    Recorder r("r");
    touch.AddSingleTouchTarget(&r);
    EngineInput& input = Engine::Get().Input();
    input.SetMousePosition(PixelX(0.0f), 360.0f);
    input.MouseButtonDown();
    Frame();
    // Removed while it holds the touch: neither the held frame nor the release may reach it, so
    // its log stays at the began entry.
    touch.RemoveSingleTouchTarget(&r);
    Frame();
    input.MouseButtonUp();
    Frame();
    EXPECT_EQ(r.log, (std::vector<std::string>{"began 0"}));

    auto doomed = std::make_unique<Recorder>("doomed");
    touch.AddSingleTouchTarget(doomed.get());
    input.MouseButtonDown();
    Frame();
    // Makes sure the target really captured the press; otherwise destroying it would prove nothing
    // about a held touch.
    ASSERT_EQ(doomed->log.size(), 1u);
    doomed.reset(); // destroyed while holding the touch, never removed
    Frame();
    input.MouseButtonUp();
    Frame();
    EXPECT_FALSE(touch.Slot(0).doesHaveTouch);

    // Replacing hands the running touch over.
    Recorder a("a"), b("b");
    touch.AddSingleTouchTarget(&a);
    input.MouseButtonDown();
    Frame();
    // The new target gets no began call of its own. It takes over the slot and receives the
    // release.
    touch.ReplaceCapturedTouchable(&a, &b);
    input.MouseButtonUp();
    Frame();
    EXPECT_EQ(a.log, (std::vector<std::string>{"began 0"}));
    EXPECT_EQ(b.log, (std::vector<std::string>{"ended"}));
}

TEST_F(FrameworkTest, NodesBecomeTouchTargetsWhileOnStageByDepth) {
    FStage stage("s");
    corvane->AddStage(&stage);
    Recorder under("under"), over("over");
    stage.AddChild(&under);
    stage.AddChild(&over);
    // Nodes answer their depth.
    struct DepthRecorder : Recorder {
        using Recorder::Recorder;
        // Recorder answers with a fixed number; this override makes the order follow the node's
        // place on the stage instead.
        int touchPriority() const override { return NodeTouchPriority(); }
    };
    DepthRecorder a("a", false, false), b("b", true, false);
    stage.AddChild(&a);
    stage.AddChild(&b);
    // Being on the stage is not enough to be a target: four nodes were added, but the count below
    // is 2.
    a.EnableSingleTouch();
    b.EnableSingleTouch();
    EXPECT_EQ(Corvane::touchManager->CapturedTargetCount(), 2);
    Frame(); // depths are handed out by the stage's redraw, after this frame's dispatch
    Engine::Get().Input().MouseButtonDown();
    Frame();
    EXPECT_EQ(b.log.size(), 1u); // deeper (drawn later), asked first, captured
    EXPECT_TRUE(a.log.empty());
    // Leaving the stage takes the node off the target list without a separate removal call.
    b.RemoveFromContainer();
    EXPECT_EQ(Corvane::touchManager->CapturedTargetCount(), 1);
}
