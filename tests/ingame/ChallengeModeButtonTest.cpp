// The challenge button's colour by the challenge's state, in both palettes, and its radius.

#include "ingame/ChallengeModeButton.h"
#include "../ui/UiTestSupport.h"
#include "content/UIConstants.h"
#include "save/Profile.h"

#include <gtest/gtest.h>

namespace {
// Gives these tests a suite name of their own on top of UiTest's setup.
class ChallengeModeButtonTest : public UiTest {};
} // namespace

TEST_F(ChallengeModeButtonTest, ColoursItsStateInThePaletteTheProfileAsksFor) {
    using UI::Constants;
    struct Case {
        BreachState state;
        bool colorblind;
        CircadianColor color;
    };
    // The rows run in order on one button, so each also checks that the colour left by the row
    // before is replaced. The last row casts a bare number to the state and expects white.
    const Case cases[] = {
        {BreachState::NotInBreach, false, Constants::ACHIEVEMENT_COLORBLIND_GREEN},
        {BreachState::NotInBreach, true, Constants::ACHIEVEMENT_GREEN},
        {BreachState::PausedInBreach, false, Constants::ACHIEVEMENT_YELLOW},
        {BreachState::PausedInBreach, true, Constants::ACHIEVEMENT_COLORBLIND_YELLOW},
        {BreachState::Abandoned, false, Constants::ERROR_RED},
        {BreachState::Abandoned, true, Constants::COLORBLIND_ERROR_RED},
        {BreachState::None, false, Constants::ACHIEVEMENT_BLUE},
        {BreachState::None, true, Constants::ACHIEVEMENT_BLUE},
        {static_cast<BreachState>(7), false, Constants::WHITE},
    };
    // Declared before the button that is given its address, so it is destroyed after it.
    ButtonContext context;
    ChallengeModeButton button(nullptr, &context);
    // The colour is already set on construction, before any state has been passed in.
    EXPECT_EQ(button.Color(), Constants::ACHIEVEMENT_COLORBLIND_GREEN.GetColor(nullptr));
    for (const Case& c : cases) {
        // The palette is set before the state update, so the colour is checked with the row's
        // profile setting already in place.
        Profile::Instance().SetIsColorblindModeOn(c.colorblind);
        button.UpdateAchievementState(c.state);
        EXPECT_EQ(button.Color(), c.color.GetColor(nullptr))
            << static_cast<int>(c.state) << (c.colorblind ? " colour-blind" : "");
    }
    // 19 at rest, 21 under the pointer, 0 (unseen) while inactive; it sits 82.8 right of the back button.
    EXPECT_FLOAT_EQ(button.Radius(), ChallengeModeButton::RADIUS);
    button.HandleOverChanged(true);
    EXPECT_FLOAT_EQ(button.Radius(), ChallengeModeButton::OVER_RADIUS);
    // The pointer is still over the button here, so this also shows that being inactive overrides
    // the larger hover radius.
    button.SetIsActive(false);
    EXPECT_FLOAT_EQ(button.Radius(), 0.0f);
    EXPECT_FLOAT_EQ(button.x(), 82.8f);
    EXPECT_TRUE(button.IsHighPriority());
}
