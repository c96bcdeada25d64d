// A line's toolbar button on a touch device: sliding its circle open to uncover the delete button, and the
// slide's own closing.

#include "ingame/LineButton.h"

#include "ToolbarTestSupport.h"
#include "ingame/DeleteButton.h"
#include "simulation/AssetDatabase.h"
#include "simulation/Station.h"
#include "simulation/network/Line.h"

#include <gtest/gtest.h>

namespace {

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
        origin = button->LocalToGlobal(Vector2());
    }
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
    float SlideMin() const { return button->Slide()->Min(); }

    Line* line = nullptr;
    LineButton* button = nullptr;
    Vector2 origin;
};

} // namespace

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
    TickFor(4.1f);
    EXPECT_FALSE(button->DeleteButton().IsEnabled());
    TickFor(1.0f);
    EXPECT_NEAR(button->CircleContainer().x(), 0.0f, 0.01f);
}

TEST_F(LineButtonTest, ASlowSlideOpensPastHalfWayAndClosesBeforeIt) {
    StartWithLine();
    const struct {
        float share;
        bool opens;
    } cases[] = {{0.7f, true}, {0.3f, false}};
    for (const auto& c : cases) {
        button->CancelDrag();
        TickFor(1.0f);
        Press(0.0f);
        // Slowly: a frame between small steps, so that the release is no fling.
        const float target = SlideMin() * c.share;
        for (int i = 1; i <= 20; ++i) {
            Move(target * static_cast<float>(i) / 20.0f);
            Tick();
        }
        for (int i = 0; i < 30; ++i) {
            Tick();
        }
        Lift(target);
        TickFor(1.0f);
        EXPECT_NEAR(button->CircleContainer().x(), c.opens ? SlideMin() : 0.0f, 0.01f) << c.share;
    }
}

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
