/*
 * Checks that the mode screen, the profile and the description text stay in step. A mode can be
 * chosen by a click on its button or set in the profile directly, and either way the button is
 * selected and its text shown. A pointer over a button changes the text alone, and the chosen
 * mode's text returns when it leaves. The last test moves between screens through the menu and
 * counts the profile's saves.
 */
#include "menus/ModeScreen.h"
#include "MenuTestSupport.h"
#include "TestSupport.h"
#include "app/Main.h"
#include "app/MainTestSupport.h"
#include "engine/Engine.h"
#include "menus/Menu.h"
#include "menus/MenuController.h"
#include "save/Profile.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include <gtest/gtest.h>

namespace {

class ModeScreenTest : public HeadlessMenuTest {
protected:
    // The screen belongs to the menu, so it can be looked up only after the base SetUp has started
    // the application.
    void SetUp() override {
        HeadlessMenuTest::SetUp();
        screen = dynamic_cast<ModeScreen*>(menu->GetScreen(MenuOption::Mode));
        ASSERT_NE(screen, nullptr);
    }
    StringKey Shown() const { return screen->Description()->GetStringKey(); }
    // Hides the base fixture's `screen`, the display the application runs on, which the base SetUp
    // still uses.
    ModeScreen* screen = nullptr;
};

} // namespace

TEST_F(ModeScreenTest, ChoosingAModeStoresItAtOnceAndDescribesIt) {
    const struct {
        GameMode mode;
        StringId description;
    } cases[] = {{GameMode::ZEN, StringId::ZEN_DESCRIPTION},
                 {GameMode::EXTREME, StringId::EXTREME_DESCRIPTION},
                 {GameMode::SANDBOX, StringId::SANDBOX_DESCRIPTION},
                 {GameMode::CLASSIC, StringId::CLASSIC_DESCRIPTION}};
    // CLASSIC comes last, so its click is a real change from SANDBOX.
    for (const auto& c : cases) {
        screen->GetModeButton(c.mode)->Click();
        EXPECT_EQ(Profile::Instance().GetGameMode(), c.mode);
        EXPECT_TRUE(screen->GetModeButton(c.mode)->IsSelected());
        EXPECT_EQ(Shown().Id(), c.description);
    }
}

TEST_F(ModeScreenTest, HoverDescribesTheModeUnderThePointerWithoutChoosingIt) {
    screen->GetModeButton(GameMode::CLASSIC)->Click();
    UI::Button* zen = screen->GetModeButton(GameMode::ZEN);
    zen->SetIsOver(true);
    // Called by hand because no frame runs here to notice the pointer.
    screen->UpdateDescription();
    EXPECT_EQ(Shown().Id(), StringId::ZEN_DESCRIPTION);
    EXPECT_EQ(Profile::Instance().GetGameMode(), GameMode::CLASSIC);
    zen->SetIsOver(false);
    screen->UpdateDescription();
    EXPECT_EQ(Shown().Id(), StringId::CLASSIC_DESCRIPTION);
}

TEST_F(ModeScreenTest, AModeChangedElsewhereSelectsItsButton) {
    Profile::Instance().SetGameMode(GameMode::EXTREME);
    // No click and no frame lie between, so the screen has to follow the profile's change by
    // itself.
    EXPECT_TRUE(screen->GetModeButton(GameMode::EXTREME)->IsSelected());
    EXPECT_FALSE(screen->GetModeButton(GameMode::CLASSIC)->IsSelected());
    EXPECT_EQ(Shown().Id(), StringId::EXTREME_DESCRIPTION);
}

TEST_F(ModeScreenTest, LeavingSavesTheProfileAndTheScreenStandsTurnedBesideTheCityScreen) {
    MenuScreen* previous = menu->GetScreen(MenuOption::Home);
    ASSERT_NE(previous, nullptr);
    menu->SetOption(MenuOption::Mode, false, true);
    EXPECT_FLOAT_EQ(screen->Rotation(), previous->Rotation() + 45.0f);
    EXPECT_EQ(screen->GetBackOption(), MenuOption::City);
    EXPECT_EQ(screen->GetColorIndexForMode(GameMode::CLASSIC), 0);
    EXPECT_EQ(screen->GetColorIndexForMode(GameMode::ZEN), static_cast<int>(GameMode::ZEN));
    // Read after the mode screen is entered, so that only the save made on leaving it is counted,
    // and exactly one is expected.
    const int localBefore = Profile::Instance().SaveCount();
    menu->SetOption(MenuOption::Home, false, true);
    EXPECT_EQ(Profile::Instance().SaveCount(), localBefore + 1);
}
