// The heads-up display in a london game: made with the game, its back button, its place over the city, and the
// touches the game offers it first.

#include "HudTestSupport.h"
#include "cityview/AppServices.h"
#include "cityview/CityLayer.h"
#include "ingame/ClockWidget.h"
#include "ingame/HudLayout.h"
#include "ingame/InGameLayout.h"
#include "ingame/ScoreWidget.h"
#include "save/GameArchive.h"
#include "simulation/Clock.h"
#include "ui/Button.h"
#include "ui/Panel.h"

#include <gtest/gtest.h>

// The factory is consulted when a game is constructed, so a second game is needed to see the
// effect of removing it. That game has neither a display nor an interface.
TEST_F(HudTest, TheGameMakesItsHudThroughTheInstalledFactoryAndAnswersTheHudsScenarioEventsWithIt) {
    StartGame();
    ASSERT_NE(game->Hud(), nullptr);
    EXPECT_EQ(game->Interface(), static_cast<IGameInterface*>(&Hud()));
    EXPECT_TRUE(Hud().IsCondensed());
    GameHud::InstallFactory(nullptr);
    StartGame();
    EXPECT_EQ(game->Hud(), nullptr);
    EXPECT_EQ(game->Interface(), nullptr);
}

TEST_F(HudTest, TheBackButtonInTheTopLeftCornerOpensThePauseScreen) {
    StartGame();
    UI::Button* back = Hud().BackButton();
    ASSERT_NE(back, nullptr);
    // The condensed back panel sits in the top-left corner, 37 units from both edges.
    const Vector2 corner = Hud().BackPanelPosition();
    // The origin is the screen's centre and y points up, so the top-left corner is (-512, 288) and
    // the panel sits at (-475, 251).
    EXPECT_FLOAT_EQ(corner.x, 37.0f - 512.0f);
    EXPECT_FLOAT_EQ(corner.y, 288.0f - 37.0f);
    RunGame(0.2f);
    // The button's own origin is converted to interface points, the space in which TapInGame moves
    // the mouse.
    TapInGame(back->LocalToGlobal(Vector2()));
    EXPECT_EQ(game->Screen(), GameScreen::Pause);
}

TEST_F(HudTest, AttachedToTheGameItCancelsTheCityLayersTransform) {
    StartGame();
    // StartGame detaches the display, so the test has to attach it again.
    Hud().SetIsAttachedToGame(true);
    CityLayer& layer = game->GetCity().GetCityLayer();
    layer.SetRootScale(2.0f);
    layer.SetPosition(40.0f, -10.0f);
    Hud().UpdateTransform();
    // The inverse of the layer's transform: scale 1 / 2 = 0.5, and position -40 / 2 = -20 and 10 /
    // 2 = 5. Together with the layer's own transform this leaves the display unmoved on the
    // screen.
    EXPECT_FLOAT_EQ(Hud().Scale(), 0.5f);
    EXPECT_FLOAT_EQ(Hud().Position().x, -20.0f);
    EXPECT_FLOAT_EQ(Hud().Position().y, 5.0f);
    // Detaching resets the scale and moves the display to the overlay stage, where the city's
    // transform no longer needs cancelling.
    Hud().SetIsAttachedToGame(false);
    EXPECT_FLOAT_EQ(Hud().Scale(), 1.0f);
    EXPECT_EQ(Hud().Container(), &scene->OverlayStage());
}

TEST_F(HudTest, AResumedGameShowsItsClockAndScoreAtOnceAndItsHoursStillSound) {
    StartGame();
    for (int i = 0; i < 5; ++i) {
        game->IncreaseScore();
    }
    game->GetCity().Clock().SetTime(45.0f); // day 2, 06:00
    std::unique_ptr<GameArchive> archive = game->CreateArchive(GameArchiveMotive::Autosave);
    ASSERT_NE(archive, nullptr);
    // Released by hand first, because the assignment below constructs the resumed game before it
    // destroys the old one.
    game->Release();
    game = std::make_unique<Game>(*archive, true, *hub);
    ASSERT_NE(game->Hud(), nullptr);
    EXPECT_TRUE(Hud().Clock().IsShown());
    ASSERT_NE(Hud().Score(), nullptr);
    EXPECT_TRUE(Hud().Score()->IsShown());
    EXPECT_EQ(Hud().Score()->ScoreLabel().GetText(), "5");
    // The resumed city is not shown on the scene here, so the display gets a single update
    // directly instead of through GameStep.
    Hud().Update(game->Time());
    EXPECT_TRUE(game->GetCity().Clock().IsSchedulingAudioEvents());
}

