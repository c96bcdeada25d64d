/*
 * Drives frames through the fixture's corvane and checks the outcome: the order of the steps, what
 * exceptions and delayed callbacks do to a frame, and how the screen, the stage list and the
 * cameras answer to changes. A call of Frame() lasts 1/60 s, so delays are met after a countable
 * number of frames. For the step order, helper nodes, a helper layer and signal listeners all
 * write words into one vector, which the helpers reach through a file-wide pointer that is set
 * only for that test.
 */
#include "FrameworkTestSupport.h"
#include "TestSupport.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Points at a local vector of the test that sets it, so it must be null again before that vector
// goes. The node and the layer write nothing while it is null; the touch helper does not check, so
// it may receive touches only while it is set.
std::vector<std::string>* journal = nullptr;

// Notes when its stage redraws it.
class JournalNode : public FNode {
public:
    void Redraw(bool f, bool d, bool a) override {
        // The flag is read before the base class redraws, so the word stands for a redraw that was
        // pending on entry and not for every call.
        if (_needsRedraw && journal) {
            journal->push_back("redraw");
        }
        FNode::Redraw(f, d, a);
    }
};

// A loose layer that notes its numbering.
class JournalLayer : public FRenderableLayerInterface {
public:
    void Update(FRenderPartition&, int d) override {
        // Kept even without a journal, so that a test can read the number afterwards; the initial
        // -1 tells a layer never numbered from one numbered 0.
        depth = d;
        if (journal) {
            journal->push_back("number");
        }
    }
    int SortOrder() const override { return 0; }
    int depth = -1;
};

class JournalTouch : public FNode, public FSingleTouchableInterface {
public:
    int touchPriority() const override { return NodeTouchPriority(); }
    bool HandleSingleTouchBegan(const FTouch&) override {
        journal->push_back("touch");
        return true;
    }
    void HandleSingleTouchMoved(const FTouch&) override {}
    void HandleSingleTouchEnded(const FTouch&) override {}
    void HandleSingleTouchCanceled(const FTouch&) override {}
};

} // namespace

TEST_F(FrameworkTest, OneFrameRunsItsStepsInOrderAndTheLateStepNumbersLayers) {
    std::vector<std::string> order;
    journal = &order;
    FStage stage("city");
    stage.renderer().AddPartition("a", false, -1);
    corvane->AddStage(&stage);
    JournalNode node;
    stage.AddChild(&node);
    JournalTouch touchable;
    stage.AddChild(&touchable);
    touchable.EnableSingleTouch();
    JournalLayer layer;
    stage.renderer().AddRenderableLayer(0, &layer);

    // A zero delay started before the frame comes due in that frame, ahead of the touches.
    corvane->StartDelayedCallback([&] { order.push_back("delayed"); }, 0.0f);
    corvane->SignalEarlyUpdate.Connect([&] { order.push_back("early"); });
    corvane->SignalUpdate.Connect([&] { order.push_back("update"); });
    corvane->SignalLateUpdate.Connect([&] { order.push_back("late"); });
    corvane->SignalFixedUpdate.Connect([&] { order.push_back("fixed"); });
    // The press is put in before the frame, whose touch step then finds it and hands it on as a
    // single touch.
    Engine::Get().Input().MouseButtonDown();
    Frame();
    // Called by hand because Frame() does not run the fixed step: the list expects one "fixed",
    // after "late".
    corvane->FixedUpdate();
    journal = nullptr;
    // The redraw follows the update listeners, so what they change on a stage is drawn in the same
    // frame. Numbering follows the redraw and is done before the late listeners hear anything.
    EXPECT_EQ(order,
              (std::vector<std::string>{"delayed", "touch", "early", "update", "redraw", "number", "late", "fixed"}));
    EXPECT_EQ(layer.depth, 0); // stage 0 numbers from 0
}

TEST_F(FrameworkTest, AnExceptionIsLoggedAndTheRestOfTheFrameRuns) {
    LogCapture log;
    std::vector<std::string> order;
    // Each thrower is followed by a working entry of the same kind, so the test shows that neither
    // the walk through the callbacks nor the one through the listeners is cut short.
    corvane->StartDelayedCallback([] { throw std::runtime_error("delayed broke"); }, 0.0f);
    corvane->StartDelayedCallback([&] { order.push_back("second delayed"); }, 0.0f);
    corvane->SignalUpdate.Connect([] { throw std::runtime_error("listener broke"); });
    corvane->SignalUpdate.Connect([&] { order.push_back("update"); });
    corvane->SignalLateUpdate.Connect([&] { order.push_back("late"); });
    Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"second delayed", "update", "late"}));
    EXPECT_TRUE(log->Contains("Corvane: Exception in a delayed callback: delayed broke"));
    EXPECT_TRUE(log->Contains("Corvane: Exception in SignalUpdate: listener broke"));
    // The callback that threw is taken off the list like one that succeeded, so it does not throw
    // again in the next frame.
    EXPECT_EQ(corvane->DelayedCallbackCount(), 0);
}

