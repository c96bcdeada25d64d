#include "simulation/network/Terminator.h"

#include "NetworkTestSupport.h"
#include "math/Direction.h"
#include "simulation/network/LineEditing.h"
#include "simulation/network/LinkBuilder.h"

#include <gtest/gtest.h>

using NetTest::NetworkFixture;

namespace {

// Installs itself for its own lifetime. The member initialiser saves the editor installed before,
// ahead of the constructor body replacing it, and the destructor puts that one back, so instances
// must end in the reverse order of their creation.
struct RecordingEditor : ILineEditor {
    RecordingEditor() : previous(LineEditing::Installed()) { LineEditing::Install(this); }
    ~RecordingEditor() override { LineEditing::Install(previous); }
    void HandleTerminatorTouchBegan(Terminator& bar, Vector2 point) override {
        touched = &bar;
        at = point;
    }
    ILineEditor* previous;
    Terminator* touched = nullptr;
    Vector2 at;
};

} // namespace

TEST_F(NetworkFixture, StemAndBarSizes) {
    Line* line = city->AddLine(At({0, 0}), -1, false, nullptr);
    Terminator unit(line, 999, 1.0f);
    EXPECT_FLOAT_EQ(unit.StemLengthFor(0), 54.0f);
    EXPECT_FLOAT_EQ(unit.StemLengthFor(1), 42.0f);
    EXPECT_FLOAT_EQ(unit.StemLengthFor(-1), 66.0f);
    // The scale multiplies only the base length of 54. The 12 taken off per platform stays
    // unscaled, so platform 1 gives 81 - 12 = 69.
    Terminator scaled(line, 998, 1.5f);
    EXPECT_FLOAT_EQ(scaled.StemLengthFor(1), 54.0f * 1.5f - 12.0f);
    // Never built: no stem, no bar, out of every touch's reach (-1), centre at zero (no anchored stop).
    EXPECT_FLOAT_EQ(unit.DistanceToPoint({500, 500}), -1.0f);
    EXPECT_EQ(unit.HandleCentre(), Vector2());
    EXPECT_TRUE(unit.CollisionLine(0).IsNull());
}

TEST_F(NetworkFixture, EndBarsStandAtBothEndsOfAnOpenLine) {
    Station* a = At({0, 0});
    Station* b = At({200, 0});
    Line* line = Through({a, b});
    Link* link = line->FirstLink();
    for (int i = 0; i < 2; ++i) {
        Terminator* bar = line->GetTerminator(i);
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->State(), LinkState::ACTIVE);
        LinkStop* anchored = bar->AnchoredStop();
        ASSERT_TRUE(anchored);
        EXPECT_EQ(anchored->GetStation(), i == 0 ? a : b);
        EXPECT_FALSE(anchored->Connection()->IsContinuous());
        // The line's stop lists the bar's joint only as inbound.
        LinkStop& lineStop = i == 0 ? link->Start() : link->End();
        // The joint is held by the bar's side alone. With no connection of its own, the line's
        // stop leads nowhere, which is why the link has no neighbours below.
        EXPECT_EQ(lineStop.Connection(), nullptr);
        EXPECT_EQ(lineStop.InboundConnectionCount(), 1);
        // Pointing away from the line.
        EXPECT_EQ(anchored->Direction(), i == 0 ? CardinalDirection::WEST : CardinalDirection::EAST);
        LinkStop* free = anchored->OtherStop();
        // The stem is measured from the platform position, so its length depends on the platform
        // the bar was given.
        EXPECT_FLOAT_EQ(Vector2::Distance(anchored->PlatformPosition(), free->Position()),
                        bar->StemLengthFor(anchored->Platform()));
        EXPECT_FLOAT_EQ(bar->CollisionLine(1).Length(), 39.15f);
        EXPECT_NEAR(Vector2::Dot(bar->CollisionLine(1).Direction(), bar->CollisionLine(0).Direction()), 0.0f, 1e-5f);
        EXPECT_EQ(bar->HandleCentre(), free->Position());
        EXPECT_FLOAT_EQ(bar->DistanceToPoint(free->Position() + Vector2(0, 10)), 0.0f);
        // The stem runs along x and the bar along y, so 40 up is beyond the bar's half length of
        // 19.575. A further 6 of reach comes off, leaving 14.425; the point 10 up lies on the bar
        // and gives 0.
        EXPECT_FLOAT_EQ(bar->DistanceToPoint(free->Position() + Vector2(0, 40)), 40.0f - 39.15f / 2.0f - 6.0f);
    }
    EXPECT_EQ(link->NextLink(), nullptr);
    EXPECT_EQ(link->PreviousLink(), nullptr);
}

