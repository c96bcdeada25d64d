// The score in a london game's HUD: counting each delivered passenger, grouped digits, the condensed layout that
// waits for the clock, and a ZEN game's rolling score with its progress disc.

#include "ingame/ScoreWidget.h"
#include "HudTestSupport.h"
#include "ingame/ClockWidget.h"
#include "ingame/ZenScoreWidget.h"
#include "simulation/DeviceClass.h"
#include "ui/Label.h"

#include <gtest/gtest.h>

namespace {

class ScoreWidgetTest : public HudTest {
protected:
    void TearDown() override {
        SimulationDevice::SetIsPhone(wasPhone);
        HudTest::TearDown();
    }
    // A game whose HUD takes the desktop layout.
    void StartDesktopGame(GameMode mode) {
        GameHud::InstallFactory(&desktop);
        StartGame(mode);
    }
    const std::string& ScoreText() { return Hud().Score()->ScoreLabel().GetText(); }

    HudScreenFactory desktop{false};
    bool wasPhone = SimulationDevice::IsPhone();
};

} // namespace

TEST_F(ScoreWidgetTest, EachDeliveredPassengerCountsOnTheHud) {
    StartGame();
    ASSERT_NE(Hud().Score(), nullptr);
    EXPECT_EQ(ScoreText(), "0");
    for (int i = 0; i < 3; ++i) {
        game->IncreaseScore();
    }
    EXPECT_EQ(ScoreText(), "3");
    // A game that is over counts no more.
    game->SetIsOver(true);
    game->IncreaseScore();
    EXPECT_EQ(ScoreText(), "3");
    // A restart starts from 0 again.
    game->Restart();
    EXPECT_EQ(ScoreText(), "0");
    EXPECT_FALSE(Hud().Score()->IsShown());
}

TEST_F(ScoreWidgetTest, TheNumberIsGroupedAsTheLocaleGroupsDigits) {
    UseLocale("en_US");
    StartGame();
    Hud().SetScore(1234567);
    EXPECT_EQ(ScoreText(), "1,234,567");
    Hud().Score()->SetMilestone(20000);
    EXPECT_EQ(ScoreText(), "1,234,567 / 20,000");
}

TEST_F(ScoreWidgetTest, CondensedTheScoreStandsUnderTheWeekdayAndArrivesWithTheClock) {
    SimulationDevice::SetIsPhone(true);
    StartGame();
    ScoreWidget& score = *Hud().Score();
    ClockWidget& clock = Hud().Clock();
    EXPECT_TRUE(score.IsCondensed());
    EXPECT_EQ(score.ScoreIcon(), nullptr);
    // The clock's centre 37 units from the top-right corner, the score's label right-aligned at the weekday's x.
    EXPECT_FLOAT_EQ(clock.AdjustedX(), 512.0f - 37.0f);
    EXPECT_FLOAT_EQ(score.x(), clock.x());
    EXPECT_FLOAT_EQ(score.ScoreLabel().x(), clock.DayLabelX());
    EXPECT_FLOAT_EQ(score.ScoreLabel().anchorY(), 1.0f);
    EXPECT_EQ(clock.DayLabel().GetFont(), FontDatabase::Helvetica22Bold) << "phones take the larger weekday font";

    game->IncreaseScore();
    GameStep();
    EXPECT_FALSE(score.IsShown()) << "the first point does not bring the condensed score in";
    Hud().ShowClock(false);
    // Not before the frame in which the clock is visible.
    EXPECT_TRUE(clock.IsShown());
    GameStep();
    EXPECT_TRUE(score.IsShown());
}

TEST_F(ScoreWidgetTest, OnTheDesktopLayoutTheFirstPointSlidesTheScoreInBesideItsPassenger) {
    SimulationDevice::SetIsPhone(false);
    StartDesktopGame(GameMode::CLASSIC);
    ScoreWidget& score = *Hud().Score();
    EXPECT_NE(score.ScoreIcon(), nullptr);
    EXPECT_EQ(Hud().Clock().DayLabel().GetFont(), FontDatabase::Helvetica18Bold);
    EXPECT_FLOAT_EQ(score.x(), 512.0f - Hud().Clock().Width());
    EXPECT_FALSE(score.IsShown());
    game->IncreaseScore();
    EXPECT_TRUE(score.IsShown());
    RunGame(1.0f);
    EXPECT_NEAR(score.y(), 288.0f - ScoreWidget::offsetY, 0.01f);
    // Hiding slides it off the top; it stays marked shown until a reset.
    score.Hide();
    RunGame(1.0f);
    EXPECT_GT(score.y(), 576.0f);
    EXPECT_TRUE(score.IsShown());
}

TEST_F(ScoreWidgetTest, AZenGameShowsItsRollingScoreBetweenMilestones) {
    // With milestones 5 and 15 a rolling score of 9.5 fills (9.5 - 4) / (14 - 4) of the disc.
    EXPECT_FLOAT_EQ(ZenScoreWidget::CompletionFor(9.5f, 15, 5), 0.55f);
    EXPECT_FLOAT_EQ(ZenScoreWidget::CompletionFor(9.5f, 0, 0), 1.0f);
    EXPECT_FLOAT_EQ(ZenScoreWidget::CompletionFor(2.0f, 5, 0), 0.5f);
    EXPECT_FLOAT_EQ(ZenScoreWidget::CompletionFor(30.0f, 15, 5), 1.0f);

    StartDesktopGame(GameMode::ZEN);
    ASSERT_EQ(Hud().Score(), nullptr);
    ZenScoreWidget& zen = *Hud().ZenScore();
    Hud().SetZenScore(9.5f, 15, 5);
    EXPECT_FLOAT_EQ(zen.Completion(), 0.55f);
    EXPECT_NE(zen.Arc(), nullptr);
    EXPECT_EQ(zen.ScoreLabel().GetText(), "10");
    EXPECT_TRUE(zen.IsShown());
    // The plain score is not set from a delivery in ZEN.
    game->IncreaseScore();
    EXPECT_EQ(Hud().Score(), nullptr);

    GameHud::InstallFactory(&factory);
    StartGame(GameMode::ZEN);
    Hud().SetZenScore(9.5f, 15, 5);
    EXPECT_EQ(Hud().ZenScore()->ScoreLabel().GetText(), "10 / 15");
    EXPECT_EQ(Hud().ZenScore()->Arc(), nullptr);
}

TEST_F(ScoreWidgetTest, TheSandboxShowsNoScoreAndAnotherModeBringsBackItsOwn) {
    StartGame();
    ASSERT_NE(Hud().Score(), nullptr);
    game->SetMode(GameMode::SANDBOX);
    EXPECT_EQ(Hud().Score(), nullptr);
    EXPECT_EQ(Hud().ZenScore(), nullptr);
    game->SetMode(GameMode::ZEN);
    EXPECT_EQ(Hud().Score(), nullptr);
    EXPECT_NE(Hud().ZenScore(), nullptr);
    game->SetMode(GameMode::CLASSIC);
    EXPECT_NE(Hud().Score(), nullptr);
    EXPECT_EQ(Hud().ZenScore(), nullptr);
}
