// The line-drawing gesture on a london game: touches given at the stations' screen positions, as the touch
// routing hands them over.

#include "simulation/network/LineBuilder.h"

#include "audio/AllocationCounter.h"
#include "editing/LondonGameFixture.h"
#include "simulation/common/SimulationAudio.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/network/LinkError.h"
#include "simulation/network/LinkErrorSystem.h"
#include "simulation/network/Terminator.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

class LineBuilderTest : public EditTest::LondonGame {};
using EditTest::Stops;

} // namespace

TEST_F(LineBuilderTest, ANewLineFromTwoStations) {
    StartGame();
    Station* a = At({-300, 250});
    Station* b = At({-100, 250});
    int linesBefore = LineCount();

    a->HandleTouchBegan(Screen(*a));
    ASSERT_TRUE(Builder().IsBuilding());
    EXPECT_EQ(Builder().LinkModify(), LineBuilder::LinkModifyType::NEW_LINE);
    Line* line = Builder().GetLine();
    EXPECT_EQ(line->Index(), 0);
    EXPECT_EQ(Builder().Focus(), a);
    EXPECT_EQ(a->HighlightLineIndex(), 0);
    // The loose end follows the finger in city coordinates.
    Builder().HandleTouchMove(Screen(Vector2(-200, 260)));
    EXPECT_NEAR(Builder().GetLooseLink(0).End()->Position().x, -200.0f, 1e-2f);
    EXPECT_NEAR(Builder().GetLooseLink(0).End()->Position().y, 260.0f, 1e-2f);

    SlideThrough({b});
    EXPECT_TRUE(Builder().HandleTouchEnded());
    EXPECT_FALSE(Builder().IsBuilding());
    EXPECT_EQ(Builder().LinkModify(), LineBuilder::LinkModifyType::NONE);
    EXPECT_EQ(LineCount(), linesBefore + 1);
    EXPECT_EQ(RouteOf(*line), (Stops{{a, b}}));
    EXPECT_EQ(CountState(*line, LinkState::DANGLING), 0);
    EXPECT_TRUE(line->GetTerminator(0) && line->GetTerminator(1));
    EXPECT_EQ(line->TrainCount(), 1);
    EXPECT_EQ(game->Assets().GetAvailableAssets(AssetType::Line), 3);
    EXPECT_EQ(platform.events, (std::vector{HapticEventType::LinkStation, HapticEventType::LinkStation}));
    EXPECT_EQ(platform.released, 1);
    EXPECT_EQ(a->HighlightLineIndex(), -1); // an unselected line leaves no highlight behind
}

TEST_F(LineBuilderTest, AnEndBarExtendsItsLineAndAStationPressWithTheLineSelectedDoesToo) {
    StartGame();
    Station* a = At({-300, 250});
    Station* b = At({-100, 250});
    Station* c = At({-100, 400});
    Station* d = At({100, 400});
    Line* line = Draw({a, b});

    Terminator* bar = line->GetTerminator(1);
    ASSERT_TRUE(bar);
    ASSERT_TRUE(bar->HandleTouchBegan(b->Position() + Vector2(30, 0)));
    EXPECT_EQ(Builder().LinkModify(), LineBuilder::LinkModifyType::LINE_EXTEND);
    EXPECT_EQ(Builder().GetLine(), line);
    EXPECT_GT(platform.prepared, 0);
    SlideThrough({c});
    EXPECT_TRUE(Builder().HandleTouchEnded());
    EXPECT_EQ(RouteOf(*line), (Stops{{a, b}, {b, c}}));

    // With the line selected, pressing the station where its bar stands extends it instead of starting a line.
    line->SetIsSelected(true);
    int lines = LineCount();
    Draw({c, d});
    EXPECT_EQ(LineCount(), lines);
    EXPECT_EQ(RouteOf(*line), (Stops{{a, b}, {b, c}, {c, d}}));
    line->SetIsSelected(false);
}

