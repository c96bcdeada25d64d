// The daily challenge screen: what it shows in each state of the service (pictures of the city, the mode and the
// time left in hours and in minutes, and of a city this installation lacks), and the road a player walks with
// SDL's mouse from home through the screen into the day's game, the nickname asked on the way.

#include "online/DailyChallengeScreen.h"

#include "ImageCompare.h"
#include "WindowTestHost.h"
#include "china/InteractiveManager.h"
#include "menus/HomeScreen.h"
#include "menus/MenuController.h"
#include "menus/NicknamePromptScreen.h"
#include "online/DailyChallenge.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Randomator.h"
#include "text/LocaleDatabase.h"
#include "ui/IconCircleButton.h"
#include "ui/Label.h"
#include "ui/LabelButton.h"

#include "../menus/MenuTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// 2017-07-13 12:00 UTC: the local generator's London in EXTREME, twelve hours left.
constexpr std::int64_t July13Noon = 1499904000 + 12 * 3600;
constexpr std::int64_t July13Midnight = 1499990400;

class DailyChallengeScreenTest : public DrawnMenuTest {
protected:
    void SetUp() override { DailyChallenge::Instance().SetClock([this] { return now; }); }
    void TearDown() override {
        DrawnMenuTest::TearDown();
        DailyChallenge::Instance().Reset();
    }
    DailyChallengeScreen* ToDaily() {
        StartMenu(true);
        if (IsSkipped() || HasFatalFailure()) {
            return nullptr;
        }
        EXPECT_TRUE(FramesUntil([&] { return GetMenu()->Option() == MenuOption::Home; }, 1200));
        GetMenu()->SetOption(MenuOption::DailyChallenge);
        auto* screen = dynamic_cast<DailyChallengeScreen*>(GetMenu()->GetScreen(MenuOption::DailyChallenge));
        EXPECT_NE(screen, nullptr);
        EXPECT_TRUE(FramesUntil(
            [&] { return GetMenu()->Option() == MenuOption::DailyChallenge && !screen->GetFrame().IsLocked(); },
            1200));
        Frames(30);
        return screen;
    }
    std::int64_t now = July13Noon;
};

TEST(DailyChallengeScreenTime, MinutesLeftAreWholeAndClamped) {
    const struct {
        std::int64_t seconds;
        int minutes;
    } cases[] = {{59, 1}, {0, 1}, {119, 1}, {7200, 120}, {86399, 1439}, {90000, 1440}};
    for (const auto& c : cases) {
        EXPECT_EQ(DailyChallengeScreen::MinutesLeft(c.seconds), c.minutes) << c.seconds;
    }
}

TEST_F(DailyChallengeScreenTest, ShowsTodaysCityModeAndTimeLeft) {
    DailyChallengeScreen* screen = ToDaily();
    if (!screen) {
        return;
    }
    DailyChallenge& challenge = DailyChallenge::Instance();
    ASSERT_EQ(challenge.State(), DailyChallengeState::NotYetPlayed) << "generated on the device: no host is set";
    EXPECT_EQ(challenge.CityId(), "london");
    EXPECT_EQ(screen->CityLabel()->GetText(), "伦敦");
    EXPECT_EQ(screen->ModeLabel()->GetText(), LocaleDatabase::Instance().CurrentLocale()->GetString(StringId::EXTREME).Text());
    EXPECT_EQ(screen->TimeLeftLabel()->GetText(),
              LocaleDatabase::Instance().CurrentLocale()->GetString(LocaleDatabase::Instance().CurrentLocale()->FormatMinutes(720)).Text());
    EXPECT_TRUE(screen->PlayButton()->IsEnabled());
    EXPECT_FALSE(screen->HasLoadingIndicator());
    EXPECT_FALSE(screen->UnavailableMessage()->isVisible());
    EXPECT_EQ(screen->PlayButton()->GetLabel()->GetText(),
              LocaleDatabase::Instance().CurrentLocale()->GetString(StringId::DAILY_CHALLENGE_COMPETE).Text());
    EXPECT_EQ(screen->TimeLeftLabel()->GetText(), "12小时");
    {
        const PngImage drawn = Draw();
        EXPECT_MATCHES_STORED_IMAGE(drawn, "daily_challenge_hours");
    }

}

