// Radial menus on the overlay stage: where the options sit, how they pop out and fold in, the ring's sweep, and
// that a hidden option's button takes no touches.

#include "../ui/UiTestSupport.h"

#include "content/ThemeDatabase.h"
#include "content/UIConstants.h"
#include "framework/FGeo.h"
#include "ingame/radial/RadialOption.h"
#include "ingame/radial/RadialPanel.h"
#include "ui/Icon.h"
#include "ui/IconButton.h"

#include <gtest/gtest.h>

namespace {

// Fixture for a radial menu on the overlay stage. Build makes a panel with n options, and the
// release handler of each option's button appends that option's index to clicked, so a test can
// tap a stage position and read which option answered.
class RadialPanelTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ThemeDatabase::Instance().Load();
        contexts.push_back(&context);
    }
    // The panel goes before the base fixture tears down the stage. The stage was handed a raw
    // pointer while the fixture keeps ownership, so the panel has to leave its container before it
    // is destroyed. A test that never called Build has no panel, hence the check.
    void TearDown() override {
        if (panel) {
            panel->RemoveFromContainer();
            panel.reset();
        }
        UiTest::TearDown();
    }
    void Build(int n) {
        panel = std::make_unique<RadialPanel>(80.0f, 35.0f, nullptr);
        const Theme* theme = ThemeDatabase::Instance().MenuTheme();
        for (int i = 0; i < n; ++i) {
            auto icon = std::make_unique<Icon>(theme, Icon::Type::DELETE_CROSS, UI::Constants::PERSISTENT_BLACK, false,
                                               1.0f, 0);
            auto button = std::make_unique<IconButton>(std::move(icon), 0.0f, &context);
            // i is captured by value, so each button reports its own index. The captured this
            // stays valid because TearDown destroys the panel, and its buttons with it, while the
            // fixture still exists.
            button->SignalRelease.Connect([this, i](UI::Button*, const FTouch*) { clicked.push_back(i); });
            panel->AddOption(std::move(button), RadialOption::OPTION_DEFAULT_SCALE);
        }
        Stage().AddChild(panel.get());
    }

    ButtonContext context;
    std::unique_ptr<RadialPanel> panel;
    // Indices of the released options, in the order of the releases.
    std::vector<int> clicked;
};

TEST_F(RadialPanelTest, FourOptionsSitAtTopRightBottomAndLeft) {
    Build(4);
    // Option k stands k quarter turns clockwise from the top at radius 80, the first number Build
    // passes to the panel. The tolerance absorbs float rounding, which can leave a coordinate
    // slightly off 0.
    const Vector2 expected[] = {{0, 80}, {80, 0}, {0, -80}, {-80, 0}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(panel->Option(k).Position().x, expected[k].x, 1e-3f) << k;
        EXPECT_NEAR(panel->Option(k).Position().y, expected[k].y, 1e-3f) << k;
        EXPECT_EQ((*panel)[k].TouchPriorityOverride(), UI::Constants::HIGH_TOUCH_PRIORITY);
    }
}

