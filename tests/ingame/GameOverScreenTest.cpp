// A game on london in the real host (SDL's offscreen driver and its GL window), played with no lines until a
// station overcrowds, driven by SDL events pushed into SDL's queue: the game-over screen hides the HUD and takes
// the camera to the station, the arrow (Escape) scrolls down to the buttons and a click on restart plays again
// with the HUD back; the HUD's back button flies the camera to the pause menu (the HUD riding the city and hidden
// there) and Escape flies it back; passengers carried on a line drawn with the mouse count on the score. The pause
// and game-over screens are compared with tests/data/pause_screen.png and tests/data/game_over_screen.png
// (QUELMIR_UPDATE_IMAGES=1 writes them anew).

#include "ingame/GameOverScreen.h"
#include "ImageCompare.h"
#include "WindowTestHost.h"
#include "cityview/CityLayer.h"
#include "cityview/Transition.h"
#include "engine/Engine.h"
#include "engine/EngineRandom.h"
#include "engine/PngImage.h"
#include "framework/Corvane.h"
#include "framework/FrameCapture.h"
#include "framework/KQRandom.h"
#include "ingame/AssetButton.h"
#include "ingame/AssetPanel.h"
#include "ingame/LineButton.h"
#include "ingame/ClockWidget.h"
#include "ingame/HudScreen.h"
#include "ingame/InGameScreenFactory.h"
#include "ingame/PauseScreen.h"
#include "ingame/ScoreWidget.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/Game.h"
#include "simulation/Movie.h"
#include "simulation/Station.h"
#include "simulation/network/Line.h"
#include "ui/Label.h"
#include "ui/LabelButton.h"
#include "ui/Panel.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <random>

#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr int Width = 800;
constexpr int Height = 600;

class GameOverScreenTest : public AppWindowTest {
protected:
    std::mt19937_64 savedRandom;
    EngineRandom savedEngineRandom{1u};
    void SetUp() override {
        // The game's seed (the engine's random source) and the shared draws (passenger choices, breaches) from the
        // start a fresh test process has, whatever ran before in this one.
        savedEngineRandom = Engine::Get().Random();
        Engine::Get().Random().Seed(12345);
        savedRandom = KQRandom::State();
        KQRandom::Seed(7);
        AppWindowOptions options;
        options.width = Width;
        options.height = Height;
        options.startTime = 0.0;
        StartApp(options);
    }
    void TearDown() override {
        AppWindowTest::TearDown();
        KQRandom::SetState(savedRandom);
        Engine::Get().Random() = savedEngineRandom;
    }

    using AppWindowTest::Window;
    static SDL_Point Window(UI::Button& button) { return Of(button); }
    HudScreen& Hud() { return *HudScreen::Of(*game); }
    void Click(SDL_Point at) { AppWindowTest::Click(at, 2, 2); }
    // The window pixel at the middle of a button.
    static SDL_Point Centre(LabelButton& button) { return AppWindowTest::Centre(button, button.Dimensions()); }


    // Frames of a tenth of a second until `done` holds or `limit` frames have run.
    bool RunUntil(const std::function<bool()>& done, int limit) { return FramesUntil(done, limit, 0.1f); }
};

} // namespace