TEST_F(NetworkFixture, AnEndBarMovesAsideForALineLeavingTheSameWay) {
    Station* a = At({0, 0});
    Station* b = At({200, 0});
    Station* c = At({-200, 0});
    Line* first = Through({a, b});
    // Without this starting direction the later check for a change would prove nothing.
    ASSERT_EQ(first->GetTerminator(0)->AnchoredStop()->Direction(), CardinalDirection::WEST);
    Through({a, c}); // leaves a towards the west, where the bar stood
    first->GenerateTerminators();
    // Asked for again after the bars are generated, instead of keeping a pointer from before.
    Terminator* bar = first->GetTerminator(0);
    ASSERT_TRUE(bar);
    LinkStop* anchored = bar->AnchoredStop();
    ASSERT_TRUE(anchored);
    EXPECT_NE(anchored->Direction(), CardinalDirection::WEST);
    EXPECT_EQ(anchored->Platform(), 0);
    EXPECT_EQ(anchored->OtherStop()->Direction(), Direction::Opposite(anchored->Direction()));
    EXPECT_FALSE(LinkBuilder::IsLinePresent(*a, anchored->Direction(), 0));
    // The bar itself stands in this direction, so it is passed in to be left out of the search.
    EXPECT_FALSE(LinkBuilder::IsTerminatorPresent(*a, anchored->Direction(), bar));
}

TEST_F(NetworkFixture, ALoopsBarShowsOnlyWhereTracksMayBeRemoved) {
    Station* a = At({0, 0});
    Station* b = At({200, 0});
    Station* c = At({200, 200});
    for (GameMode mode : {GameMode::CLASSIC, GameMode::EXTREME}) {
        game.mode = mode;
        // Left unstarted, because the closing link back to a has to exist before Start is given
        // it.
        Line* line = Through({a, b, c}, false);
        Link* closing = line->AppendLink(line->GetItem(1), LineDirection::FORWARDS, true);
        closing->End().SetStation(a);
        line->Start(LineDirection::FORWARDS, closing, false, false, false);
        ASSERT_TRUE(line->IsLooping());
        Terminator* bar = line->GetTerminator(0);
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->IsBarVisible(), mode == GameMode::CLASSIC);
        EXPECT_EQ(bar->TerminatorVisible(), mode == GameMode::CLASSIC);
        // With an editor installed, a refused touch in EXTREME can only come from the hidden bar;
        // without one, even a visible bar refuses.
        RecordingEditor editor;
        EXPECT_EQ(bar->HandleTouchBegan(bar->HandleCentre()), mode == GameMode::CLASSIC);
        // Clears the three stations so that the next mode builds its loop afresh.
        line->Remove();
    }
}

TEST_F(NetworkFixture, ATouchOnAVisibleBarStartsAnExtension) {
    Line* line = Through({At({0, 0}), At({200, 0})});
    Terminator* bar = line->GetTerminator(1);
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->HandleTouchBegan({250, 0})); // no line editor: nothing starts
    RecordingEditor editor;
    EXPECT_TRUE(bar->HandleTouchBegan({250, 3}));
    EXPECT_EQ(editor.touched, bar);
    // The editor gets the point as touched, with its offset of 3 kept, not one moved onto the stem
    // or the bar's centre.
    EXPECT_EQ(editor.at, Vector2(250, 3));
    EXPECT_TRUE(bar->OnlyTouchOnMove());
}
