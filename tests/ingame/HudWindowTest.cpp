// The HUD of the application's own london game in the real host (SDL's offscreen driver, its GL window), pressed
// with mouse events pushed into SDL's queue as a desktop sends them: the clock folds its speed buttons out, and
// pause, fast forward and play set the game's pause, its speed and the music's pulse; Escape opens the pause
// screen's slot.

#include "WindowTestHost.h"
#include "engine/Engine.h"
#include "ingame/ClockWidget.h"
#include "ingame/HudScreen.h"
#include "ingame/VCRButton.h"
#include "music/AudioSystem.h"
#include "simulation/Game.h"
#include "simulation/IGameMusic.h"
#include "simulation/common/TimeScale.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

class HudWindowTest : public AppWindowTest {
protected:
    void SetUp() override {
        AppWindowOptions options;
        options.startTime = 100.0;
        StartApp(options);
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_NE(game->Hud(), nullptr);
    }

    HudScreen& Hud() { return static_cast<HudScreen&>(*game->Hud()); }
    using AppWindowTest::Click;
    void Click(UI::Button& button) { Click(Of(button)); }
};

} // namespace

TEST_F(HudWindowTest, MouseClicksOnTheClocksSpeedButtonsPauseSpeedUpAndResumeTheGame) {
    ClockWidget& clock = Hud().Clock();
    // The clock would slide in at noon; the test brings it in at once.
    Hud().ShowClock(true);
    Frames(2);
    Click(clock);
    Frames(110);
    ASSERT_TRUE(clock.AreVCRControlsVisible());
    IGameMusic& music = game->Hub();

    Click(clock.Button(VCRButtonType::PAUSE));
    EXPECT_TRUE(game->IsPaused());
    EXPECT_EQ(&music.ScheduledPulseTimeScale(), &TimeScale::SingleSlow);

    Click(clock.Button(VCRButtonType::FAST_FORWARD));
    EXPECT_FALSE(game->IsPaused());
    EXPECT_EQ(&game->ScheduledTimeScale(), &TimeScale::Double);
    EXPECT_EQ(&music.ScheduledPulseTimeScale(), &TimeScale::Double);

    Click(clock.Button(VCRButtonType::PLAY));
    EXPECT_EQ(&game->ScheduledTimeScale(), &TimeScale::Single);
    EXPECT_EQ(&music.ScheduledPulseTimeScale(), &TimeScale::Single);
    EXPECT_EQ(game->Screen(), GameScreen::None);

    Click(*Hud().BackButton());
    EXPECT_EQ(game->Screen(), GameScreen::Pause);
}