TEST_F(LineBuilderTest, ClosingALoopAndBreakingItAgain) {
    StartGame();
    Station* a = At({-300, 250});
    Station* b = At({-100, 250});
    Station* c = At({-100, 400});
    Line* line = Draw({a, b, c});
    ASSERT_EQ(RouteOf(*line), (Stops{{a, b}, {b, c}}));

    // From c's end bar back into a: the loop closes the moment a is entered, and a pulses in the line's colour.
    ASSERT_TRUE(line->GetTerminator(1)->HandleTouchBegan(c->Position() + Vector2(0, 30)));
    const int pulses = a->PulseSerial();
    SlideThrough({a});
    EXPECT_FALSE(Builder().IsBuilding());
    ASSERT_TRUE(line->IsLooping());
    EXPECT_EQ(a->PulseSerial(), pulses + 1);
    EXPECT_EQ(a->LastPulse(), Station::PulsePhase::In);
    EXPECT_EQ(a->LastPulseLineIndex(), line->Index());
    EXPECT_EQ(line->LoopStation(), a);
    EXPECT_EQ(RouteOf(*line), (Stops{{c, a}, {a, b}, {b, c}})); // from the loop's own link
    EXPECT_FALSE(Builder().HandleTouchEnded());                 // the finger lifts after the edit ended

    // The looping line's bar opens the loop; sliding straight back over a within a second does not close it.
    Terminator* loopBar = line->GetTerminator(0);
    ASSERT_TRUE(loopBar);
    ASSERT_TRUE(loopBar->HandleTouchBegan(a->Position() + Vector2(-30, 0)));
    EXPECT_FALSE(line->IsLooping());
    ASSERT_TRUE(Builder().IsBuilding());
    SetNow(100.5);
    Builder().HandleTouchMove(Screen(*a));
    a->HandleTouchOver();
    EXPECT_TRUE(Builder().IsBuilding());
    EXPECT_NE(Builder().Focus(), a);
    EXPECT_TRUE(Builder().HandleTouchEnded());
    EXPECT_FALSE(line->IsLooping());
    line->PurgeMothballedLinks(); // no train needs the old closing link
    EXPECT_EQ(RouteOf(*line), (Stops{{a, b}, {b, c}}));
    EXPECT_EQ(CountState(*line, LinkState::MOTHBALLED), 0);
}

TEST_F(LineBuilderTest, ReenteringTheStationJustAttachedTakesItOffAgain) {
    StartGame();
    Station* a = At({-300, 250});
    Station* b = At({-100, 250});
    Station* c = At({-100, 400});
    a->HandleTouchBegan(Screen(*a));
    Line* line = Builder().GetLine();
    SlideThrough({b, c});
    EXPECT_EQ(CountState(*line, LinkState::PENDING), 2);

    // Back over c, the station just attached: its link goes and the loose end hangs from b again.
    Builder().HandleTouchMove(Screen(*c));
    c->HandleTouchOver();
    EXPECT_EQ(CountState(*line, LinkState::PENDING), 1);
    EXPECT_EQ(Builder().GetLooseLink(0).Start()->GetStation(), b);
    EXPECT_EQ(platform.events.back(), HapticEventType::UnlinkStation);
    c->HandleTouchOut();
    // And b as well: nothing is left but the first station.
    Builder().HandleTouchMove(Screen(*b));
    b->HandleTouchOver();
    EXPECT_EQ(CountState(*line, LinkState::PENDING), 0);
    EXPECT_EQ(Builder().GetLooseLink(0).Start()->GetStation(), a);
    int lines = LineCount();
    EXPECT_TRUE(Builder().HandleTouchEnded());
    // A line without live links is mothballed; without trains it goes at once and gives its slot back.
    EXPECT_EQ(LineCount(), lines - 1);
    EXPECT_EQ(game->Assets().GetAvailableAssets(AssetType::Line), 4);
}

TEST_F(LineBuilderTest, ADuplicateStationIsMarkedAndTheMarkLeavesWithTheFinger) {
    StartGame();
    Station* a = At({-300, 250});
    Station* b = At({-100, 250});
    Station* c = At({-100, 400});
    a->HandleTouchBegan(Screen(*a));
    SlideThrough({b, c});
    Link* loose = Builder().GetLooseLink(0).GetLink();
    Builder().HandleTouchMove(Screen(*b));
    b->HandleTouchOver();
    EXPECT_TRUE(GetCity().LinkErrors().HasError(loose, DuplicateStation::Type()));
    b->HandleTouchOut();
    EXPECT_FALSE(GetCity().LinkErrors().HasError(loose, DuplicateStation::Type()));
    Builder().HandleTouchEnded();
}