TEST_F(GameOverScreenTest, ALostGameFocusesOnItsStationAndRestartsFromTheButtons) {
    auto* screen = dynamic_cast<GameOverScreen*>(InGameScreenFactory::ScreenIn(*game, GameScreen::GameOver));
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(HudScreen::Of(*game), nullptr);
    Panel& back = *Hud().BackPanel();
    ASSERT_TRUE(RunUntil([&] { return Hud().Clock().IsShown(); }, 2000));
    ASSERT_TRUE(RunUntil([&] { return game->Screen() == GameScreen::GameOver; }, 20000));
    // The HUD slides off: the back panel over the top edge, the clock and the score away, nothing takes input.
    Frames(60);
    EXPECT_NEAR(back.GetPosition().y, Corvane::screen->height, 1.0f);
    EXPECT_NEAR(Hud().Clock().y(), Corvane::screen->height, 1.0f);
    EXPECT_FALSE(Hud().Clock().AreVCRControlsVisible());
    EXPECT_TRUE(Hud().GetFrame().IsLocked());
    EXPECT_FALSE(Hud().IsAttachedToGame());
    Station* station = game->GetOvercrowdedStation();
    ASSERT_NE(station, nullptr);
    EXPECT_TRUE(game->IsOver());
    EXPECT_TRUE(game->IsLocked());
    EXPECT_EQ(Profile::Instance().LocalSavedGame(), nullptr);
    // The burst comes as the camera starts to move, once.
    ASSERT_TRUE(RunUntil([&] { return screen->FocusTimer() >= 1.0f; }, 100));
    EXPECT_TRUE(screen->HasExploded());
    EXPECT_NEAR(game->View().Zoom(), GameOverScreen::TargetZoom(), 1e-4f);
    EXPECT_NEAR(std::fabs(screen->Rotation()), 22.5f, 1e-4f);
    EXPECT_NEAR(game->GetCity().GetCityLayer().rotation(), -screen->Rotation(), 1e-4f);
    const float end = game->GetCity().Clock().Time();
    Frames(30);
    EXPECT_EQ(game->GetCity().Clock().Time(), end); // a finished game's clock stands still
    EXPECT_MATCHES_STORED_IMAGE(Capture(), "game_over_screen");

    // The arrow's key scrolls down to the buttons; restart, disabled only in a daily challenge, then plays again.
    Key(SDLK_ESCAPE);
    ASSERT_TRUE(RunUntil([&] { return screen->ButtonPanel().container() == &screen->ContentContainer(); }, 60));
    Frames(30);
    ASSERT_FALSE(screen->EndButtons().empty());
    LabelButton& restart = *screen->EndButtons().front();
    EXPECT_TRUE(restart.IsEnabled());
    // Classic: restart, continue endless, continue in the sandbox, menu.
    EXPECT_EQ(screen->EndButtons().size(), 4u);
    Click(Centre(restart));
    EXPECT_EQ(game->Screen(), GameScreen::None);
    // The HUD comes back with the new game and takes input again.
    Frames(60);
    EXPECT_NEAR(back.GetPosition().y, Hud().BackPanelPosition().y, 1e-3f);
    EXPECT_TRUE(Hud().Clock().IsShown());
    EXPECT_LT(Hud().Clock().y(), Corvane::screen->height * 0.5f);
    EXPECT_FALSE(Hud().GetFrame().IsLocked());
    EXPECT_FALSE(Hud().IsTransformLocked());
    EXPECT_FALSE(game->IsOver());
    EXPECT_FALSE(game->IsLocked());
    EXPECT_EQ(game->Score(), 0);
    EXPECT_EQ(game->GetOvercrowdedStation(), nullptr);
    EXPECT_LT(game->GetCity().Clock().Time(), end);
}

