// The bubble at the sandbox's edit switch in the application's own london sandbox game (the real host, SDL's
// offscreen driver and GL window, the mouse as a desktop sends it): eight seconds into a first sandbox game it
// grows north-east from beside the switch (tests/data/tip_sandbox_edit_button.png; QUELMIR_UPDATE_IMAGES=1 writes
// it anew), and the first use of the switch hides it and marks it seen, so that the next sandbox game shows none.

#include "ImageCompare.h"
#include "SeededRandom.h"
#include "TestSupport.h"
#include "WindowTestHost.h"
#include "ingame/AnchoredMessage.h"
#include "ingame/HudScreen.h"
#include "ingame/TipGestures.h"
#include "ingame/TipSystem.h"
#include "save/Profile.h"
#include "simulation/Game.h"
#include "ui/Frame.h"
#include "ui/SliderCheckbox.h"

#include <cstdlib>

namespace {

class SandboxEditButtonTipWindowTest : public AppWindowTest {
protected:
    void SetUp() override {
        StartSandboxGame();
        if (!host || HasFatalFailure()) {
            return;
        }
        ASSERT_NE(Bubble(), nullptr);
    }
    TipSystem& Tips() const { return *dynamic_cast<TipSystem*>(game->Tips()); }
    AnchoredMessage* Bubble() const { return Tips().SandboxEditButtonBubble(); }
    HudScreen& Hud() const { return *HudScreen::Of(*game); }

    SeededRandom seeded{7}; // the same city in the picture whatever ran before
};

} // namespace

TEST_F(SandboxEditButtonTipWindowTest, EightSecondsInTheBubbleStandsBesideTheSwitchUntilTheSwitchIsUsed) {
    if (!host) {
        GTEST_SKIP();
    }
    ASSERT_TRUE(Profile::Instance().IsTipRequired(SandboxEditButtonTip::Type));
    Seconds(7.5f);
    EXPECT_FALSE(Bubble()->IsVisible());
    Seconds(1.0f);
    ASSERT_TRUE(Bubble()->IsVisible());
    EXPECT_EQ(Bubble()->GetStringId(), StringId::SANDBOX_EDIT_BUTTON_TIP);
    EXPECT_EQ(Bubble()->TextDirection(), CardinalDirection::NORTHEAST);
    const Vector2 beside = Tips().ScreenToCity(Hud().GetFrame().LocalToGlobal(Hud().SandboxEditButtonTipPosition()));
    EXPECT_LT(Vector2::Distance(Bubble()->GetPosition(), beside), 1.0f);
    // Grown and its text faded in.
    Seconds(2.5f);
    const PngImage picture = Capture();
    if (std::getenv("QUELMIR_UPDATE_IMAGES")) {
        EXPECT_TRUE(picture.Write((TestSourceRoot() / "tests" / "data" / "tip_sandbox_edit_button.png").string()));
    } else {
        EXPECT_MATCHES_STORED_IMAGE(picture, "tip_sandbox_edit_button");
    }

    // The player switches the editor on: the bubble goes and is not wanted again.
    ASSERT_NE(Hud().EditModeToggle(), nullptr);
    Click(Of(*Hud().EditModeToggle()), 2, 2);
    EXPECT_TRUE(game->IsEditModeActive());
    EXPECT_FALSE(Bubble()->IsVisible());
    EXPECT_FALSE(Profile::Instance().IsTipRequired(SandboxEditButtonTip::Type));
    Seconds(10.0f);
    EXPECT_FALSE(Bubble()->IsVisible());
}