TEST_F(LineBuilderTest, AMiddleEditReroutesALinkThroughAThirdStation) {
    StartGame();
    Station* a = At({-300, 250});
    Station* b = At({100, 250});
    Station* c = At({-100, 400});
    Line* line = Draw({a, b});
    Link* pulled = line->FirstActiveLink();

    Builder().HandleLinkTouchBegan(*pulled, Vector2(-100, 250));
    EXPECT_EQ(Builder().LinkModify(), LineBuilder::LinkModifyType::MIDDLE_LINE);
    EXPECT_TRUE(pulled->IsPendingMothball());
    EXPECT_TRUE(line->HasMiddleEdit());
    EXPECT_EQ(Builder().GetLooseLink(0).Start()->GetStation(), a);
    EXPECT_EQ(Builder().GetLooseLink(1).Start()->GetStation(), b);
    SlideThrough({c});
    EXPECT_EQ(CountState(*line, LinkState::PENDING), 1);
    EXPECT_TRUE(line->HasMiddleEdit());
    EXPECT_TRUE(Builder().HandleTouchEnded());

    EXPECT_EQ(pulled->State(), LinkState::MOTHBALLED);
    EXPECT_EQ(RouteOf(*line), (Stops{{a, c}, {c, b}}));
    EXPECT_FALSE(line->HasMiddleEdit());

    // The line's train stands on the old link: it stays as the train's way back. Running on, the train would
    // meet the live line head-on at b (its only live stop there is the end of c-b), so the old link is reversed
    // once and then leads into the live line at b (one way only).
    ASSERT_EQ(line->TrainCount(), 1);
    Train& train = *line->GetTrain(0);
    ASSERT_EQ(train.Link().GetLink(), pulled);
    ASSERT_EQ(train.Direction(), LineDirection::FORWARDS);
    {
        LogCapture log;
        line->PurgeMothballedLinks();
        EXPECT_FALSE(log->Contains("Line.PurgeMothballedLinks attempted two mothballed link reversals."));
    }
    ASSERT_EQ(line->Count(), 3);
    EXPECT_EQ(pulled->Start().GetStation(), b);
    EXPECT_EQ(train.Direction(), LineDirection::BACKWARDS);
    EXPECT_EQ(pulled->PreviousLink(), line->LastActiveLink()); // into c-b's end, where the train keeps going
    std::optional<std::vector<DirectedLink>> way = line->GetLineToActiveLink(train, true);
    ASSERT_TRUE(way);
    EXPECT_EQ(way->front().GetLink(), pulled);
    DirectedLink onward = way->back().NextLink();
    ASSERT_FALSE(onward.IsNull());
    EXPECT_EQ(onward.State(), LinkState::ACTIVE);
    // Once the train is gone, so is the old link.
    line->RemoveTrain(&train, false);
    line->PurgeMothballedLinks();
    EXPECT_EQ(line->Count(), 2);
    EXPECT_EQ(CountState(*line, LinkState::ACTIVE), 2);
    EXPECT_EQ(RouteOf(*line), (Stops{{a, c}, {c, b}}));
}

TEST_F(LineBuilderTest, AMiddleEditThatRunsOutAtALineEndGoesOnAsAnExtension) {
    StartGame();
    Station* a = At({-300, 250});
    Station* b = At({-100, 250});
    Station* c = At({100, 250});
    Station* d = At({-100, 400});
    Line* line = Draw({a, b, c});
    Link* last = line->LastActiveLink();

    // The end link b-c pulled; the finger goes back over c, the end station its second half starts from.
    Builder().HandleLinkTouchBegan(*last, Vector2(0, 250));
    Builder().HandleTouchMove(Screen(*c));
    c->HandleTouchOver();
    c->HandleTouchOut();
    EXPECT_FALSE(line->HasMiddleEdit());
    EXPECT_TRUE(Builder().GetLooseLink(1).IsNull());
    EXPECT_EQ(Builder().GetLooseLink(0).Start()->GetStation(), b);
    SlideThrough({d});
    EXPECT_TRUE(Builder().HandleTouchEnded());
    EXPECT_EQ(RouteOf(*line), (Stops{{a, b}, {b, d}}));
}

