// A line's toolbar button on a touch device: sliding its circle open to uncover the delete button, and the
// slide's own closing.

#include "ingame/LineButton.h"

#include "ToolbarTestSupport.h"
#include "ingame/AssetAllowedButton.h"
#include "ingame/DeleteButton.h"
#include "simulation/Station.h"
#include "simulation/network/AssetDatabase.h"
#include "simulation/network/Line.h"

#include <gtest/gtest.h>

namespace {

// Touches go straight to the line toolbar's touch handlers, all as finger 0 and at horizontal
// offsets from the button's own origin, so a test reads as Press, Move, Lift.
class LineButtonTest : public ToolbarTest {
protected:
    // A touch game with one line drawn; its button lit.
    void StartWithLine() {
        StartGame(true);
        line = Draw(At({-300, 250}), At({-100, 250}, StationType::SQUARE));
        ASSERT_NE(line, nullptr);
        button = LineToolbar().GetButton(line->ColorIndex());
        ASSERT_NE(button, nullptr);
        panel->SetLineOpen(line->ColorIndex(), true);
        ASSERT_TRUE(button->IsActive());
        Tick();
        // Taken once, after the panel has settled for a frame: every later offset counts from this
        // same global point, however far the circle has slid since.
        origin = button->LocalToGlobal(Vector2());
    }
    // The mouse is moved to the same place and a step runs before the touch is returned, so the
    // pointer is already there when the toolbar's handler gets the touch.
    FTouch TouchAt(float dx, FTouchPhase phase) {
        FTouch touch;
        touch.fingerId = 0;
        touch.position = origin + Vector2(dx, 0.0f);
        touch.phase = phase;
        MoveMouse(touch.position.x, touch.position.y);
        Step();
        return touch;
    }
    void Press(float dx) { ASSERT_TRUE(LineToolbar().HandleSingleTouchBegan(TouchAt(dx, FTouchPhase::Began))); }
    void Move(float dx) { LineToolbar().HandleSingleTouchMoved(TouchAt(dx, FTouchPhase::Moved)); }
    void Lift(float dx) { LineToolbar().HandleSingleTouchEnded(TouchAt(dx, FTouchPhase::Ended)); }
    // The circle container's x when the slide is fully open; closed is 0.
    float SlideMin() const { return button->Slide()->Min(); }

    Line* line = nullptr;
    LineButton* button = nullptr;
    Vector2 origin;
};

} // namespace

// The finger goes 60 to the left, yet the circle comes to rest at the slide's minimum. The checks
// then follow the delete button's own timer: lit after 1 s with about 4 s left, gone at 5.1 s, and
// the circle back at 0 a second later.
TEST_F(LineButtonTest, SlidingPastTheEndOpensTheDeleteButtonWhichClosesByItselfAfterFiveSeconds) {
    StartWithLine();
    ASSERT_NE(button->Slide(), nullptr);
    Press(0.0f);
    Move(-10.0f);
    Move(-60.0f);
    Lift(-60.0f);
    TickFor(1.0f);
    EXPECT_NEAR(button->CircleContainer().x(), SlideMin(), 0.01f);
    EXPECT_TRUE(button->DeleteButton().IsEnabled());
    EXPECT_TRUE(button->DeleteButton().IsActive());
    EXPECT_NEAR(button->DeleteHideTimer(), LineButton::DeleteHideDuration - 1.0f, 0.05f);
    // With the second already passed this makes 5.1 s, just beyond the five the button stays.
    TickFor(4.1f);
    EXPECT_FALSE(button->DeleteButton().IsEnabled());
    TickFor(1.0f);
    EXPECT_NEAR(button->CircleContainer().x(), 0.0f, 0.01f);
}

// The two shares lie on either side of one half: released at 0.7 of the way the circle runs on to
// the minimum, at 0.3 it falls back to 0.
TEST_F(LineButtonTest, ASlowSlideOpensPastHalfWayAndClosesBeforeIt) {
    StartWithLine();
    const struct {
        float share;
        bool opens;
    } cases[] = {{0.7f, true}, {0.3f, false}};
    for (const auto& c : cases) {
        // The first case leaves the slide open. Cancelling and waiting a second puts the circle
        // back at rest, so the second case is not measured from the open position.
        button->CancelDrag();
        TickFor(1.0f);
        Press(0.0f);
        // Slowly: a frame between small steps, so that the release is no fling.
        const float target = SlideMin() * c.share;
        for (int i = 1; i <= 20; ++i) {
            Move(target * static_cast<float>(i) / 20.0f);
            Tick();
        }
        // The finger then rests for 30 frames, so that the place of the release decides and not
        // any speed left from the last step.
        for (int i = 0; i < 30; ++i) {
            Tick();
        }
        Lift(target);
        TickFor(1.0f);
        EXPECT_NEAR(button->CircleContainer().x(), c.opens ? SlideMin() : 0.0f, 0.01f) << c.share;
    }
}