TEST_F(GameOverScreenTest, TheBackButtonFliesToThePauseMenuAndEscapeFliesBack) {
    auto* pauseScreen = dynamic_cast<PauseScreen*>(InGameScreenFactory::ScreenIn(*game, GameScreen::Pause));
    ASSERT_NE(pauseScreen, nullptr);
    ASSERT_NE(HudScreen::Of(*game), nullptr);
    Frames(60);
    Click(Window(*Hud().BackButton()));
    EXPECT_EQ(game->Screen(), GameScreen::Pause);
    EXPECT_TRUE(game->IsPaused());
    EXPECT_TRUE(game->IsLocked());
    // Half way the camera is turning and the HUD rides the city, locked.
    ASSERT_TRUE(pauseScreen->IsFlying());
    EXPECT_FLOAT_EQ(pauseScreen->Flight()->Duration(), 1.0f);
    Frames(24);
    const float turning = game->GetCity().GetCityLayer().rotation();
    EXPECT_GT(turning, 1.0f);
    EXPECT_LT(turning, 44.0f);
    EXPECT_TRUE(Hud().IsAttachedToGame());
    EXPECT_TRUE(Hud().IsTransformLocked());
    EXPECT_TRUE(Hud().GetFrame().IsLocked());
    EXPECT_TRUE(Hud().GetFrame().isVisible());
    EXPECT_TRUE(pauseScreen->GetFrame().IsLocked());
    ASSERT_TRUE(RunUntil([&] { return !pauseScreen->IsFlying(); }, 30));
    Frames(10);
    EXPECT_NEAR(game->GetCity().GetCityLayer().rotation(), 45.0f, 1e-4f);
    EXPECT_FALSE(pauseScreen->GetFrame().IsLocked());
    EXPECT_FALSE(Hud().GetFrame().isVisible());
    const float paused = game->GetCity().Clock().Time();
    EXPECT_MATCHES_STORED_IMAGE(Capture(), "pause_screen");
    Frames(30);
    EXPECT_EQ(game->GetCity().Clock().Time(), paused);

    // Escape resumes (the HUD's back button, locked, leaves the key alone); the HUD shows at once and flies in
    // with the city.
    Key(SDLK_ESCAPE);
    EXPECT_EQ(game->Screen(), GameScreen::None);
    EXPECT_TRUE(pauseScreen->IsFlying());
    EXPECT_TRUE(Hud().GetFrame().isVisible());
    EXPECT_TRUE(game->IsLocked());
    ASSERT_TRUE(RunUntil([&] { return !pauseScreen->IsFlying(); }, 30));
    Frames(2);
    EXPECT_FALSE(game->IsPaused());
    EXPECT_FALSE(game->IsLocked());
    EXPECT_FALSE(pauseScreen->IsVisible());
    EXPECT_NEAR(game->GetCity().GetCityLayer().rotation(), 0.0f, 1e-4f);
    EXPECT_FALSE(Hud().IsAttachedToGame());
    EXPECT_FALSE(Hud().IsTransformLocked());
    EXPECT_FALSE(Hud().GetFrame().IsLocked());
    Frames(120);
    EXPECT_GT(game->GetCity().Clock().Time(), paused);
}

TEST_F(GameOverScreenTest, PassengersCarriedOnALineDrawnWithTheMouseCountOnTheScore) {
    ASSERT_NE(HudScreen::Of(*game), nullptr);
    City& city = game->GetCity();
    ASSERT_TRUE(RunUntil([&] { return city.StationCount() >= 3 && Hud().Clock().IsShown(); }, 3000));
    ScoreWidget* score = Hud().Score();
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->ScoreLabel().GetText(), "0");
    // One stroke from the first station through the second to the third.
    const SDL_Point a = Window(city.GetStation(0)->Position());
    const SDL_Point b = Window(city.GetStation(1)->Position());
    const SDL_Point c = Window(city.GetStation(2)->Position());
    Motion(a);
    Button(true, a);
    Frames(1);
    DragTo(a, b, 12);
    DragTo(b, c, 12);
    Button(false, c);
    Frames(1);
    ASSERT_EQ(city.LineCount(), 1);
    EXPECT_EQ(city.GetLine(0)->LiveLinkCount(), 2);

    // Every delivery shows at once: the widget always reads the game's score, which is the city's trips.
    int shown = 0;
    for (int i = 0; i < 20000 && game->Score() < 3 && !game->IsOver(); ++i) {
        Frames(1, 0.1f);
        ASSERT_EQ(score->ScoreLabel().GetText(), std::to_string(game->Score()));
        shown = game->Score();
    }
    EXPECT_GE(shown, 3);
    EXPECT_EQ(game->Score(), city.TripCount());
    EXPECT_TRUE(score->IsShown());

    // A day later the replay holds the start and a day with the line: the pause screen's row shows its GIF button,
    // which opens the replay.
    const int day = city.Clock().Day();
    ASSERT_TRUE(RunUntil([&] { return city.Clock().Day() > day || game->IsOver(); }, 20000));
    ASSERT_FALSE(game->IsOver());
    EXPECT_GE(game->GetMovie().FrameCount(), 2);
    auto* pauseScreen = dynamic_cast<PauseScreen*>(InGameScreenFactory::ScreenIn(*game, GameScreen::Pause));
    ASSERT_NE(pauseScreen, nullptr);
    Click(Window(*Hud().BackButton()));
    ASSERT_EQ(game->Screen(), GameScreen::Pause);
    ASSERT_TRUE(RunUntil([&] { return !pauseScreen->IsFlying(); }, 30));
    Frames(10);
    EXPECT_EQ(pauseScreen->ReplayFrameCount(), game->GetMovie().FrameCount());
    LabelButton* gif = pauseScreen->MovieButton();
    ASSERT_NE(gif, nullptr);
    EXPECT_TRUE(gif->isVisible());
    EXPECT_TRUE(gif->IsEnabled());
    Click(Centre(*gif));
    EXPECT_EQ(game->Screen(), GameScreen::Movie);
}