TEST_F(LineBuilderTest, CancelledTouchesLeaveTheNetworkAsItWas) {
    StartGame();
    game->Assets().ConsumeAsset(AssetType::Locomotive, false); // no train to keep old track
    Station* a = At({-300, 250});
    Station* b = At({100, 250});
    Line* line = Draw({a, b});
    int lines = LineCount();

    // A middle edit cancelled before any station: the halves are joined back into one link a-b.
    Builder().HandleLinkTouchBegan(*line->FirstActiveLink(), Vector2(-100, 250));
    Builder().HandleTouchMove(Screen(Vector2(-100, 350)));
    EXPECT_TRUE(Builder().HandleTouchCanceled());
    line->PurgeMothballedLinks();
    EXPECT_EQ(RouteOf(*line), (Stops{{a, b}}));
    EXPECT_EQ(line->Count(), 1);
    EXPECT_FALSE(line->HasMiddleEdit());

    // A new line cancelled before its second station is gone, and so is its slot.
    Station* c = At({-100, 400});
    c->HandleTouchBegan(Screen(*c));
    EXPECT_EQ(LineCount(), lines + 1);
    Builder().HandleTouchMove(Screen(Vector2(0, 0)));
    EXPECT_TRUE(Builder().HandleTouchCanceled());
    EXPECT_EQ(LineCount(), lines);
    EXPECT_EQ(game->Assets().GetAvailableAssets(AssetType::Line), 3);
}

TEST_F(LineBuilderTest, TheExtremeModeRefusesEditsThatRemoveTrack) {
    StartGame(GameMode::EXTREME);
    ASSERT_FALSE(game->CanRemoveTracks());
    Station* a = At({-300, 250});
    Station* b = At({-100, 250});
    Station* c = At({100, 250});
    Line* line = Draw({a, b});

    Builder().HandleLinkTouchBegan(*line->FirstActiveLink(), Vector2(-200, 250));
    EXPECT_FALSE(Builder().IsBuilding());
    EXPECT_FALSE(line->FirstActiveLink()->IsPendingMothball());

    // Extending works, but sliding back over b keeps the ACTIVE link and marks the station as a duplicate.
    ASSERT_TRUE(line->GetTerminator(1)->HandleTouchBegan(b->Position() + Vector2(30, 0)));
    SlideThrough({c});
    Builder().HandleTouchMove(Screen(*c));
    c->HandleTouchOver(); // the link just drawn is PENDING: taken back
    c->HandleTouchOut();
    Link* loose = Builder().GetLooseLink(0).GetLink();
    Builder().HandleTouchMove(Screen(*b));
    b->HandleTouchOver();
    EXPECT_TRUE(GetCity().LinkErrors().HasError(loose, DuplicateStation::Type()));
    EXPECT_TRUE(Builder().HandleTouchEnded());
    EXPECT_EQ(RouteOf(*line), (Stops{{a, b}}));
}

TEST_F(LineBuilderTest, TouchesOutsideAnEditAreRefusedOrIgnored) {
    StartGame();
    Station* a = At({-300, 250});
    Station* ghost = GetCity().AddStation(StationType::CIRCLE, 0, {-100, 250}, false, -1, true);
    EXPECT_FALSE(Builder().HandleTouchEnded());
    ghost->HandleTouchBegan(Screen(*ghost));
    EXPECT_FALSE(Builder().IsBuilding());
    a->HandleTouchBegan(Screen(*a));
    ASSERT_TRUE(Builder().IsBuilding());
    Line* line = Builder().GetLine();
    // Ghosts are not attached, and a second press during the edit is ignored.
    Builder().HandleTouchMove(Screen(*ghost));
    ghost->HandleTouchOver();
    EXPECT_EQ(CountState(*line, LinkState::PENDING), 0);
    {
        LogCapture log;
        a->HandleTouchBegan(Screen(*a));
    }
    EXPECT_EQ(Builder().GetLine(), line);
    Builder().HandleTouchEnded();

    // Only allocated lines may be edited or made.
    std::vector<int> onlyTwo = {2};
    Builder().AllocateLines(&onlyTwo);
    EXPECT_TRUE(Builder().IsAllocatedLine(2));
    EXPECT_FALSE(Builder().IsAllocatedLine(0));
    std::vector<int> andThree = {3};
    Builder().AllocateLines(&andThree);
    EXPECT_TRUE(Builder().IsAllocatedLine(2) && Builder().IsAllocatedLine(3));
    Builder().AllocateLines(nullptr);
    EXPECT_TRUE(Builder().IsAllocatedLine(0));
}