TEST_F(RadialPanelTest, OpeningPopsTheOptionsInTurnAndSweepsTheRing) {
    Build(4);
    panel->Show(0.2f);
    EXPECT_TRUE(panel->IsOpen());
    EXPECT_TRUE(panel->Option(0).IsShown()); // its button unlocks at once, it grows after the delay
    // 0.18 s is still inside the 0.2 s delay, so neither the options nor the ring have started.
    Run(0.18f);
    EXPECT_EQ(panel->Option(0).scale(), 0.0f);
    EXPECT_EQ(panel->BackgroundLength(), 0.0f);
    // Now 0.28 s have passed: option 0 is growing since 0.2 s, while option 3 waits until 0.2 +
    // 0.225 = 0.425 s. The ring is caught part way, between nothing and a full turn.
    Run(0.1f);
    EXPECT_GT(panel->Option(0).scale(), 0.0f);
    EXPECT_EQ(panel->Option(3).scale(), 0.0f); // 0.2 + 0.3 x 3 / 4 s
    EXPECT_GT(panel->BackgroundLength(), 0.0f);
    EXPECT_LT(panel->BackgroundLength(), RadialPanel::TwoPi);
    Run(1.0f);
    EXPECT_FLOAT_EQ(panel->BackgroundLength(), RadialPanel::TwoPi);
    EXPECT_NEAR(panel->Option(3).scale(), 50.0f, 1e-3f);
    ASSERT_NE(panel->Background(), nullptr);

    // Hiding locks the buttons at once but folds over time, so IsHiding holds until the fold is
    // done. Only then does the panel count as closed and drop its background.
    panel->Hide();
    EXPECT_TRUE(panel->IsHiding());
    EXPECT_FALSE(panel->Option(0).IsShown());
    Run(0.5f);
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_FALSE(panel->IsHiding());
    EXPECT_EQ(panel->Background(), nullptr);
    EXPECT_EQ(panel->Option(1).x(), 0.0f); // folded into the centre
    EXPECT_EQ(panel->Option(1).alpha(), 0);
}

TEST_F(RadialPanelTest, ClosingBeforeTheRingIsBuiltClosesAtOnceAndOpensAgain) {
    Build(3);
    // No time runs between Show and Hide, so there is no ring to fold and the panel must not stay
    // in the hiding state. The second Show checks that the abandoned opening leaves nothing behind
    // that blocks or closes the next one.
    panel->Show(0.5f);
    panel->Hide();
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_FALSE(panel->IsHiding());
    panel->Show(0.0f);
    Run(1.0f);
    EXPECT_TRUE(panel->IsOpen());
    EXPECT_NE(panel->Background(), nullptr);
}

TEST_F(RadialPanelTest, TheBackgroundLengthIsClampedAndIgnoresTinyChanges) {
    Build(2);
    // 7 is more than a full turn of about 6.283 and is cut down to it. Further on, the step from 1
    // to 1.00005 is too small to be taken over, and a negative length turns the whole panel
    // transparent.
    panel->SetBackgroundLength(7.0f);
    EXPECT_FLOAT_EQ(panel->BackgroundLength(), RadialPanel::TwoPi);
    panel->SetBackgroundLength(1.0f);
    panel->SetBackgroundLength(1.00005f);
    EXPECT_FLOAT_EQ(panel->BackgroundLength(), 1.0f);
    EXPECT_EQ(panel->alpha(), 255);
    panel->SetBackgroundLength(-1.0f);
    EXPECT_EQ(panel->alpha(), 0);
}

TEST_F(RadialPanelTest, AHiddenOptionTakesNoTouchesUntilShown) {
    Build(4);
    // Option 0 stands here, but the panel has not been shown yet. The later taps at (80, 0) aim at
    // option 1, first while it is open and then after it has folded away, so the count stays at 1.
    Tap(0.0f, 80.0f);
    EXPECT_TRUE(clicked.empty());
    panel->Show(0.0f);
    Run(1.0f);
    Tap(80.0f, 0.0f);
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], 1);
    panel->Hide();
    Run(0.5f);
    Tap(80.0f, 0.0f);
    EXPECT_EQ(clicked.size(), 1u);
}

TEST(RadialRing, AFullRingHasTwoFringesAndAPartialOneOne) {
    // The fringe adds vertices along each outline: a full ring fringes both circles, a partial one its outline.
    auto full = RadialPanel::CreateCircleGeometry(115.0f, 45.0f, RadialPanel::TwoPi, RadialPanel::StartAngle);
    // The radii 115 and 45 are 80 + 35 and 80 - 35, from the two numbers Build gives its panel.
    auto half = RadialPanel::CreateCircleGeometry(115.0f, 45.0f, 3.14159f, RadialPanel::StartAngle);
    ASSERT_TRUE(full && half);
    EXPECT_GT(full->VertexCount(), half->VertexCount());
    EXPECT_GT(half->VertexCount(), 0);
}

} // namespace
