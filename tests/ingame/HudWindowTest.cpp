// The HUD of the application's own london game in the real host (SDL's offscreen driver, its GL window), pressed
// with mouse events pushed into SDL's queue as a desktop sends them: the clock folds its speed buttons out, and
// pause, fast forward and play set the game's pause, its speed and the music's pulse; Escape opens the pause
// screen's slot.

#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "app/Main.h"
#include "engine/Engine.h"
#include "engine/Host.h"
#include "framework/Corvane.h"
#include "framework/FFacetRenderLayer.h"
#include "framework/FScreen.h"
#include "ingame/ClockWidget.h"
#include "ingame/HudScreen.h"
#include "ingame/VCRButton.h"
#include "music/AudioSystem.h"
#include "save/Profile.h"
#include "simulation/Game.h"
#include "simulation/TimeScale.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

class HudWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedGraphics = Engine::Get().GraphicsPtr();
        Engine::Get().Time() = EngineTime();
        Profile::Instance().Reset();
        HostOptions options;
        options.headless = true;
        options.width = 800;
        options.height = 600;
        options.vsync = false;
        host = std::make_unique<Host>(options);
        if (!host->Open() || !host->HasGLContext()) {
            host.reset();
            GTEST_SKIP() << "no offscreen OpenGL ES 3 window: " << SDL_GetError();
        }
        log = std::make_unique<LogCapture>();
        main = std::make_unique<Main>();
        main->SetStartGameCityId("london");
        main->Start();
        Frames(3);
        game = main->CurrentGame();
        ASSERT_NE(game, nullptr);
        ASSERT_NE(game->Hud(), nullptr);
    }
    void TearDown() override {
        main.reset();
        log.reset();
        FQuadRenderLayer::ClearMeshPool();
        FTriangleRenderLayer::ClearMeshPool();
        host.reset();
        Engine::Get().SetGraphics(savedGraphics);
        Engine::Get().SetScreen(std::make_shared<NullScreen>());
    }

    HudScreen& Hud() { return static_cast<HudScreen&>(*game->Hud()); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            now += 1.0 / 60.0;
            Engine::Get().Time().SetRealtime(now);
            ASSERT_TRUE(host->RunFrame(*main, 1.0f / 60.0f));
        }
    }
    // A button's centre as SDL's window coordinates (pixels, y down).
    static SDL_Point Window(UI::Button& button) {
        const Vector2 p = button.LocalToGlobal(Vector2());
        const FScreen& s = *Corvane::screen;
        const float px = p.x * Corvane::displayScale + s.originX() * s.pixelWidth;
        const float py = p.y * Corvane::displayScale + s.originY() * s.pixelHeight;
        const int height = Engine::Get().Screen().Height();
        return {static_cast<int>(std::lround(px)), static_cast<int>(std::lround(height - py))};
    }
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    void Click(UI::Button& button) {
        const SDL_Point at = Window(button);
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = at.x;
        motion.motion.y = at.y;
        Push(motion);
        Frames(1);
        for (bool down : {true, false}) {
            SDL_Event e{};
            e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = at.x;
            e.button.y = at.y;
            Push(e);
            Frames(1);
        }
    }

    // The GL driver's and SDL's own allocations of the window are not the test's.
    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard guard;
    std::shared_ptr<IGraphicsDevice> savedGraphics;
    std::unique_ptr<Host> host;
    std::unique_ptr<LogCapture> log;
    std::unique_ptr<Main> main;
    Game* game = nullptr;
    double now = 100.0;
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
    AudioSystem& music = game->Hub();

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