TEST_F(DailyChallengeScreenTest, AMinuteLeftAndAReplayOnceItIsPlayed) {
    DailyChallengeScreen* screen = ToDaily();
    if (!screen) {
        return;
    }
    DailyChallenge& challenge = DailyChallenge::Instance();
    // 59 seconds before midnight: a minute left.
    now = July13Midnight - 59;
    screen->UpdateTimeLeft();
    EXPECT_EQ(screen->TimeLeftLabel()->GetText(),
              LocaleDatabase::Instance().CurrentLocale()->GetString(LocaleDatabase::Instance().CurrentLocale()->FormatMinutes(1)).Text());
    {
        const PngImage drawn = Draw();
        EXPECT_MATCHES_STORED_IMAGE(drawn, "daily_challenge_minutes");
    }

    // Played: the button offers a replay.
    challenge.SubmitScore(31, 4, challenge.GetCurrentLeaderboard(), true);
    EXPECT_EQ(screen->PlayButton()->GetLabel()->GetText(),
              LocaleDatabase::Instance().CurrentLocale()->GetString(StringId::DAILY_CHALLENGE_REPLAY).Text());
    EXPECT_TRUE(screen->PlayButton()->IsEnabled());
}

TEST_F(DailyChallengeScreenTest, FollowsTheServicesStates) {
    DailyChallengeScreen* screen = ToDaily();
    if (!screen) {
        return;
    }
    DailyChallenge& challenge = DailyChallenge::Instance();
    const std::string week = R"(["a","b","c","d","e","f","g"])";
    // A city this installation lacks: the document's name, the update message, no play.
    ASSERT_TRUE(challenge.ProcessChallengeString(
        R"({"day": 3, "seed": 1, "mode": 0, "expiry": 1499990400, "leaderboard": )" + week + R"(, "challengeIds": )" +
            week + R"(, "city": {"id": "atlantis", "name": {"zh_CN": "亚特兰蒂斯"}}})",
        0));
    EXPECT_EQ(screen->CityLabel()->GetText(), "亚特兰蒂斯");
    EXPECT_TRUE(screen->UpdateMessage()->isVisible());
    EXPECT_FALSE(screen->UnavailableMessage()->isVisible());
    EXPECT_FALSE(screen->PlayButton()->IsEnabled());
    EXPECT_FALSE(screen->LeaderboardButton()->isVisible());
    {
        const PngImage drawn = Draw();
        EXPECT_MATCHES_STORED_IMAGE(drawn, "daily_challenge_unknown_city");
    }

    // A document that cannot be used: unavailable, the message, no play.
    EXPECT_FALSE(challenge.ProcessChallengeString("{}", 0));
    EXPECT_TRUE(screen->UnavailableMessage()->isVisible());
    EXPECT_FALSE(screen->UpdateMessage()->isVisible());
    EXPECT_FALSE(screen->PlayButton()->IsEnabled());
    // Entering the screen again retries: with no host the challenge is generated again.
    screen->HandleTransitionIn(nullptr);
    EXPECT_TRUE(challenge.IsChallengeLoaded());
    // Today's board is asked for (no leaderboard host here: that fails at once and the challenge is playable).
    ASSERT_TRUE(FramesUntil([&] { return challenge.State() == DailyChallengeState::NotYetPlayed; }, 60));
    EXPECT_FALSE(screen->UnavailableMessage()->isVisible());
    EXPECT_TRUE(screen->PlayButton()->IsEnabled());
    EXPECT_EQ(screen->CityLabel()->GetText(), "伦敦");
}