TEST_F(LineBuilderTest, ALineWithoutAFreeSlotIsMarkedAndMothballed) {
    StartGame();
    game->Assets().Reset(); // no Line upgrade left
    Station* a = At({-300, 250});
    Station* b = At({-100, 250});
    int lines = LineCount();
    a->HandleTouchBegan(Screen(*a));
    Line* line = Builder().GetLine();
    ASSERT_EQ(line->Index(), -1);
    Link* loose = Builder().GetLooseLink(0).GetLink();
    EXPECT_TRUE(GetCity().LinkErrors().HasError(loose, NoLine::Type()));
    SlideThrough({b}); // never takes a second station
    EXPECT_EQ(CountState(*line, LinkState::PENDING), 0);
    TimeInterval frame(1.0f / 60.0f, TimeScale::Single);
    Builder().Update(frame);
    EXPECT_TRUE(Builder().HandleTouchEnded());
    EXPECT_EQ(LineCount(), lines);
}

TEST_F(LineBuilderTest, ARiverCrossingTakesATunnelAndIsRefusedWhenNoneIsLeft) {
    StartGame();
    // Two points straight across the river: a column of the map with water between two dry points.
    City& city = GetCity();
    std::optional<std::pair<Vector2, Vector2>> across;
    for (float x = -400; x <= 400 && !across; x += 20) {
        for (float y = -400; y <= 200 && !across; y += 10) {
            Vector2 top(x, y);
            Vector2 bottom(x, y + 160);
            if (!city.IsPointInObstacle(top) && !city.IsPointInObstacle(bottom) &&
                city.IsPointInObstacle(Vector2(x, y + 80))) {
                across = std::pair{top, bottom};
            }
        }
    }
    ASSERT_TRUE(across) << "london has a river";
    game->Assets().AddAsset(AssetType::Crossing, false);
    Station* north = At(across->first);
    Station* south = At(across->second);
    Line* line = Draw({north, south});
    ASSERT_EQ(RouteOf(*line), (Stops{{north, south}}));
    EXPECT_TRUE(line->FirstActiveLink()->HasCrossing());
    EXPECT_EQ(game->Assets().GetAvailableAssets(AssetType::Crossing), 0);

    // A second line across with no tunnel left: the far station is refused and the link shows why.
    Station* north2 = At(across->first + Vector2(60, 0));
    Station* south2 = At(across->second + Vector2(60, 0));
    north2->HandleTouchBegan(Screen(*north2));
    Line* second = Builder().GetLine();
    Link* loose = Builder().GetLooseLink(0).GetLink();
    SlideThrough({south2});
    EXPECT_EQ(CountState(*second, LinkState::PENDING), 0);
    Builder().HandleTouchMove(Screen(*south2));
    south2->HandleTouchOver();
    EXPECT_TRUE(GetCity().LinkErrors().HasError(loose, NoCrossing::Type()));
    Builder().HandleTouchEnded();
    EXPECT_EQ(game->Assets().GetAvailableAssets(AssetType::Crossing), 0);
}

TEST_F(LineBuilderTest, UpdateAllocatesNothingInSteadyState) {
    StartGame();
    Station* a = At({-300, 250});
    a->HandleTouchBegan(Screen(*a));
    Builder().HandleTouchMove(Screen(Vector2(-200, 300)));
    TimeInterval frame(1.0f / 60.0f, TimeScale::Single);
    Builder().Update(frame);
    {
        CountAllocations count;
        for (int i = 0; i < 100; ++i) {
            Builder().Update(frame);
        }
        EXPECT_EQ(count.Count(), 0u);
    }
    Builder().HandleTouchEnded();
}

TEST_F(LineBuilderTest, TheGameEndsTheGestureWhenLockedOrOver) {
    StartGame();
    Station* a = At({-300, 250});
    Station* b = At({-100, 250});
    a->HandleTouchBegan(Screen(*a));
    game->HandleLineTouchMoved(Screen(*b));
    b->HandleTouchOver();
    game->SetIsLocked(true);
    EXPECT_FALSE(Builder().IsBuilding());
    ASSERT_EQ(GetCity().LineCount(), 1);
    EXPECT_EQ(GetCity().GetLine(0)->LiveLinkCount(), 1); // what was drawn is kept, as at a lift
    game->SetIsLocked(false);

    Station* c = At({-100, 400});
    c->HandleTouchBegan(Screen(*c));
    ASSERT_TRUE(Builder().IsBuilding());
    game->SetIsOver(true);
    EXPECT_FALSE(Builder().IsBuilding());
    EXPECT_FALSE(game->HandleLineTouchEnded());
}

