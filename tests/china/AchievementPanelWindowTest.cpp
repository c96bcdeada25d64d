// The edition's achievement panel in a window, walked with SDL's mouse and key events: from the home screen the
// achievements button flies to the grid, an icon opens its detail, a mode selector switches it, and the back key
// returns to the grid and then home.

#include "FakePublisherPlugin.h"
#include "ImageCompare.h"
#include "menus/MenuWindowTest.h"
#include "china/AchievementController.h"
#include "china/AchievementScreens.h"
#include "china/AchievementView.h"
#include "china/InteractiveManager.h"
#include "menus/HomeScreen.h"
#include "ui/HitboxButton.h"
#include "ui/LabelButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class AchievementPanelWindowTest : public MenuWindowTest {
protected:
    void Walk(int windowWidth, int windowHeight, const char* gridImage, const char* detailImage) {
        plugin = std::make_shared<FakePublisherPlugin>();
        AppWindowOptions options;
        options.width = windowWidth;
        options.height = windowHeight;
        options.city.clear();
        StartApp(options);
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // The publisher's plug-in the application bound is replaced by a recording one.
        InteractiveManager::Reset();
        previousBinder = InteractiveManager::InstallPluginBinder([this] { return plugin; });
        Profile::Instance().SetIsSkippingTransitions(false);
        Profile::Instance().SetHasPlayedTutorial(true);
        ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 1200));
        Frames(20);

        auto* home = dynamic_cast<HomeScreen*>(GetMenu().CurrentScreen());
        ASSERT_NE(home, nullptr);
        LabelButton* achievements = home->AchieveButton();
        ASSERT_TRUE(achievements && achievements->isVisible());
        plugin->calls.clear();
        Click(Centre(*achievements, achievements->Dimensions()), 1, 2);
        Frames(2);
        EXPECT_EQ(GetMenu().Option(), MenuOption::AchievementSystem);
        EXPECT_TRUE(AchievementView::Instance().IsOpen());
        ASSERT_FALSE(plugin->calls.empty());
        EXPECT_EQ(plugin->calls[0].rfind("TDAction(newAchieve_click", 0) == 0 ||
                      plugin->calls[0].rfind("TDAction(achieve_click", 0) == 0,
                  true)
            << plugin->calls[0];
        ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::AchievementSystem); }, 1200));
        Frames(20);
        EXPECT_FALSE(V_InfoPanel::Instance().IsOpen());
        auto* grid = dynamic_cast<AchievementSystemScreen*>(GetMenu().CurrentScreen());
        ASSERT_NE(grid, nullptr);
        EXPECT_MATCHES_STORED_IMAGE(Capture(), gridImage);

        // The third icon is the counted one (the grid's order: score lists, the tutorial, the counted ones...).
        HitboxButton* icon = grid->IconButton(2);
        ASSERT_NE(icon, nullptr);
        Click(Centre(*icon, Rect(-20.0f, -20.0f, 40.0f, 40.0f)), 1, 2);
        ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::AchieveInfoPanel); }, 1200));
        Frames(20);
        EXPECT_FALSE(AchievementView::Instance().IsOpen());
        V_InfoPanel& panel = V_InfoPanel::Instance();
        EXPECT_TRUE(panel.IsOpen());
        EXPECT_EQ(panel.message.achieveTitleText, "探索者");
        auto* detail = dynamic_cast<AchieveInfoPanelScreen*>(GetMenu().CurrentScreen());
        ASSERT_NE(detail, nullptr);

        // The all-modes selector (the fifth) switches the progress line to the modes reached.
        HitboxButton* all = detail->SelectorButton(4);
        ASSERT_TRUE(all && all->isVisible());
        plugin->calls.clear();
        Click(Centre(*all, Rect(-10.0f, -10.0f, 20.0f, 20.0f)), 1, 2);
        Frames(30);
        EXPECT_EQ(panel.message.progressText.substr(1), "/4");
        EXPECT_EQ(panel.allModeSelector.color, AchievementColors::AllModes);
        ASSERT_EQ(plugin->calls.size(), 1u);
        EXPECT_NE(plugin->calls[0].find("achieveInfo_mode_click"), std::string::npos);
        EXPECT_MATCHES_STORED_IMAGE(Capture(), detailImage);

        Key(SDLK_ESCAPE);
        ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::AchievementSystem); }, 1200));
        Frames(5);
        EXPECT_TRUE(AchievementView::Instance().IsOpen());
        EXPECT_FALSE(V_InfoPanel::Instance().IsOpen());
        Key(SDLK_ESCAPE);
        ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 1200));
        Frames(5);
        EXPECT_FALSE(AchievementView::Instance().IsOpen());
    }
    void TearDown() override {
        // The application's own binder goes back before the application, which then puts back what it replaced.
        if (previousBinder) {
            InteractiveManager::Reset();
            InteractiveManager::InstallPluginBinder(std::move(previousBinder));
        }
        MenuWindowTest::TearDown();
    }
    std::shared_ptr<FakePublisherPlugin> plugin;
    InteractiveManager::PluginBinder previousBinder;
};

TEST_F(AchievementPanelWindowTest, HomeToTheGridToADetailAndItsModesAndBackAtSixteenByNine) {
    Walk(800, 450, "china_achievement_grid_16x9", "china_achievement_detail_16x9");
}

TEST_F(AchievementPanelWindowTest, HomeToTheGridToADetailAndItsModesAndBackAtFourByThree) {
    Walk(800, 600, "china_achievement_grid_4x3", "china_achievement_detail_4x3");
}

} // namespace
