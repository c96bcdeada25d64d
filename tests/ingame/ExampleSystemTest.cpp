// The help's gestures on the help city: each finished at once within the call, or performed by the finger and
// fed to the example system's own line builder as the player's touches would be.

#include "ingame/ExampleSystem.h"

#include "HelpGameFixture.h"
#include "content/CityDefinition.h"
#include "content/ThemeDatabase.h"
#include "engine/Engine.h"
#include "engine/TweenManager.h"
#include "music/AudioSystem.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Randomator.h"
#include "simulation/Station.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/common/TimeScale.h"
#include "simulation/network/Line.h"
#include "simulation/network/LineBuilder.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Drives one ExampleSystem, built on the fixture's game, through its gesture calls and reads the
// result from the line it hands back and from its line builder. A gesture asked for with the flag
// false must be complete when the call returns. With true, repeated Update calls carry it through
// the drag and then a rest with the touch still held, until Update returns false. Tests that must
// stop inside the rest loop on IsEndingExample; RunGesture plays out what remains.
class ExampleSystemTest : public HelpGameFixture {
protected:
    void SetUp() override {
        HelpGameFixture::SetUp();
        if (HasFatalFailure()) {
            // A fatal failure in the base SetUp only returns from that function, so without this
            // exit the next line could dereference a game that was never made.
            return;
        }
        examples = std::make_unique<ExampleSystem>(*game);
        const std::vector<int> own = {0};
        examples->GetLineBuilder().AllocateLines(&own);
    }
    void TearDown() override {
        // The system works on a reference to the game, so it is destroyed before the base class
        // takes its own state down.
        examples.reset();
        HelpGameFixture::TearDown();
    }

    // Frames of 1/30 s until the gesture is over (or a bound of ten seconds).
    float RunGesture() {
        float t = 0.0f;
        const TimeInterval frame(1.0f / 30.0f, TimeScale::Single);
        // A gesture that never ends leaves the loop after about 300 frames without failing
        // anything, so callers check the state afterwards.
        while (t < 10.0f && examples->Update(frame)) {
            t += frame.Delta();
        }
        return t;
    }
    Line* Example() { return examples->GetFirstValidLine(); }

    std::unique_ptr<ExampleSystem> examples;
};

TEST_F(ExampleSystemTest, LineCreationAtOnceLeavesAFinishedLineWithinTheCall) {
    examples->ShowLineCreationExample(&At(0), &At(1), false, {At(0).Position() + Vector2(10.0f, -20.0f)});
    Line* line = Example();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->ContainsStation(At(0)));
    EXPECT_TRUE(line->ContainsStation(At(1)));
    EXPECT_FALSE(line->IsAnimated());
    EXPECT_FALSE(examples->GetLineBuilder().IsBuilding());
    EXPECT_FALSE(examples->IsAnimating()); // no finger
    EXPECT_FALSE(examples->IsDoingExample());
}

TEST_F(ExampleSystemTest, TheAnimatedCreationBuildsTheLineOnArrivalAndRestsBeforeTheTouchEnds) {
    examples->ShowLineCreationExample(&At(0), &At(1), true, {});
    EXPECT_TRUE(examples->IsDoingExample());
    EXPECT_EQ(examples->DestinationStation(), &At(1));
    // A second gesture while the first runs is ignored.
    examples->ShowLineCreationExample(&At(2), &At(3), true, {});
    EXPECT_EQ(examples->DestinationStation(), &At(1));
    const TimeInterval frame(1.0f / 30.0f, TimeScale::Single);
    for (int i = 0; i < 45; ++i) { // 1.5 s: pressed on station 0, not yet moving
        examples->Update(frame);
    }
    ASSERT_TRUE(examples->GetLineBuilder().IsBuilding());
    EXPECT_TRUE(examples->GetLineBuilder().GetLine()->IsAnimated());
    RunGesture();
    EXPECT_FALSE(examples->IsDoingExample());
    EXPECT_FALSE(examples->GetLineBuilder().IsBuilding());
    Line* line = Example();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->ContainsStation(At(0)));
    EXPECT_TRUE(line->ContainsStation(At(1)));
    // Station 2 was the start of the ignored second gesture; finding it here would mean that call
    // had been mixed in or queued.
    EXPECT_FALSE(line->ContainsStation(At(2)));
}

