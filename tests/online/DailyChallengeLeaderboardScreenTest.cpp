// The daily challenge's week screen: the day buttons in the locale's week order, coloured by today, the
// player's scores of the week beneath them (a stored result put on its board), and the panel of the chosen day.

#include "online/DailyChallengeLeaderboardScreen.h"

#include "ImageCompare.h"
#include "online/DailyChallenge.h"
#include "online/leaderboards/Leaderboard.h"
#include "online/leaderboards/LeaderboardPanel.h"
#include "text/LocaleDatabase.h"
#include "ui/Label.h"
#include "ui/LabelButton.h"

#include "../menus/MenuTestSupport.h"

#include <gtest/gtest.h>

namespace {

// 2017-07-13 12:00 UTC, a Thursday.
constexpr std::int64_t July13Noon = 1499904000 + 12 * 3600;

class DailyChallengeLeaderboardScreenTest : public DrawnMenuTest {
protected:
    void SetUp() override { DailyChallenge::Instance().SetClock([] { return July13Noon; }); }
    void TearDown() override {
        DrawnMenuTest::TearDown();
        DailyChallenge::Instance().Reset();
    }
    DailyChallengeLeaderboardScreen* ToWeek() {
        StartMenu(true);
        if (IsSkipped() || HasFatalFailure()) {
            return nullptr;
        }
        Profile::Instance().AddDailyChallengeResult("daily_2017-07-11", 250, 6);
        Profile::Instance().AddDailyChallengeResult("daily_2017-07-13", 1234, 9);
        EXPECT_TRUE(FramesUntil([&] { return GetMenu()->Option() == MenuOption::Home; }, 1200));
        // Today's board has been asked for; with no leaderboard host its download fails at once.
        EXPECT_TRUE(FramesUntil([&] { return DailyChallenge::Instance().CanPlay(); }, 60));
        // Through the daily challenge screen, as its leaderboard button leads (the camera's way runs there).
        GetMenu()->SetOption(MenuOption::DailyChallenge);
        EXPECT_TRUE(FramesUntil(
            [&] {
                return GetMenu()->Option() == MenuOption::DailyChallenge &&
                       !GetMenu()->CurrentScreen()->GetFrame().IsLocked();
            },
            1200));
        GetMenu()->SetOption(MenuOption::DailyChallengeLeaderboard);
        auto* screen = dynamic_cast<DailyChallengeLeaderboardScreen*>(
            GetMenu()->GetScreen(MenuOption::DailyChallengeLeaderboard));
        EXPECT_NE(screen, nullptr);
        EXPECT_TRUE(FramesUntil(
            [&] {
                return GetMenu()->Option() == MenuOption::DailyChallengeLeaderboard && !screen->GetFrame().IsLocked();
            },
            1200));
        Frames(30);
        return screen;
    }
    static std::string Text(StringId id) { return LocaleDatabase::Instance().CurrentLocale()->GetString(id).Text(); }
};

TEST_F(DailyChallengeLeaderboardScreenTest, TheWeekInTheLocalesOrderWithThePlayersScores) {
    DailyChallengeLeaderboardScreen* screen = ToWeek();
    if (!screen) {
        return;
    }
    DailyChallenge& challenge = DailyChallenge::Instance();
    ASSERT_EQ(challenge.DayIndex(), 3); // a Monday week: Thursday is the fourth day
    const StringId monday[] = {StringId::MONDAY, StringId::TUESDAY,  StringId::WEDNESDAY, StringId::THURSDAY,
                               StringId::FRIDAY, StringId::SATURDAY, StringId::SUNDAY};
    for (int i = 0; i < DailyChallengeLeaderboardScreen::DayCount; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(screen->DayButton(i), nullptr);
        EXPECT_EQ(screen->DayButton(i)->GetLabel()->GetText(), Text(monday[i]));
        EXPECT_EQ(screen->DayButton(i)->IsEnabled(), i <= 3) << "days after today cannot be chosen";
    }
    EXPECT_TRUE(screen->DayButton(3)->IsSelected());
    // The player's scores: Tuesday's stored result (its board had no row of ours: it gains one) and today's.
    EXPECT_EQ(screen->DayScore(1)->GetText(), "250");
    EXPECT_EQ(screen->DayScore(3)->GetText(), "1,234");
    EXPECT_EQ(screen->DayScore(0)->GetText(), "");
    ASSERT_NE(challenge.GetLeaderboard(1)->GetLocalEntry(), nullptr);
    EXPECT_EQ(challenge.GetLeaderboard(1)->GetLocalEntry()->Score, 250);
    EXPECT_EQ(screen->Panel().GetLeaderboard(), challenge.GetLeaderboard(3));
    // The buttons share one width and stand in order from left to right.
    for (int i = 1; i < DailyChallengeLeaderboardScreen::DayCount; ++i) {
        EXPECT_FLOAT_EQ(screen->DayButton(i)->MinWidth(), screen->DayButton(0)->MinWidth());
        EXPECT_GT(screen->DayButton(i)->x(), screen->DayButton(i - 1)->x());
    }
    // The board's failed download comes back from its own thread, later on a loaded machine: the picture waits for
    // it, then for the panel's and the buttons' tweens it starts.
    EXPECT_TRUE(FramesUntil([&] { return challenge.GetLeaderboard(3)->State() == LeaderboardState::Error; }, 1200));
    Frames(90);
    const PngImage drawn = Draw();
    EXPECT_MATCHES_STORED_IMAGE(drawn, "daily_challenge_week");
}

TEST_F(DailyChallengeLeaderboardScreenTest, ADayButtonShowsThatDaysBoardAndASundayWeekStartsOnSunday) {
    DailyChallengeLeaderboardScreen* screen = ToWeek();
    if (!screen) {
        return;
    }
    DailyChallenge& challenge = DailyChallenge::Instance();
    screen->OnDayButton(screen->DayButton(1));
    EXPECT_EQ(screen->Panel().GetLeaderboard(), challenge.GetLeaderboard(1));
    screen->OnDayButton(nullptr); // not one of the seven: ignored
    EXPECT_EQ(screen->Panel().GetLeaderboard(), challenge.GetLeaderboard(1));

    // A locale whose week starts on Sunday: the week is loaded again, Thursday is its fifth day.
    LocaleDatabase::Instance().SetCurrentLocaleId("en_US");
    ASSERT_TRUE(FramesUntil([&] { return challenge.CanPlay(); }, 60));
    EXPECT_EQ(challenge.DayIndex(), 4);
    EXPECT_EQ(challenge.GetLeaderboard(0)->DailyChallengeId().value_or(""), "daily_2017-07-09");
    EXPECT_TRUE(screen->DayButton(4)->IsEnabled());
    EXPECT_FALSE(screen->DayButton(5)->IsEnabled());
    LocaleDatabase::Instance().SetCurrentLocaleId("zh_CN");
}

} // namespace
