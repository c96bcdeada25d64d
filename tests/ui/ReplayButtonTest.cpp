// The replay button's live dot: its colour along the pulse, a pulse finishing its second, and the snap.

#include "ui/ReplayButton.h"

#include "UiTestSupport.h"
#include "content/UIConstants.h"
#include "framework/FInstancedGeoSprite.h"
#include "ui/Icon.h"

#include <gtest/gtest.h>

namespace {

class ReplayButtonTest : public UiTest {};

TEST_F(ReplayButtonTest, TheReplayButtonsDotPulsesWhileLiveAndSnapsToDark) {
    ReplayButton button(
        nullptr, std::make_unique<Icon>(nullptr, Icon::Type::MOVIE, UI::Constants::PERSISTENT_WHITE, false, 40.0f, 1),
        UI::Constants::BLUE, 0.0f, 0.5f, nullptr);
    // The button is widened for the dot by 0.6 of its height.
    LabelButton plain(
        nullptr, std::make_unique<Icon>(nullptr, Icon::Type::MOVIE, UI::Constants::PERSISTENT_WHITE, false, 40.0f, 1),
        UI::Constants::BLUE, nullptr, 0.0f, 0.5f, nullptr, 1);
    EXPECT_FLOAT_EQ(button.Dimensions().width, plain.Dimensions().width + 0.6f * plain.Dimensions().height);
    EXPECT_FLOAT_EQ(button.LiveDot().x(), -button.Dimensions().width / 2.0f + 0.38f * button.Dimensions().height);
    // At 0.25 half way between the colours, at 0.5 fully red.
    button.SetLiveColor(0.25f);
    const Color32 half = button.LiveDot().color();
    EXPECT_NEAR(half.r, (255 + 54) / 2, 1);
    EXPECT_NEAR(half.g, (86 + 50) / 2, 1);
    button.SetLiveColor(0.5f);
    EXPECT_EQ(button.LiveDot().color(), ReplayButton::recordingColor);
    button.SetLiveColor(0.0f);

    button.SetIsLive(true);
    ASSERT_TRUE(button.IsPulsing());
    for (int i = 0; i < 30; ++i) {
        TweenManager::Instance().Update(1.0f / 60.0f);
    }
    // Off in the middle of a pulse: the pulse finishes its second and no new one
    // starts.
    button.SetIsLive(false);
    EXPECT_TRUE(button.IsPulsing());
    for (int i = 0; i < 40; ++i) {
        TweenManager::Instance().Update(1.0f / 60.0f);
    }
    EXPECT_FALSE(button.IsPulsing());
    EXPECT_EQ(button.LiveDot().color(), ReplayButton::deadColor);

    button.SetIsLive(true);
    TweenManager::Instance().Update(0.3f);
    button.SetIsLive(false);
    button.Snap();
    EXPECT_FALSE(button.IsPulsing());
    EXPECT_EQ(button.LiveDot().color(), ReplayButton::deadColor);
    EXPECT_EQ(button.LiveColor(), 0.0f);
}

} // namespace