TEST_F(FrameworkTest, DelayedCallbacksWaitAFrameRunInStartOrderAndCanBeStopped) {
    std::vector<int> order;
    corvane->StartDelayedCallback(
        [&] {
            order.push_back(1);
            // Started during the walk: waits for the next frame.
            corvane->StartDelayedCallback([&] { order.push_back(3); }, 0.0f);
        },
        0.0f);
    // 0.01 s is less than one frame of 1/60 s (about 0.0167 s), so this one comes due in the first
    // frame along with the zero delays.
    corvane->StartDelayedCallback([&] { order.push_back(2); }, 0.01f);
    auto stopped = corvane->StartDelayedCallback([&] { order.push_back(99); }, 0.0f);
    auto later = corvane->StartDelayedCallback([&] { order.push_back(4); }, 0.5f);
    EXPECT_TRUE(order.empty()); // a zero delay does not run at once
    corvane->StopDelayedCall(stopped);
    Frame();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    Frame();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    // Two frames are 2/60 = 0.0333 s, and of a delay of 0.5 s that is a share of about 0.067.
    EXPECT_NEAR(later->percentComplete(), 2.0f / 60.0f / 0.5f, 1e-4);
    // With the two frames before, these make 32/60 = 0.533 s, just past the 0.5 s delay.
    for (int i = 0; i < 30; ++i) {
        Frame();
    }
    EXPECT_EQ(order.back(), 4);
    // Two requests before a frame count as one. The second frame below shows that the request is
    // used up, as the total stays at 1.
    corvane->ForceGarbageCollectionNextUpdate();
    corvane->ForceGarbageCollectionNextUpdate();
    Frame();
    Frame();
    EXPECT_EQ(corvane->GarbageCollections(), 1);
}

// A callback that stops an entry, itself or another, changes no other entry's turn: everything else due in
// that frame still runs in it, and a stopped entry never runs.
TEST_F(FrameworkTest, ACallbackStoppingAnEntryLeavesTheOthersTurnsAlone) {
    enum class Stops { Itself, AnEarlierWaitingOne, ALaterDueOne };
    struct Case {
        Stops stops;
        std::vector<int> firstFrame;
    };
    const Case cases[] = {
        {Stops::Itself, {1, 2, 3}},
        {Stops::AnEarlierWaitingOne, {1, 2, 3}},
        {Stops::ALaterDueOne, {1, 3}},
    };
    for (const Case& c : cases) {
        std::vector<int> order;
        // Stands ahead of the stopper in the list. Taking it out during the walk moves the later
        // entries up one place, so a walk by plain index would skip the second callback and give
        // 1, 3 instead of 1, 2, 3.
        auto waiting = corvane->StartDelayedCallback([&] { order.push_back(0); }, 10.0f);
        // Declared ahead of the lambda, which captures them by reference; both are assigned before
        // Frame() first runs it.
        std::shared_ptr<FDelayedCallback> stopper, second;
        stopper = corvane->StartDelayedCallback(
            [&] {
                order.push_back(1);
                corvane->StopDelayedCall(c.stops == Stops::Itself                ? stopper
                                         : c.stops == Stops::AnEarlierWaitingOne ? waiting
                                                                                 : second);
            },
            0.0f);
        second = corvane->StartDelayedCallback([&] { order.push_back(2); }, 0.0f);
        corvane->StartDelayedCallback([&] { order.push_back(3); }, 0.0f);
        Frame();
        EXPECT_EQ(order, c.firstFrame) << static_cast<int>(c.stops);
        Frame();
        EXPECT_EQ(order, c.firstFrame) << static_cast<int>(c.stops); // nothing ran late
        // In one case this entry is stopped already, and stopping it again must do no harm. In the
        // others it still waits and would reach into the next case, since all cases share one
        // corvane.
        corvane->StopDelayedCall(waiting);
        EXPECT_EQ(corvane->DelayedCallbackCount(), 0);
    }
}

TEST_F(FrameworkTest, AResizeKeepsTheScreenAndItsListeners) {
    FStage stage("stage");
    corvane->AddStage(&stage);
    FNode node;
    std::vector<bool> heard;
    node.ListenForResize([&](bool byOrientation) { heard.push_back(byOrientation); });
    stage.AddChild(&node);
    // Listeners are connected to the screen object itself, so a resize has to change this object
    // in place; a new one would lose them.
    const FScreen* screen = Corvane::screen.get();

    engineScreen->width = 2400;
    engineScreen->height = 1080;
    corvane->Resize(2400, 1080);
    EXPECT_EQ(Corvane::screen.get(), screen);
    EXPECT_EQ(Corvane::resourceSuffix, "hd"); // chosen again for the new size
    // 2400 px over the 1024 points of the width give 2.34375 px per point, and 1080 / 2.34375 =
    // 460.8 points of height.
    EXPECT_FLOAT_EQ(Corvane::displayScale, 2.34375f);
    EXPECT_FLOAT_EQ(Corvane::screen->width, 1024.0f);
    EXPECT_NEAR(Corvane::screen->height, 460.8f, 1e-3);
    Frame(); // right after the resize the screen only records the size
    EXPECT_TRUE(heard.empty());

    // Only the engine's screen changes here, without a call of Resize: the next frame notices the
    // difference by itself and reports it as not caused by a turn.
    engineScreen->width = 2000;
    Frame();
    EXPECT_EQ(heard, (std::vector<bool>{false}));
    stage.RemoveChild(&node);
    corvane->RemoveStage(&stage);
}

