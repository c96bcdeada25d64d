// The edition's achievement panel in the real host, walked with SDL mouse and key events pushed between frames:
// the home screen's achievements button flies to the grid (which asks the statistics host, here a server of the
// test's own on 127.0.0.1, for the share of players passed), an icon opens its detail panel, a mode selector
// switches it, and Escape goes back to the grid and home. Pictures of the grid and of the detail panel before and
// after the switch are compared with the stored ones at 16:9 and at 4:3.

#include "ImageCompare.h"
#include "LoopbackHttpServer.h"
#include "menus/MenuWindowTest.h"
#include "china/AchievementController.h"
#include "china/AchievementScreens.h"
#include "china/AchievementView.h"
#include "menus/HomeScreen.h"
#include "ui/HitboxButton.h"
#include "ui/LabelButton.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// The statistics host setting for the fixture's lifetime, then put back.
class StatisticsHostSetting {
public:
    explicit StatisticsHostSetting(const std::string& value) {
        const char* was = std::getenv(AchievementController::StatisticsHostSetting);
        saved = was ? std::optional<std::string>(was) : std::nullopt;
        ::setenv(AchievementController::StatisticsHostSetting, value.c_str(), 1);
    }
    ~StatisticsHostSetting() {
        if (saved) {
            ::setenv(AchievementController::StatisticsHostSetting, saved->c_str(), 1);
        } else {
            ::unsetenv(AchievementController::StatisticsHostSetting);
        }
    }

private:
    std::optional<std::string> saved;
};

class AchievementPanelWindowTest : public MenuWindowTest {
protected:
    void ClickAt(SDL_Point at) {
        Click(at, 1, 2);
        Motion({2, 2});
        Frames(2);
    }
    static bool Contains(const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    void Walk(int windowWidth, int windowHeight, const std::string& suffix) {
        LoopbackHttpServer server(LoopbackHttpServer::Mode::Reply, 200, R"({"data":0.4567})");
        StatisticsHostSetting statisticsHost(server.BaseAddress());
        AppWindowOptions options;
        options.width = windowWidth;
        options.height = windowHeight;
        options.city.clear();
        StartApp(options);
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        Profile::Instance().SetIsSkippingTransitions(false);
        Profile::Instance().SetHasPlayedTutorial(true);
        ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 900));
        Frames(10);
        auto* home = dynamic_cast<HomeScreen*>(GetMenu().HomeScreen());
        ASSERT_NE(home, nullptr);
        LabelButton* achievements = home->AchieveButton();
        ASSERT_TRUE(achievements->isVisible());

        // The button flies to the grid, which asks for the share of players passed once, as it comes from home.
        ClickAt(Centre(*achievements, achievements->Dimensions()));
        ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::AchievementSystem); }, 600));
        ASSERT_TRUE(FramesUntil([&] { return AchievementView::Instance().surpassShown; }, 300));
        Frames(30);
        EXPECT_EQ(server.Requests().size(), 1u);
        const AchievementView& view = AchievementView::Instance();
        EXPECT_EQ(view.surpassText, "恭喜您超越45.67%的玩家，继续加油！");
        EXPECT_TRUE(view.IsOpen());
        EXPECT_EQ(view.achievementGetText,
                  std::to_string(AchievementController::Instance().localCompleteCount) + "/6");
        EXPECT_MATCHES_STORED_IMAGE(Capture(), "china_achievement_grid" + suffix);

        // The explorer's icon (third: score, tutorial, then the unlock counts) opens its detail.
        auto* grid = dynamic_cast<AchievementSystemScreen*>(GetMenu().GetScreen(MenuOption::AchievementSystem));
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(view.Icons().size(), 6u);
        ASSERT_EQ(view.Icons()[2]->Id(), "探索者");
        HitboxButton* icon = grid->IconButton(2);
        ASSERT_NE(icon, nullptr);
        const float half = AchievementSystemScreen::IconSize / 2.0f;
        ClickAt(Centre(*icon, Rect(-half, -half, 2.0f * half, 2.0f * half)));
        ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::AchieveInfoPanel); }, 600));
        Frames(30);
        EXPECT_FALSE(view.IsOpen()) << "the grid is hidden once the detail is reached";
        auto* detail = dynamic_cast<AchieveInfoPanelScreen*>(GetMenu().GetScreen(MenuOption::AchieveInfoPanel));
        ASSERT_NE(detail, nullptr);
        const std::vector<std::string> classic = detail->ShownTexts();
        EXPECT_TRUE(Contains(classic, "探索者"));
        EXPECT_TRUE(Contains(classic, "1/3")) << "london alone is open in classic";
        const V_InfoPanel& panel = V_InfoPanel::Instance();
        EXPECT_EQ(panel.classicModeSelector.color, AchievementColors::Classic);
        EXPECT_MATCHES_STORED_IMAGE(Capture(), "china_achievement_detail" + suffix);

        // The sandbox selector (fourth of the panel's list) switches the panel to that mode.
        HitboxButton* sandbox = detail->SelectorButton(3);
        ASSERT_NE(sandbox, nullptr);
        ClickAt(Centre(*sandbox, Rect(-30.0f, -30.0f, 60.0f, 60.0f)));
        Frames(20);
        EXPECT_EQ(panel.message.progressText, "3/3") << "every city is open in sandbox mode";
        EXPECT_EQ(panel.sandboxModeSelector.color, AchievementColors::Sandbox);
        EXPECT_EQ(panel.classicModeSelector.color, AchievementColors::SelectorAtRest);
        EXPECT_FLOAT_EQ(panel.sandboxModeSelector.scale, 1.2f);
        EXPECT_TRUE(Contains(detail->ShownTexts(), "3/3"));
        EXPECT_FALSE(Contains(detail->ShownTexts(), "1/3"));
        EXPECT_MATCHES_STORED_IMAGE(Capture(), "china_achievement_detail_sandbox" + suffix);

        // Back to the grid (no second request: it comes from the detail), then home.
        Key(SDLK_ESCAPE);
        ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::AchievementSystem); }, 600));
        Frames(10);
        EXPECT_TRUE(view.IsOpen());
        EXPECT_FALSE(panel.IsOpen());
        EXPECT_EQ(server.Requests().size(), 1u);
        Key(SDLK_ESCAPE);
        ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 600));
    }
};

} // namespace

TEST_F(AchievementPanelWindowTest, TheHomeButtonFliesToTheGridAnIconOpensItsDetailAndASelectorSwitchesIt) {
    Walk(854, 480, "");
}

TEST_F(AchievementPanelWindowTest, TheSameWalkAtFourThirds) {
    Walk(640, 480, "_4x3");
}