TEST_F(LineBuilderTest, RemovingAllocatedLinesTakesOnlyThoseLines) {
    StartGame();
    game->Assets().ConsumeAsset(AssetType::Locomotive, false); // trainless lines go at once
    Line* first = Draw({At({-300, 250}), At({-100, 250})});
    Draw({At({-300, 400}), At({-100, 400})});
    ASSERT_EQ(LineCount(), 2);
    ASSERT_EQ(first->Index(), 0);
    std::vector<int> onlySecond = {1};
    Builder().AllocateLines(&onlySecond);
    Builder().RemoveAllocatedLines(GetCity(), true);
    ASSERT_EQ(LineCount(), 1);
    EXPECT_EQ(GetCity().GetLine(0), first);
    Builder().AllocateLines(nullptr);
}

TEST_F(LineBuilderTest, ALoopClosedFromTheFirstStationsBarOpensThere) {
    StartGame();
    Station* a = At({-300, 250});
    Station* b = At({-100, 250});
    Station* c = At({-100, 400});
    Line* line = Draw({a, b, c});
    // From a's bar, backwards, into c.
    ASSERT_TRUE(line->GetTerminator(0)->HandleTouchBegan(a->Position() + Vector2(-30, 0)));
    SlideThrough({c});
    ASSERT_TRUE(line->IsLooping());
    EXPECT_EQ(line->LoopLinkStop()->Index(), 0);
    EXPECT_EQ(line->LoopStation(), c);

    ASSERT_TRUE(line->GetTerminator(0)->HandleTouchBegan(c->Position() + Vector2(0, 30)));
    EXPECT_FALSE(line->IsLooping());
    EXPECT_EQ(Builder().GetLooseLink(0).Direction(), LineDirection::BACKWARDS);
    EXPECT_EQ(Builder().GetLooseLink(0).Start()->GetStation(), a);
    // More than a second later the loop station is handled as any other: here it closes the loop again.
    SetNow(101.5);
    SlideThrough({c});
    EXPECT_TRUE(line->IsLooping());
    EXPECT_FALSE(Builder().IsBuilding());
}

TEST_F(LineBuilderTest, AMiddleEditTakesBackTheStationBeforeThePulledLink) {
    StartGame();
    game->Assets().ConsumeAsset(AssetType::Locomotive, false);
    Station* a = At({-300, 250});
    Station* b = At({-100, 250});
    Station* c = At({100, 250});
    Station* d = At({300, 250});
    Station* e = At({-100, 400});
    Line* line = Draw({a, b, c, d});

    Builder().HandleLinkTouchBegan(*line->FirstActiveLink()->NextLink(), Vector2(0, 250)); // b-c
    // Over b, where the first half starts: the link a-b is taken back too (kept until the edit commits).
    Builder().HandleTouchMove(Screen(*b));
    b->HandleTouchOver();
    b->HandleTouchOut();
    EXPECT_EQ(Builder().GetLooseLink(0).Start()->GetStation(), a);
    EXPECT_TRUE(line->FirstActiveLink()->IsPendingMothball());
    SlideThrough({e});
    EXPECT_TRUE(Builder().HandleTouchEnded());
    line->PurgeMothballedLinks();
    EXPECT_EQ(RouteOf(*line), (Stops{{a, e}, {e, c}, {c, d}}));
    EXPECT_EQ(line->Count(), 3);
}

TEST_F(LineBuilderTest, APressWhereABarStandsStartsANewLineWhileASlotIsFree) {
    StartGame();
    Station* a = At({-300, 250});
    Station* b = At({-100, 250});
    Station* c = At({-100, 400});
    Line* line = Draw({a, b});
    // No line selected and a slot free: a new line, though b holds the first line's bar.
    b->HandleTouchBegan(Screen(*b));
    EXPECT_EQ(Builder().LinkModify(), LineBuilder::LinkModifyType::NEW_LINE);
    EXPECT_NE(Builder().GetLine(), line);
    Builder().HandleTouchEnded(); // lifted at once: that line goes again
    // With no slot left, the same press extends the bar's line.
    while (game->Assets().ConsumeAsset(AssetType::Line, false)) {
    }
    b->HandleTouchBegan(Screen(*b));
    EXPECT_EQ(Builder().LinkModify(), LineBuilder::LinkModifyType::LINE_EXTEND);
    EXPECT_EQ(Builder().GetLine(), line);
    SlideThrough({c});
    Builder().HandleTouchEnded();
    EXPECT_EQ(RouteOf(*line), (Stops{{a, b}, {b, c}}));
}

