// Arbitration of a group of buttons: which one is the over button as the mouse moves over overlapping ones, the
// high-priority buttons that always win, the reset of the group's hover, and the priority of buttons above the
// city in the touch manager.

#include "UiTestSupport.h"
#include "ui/AnimButton.h"
#include "ui/HitboxButton.h"

#include <string>
#include <vector>

namespace {

// An 80 x 40 button centred at (x, y), high-priority on request, counting what it is told.
class Arbitrated : public HitboxButton {
public:
    Arbitrated(ButtonContext* context, float x, float y, bool high = false)
        : HitboxButton(Rect(-40.0f, -20.0f, 80.0f, 40.0f), 0.0f, context), highPriority(high) {
        SetPosition(x, y);
        SignalPress.Connect([this](UI::Button*, const FTouch*) { ++presses; });
    }
    bool IsHighPriority() const override { return highPriority; }
    void HandleOverButtonChanged(UI::Button* over) override {
        lastOverHint = over;
        ++overHints;
    }
    void CancelAnimation() override { ++cancels; }
    bool highPriority;
    UI::Button* lastOverHint = nullptr;
    int overHints = 0;
    int cancels = 0;
    int presses = 0;
};

} // namespace

TEST_F(UiTest, TheFirstCreatedOfTwoOverlappingButtonsWinsUnlessTheOtherWasReachedFirst) {
    ButtonContext context;
    contexts.push_back(&context);
    Arbitrated first(&context, 0.0f, 0.0f);
    Arbitrated second(&context, 60.0f, 0.0f); // overlaps the first between x = 20 and 40
    Stage().AddChild(&first);
    Stage().AddChild(&second);

    MoveMouse(30.0f, 0.0f);
    Step();
    EXPECT_EQ(context.OverButton(), &first);
    EXPECT_EQ(second.lastOverHint, &first) << "the others hear which one is over";

    MoveMouse(200.0f, 0.0f);
    Step();
    EXPECT_EQ(context.OverButton(), nullptr);
    MoveMouse(80.0f, 0.0f); // on the second alone
    Step();
    EXPECT_EQ(context.OverButton(), &second);
    MoveMouse(30.0f, 0.0f); // now on both: the second keeps the role
    Step();
    EXPECT_EQ(context.OverButton(), &second);

    // A press there goes to the over button only.
    MouseDown();
    Step();
    EXPECT_EQ(second.presses, 1);
    EXPECT_EQ(first.presses, 0);
    MouseUp();
    Step();
    Stage().RemoveChild(&first);
    Stage().RemoveChild(&second);
}

TEST_F(UiTest, AHighPriorityButtonTakesTheOverRoleFromAStickyOne) {
    ButtonContext context;
    contexts.push_back(&context);
    Arbitrated line(&context, 0.0f, 0.0f);
    Arbitrated deleteButton(&context, 30.0f, 0.0f, true);
    Stage().AddChild(&line);
    Stage().AddChild(&deleteButton);
    MoveMouse(-30.0f, 0.0f);
    Step();
    EXPECT_EQ(context.OverButton(), &line);
    MoveMouse(20.0f, 0.0f);
    Step();
    EXPECT_EQ(context.OverButton(), &deleteButton);
    // Hidden, locked and disabled buttons never become the over button.
    deleteButton.SetIsVisible(false);
    Step();
    EXPECT_EQ(context.OverButton(), &line);
    deleteButton.SetIsVisible(true);
    deleteButton.SetIsEnabled(false);
    line.SetIsLocked(true);
    Step();
    EXPECT_EQ(context.OverButton(), nullptr);
    Stage().RemoveChild(&line);
    Stage().RemoveChild(&deleteButton);
}

TEST_F(UiTest, ResettingTheGroupClearsTheHoverAndCancelsAnimationsOnlyWithoutTween) {
    ButtonContext context;
    contexts.push_back(&context);
    Arbitrated a(&context, 0.0f, 0.0f);
    Arbitrated b(&context, 200.0f, 0.0f);
    Stage().AddChild(&a);
    Stage().AddChild(&b);
    MoveMouse(0.0f, 0.0f);
    Step();
    ASSERT_EQ(context.OverButton(), &a);
    TakeSounds();
    context.Reset(true);
    EXPECT_EQ(context.OverButton(), nullptr);
    EXPECT_FALSE(a.IsOver());
    EXPECT_EQ(TakeSounds(), (std::vector<UIEventType>{UIEventType::MouseOut}));
    EXPECT_EQ(a.lastOverHint, nullptr);
    EXPECT_EQ(a.cancels + b.cancels, 0);
    context.Reset(false);
    EXPECT_EQ(a.cancels, 1);
    EXPECT_EQ(b.cancels, 1);
    Stage().RemoveChild(&a);
    Stage().RemoveChild(&b);
}

TEST_F(UiTest, ButtonsStandAboveTheCityWhateverTheirDepthAndAnOverrideOrdersThem) {
    ButtonContext context;
    contexts.push_back(&context);
    Arbitrated low(nullptr, 0.0f, 0.0f);
    Arbitrated high(nullptr, 0.0f, 0.0f);
    Stage().AddChild(&low);
    Stage().AddChild(&high);
    CityTarget city;
    Corvane::touchManager->AddSingleTouchTarget(&city);
    Step();
    EXPECT_GE(low.touchPriority(), 0);
    EXPECT_GT(high.touchPriority(), low.touchPriority()) << "drawn later, asked first";
    const int above = high.touchPriority() + 1;
    low.SetTouchPriorityOverride(above);
    EXPECT_EQ(low.touchPriority(), above);
    Tap(0.0f, 0.0f);
    EXPECT_EQ(low.presses, 1);
    EXPECT_EQ(high.presses, 0);
    EXPECT_EQ(city.began, 0);
    Corvane::touchManager->RemoveSingleTouchTarget(&city);
    Stage().RemoveChild(&low);
    Stage().RemoveChild(&high);
}

TEST_F(UiTest, AButtonDestroyedBeforeItsContextLeavesItAndOneThatOutlivesItForgetsIt) {
    auto context = std::make_unique<ButtonContext>();
    auto gone = std::make_unique<Arbitrated>(context.get(), 0.0f, 0.0f);
    Arbitrated stays(context.get(), 100.0f, 0.0f);
    gone.reset();
    ASSERT_EQ(context->Buttons().size(), 1u);
    context.reset();
    EXPECT_EQ(stays.Context(), nullptr);
    stays.SetIsSelected(true); // no context to tell
    EXPECT_TRUE(stays.IsSelected());
}
