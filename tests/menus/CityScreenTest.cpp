#include "menus/CityScreen.h"
#include "MenuTestSupport.h"
#include "TestSupport.h"
#include "app/Main.h"
#include "app/MainTestSupport.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "engine/Engine.h"
#include "menus/Menu.h"
#include "menus/MenuController.h"
#include "save/Profile.h"
#include "simulation/Game.h"
#include "ui/Label.h"
#include "ui/LabelButton.h"
#include <gtest/gtest.h>

namespace {

class CityScreenTest : public HeadlessMenuTest {
protected:
    void SetUp() override {
        HeadlessMenuTest::SetUp();
        screen = dynamic_cast<CityScreen*>(menu->GetScreen(MenuOption::City));
        ASSERT_NE(screen, nullptr);
    }
    CityScreen* screen = nullptr;
};

} // namespace

TEST_F(CityScreenTest, ListsTheEnabledCitiesAndLocksThoseWhoseAchievementIsNotDone) {
    ASSERT_FALSE(screen->Cities().empty());
    for (const CityDefinition* city : screen->Cities()) {
        EXPECT_FALSE(city->IsDisabled()) << city->Id();
    }
    ASSERT_NE(screen->Selection(), nullptr);
    EXPECT_EQ(screen->Selection()->Id(), "london");
    EXPECT_TRUE(screen->PlayButton()->IsEnabled());

    CityDefinition* paris = CityDatabase::Instance().Item("paris");
    ASSERT_NE(paris, nullptr);
    screen->SelectCity(*paris, false);
    EXPECT_EQ(screen->Selection(), paris);
    EXPECT_FALSE(screen->PlayButton()->IsEnabled());
    // Playing a locked city does nothing.
    screen->OnPlay();
    RunMainFrame(*main);
    RunMainFrame(*main);
    EXPECT_FALSE(main->IsInGame());

    Profile::Instance().CompleteAchievement(paris->RequiredAchievements()[0][0], false, false);
    screen->HandleProfileChanged();
    EXPECT_TRUE(screen->PlayButton()->IsEnabled());
}

TEST_F(CityScreenTest, PlayStartsTheSelectedCityInTheProfilesMode) {
    menu->SetOption(MenuOption::City, false, true);
    Profile::Instance().SetGameMode(GameMode::ZEN);
    screen->SelectCity(*CityDatabase::Instance().Item("london"), false);
    screen->OnPlay();
    for (int i = 0; i < 1200 && !main->IsInGame(); ++i) {
        RunMainFrame(*main);
    }
    ASSERT_TRUE(main->IsInGame());
    ASSERT_NE(main->CurrentGame(), nullptr);
    EXPECT_EQ(main->CurrentGame()->Mode(), GameMode::ZEN);
}