// The click mothballs the line, so the pointer kept since the start can still be read afterwards.
TEST_F(LineButtonTest, TheUncoveredDeleteButtonDeletesTheLine) {
    StartWithLine();
    Press(0.0f);
    Move(-60.0f);
    Lift(-60.0f);
    TickFor(1.0f);
    ASSERT_TRUE(button->DeleteButton().IsEnabled());
    button->DeleteButton().Click();
    EXPECT_TRUE(line->IsMothballed());
    EXPECT_FALSE(button->IsSelected());
}

TEST_F(LineButtonTest, AUserMadeCitysSelectedLineButtonShowsTheKindsItsLineTakes) {
    const struct Case {
        const char* name;
        bool isUgc;
        CrossingStyle style;
        std::vector<AssetType> allowed; // line 0's kinds
        bool expected[LineButton::AllowedKindCount];
    } cases[] = {
        {"tunnels",
         true,
         CrossingStyle::Tunnel,
         {AssetType::Locomotive, AssetType::Carriage, AssetType::Crossing},
         {true, false, false, true, true}},
        {"bridges, trams only", true, CrossingStyle::Bridge, {AssetType::Tram}, {false, true, false, false, false}},
        {"built-in", false, CrossingStyle::Bridge, {}, {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: the panel goes before the game it shows, and the game before the city
        // definition it was built on is replaced.
        panel.reset();
        game.reset();
        london = CityDefinition::Load("london", false);
        london->SetIsUgc(c.isUgc);
        london->SetCrossingStyle(c.style);
        if (c.isUgc) {
            // One list for each of seven lines. The others take locomotives only, so reading the
            // wrong line's list would show a different set of discs; the check below that the
            // drawn line has index 0 ties it to the list under test.
            std::vector<std::vector<AssetType>> allowed(7, {AssetType::Locomotive});
            allowed[0] = c.allowed;
            london->SetAllowedTrains(allowed);
        }
        StartGame(false); // the bottom toolbar, where a line button is selected by a click
        game->Assets().AddAsset(AssetType::Line, false);
        game->Assets().AddAsset(AssetType::Locomotive, false);
        Line* drawn = Draw(At({-300, 250}), At({-100, 250}, StationType::SQUARE));
        ASSERT_NE(drawn, nullptr);
        ASSERT_EQ(drawn->Index(), 0);
        LineButton* lineButton = Toolbar().GetButton(drawn->ColorIndex());
        ASSERT_NE(lineButton, nullptr);
        panel->SetLineOpen(drawn->ColorIndex(), true);
        TickFor(2.0f);
        ASSERT_TRUE(lineButton->IsActive());
        // The crossing disc's kind follows the city's crossing style, in the built-in city too,
        // where the disc is never shown.
        EXPECT_EQ(lineButton->CrossingAllowedButton().Type(),
                  c.style == CrossingStyle::Tunnel ? AssetType::Crossing : AssetType::Bridge);

        lineButton->SetIsSelected(true);
        TickFor(0.5f);
        const float s = lineButton->SelectedRadius();
        // Points on a circle of the selected radius, 0.707 being the cosine and sine of 45
        // degrees: in order they stand at 45, 0, -45, 180 and -135 degrees. A disc has its place
        // even while it is not shown.
        const Vector2 places[LineButton::AllowedKindCount] = {
            {0.707f * s, 0.707f * s}, {s, 0.0f}, {0.707f * s, -0.707f * s}, {-s, 0.0f}, {-0.707f * s, -0.707f * s}};
        for (int k = 0; k < LineButton::AllowedKindCount; ++k) {
            const UI::AssetAllowedButton& disc = lineButton->AllowedButton(k);
            EXPECT_EQ(disc.IsActive(), c.expected[k]) << k;
            // Being attached depends on the city and being active on the kind: in a user-made city
            // a kind the line may not take is still a child of the button, only inactive and at
            // scale 0. A shown disc has scale 0.6 x 19 = 11.4.
            EXPECT_EQ(disc.container() == lineButton, c.isUgc) << k;
            EXPECT_NEAR(disc.Scale(), c.expected[k] ? 0.6f * 19.0f : 0.0f, 0.01f) << k;
            EXPECT_NEAR(Vector2::Distance(disc.GetPosition(), places[k]), 0.0f, 0.01f) << k;
        }

        // Deselected, they shrink away and leave with the delete button.
        lineButton->SetIsSelected(false);
        TickFor(1.0f);
        for (int k = 0; k < LineButton::AllowedKindCount; ++k) {
            EXPECT_FALSE(lineButton->AllowedButton(k).IsActive()) << k;
            EXPECT_EQ(lineButton->AllowedButton(k).container(), nullptr) << k;
        }
    }
}
