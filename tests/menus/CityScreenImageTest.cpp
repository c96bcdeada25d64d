// The city screen, the mode screen and the profile cards drawn for real on an offscreen OpenGL ES 3 context and
// compared with the stored pictures tests/data/city_screen_*.png, mode_screen.png and profile_buttons.png
// (QUELMIR_UPDATE_IMAGES=1 rewrites them).

#include "CityDetailsTestSupport.h"
#include "ImageCompare.h"
#include "MenuTestSupport.h"
#include "content/AchievementDatabase.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "content/CityProfile.h"
#include "menus/CityScreen.h"
#include "menus/ModeScreen.h"
#include "save/AaProfileData.h"
#include "ui/CityScreenButton.h"
#include "ui/Frame.h"
#include "ui/Icon.h"
#include "ui/IconCircleButton.h"
#include "ui/LabelButton.h"
#include "ui/Panel.h"
#include "ui/ProfileButton.h"
#include "ui/Screen.h"

#include <gtest/gtest.h>

namespace {

class CityScreenImageTest : public DrawnMenuTest {
protected:
    // The screen of `option`, reached without a flight and settled.
    void ShowAt(MenuOption option) {
        StartMenu(true);
        // The flight home has ended.
        ASSERT_TRUE(FramesUntil(
            [&] { return GetMenu()->Option() == MenuOption::Home && !GetMenu()->HomeScreen()->GetFrame().IsLocked(); },
            1200));
        Profile::Instance().SetGameMode(GameMode::CLASSIC);
        GetMenu()->SetOption(option, false, true);
        Frames(60);
    }
};

// A bare overlay screen to show widgets on their own.
class Showcase : public UI::Screen {
public:
    using UI::Screen::Screen;
};

} // namespace

TEST_F(CityScreenImageTest, LondonInFocusBesideTheLockedParis) {
    ShowAt(MenuOption::City);
    auto* screen = dynamic_cast<CityScreen*>(GetMenu()->GetScreen(MenuOption::City));
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->Selection()->Id(), "london");
    EXPECT_MATCHES_STORED_IMAGE(Draw(), "city_screen_london");
}

TEST_F(CityScreenImageTest, TheLockedParisInFocusTellsWhatUnlocksIt) {
    ShowAt(MenuOption::City);
    auto* screen = dynamic_cast<CityScreen*>(GetMenu()->GetScreen(MenuOption::City));
    ASSERT_NE(screen, nullptr);
    screen->SelectCity(*CityDatabase::Instance().Item("paris"), false);
    Frames(30);
    // One frame, written and compared (the unlock line is still fading in).
    const PngImage drawn = Draw();
    EXPECT_MATCHES_STORED_IMAGE(drawn, "city_screen_paris_locked");
}

// On the service-less platform, which has user-made cities: their button at the top right.
TEST_F(CityScreenImageTest, TheCustomCitiesButtonWhereThePlatformHasThem) {
    ScopedEnvironment platform("QUELMIR_PLATFORM", "drmfree");
    ShowAt(MenuOption::City);
    auto* screen = dynamic_cast<CityScreen*>(GetMenu()->GetScreen(MenuOption::City));
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->UgcButton(), nullptr);
    ASSERT_EQ(screen->UgcButton()->Alpha(), 255);
    EXPECT_MATCHES_STORED_IMAGE(Draw(), "city_screen_ugc_button");
}

// With a leaderboard and an achievement screen in the menu and an achievement tied to London: both buttons beside
// the score, left to right and, in Arabic, right to left.
class CityScreenDetailsImageTest : public CityScreenImageTest {
protected:
    void ShowLondon() {
        AchievementDatabase::Instance().Add(AchievementDefinition("thames_crossings", "london"));
        ShowAt(MenuOption::City);
        auto* screen = dynamic_cast<CityScreen*>(GetMenu()->GetScreen(MenuOption::City));
        ASSERT_NE(screen, nullptr);
        Profile::Instance().GetCityProfile("london").GetStatistics(GameMode::CLASSIC).SetMaxTrips(1234);
        GetMenu()->HandleProfileChanged();
        Frames(2);
        ASSERT_TRUE(screen->AchievementButton()->isVisible());
        ASSERT_TRUE(screen->IsLeaderboardButtonInInfoPanel());
    }
    DetailSlots slots;
};

TEST_F(CityScreenDetailsImageTest, TheScoreWithItsLeaderboardAndAchievementButtons) {
    ShowLondon();
    EXPECT_MATCHES_STORED_IMAGE(Draw(), "city_screen_score_buttons");
}

TEST_F(CityScreenDetailsImageTest, RightToLeftTheScoreHangsFromTheRightAndTheButtonsStandLeft) {
    ShowLondon();
    UseLocaleForTest("ar");
    Frames(2);
    EXPECT_MATCHES_STORED_IMAGE(Draw(), "city_screen_right_to_left");
}

TEST_F(CityScreenImageTest, TheModeScreen) {
    ShowAt(MenuOption::City);
    GetMenu()->SetOption(MenuOption::Mode, false, true);
    Frames(60);
    EXPECT_MATCHES_STORED_IMAGE(Draw(), "mode_screen");
}

TEST_F(CityScreenImageTest, AProfileCardAndTheCardThatMakesOne) {
    StartOnABareStage();
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    const Theme* theme = GetMenu()->GetTheme();
    Showcase showcase(theme);
    showcase.AddToUI();
    showcase.SetIsVisible(true);
    auto profile = std::make_shared<AaProfileData>("test-profile");
    profile->SetProfileIcon(AssetType::Locomotive);
    profile->SetProfileColorIndex(2);
    Panel panel(theme, -1.0f, true, nullptr);
    ProfileButton* card = panel.AddProfileButton(profile, {});
    CreateProfileButton* create = panel.AddCreateProfileButton({});
    ASSERT_NE(card, nullptr);
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(card->AaProfile(), profile);
    EXPECT_FALSE(card->ActiveIcon().isVisible()) << "the tick never shows";
    card->SetPosition(-330.0f, 80.0f);
    create->SetPosition(30.0f, 80.0f);
    panel.Build(0.0f, 0.0f);
    showcase.GetFrame().AddPanel(panel, Vector2(0.0f, 0.0f));
    showcase.GetFrame().SetScale(0.6f);
    Frames(2);
    EXPECT_MATCHES_STORED_IMAGE(Draw(), "profile_buttons");
    showcase.GetFrame().RemovePanel(panel, true);
    showcase.Release();
    panel.Release();
}