TEST_F(HudTest, TheHelpPagesExampleGameHidesItsHudAndKeepsTheClockAway) {
    StartGame(GameMode::FAQ);
    EXPECT_FALSE(Hud().GetFrame().isVisible());
    EXPECT_TRUE(Hud().Clock().IsForcedHidden());
}

TEST_F(HudTest, TheTutorialsEventsHideAndRevealTheClockScoreAndBackButton) {
    StartGame();
    IGameInterface& ui = *game->Interface();
    ui.SetClockVisible(false);
    ui.SetScoreVisible(false);
    ui.SetBackButtonVisible(false);
    // Noon of the second day (20 + 10), a time at which the clock would otherwise come in; the
    // hidden state has to hold against it.
    game->GetCity().Clock().SetTime(30.0f);
    RunGame(0.5f);
    EXPECT_FALSE(Hud().Clock().IsShown());
    EXPECT_FALSE(Hud().BackPanel()->isVisible());
    ui.SetClockVisible(true);
    ui.SetBackButtonVisible(true);
    ui.SetScoreVisible(true);
    // Long enough for the slides to finish, since the back panel is then expected within 0.01 of
    // its resting place.
    RunGame(1.0f);
    EXPECT_TRUE(Hud().Clock().IsShown());
    EXPECT_TRUE(Hud().Score()->IsShown());
    EXPECT_TRUE(Hud().BackPanel()->isVisible());
    EXPECT_NEAR(Hud().BackPanel()->y(), Hud().BackPanelPosition().y, 0.01f);
    ui.SetClockSpeedButtonsVisible(true);
    EXPECT_TRUE(Hud().Clock().AreVCRControlsVisible());
}

namespace {

// An application on a screen narrower than the platform's widest aspect: corner widgets shrink by `delta`.
class NarrowApp final : public IAppServices {
public:
    explicit NarrowApp(float d) : delta(d) {}
    float AspectRatio() const override { return 4.0f / 3.0f; }
    float AspectScale() const override { return 1.0f; }
    void StartMenu(Game*) override {}
    float AspectRatioDelta() override { return delta; }
    float delta;
};

} // namespace

TEST_F(HudTest, TheHudAndTheInGameScreensScaleCornerWidgetsByTheApplicationsOneRule) {
    NarrowApp app(0.8f);
    // Installed before StartGame so that the new display is laid out with the app's delta.
    AppServices::Install(&app); // put back by the guard
    EXPECT_FLOAT_EQ(InGameLayout::AspectRatioDelta(), 0.8f);
    EXPECT_FLOAT_EQ(HudLayout::AspectDelta(), 0.8f);
    StartGame();
    // The same 0.8 also shrinks the side offset checked next: 37 * 0.8 = 29.6, which puts the
    // panel at x = -482.4.
    EXPECT_FLOAT_EQ(Hud().DeviceScale(), HudScreen::MobileDeviceScale * 0.8f);
    // The back panel's corner place keeps the application's side offset, as the screens' corner panels do.
    EXPECT_FLOAT_EQ(Hud().BackPanelPosition().x, 37.0f * 0.8f - 512.0f);
    // The game goes before the app is uninstalled, so no display outlives the rule it was laid out
    // with. TearDown then finds no game and skips its own release.
    game->Release();
    game.reset();
    AppServices::Uninstall(&app);
    // Without an application the delta falls back to 1, which means no shrinking.
    EXPECT_FLOAT_EQ(InGameLayout::AspectRatioDelta(), 1.0f);
}
