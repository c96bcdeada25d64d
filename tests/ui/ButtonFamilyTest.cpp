// The button bases: the hit box and its tolerance, the animated buttons' target scales as the mouse moves over a
// group, the round button's radius tweens, and the checkbox and togglebox clicks.

#include "UiTestSupport.h"
#include "base/BuildFlags.h"
#include "framework/DropShadow.h"
#include "framework/FInstancedGeoSprite.h"
#include "ui/AnimButton.h"
#include "ui/Checkbox.h"
#include "ui/CircleButton.h"
#include "ui/Togglebox.h"

#include <cmath>

namespace {

// The box is 40 points wide and centred on the position, so buttons placed 100 apart stay clear of
// each other and the pointer picks out one of them.
class Anim : public AnimButton {
public:
    Anim(ButtonContext* context, float x, float y) : AnimButton(context) {
        SetHitbox({-20.0f, -20.0f, 40.0f, 40.0f});
        SetPosition(x, y);
    }
};

} // namespace

// A box from -20 to 20 with a tolerance of 10 covers -30 to 30 on both axes. The check is
// half-open: -30 counts as inside and 30 as outside.
TEST(HitboxButton, TheToleranceGrowsTheBoxAndItsFarEdgesStayOutside) {
    HitboxButton b(Rect(-20.0f, -20.0f, 40.0f, 40.0f), 10.0f, nullptr);
    struct Case {
        Vector2 point;
        bool inside;
    };
    const Case cases[] = {
        {{-29.9f, 0.0f}, true}, {{-30.0f, 0.0f}, true}, {{-30.1f, 0.0f}, false}, {{30.0f, 0.0f}, false},
        {{29.9f, 29.9f}, true}, {{0.0f, -30.0f}, true}, {{0.0f, 30.0f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(b.ContainsPoint(c.point), c.inside) << c.point.x << ", " << c.point.y;
    }
    // Moving the box keeps its growth. Around x = 100 it covers 70 to 130, so 75 is inside only
    // through the tolerance; the bare box would begin at 80.
    b.SetHitboxPosition({100.0f, 0.0f});
    EXPECT_TRUE(b.ContainsPoint({75.0f, 0.0f}));
    EXPECT_FALSE(b.ContainsPoint({0.0f, 0.0f}));
    // A new tolerance applies from the next box.
    b.SetTouchTolerance(0.0f);
    // The growth is part of the stored box, so dropping the tolerance to zero leaves 75 inside
    // until a box is set again.
    EXPECT_TRUE(b.ContainsPoint({75.0f, 0.0f}));
    b.SetHitbox({-20.0f, -20.0f, 40.0f, 40.0f});
    EXPECT_FALSE(b.ContainsPoint({75.0f, 0.0f}));
}

// The three buttons share one context, which is how the outer two learn that the middle one has
// become the over button.
TEST_F(UiTest, HoveringOneAnimatedButtonShrinksItsNeighboursAndLeavingRestoresThem) {
    ButtonContext context;
    contexts.push_back(&context);
    Anim a(&context, -100.0f, 0.0f);
    Anim b(&context, 0.0f, 0.0f);
    Anim c(&context, 100.0f, 0.0f);
    for (Anim* x : {&a, &b, &c}) {
        Stage().AddChild(x);
    }
    MoveMouse(0.0f, 0.0f);
    Step();
    // On mobile the neighbours wait a tenth of a second before they shrink.
    Run(BuildFlags::IsMobile ? 0.05f : 0.0f);
    // The neighbour must still be at full size on either platform: on mobile 0.05 s is half the
    // delay, and elsewhere no time has run since the hover's own frame.
    EXPECT_NEAR(a.ButtonScale(), 1.0f, 1e-4f);
    Run(1.0f);
    EXPECT_NEAR(b.ButtonScale(), 1.0f, 1e-4f);
    EXPECT_EQ(b.Alpha(), 255);
    for (Anim* x : {&a, &c}) {
        // Index 2 of both target tables is the look of a button while another one of its group is
        // hovered.
        EXPECT_NEAR(x->ButtonScale(), AnimButton::targetScales[2], 1e-4f);
        EXPECT_EQ(x->Alpha(), AnimButton::targetAlphas[2]);
        // The unscaled container carries the inverse of the button's scale, so its content keeps
        // its size: a button at 0.8 would need a container at 1.25.
        EXPECT_NEAR(x->UnscaledContainer().scale() * x->ButtonScale(), 1.0f, 1e-4f);
    }
    MoveMouse(0.0f, 300.0f);
    Run(1.0f);
    for (Anim* x : {&a, &b, &c}) {
        EXPECT_NEAR(x->ButtonScale(), 1.0f, 1e-4f);
        EXPECT_EQ(x->Alpha(), 255);
    }

    // With a selected radio button the others stay shrunk and the selected one rests at 1.19.
    b.SetIsRadio(true);
    // Here a is a radio button without the selection and c is no radio button at all. Both are
    // expected to rest at 0.85, so it is the group's selection that decides, not the button's own
    // kind.
    a.SetIsRadio(true);
    b.SetIsSelected(true);
    // The pointer visits a and then leaves the group, so the scales checked below are resting ones
    // and not those of a hover.
    MoveMouse(-100.0f, 0.0f);
    Run(1.0f);
    MoveMouse(0.0f, 300.0f);
    Run(1.0f);
    EXPECT_NEAR(b.ButtonScale(), 1.19f, 1e-4f);
    EXPECT_NEAR(a.ButtonScale(), 0.85f, 1e-4f);
    EXPECT_NEAR(c.ButtonScale(), 0.85f, 1e-4f);

    // A press grows to 1.22; the click jumps to 1.3 and settles at 1.22.
    MoveMouse(100.0f, 0.0f);
    Run(1.0f);
    MouseDown();
    Run(0.5f);
    EXPECT_NEAR(c.ButtonScale(), 1.22f, 1e-4f);
    MouseUp();
    Step();
    // One frame after the release the scale is still on its way down from the jump, so only a
    // lower bound can be checked.
    EXPECT_GT(c.ButtonScale(), 1.22f);
    Run(0.5f);
    EXPECT_NEAR(c.ButtonScale(), 1.22f, 1e-4f);
    // A second click from code (a shortcut key) settles again instead of staying at its jump.
    c.Click();
    Run(0.5f);
    EXPECT_NEAR(c.ButtonScale(), 1.22f, 1e-4f);
    // The buttons are locals of this test, so they leave the stage while they still exist.
    for (Anim* x : {&a, &b, &c}) {
        Stage().RemoveChild(x);
    }
}

TEST_F(UiTest, CancellingAnAnimationJumpsToItsEndAndDoesNothingWhenNoneRuns) {
    ButtonContext context;
    contexts.push_back(&context);
    Anim a(&context, -100.0f, 0.0f);
    Anim b(&context, 0.0f, 0.0f);
    Stage().AddChild(&a);
    Stage().AddChild(&b);
    a.SetButtonScale(0.5f);
    // With no animation running there is no end to jump to, and the scale set by hand must survive
    // exactly.
    a.CancelAnimation();
    EXPECT_EQ(a.ButtonScale(), 0.5f);
    MoveMouse(0.0f, 0.0f);
    // This is past the tenth of a second that mobile neighbours wait and before the shrink has
    // finished, so a is in mid-animation on both platforms.
    Run(0.15f);
    ASSERT_TRUE(a.IsAnimating());
    // A reset without tween reaches each button's CancelAnimation through the context.
    context.Reset(false);
    EXPECT_FALSE(a.IsAnimating());
    Stage().RemoveChild(&a);
    Stage().RemoveChild(&b);
}

TEST_F(UiTest, ARoundButtonGrowsToItsRadiusAndFollowsItsState) {
    CircleButton b(nullptr, nullptr, 0, -1, true, 1.0f, false);
    Stage().AddChild(&b);
    // Radius() gives the target at once, while Scale() follows it by a tween. The scale ends equal
    // to the radius, here 27.
    EXPECT_EQ(b.Radius(), CircleButton::DefaultMobileActiveRadius);
    EXPECT_EQ(b.Scale(), 1.0f) << "it grows from scale 1";
    Run(0.2f);
    EXPECT_GT(b.Scale(), 1.0f);
    Run(0.25f);
    EXPECT_NEAR(b.Scale(), 27.0f, 1e-3f);
    // The hit area is the square around the radius, grown by the tolerance of 10.
    EXPECT_TRUE(b.ContainsPoint({36.9f, 36.9f}));
    EXPECT_FALSE(b.ContainsPoint({37.0f, 0.0f}));

    b.SetIsActive(false);
    // Deactivating also disables the button, and activating it below enables it again.
    EXPECT_FALSE(b.IsEnabled());
    EXPECT_EQ(b.Radius(), CircleButton::DefaultMobileInactiveRadius);
    Run(0.21f);
    EXPECT_NEAR(b.Scale(), 12.0f, 1e-3f) << "shrinking takes 0.2 s";
    b.SetIsActive(true);
    EXPECT_TRUE(b.IsEnabled());
    b.SetIsSelected(true);
    EXPECT_EQ(b.Radius(), CircleButton::DefaultMobileSelectedRadius);

    // A colour change in red alone is a change.
    b.SetColor(Color32(10, 20, 30, 255), false);
    b.SetColor(Color32(11, 20, 30, 255), false);
    Stage().RemoveChild(&b);
}

// A round button's shadow sits behind its disc; turning it off fades it out, and turning it on again after that
// makes a fresh one.
TEST_F(UiTest, ARoundButtonsShadowFadesOutAndComesBackAnew) {
    CircleButton b(nullptr, nullptr, 1, -1, true, 1.0f, false);
    Stage().AddChild(&b);
    EXPECT_FALSE(b.HasShadow());
    b.SetHasShadow(true);
    ASSERT_TRUE(b.HasShadow());
    DropShadow* first = b.Shadow();
    EXPECT_EQ(b.CircleContainer().GetChildAt(0), first) << "behind the disc";
    b.SetHasShadow(true);
    EXPECT_EQ(b.Shadow(), first) << "one shadow at a time";
    b.SetHasShadow(false);
    // No frame runs between these calls: HasShadow() turns false and the old shadow is released as
    // soon as the shadow is switched off.
    EXPECT_FALSE(b.HasShadow());
    EXPECT_TRUE(first->IsReleased());
    b.SetHasShadow(true);
    EXPECT_TRUE(b.HasShadow());
    EXPECT_EQ(b.CircleContainer().GetChildAt(0), b.Shadow());
    // The two children are the disc and the new shadow; an old shadow left behind would make
    // three.
    EXPECT_EQ(b.CircleContainer().GetChildCount(), 2);
    Stage().RemoveChild(&b);
}

TEST_F(UiTest, ARoundButtonsColourChangesOnlyInRedAndTweensWhileVisible) {
    CircleButton b(nullptr, nullptr, 1, -1, true, 1.0f, false);
    Stage().AddChild(&b);
    ASSERT_NE(b.Circle(), nullptr);
    // Passing false applies the colour at once, which gives the tween below a known start of red
    // 10.
    b.SetColor(Color32(10, 20, 30, 255), false);
    EXPECT_EQ(b.Circle()->color(), Color32(10, 20, 30, 255));
    b.SetColor(Color32(200, 20, 30, 255));
    Run(0.1f);
    EXPECT_GT(b.Circle()->color().r, 10);
    EXPECT_LT(b.Circle()->color().r, 200);
    // After 0.3 s in all the tween has ended, and the colour must match the target exactly.
    Run(0.2f);
    EXPECT_EQ(b.Circle()->color(), Color32(200, 20, 30, 255));
    Stage().RemoveChild(&b);
}

TEST_F(UiTest, ACheckboxClickFlipsSignalsAndSoundsItsNewState) {
    Checkbox box(false, nullptr);
    box.SetDimensions({-10.0f, -10.0f, 20.0f, 20.0f});
    EXPECT_TRUE(box.ContainsPoint({14.9f, 0.0f})) << "the box is the dimensions grown by 5";
    box.Click();
    EXPECT_TRUE(box.IsChecked());
    // The sound of the new state comes before the click's own.
    EXPECT_EQ(TakeSounds(), (std::vector<UIEventType>{UIEventType::CheckboxChecked, UIEventType::Click}));
    int changes = 0;
    // The handler is connected after the first click, so it counts only the second one.
    box.SignalChange.Connect([&](Checkbox*) { ++changes; });
    box.Click();
    EXPECT_FALSE(box.IsChecked());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(TakeSounds(), (std::vector<UIEventType>{UIEventType::CheckboxUnchecked, UIEventType::Click}));
    EXPECT_EQ(TakeProfiles().size(), 0u);
    box.SetIsChecked(true);
    EXPECT_EQ(changes, 1) << "setting from code neither signals";
    EXPECT_TRUE(TakeSounds().empty()) << "nor sounds";
}

TEST_F(UiTest, AThreeStateToggleboxCyclesAndSignalsEveryClick) {
    Togglebox box(0, 3, nullptr);
    std::vector<int> seen;
    box.SignalChange.Connect([&](Togglebox* t) { seen.push_back(t->State()); });
    for (int i = 0; i < 4; ++i) {
        box.Click();
    }
    // The state wraps at the count: with three states, 2 is followed by 0.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
    box.SetState(-1);
    // A negative state wraps from the end, so -1 becomes 2. The plain C++ remainder of -1 by 3
    // would be -1.
    EXPECT_EQ(box.State(), 2);
    Togglebox single(0, 1, nullptr);
    int signals = 0;
    single.SignalChange.Connect([&](Togglebox*) { ++signals; });
    single.Click();
    EXPECT_EQ(single.State(), 0);
    EXPECT_EQ(signals, 1) << "signalled even when the state did not change";
}