TEST_F(LineBuilderTest, BackOntoTheFirstStationOfATwoStationLineEndsTheGesture) {
    StartGame();
    Station* a = At({-300, 250});
    Station* b = At({-100, 250});
    a->HandleTouchBegan(Screen(*a));
    Line* line = Builder().GetLine();
    SlideThrough({b});
    Builder().HandleTouchMove(Screen(*a));
    a->HandleTouchOver();
    EXPECT_FALSE(Builder().IsBuilding());
    EXPECT_FALSE(line->IsLooping());
    EXPECT_EQ(RouteOf(*line), (Stops{{a, b}}));
}

TEST_F(LineBuilderTest, AMiddleEditOnALoopKeepsItALoop) {
    StartGame();
    game->Assets().ConsumeAsset(AssetType::Locomotive, false);
    Station* a = At({-300, 250});
    Station* b = At({-100, 250});
    Station* c = At({-100, 400});
    Station* d = At({-200, 150});
    Line* line = Draw({a, b, c});
    ASSERT_TRUE(line->GetTerminator(1)->HandleTouchBegan(c->Position() + Vector2(0, 30)));
    SlideThrough({a});
    ASSERT_TRUE(line->IsLooping());

    Link* ab = line->FirstActiveLink()->NextLink(); // the loop starts with c-a
    ASSERT_EQ(ab->Start().GetStation(), a);
    Builder().HandleLinkTouchBegan(*ab, Vector2(-200, 250));
    SlideThrough({d});
    EXPECT_TRUE(Builder().HandleTouchEnded());
    line->PurgeMothballedLinks();
    EXPECT_TRUE(line->IsLooping());
    EXPECT_EQ(line->LiveLinkCount(), 4);
    EXPECT_EQ(line->Count(), 4);
    EXPECT_TRUE(d->IsOnLine(*line));

    // The loop's own link c-a re-routed: the loop stop moves onto the new run.
    Station* e = At({-300, 400});
    Link* closing = line->FirstActiveLink();
    ASSERT_EQ(closing->End().GetStation(), a);
    Builder().HandleLinkTouchBegan(*closing, Vector2(-200, 325));
    SlideThrough({e});
    EXPECT_TRUE(Builder().HandleTouchEnded());
    line->PurgeMothballedLinks();
    ASSERT_TRUE(line->IsLooping());
    EXPECT_EQ(line->LiveLinkCount(), 5);
    EXPECT_EQ(line->Count(), 5);
    EXPECT_TRUE(e->IsOnLine(*line));
    EXPECT_EQ(line->LoopLinkStop()->GetLink()->State(), LinkState::ACTIVE);
}

namespace {

// The line sound events the city raises while a gesture runs, as change type and station.
struct LineSounds : ISimulationAudio {
    LineSounds() : previous(SimulationAudio::Installed()) { SimulationAudio::Install(this); }
    ~LineSounds() override { SimulationAudio::Install(previous); }
    double DspTime() const override { return 0.0; }
    void ScheduleEvent(const SimulationAudioEvent& event) override {
        if (event.type == AudioEventType::LineChanged) {
            events.emplace_back(event.lineChangeType, event.station);
        }
    }
    std::vector<std::pair<LineChangeType, const Station*>> events;
    ISimulationAudio* previous;
};

} // namespace