TEST_F(ExampleSystemTest, StationRemovalDragsTheEndBarAcrossItsStationAndTakesItOff) {
    examples->ShowLineCreationExample(&At(0), &At(1), false, {});
    ASSERT_NE(Example(), nullptr);
    examples->ShowStationRemoveExample(static_cast<Line*>(nullptr), true);
    ASSERT_EQ(examples->DestinationStation(), &At(1));
    const TimeInterval frame(1.0f / 30.0f, TimeScale::Single);
    // IsEndingExample is tested before Update, so the loop stops at the first frame of the rest
    // and doesn't play through it.
    for (int i = 0; i < 300 && !examples->IsEndingExample() && examples->Update(frame); ++i) {
    }
    ASSERT_TRUE(examples->IsEndingExample()); // resting over the station
    EXPECT_TRUE(examples->GetLineBuilder().IsBuilding());
    RunGesture();
    EXPECT_FALSE(examples->GetLineBuilder().IsBuilding());
    Line* line = Example();
    // Taking one end off a two-station line leaves a single station, so no valid line and a line
    // without station 1 both pass; the null test must come first.
    EXPECT_TRUE(line == nullptr || !line->ContainsStation(At(1)));
}

TEST_F(ExampleSystemTest, StoppingDuringTheRestEndsTheTouchAtOnce) {
    examples->ShowLineCreationExample(&At(0), &At(1), true, {});
    const TimeInterval frame(1.0f / 30.0f, TimeScale::Single);
    for (int i = 0; i < 300 && !examples->IsEndingExample() && examples->Update(frame); ++i) {
    }
    ASSERT_TRUE(examples->IsEndingExample());
    // No Update follows this call, so the checks below prove that the touch ended inside it.
    examples->StopExample();
    EXPECT_FALSE(examples->IsEndingExample());
    EXPECT_FALSE(examples->IsDoingExample());
    EXPECT_FALSE(examples->GetLineBuilder().IsBuilding());
    EXPECT_TRUE(examples->CanDoExample());
}

TEST_F(ExampleSystemTest, ConnectingThreeStationsAndExtendingFromTheStartClosesALoop) {
    examples->ConnectStations({&At(0), &At(1), &At(2)}, {{}, {}});
    Line* line = Example();
    ASSERT_NE(line, nullptr);
    for (int slot : {0, 1, 2}) {
        EXPECT_TRUE(line->ContainsStation(At(slot))) << slot;
    }
    EXPECT_FALSE(line->IsLooping());
    // Station 2 is already the far end of 0-1-2, so reaching it from station 0 adds the link that
    // closes the ring 0-1-2-0.
    examples->ShowLineExtendExample(At(0), At(2), false);
    EXPECT_TRUE(Example()->IsLooping());
    examples->ShowLoopUndoExample(Example(), false);
    EXPECT_FALSE(Example()->IsLooping());
}

TEST_F(ExampleSystemTest, MiddleEditAtOnceTakesAStationIntoTheLineAndTheRemovalTakesItOut) {
    examples->ShowLineCreationExample(&At(2), &At(1), false, {});
    ASSERT_NE(Example(), nullptr);
    const int before = Example()->LiveLinkCount();
    // No station is named here, so the test asks only that the link count rises, for example from
    // 1 to 2 when a third station joins.
    examples->ShowMiddleEditExample(false);
    ASSERT_NE(Example(), nullptr);
    EXPECT_GT(Example()->LiveLinkCount(), before);
    examples->ShowMiddleEditRemoveExample(Example(), false);
    EXPECT_EQ(Example()->LiveLinkCount(), before);
}

} // namespace