TEST_F(GameOverScreenTest, AGamePausedBeforeThePauseMenuStaysPausedWithItsUpgradesUpOnLeavingIt) {
    auto* pauseScreen = dynamic_cast<PauseScreen*>(InGameScreenFactory::ScreenIn(*game, GameScreen::Pause));
    ASSERT_NE(pauseScreen, nullptr);
    ASSERT_NE(HudScreen::Of(*game), nullptr);
    Frames(60);
    AssetPanel& panel = Hud().GetAssetPanel();
    game->SetIsPaused(true); // the speed buttons' pause
    panel.SetIsUp(false);
    Frames(30);
    ASSERT_FALSE(panel.IsUp());
    Click(Window(*Hud().BackButton()));
    ASSERT_EQ(game->Screen(), GameScreen::Pause);
    ASSERT_TRUE(RunUntil([&] { return !pauseScreen->IsFlying(); }, 30));
    Key(SDLK_ESCAPE);
    ASSERT_EQ(game->Screen(), GameScreen::None);
    ASSERT_TRUE(RunUntil([&] { return !pauseScreen->IsFlying(); }, 30));
    Frames(2);
    EXPECT_TRUE(game->IsPaused());
    EXPECT_FALSE(game->IsLocked());
    EXPECT_TRUE(panel.IsUp());
}

// Continuing a lost game (endless) starts the toolbar again: a line button the player had chosen when the station
// overcrowded is let go, and every upgrade button counts the continued game's stock.
TEST_F(GameOverScreenTest, ContinuingALostGameRestartsTheToolbar) {
    auto* screen = dynamic_cast<GameOverScreen*>(InGameScreenFactory::ScreenIn(*game, GameScreen::GameOver));
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(HudScreen::Of(*game), nullptr);
    ASSERT_TRUE(RunUntil([&] { return Hud().Clock().IsShown(); }, 2000));
    AssetPanel& panel = Hud().GetAssetPanel();
    LineButton* lineButton = panel.GetButton(0);
    ASSERT_NE(lineButton, nullptr);
    lineButton->SetIsSelected(true); // the line the player had chosen on the toolbar
    Frames(10);
    ASSERT_TRUE(lineButton->IsSelected());
    ASSERT_TRUE(RunUntil([&] { return game->Screen() == GameScreen::GameOver; }, 20000));
    ASSERT_TRUE(RunUntil([&] { return screen->FocusTimer() >= 1.0f; }, 100));
    Frames(30);
    Key(SDLK_ESCAPE);
    ASSERT_TRUE(RunUntil([&] { return screen->ButtonPanel().container() == &screen->ContentContainer(); }, 60));
    Frames(30);
    // Classic: restart, continue endless, continue in the sandbox, menu.
    ASSERT_EQ(screen->EndButtons().size(), 4u);
    Click(Centre(*screen->EndButtons()[1]));
    ASSERT_TRUE(RunUntil([&] { return game->Screen() == GameScreen::None && !game->IsLocked(); }, 100));
    Frames(30);
    ASSERT_EQ(game->Mode(), GameMode::ZEN);
    EXPECT_FALSE(lineButton->IsSelected());
    for (const auto& toolbar : panel.Toolbars()) {
        for (AssetButton* button : toolbar->AssetButtons()) {
            EXPECT_EQ(button->Count(), game->Assets().GetAvailableAssets(button->Type()))
                << "upgrade kind " << static_cast<int>(button->Type());
        }
    }
    EXPECT_FALSE(game->IsOver());
}