// The real host, walked with SDL's mouse.
class DailyChallengeWindowTest : public AppWindowTest {
protected:
    void SetUp() override {
        DailyChallenge::Instance().SetClock([] { return July13Noon; });
        AppWindowOptions options;
        options.width = 800;
        options.height = 480;
        options.city.clear(); // the menu
        StartApp(options);
        if (!main) {
            return;
        }
        Profile::Instance().SetIsSkippingTransitions(false);
        Profile::Instance().SetHasPlayedTutorial(true);
    }
    void TearDown() override {
        AppWindowTest::TearDown();
        DailyChallenge::Instance().Reset();
    }
    Menu* GetMenu() {
        auto* controller = dynamic_cast<MenuController*>(main->Controller());
        return controller ? controller->GetMenu() : nullptr;
    }
    bool Reached(MenuOption option) {
        Menu* menu = GetMenu();
        return menu && menu->Option() == option && menu->CurrentScreen() &&
               !menu->CurrentScreen()->GetFrame().IsLocked();
    }
    void Click(LabelButton& button) {
        AppWindowTest::Click(Centre(button, button.Dimensions()), 1, 2);
        Motion({2, 2});
        Frames(1);
    }
};

TEST_F(DailyChallengeWindowTest, FromHomeThroughTheDailyChallengeIntoTheDaysGame) {
    if (!main) {
        return;
    }
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 900));
    Frames(10);
    auto* home = dynamic_cast<HomeScreen*>(GetMenu()->HomeScreen());
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(home->DailyChallengeButton()->isVisible()) << "the daily entry shows once its screen exists";
    Click(*home->DailyChallengeButton());
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::DailyChallenge); }, 600));
    Frames(10);
    auto* screen = dynamic_cast<DailyChallengeScreen*>(GetMenu()->CurrentScreen());
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->PlayButton()->IsEnabled());
    // The week's leaderboards, and back.
    ASSERT_TRUE(screen->LeaderboardButton()->isVisible());
    // No nickname yet: the game's own prompt asks for one first; once the player gives it, the week shows.
    EXPECT_EQ(InteractiveManager::Instance().GetNikeName(), InteractiveManager::NoNickname);
    AppWindowTest::Click(Of(*screen->LeaderboardButton()), 1, 2);
    ASSERT_TRUE(FramesUntil([&] { return main->NicknamePrompt() != nullptr; }, 60));
    NicknamePromptScreen* prompt = main->NicknamePrompt();
    ASSERT_TRUE(FramesUntil([&] { return prompt->Keyboard()->IsVisible() && !prompt->GetFrame().IsLocked(); }, 120));
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    std::strncpy(typed.text.text, "Ada", sizeof(typed.text.text) - 1);
    Push(typed);
    Frames(1);
    Key(SDLK_RETURN);
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::DailyChallengeLeaderboard); }, 600));
    EXPECT_EQ(InteractiveManager::Instance().GetNikeName(), "Ada");
    Key(SDLK_ESCAPE);
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::DailyChallenge); }, 600));
    Frames(10);
    // The name is kept: the day's game starts with no second question.
    Click(*screen->PlayButton());
    ASSERT_TRUE(FramesUntil([&] { return main->CurrentGame() != nullptr; }, 900));
    Game* daily = main->CurrentGame();
    EXPECT_TRUE(daily->IsDailyChallenge());
    EXPECT_EQ(daily->GetCity().Definition().Id(), "london");
    EXPECT_EQ(daily->Mode(), GameMode::EXTREME);
    EXPECT_EQ(daily->DailyChallengeExpiry(), July13Midnight);
    EXPECT_TRUE(daily->IsFirstDailyChallengeAttempt());
    EXPECT_TRUE((*log)->Contains("DailyChallengeScreen: Starting the daily game on london in EXTREME, seed " +
                                 std::to_string(DailyChallenge::Instance().Seed()) + "."));
}

} // namespace