TEST_F(LineBuilderTest, EachStepOfTheGestureHasItsLineSound) {
    StartGame();
    LineSounds sounds;
    game->Sync().State = AudioSyncState::Synced; // past the wait for the first pulse: the city has sound
    Station* a = At({-300, 250});
    Station* b = At({-100, 250});
    Station* c = At({-100, 400});

    a->HandleTouchBegan(Screen(*a));
    Line* line = Builder().GetLine();
    SlideThrough({b, c});
    // Back over c: taken off again, its sound waits for the line's next update.
    Builder().HandleTouchMove(Screen(*c));
    c->HandleTouchOver();
    c->HandleTouchOut();
    EXPECT_EQ(line->ForcedAudioEventType(), LineChangeType::StationRemoved);
    using Sounds = std::vector<std::pair<LineChangeType, const Station*>>;
    EXPECT_EQ(
        sounds.events,
        (Sounds{{LineChangeType::Created, a}, {LineChangeType::StationAdded, b}, {LineChangeType::StationAdded, c}}));
    EXPECT_TRUE(Builder().HandleTouchEnded());
    // The end of the gesture is forced too, over the one still waiting.
    EXPECT_EQ(line->ForcedAudioEventType(), LineChangeType::Completed);

    sounds.events.clear();
    Terminator* bar = line->GetTerminator(1);
    ASSERT_TRUE(bar);
    ASSERT_TRUE(bar->HandleTouchBegan(b->Position() + Vector2(30, 0)));
    EXPECT_EQ(sounds.events, (Sounds{{LineChangeType::Extended, nullptr}}));
    Builder().HandleTouchEnded();

    // Pressing the middle of a link pulls it apart: the edit sounds at once.
    sounds.events.clear();
    ASSERT_TRUE(line->HandleTouchBegan(Vector2(-200, 250)));
    ASSERT_EQ(Builder().LinkModify(), LineBuilder::LinkModifyType::MIDDLE_LINE);
    EXPECT_EQ(sounds.events, (Sounds{{LineChangeType::Edited, nullptr}}));
    Builder().HandleTouchEnded();
}

TEST_F(LineBuilderTest, ALoopsEndBarFollowsAChangeOfModeIntoAndOutOfExtreme) {
    StartGame();
    Station* a = At({-300, 250});
    Station* b = At({-100, 250});
    Station* c = At({-100, 400});
    Line* line = Draw({a, b, c});
    ASSERT_TRUE(line->GetTerminator(1)->HandleTouchBegan(c->Position() + Vector2(0, 30)));
    SlideThrough({a});
    ASSERT_TRUE(line->IsLooping());
    Terminator* loopBar = line->GetTerminator(0);
    ASSERT_TRUE(loopBar);
    ASSERT_TRUE(loopBar->IsBarVisible());
    // An extreme game may not open a loop, so its bar hides; a mode that may shows it again.
    for (auto [mode, visible] : {std::pair{GameMode::EXTREME, false}, std::pair{GameMode::ZEN, true},
                                 std::pair{GameMode::EXTREME, false}, std::pair{GameMode::CLASSIC, true}}) {
        game->SetMode(mode);
        EXPECT_EQ(loopBar->IsBarVisible(), visible) << EnumName(mode);
    }
}

namespace {

struct DeselectCounter : IAssetPanel {
    void AddAsset(AssetType, bool) override {}
    void UpdateAsset(AssetType, bool) override {}
    void DeselectAllLines() override { ++deselected; }
    int deselected = 0;
};

} // namespace

TEST_F(LineBuilderTest, TakingUpALineOtherThanTheSelectedOneDeselectsTheLineButtons) {
    StartGame();
    Station* a = At({-300, 250});
    Station* b = At({-100, 250});
    Station* c = At({-300, 400});
    Station* d = At({-100, 400});
    Line* first = Draw({a, b});
    Line* second = Draw({c, d});
    ASSERT_TRUE(first && second);
    DeselectCounter panel;
    game->SetAssetPanel(&panel);
    first->SetIsSelected(true);
    struct Case {
        Line* line;
        int deselected;
    };
    // The selected line's own bar keeps the selection; another line's bar, or a new line, clears it.
    for (const Case& k : {Case{first, 0}, Case{second, 1}}) {
        panel.deselected = 0;
        Terminator* bar = k.line->GetTerminator(1);
        ASSERT_TRUE(bar);
        ASSERT_TRUE(bar->HandleTouchBegan(bar->HandleCentre()));
        ASSERT_TRUE(Builder().IsBuilding());
        EXPECT_EQ(panel.deselected, k.deselected) << (k.line == first ? "selected" : "other");
        Builder().HandleTouchCanceled();
    }
    panel.deselected = 0;
    first->SetIsSelected(false);
    Station* e = At({100, 400});
    e->HandleTouchBegan(Screen(*e));
    ASSERT_TRUE(Builder().IsBuilding());
    EXPECT_EQ(panel.deselected, 1);
    Builder().HandleTouchCanceled();
    game->SetAssetPanel(nullptr);
}