TEST_F(FrameworkTest, StageListMovesRenumbersAndRequestsDepthUpdates) {
    FStage a("a"), b("b"), c("c");
    corvane->AddStage(&a);
    corvane->AddStage(&b);
    // A frame uses up the request left by adding the stages, so the checks below see only new
    // ones.
    Frame();
    EXPECT_FALSE(corvane->IsDepthChangeNeeded());
    corvane->AddStage(&b); // already last: nothing
    EXPECT_FALSE(corvane->IsDepthChangeNeeded());
    corvane->AddStage(&a); // moves to the end
    EXPECT_TRUE(corvane->IsDepthChangeNeeded());
    // The list is now b, a: adding a stage it already holds moves it and makes no second entry.
    EXPECT_EQ(corvane->GetStageAt(0), &b);
    EXPECT_EQ(a.index, 1);
    // An index past the end is taken as the end, giving b, a, c.
    corvane->AddStageAtIndex(&c, 99);
    EXPECT_EQ(corvane->GetStageAt(2), &c);
    corvane->AddStageAtIndex(&c, 0);
    EXPECT_EQ(corvane->GetStageAt(0), &c);
    EXPECT_EQ(b.index, 1);
    corvane->RemoveStage(&c);
    // A removed stage gets -1 and those behind it close up, leaving b, a at 0 and 1.
    EXPECT_EQ(c.index, -1);
    EXPECT_EQ(b.index, 0);
    EXPECT_EQ(corvane->GetStageCount(), 2);
    // The redraw alone meets the request; no whole frame is needed.
    corvane->Redraw();
    EXPECT_FALSE(corvane->IsDepthChangeNeeded());
}

TEST_F(FrameworkTest, CamerasFollowTheScreenAndTheObsoleteAccessorsFail) {
    const CameraDesc& c0 = device->Camera(0);
    const CameraDesc& c1 = device->Camera(1);
    EXPECT_TRUE(c0.clearsColor);
    EXPECT_FALSE(c1.clearsColor);
    EXPECT_EQ(c0.cullingMask, 1u);
    // The two masks share no bit, so nothing is taken up by both cameras.
    EXPECT_EQ(c1.cullingMask, 2u | 32u);
    EXPECT_LT(c0.depth, c1.depth);
    EXPECT_FLOAT_EQ(c0.orthographicSize, 288.0f); // 720 px at 1.25 px per point, halved
    EXPECT_FLOAT_EQ(c0.x, 0.0f);
    EXPECT_EQ(c0.clearColor, Color::White());
    Corvane::screen->SetOriginX(0.0f);
    // With the origin at the left edge the camera moves right by half the width: 1280 px / 1.25 =
    // 1024 points, halved to 512.
    EXPECT_FLOAT_EQ(device->Camera(0).x, 512.0f);
    EXPECT_THROW(corvane->IsLandscape(), CorvaneException);
    EXPECT_THROW(corvane->width(), CorvaneException);
    // Rounding is done in pixels and turned back into points: 0.5 x 1.25 = 0.625 px, rounded to 1
    // px, and 1 / 1.25 = 0.8.
    EXPECT_EQ(Corvane::RoundToPixel({0.5f, 0.3f}).x, 0.8f); // 0.625 px rounds to 1 px
    ASSERT_NE(Corvane::whiteElement, nullptr);
    EXPECT_EQ(Corvane::whiteElement->name, "Corvane_White");
    const auto* pixels = device->Pixels(Corvane::whiteElement->atlas->texture());
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->size(), 16u * 16u * 4u);
}

TEST_F(FrameworkTest, AnUnchangedOriginLeavesTheCamerasAlone) {
    CameraDesc moved = device->Camera(0);
    // A position that corvane would not compute serves as a marker: any recalculation of the
    // cameras overwrites it.
    moved.x = 123.0f;
    device->SetCamera(0, moved);
    Corvane::screen->SetOriginX(Corvane::screen->originX());
    EXPECT_FLOAT_EQ(device->Camera(0).x, 123.0f);
    // A real change recalculates the whole camera, so x loses the marker as well, though only y
    // was set.
    Corvane::screen->SetOriginY(0.0f);
    EXPECT_FLOAT_EQ(device->Camera(0).x, 0.0f);
    EXPECT_FLOAT_EQ(device->Camera(0).y, 288.0f); // the origin at the bottom edge: the view looks up
}
