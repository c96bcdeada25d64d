#include "app/Main.h"

#include "MainTestSupport.h"
#include "TestSupport.h"
#include "base/Constants.h"
#include "content/CityDatabase.h"
#include "content/GameMode.h"
#include "content/ScenarioDatabase.h"
#include "engine/Engine.h"
#include "ingame/MessageSystem.h"
#include "menus/MenuController.h"
#include "save/GameArchive.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/GameController.h"
#include "simulation/Scenario.h"
#include "simulation/network/LineBuilder.h"
#include "simulation/network/LineEditing.h"

#include <gtest/gtest.h>

namespace {

// The application started on a 1280 x 720 screen without audio output: the hub's fake clock raises the pulses.
class MainStartGameTest : public ::testing::Test {
protected:
    GlobalStateGuard globals; // start-up loads locales and sets the frame rate

    void SetUp() override {
        savedCircleResolution = Constants::CIRCLE_RESOLUTION;
        Engine::Get().SetScreen(screen);
        Engine::Get().Time() = EngineTime();
        Profile::Instance().Reset();
        log = std::make_unique<LogCapture>();
        main = std::make_unique<Main>();
    }
    void TearDown() override {
        main.reset();
        log.reset();
        MessageSystem::Instance().Reset();
        Engine::Get().SetScreen(std::make_shared<NullScreen>());
        // Configuring the resolution sets the circle resolution from the display scale.
        Constants::CIRCLE_RESOLUTION = savedCircleResolution;
    }

    void Frame(float dt = 1.0f / 60.0f) { RunMainFrame(*main, dt); }

    bool Logged(const std::string& text) const { return (*log)->IndexOf(text) != -1; }

    std::shared_ptr<NullScreen> screen = std::make_shared<NullScreen>(1280, 720, 0.0f);
    std::unique_ptr<LogCapture> log;
    std::unique_ptr<Main> main;
    int savedCircleResolution = 0;
};

} // namespace

TEST_F(MainStartGameTest, AGameOnLondonRunsHourByHourAndReturnsToTheMenu) {
    main->Start();
    const CityDefinition* london = CityDatabase::Instance().Item("london");
    ASSERT_NE(london, nullptr);
    main->StartGame(GameMode::CLASSIC, nullptr, *london);
    ASSERT_TRUE(main->IsInGame());
    EXPECT_NE(dynamic_cast<GameController*>(main->Controller()), nullptr);
    EXPECT_TRUE(Logged("GameController: Starting CLASSIC game on london."));
    EXPECT_FALSE(Logged("Main: Cannot start a game: no game controller in this build."));
    Game* game = main->CurrentGame();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(&game->GetCity().Definition(), london);
    EXPECT_EQ(LineEditing::Installed(), &game->GetLineBuilder()); // touches on the map reach the game's gesture

    // Ten seconds of frames: the clock starts on a pulse and then follows one game hour per pulse.
    for (int frame = 0; frame < 600; ++frame) {
        Frame();
    }
    const Clock& clock = game->GetCity().Clock();
    EXPECT_EQ(game->Sync().State, AudioSyncState::Synced);
    EXPECT_GT(clock.GetAbsoluteHour(0.0f), 12.0f);
    EXPECT_LE(std::fabs(Game::PulseDrift(game->NextPulseHour() - 1, clock.Hour())), 1.0f);

    game->OnExitToMenu();
    EXPECT_FALSE(main->IsInGame());
    EXPECT_NE(dynamic_cast<MenuController*>(main->Controller()), nullptr);
    EXPECT_EQ(main->CurrentGame(), nullptr);
    EXPECT_EQ(LineEditing::Installed(), nullptr);
}

TEST_F(MainStartGameTest, ASwitchAskedDuringAFrameWaitsForItsEnd) {
    main->Start();
    const CityDefinition* london = CityDatabase::Instance().Item("london");
    ASSERT_NE(london, nullptr);
    Engine::Get().Time().BeginFrame(1.0f / 60.0f);
    main->FixedUpdate();
    main->StartGame(GameMode::ZEN, nullptr, *london);
    EXPECT_TRUE(main->HasPendingControllerSwitch());
    EXPECT_FALSE(main->IsInGame());
    main->Update();
    main->LateUpdate();
    main->EndOfFrame();
    EXPECT_TRUE(main->IsInGame());
    ASSERT_NE(main->CurrentGame(), nullptr);
    EXPECT_EQ(main->CurrentGame()->Mode(), GameMode::ZEN);

    // A second game replaces the first, which is released once its controller is.
    main->StartGame(GameMode::CLASSIC, nullptr, *london);
    ASSERT_NE(main->CurrentGame(), nullptr);
    EXPECT_EQ(main->CurrentGame()->Mode(), GameMode::CLASSIC);
    Frame();
    main->StartMenu(main->CurrentGame());
    EXPECT_FALSE(main->IsInGame());
    EXPECT_EQ(main->CurrentGame(), nullptr);
}

// A game leaving for the menu asks from inside itself (the HUD's button, the play-time limit): the game and its
// controller live on, released, until the frame's boundary, so that whoever is still running in them is safe.
TEST_F(MainStartGameTest, WhatASwitchReplacesLivesUntilTheFramesBoundary) {
    main->Start();
    const CityDefinition* london = CityDatabase::Instance().Item("london");
    ASSERT_NE(london, nullptr);
    main->StartGame(GameMode::CLASSIC, nullptr, *london);
    EXPECT_EQ(main->SetAsideCount(), 1u); // the menu started with the application
    Frame();
    EXPECT_EQ(main->SetAsideCount(), 0u);

    // Outside a frame the switch happens at once; the game is gone at the start of the next frame.
    Game* game = main->CurrentGame();
    ASSERT_NE(game, nullptr);
    game->OnExitToMenu();
    EXPECT_FALSE(main->IsInGame());
    EXPECT_TRUE(game->IsOver()); // still readable after its own call
    // The game's controller waits for the frame's boundary; the game itself went to the menu, whose city flies
    // back from it (or lets it go at the boundary when it cannot fly).
    EXPECT_EQ(main->SetAsideCount(), 1u);
    Frame();
    EXPECT_EQ(main->SetAsideCount(), 0u);

    // During a frame the switch and the destruction both wait for the frame's end.
    main->StartGame(GameMode::CLASSIC, nullptr, *london);
    game = main->CurrentGame();
    Engine::Get().Time().BeginFrame(1.0f / 60.0f);
    main->FixedUpdate();
    game->OnExitToMenu();
    main->Update();
    EXPECT_TRUE(main->IsInGame());
    EXPECT_EQ(main->CurrentGame(), game);
    main->LateUpdate();
    main->EndOfFrame();
    EXPECT_FALSE(main->IsInGame());
    EXPECT_EQ(main->SetAsideCount(), 0u);
}

TEST_F(MainStartGameTest, TheStartUpCityStartsAGameInPlaceOfTheMenu) {
    main->SetStartGameCityId("london");
    main->Start();
    EXPECT_TRUE(main->IsInGame());
    EXPECT_TRUE(Logged("GameController: Starting CLASSIC game on london."));
    EXPECT_FALSE(Logged("MenuController: Starting menu."));
}

TEST_F(MainStartGameTest, AnUnknownStartUpCityStartsTheMenu) {
    main->SetStartGameCityId("atlantis");
    main->Start();
    EXPECT_FALSE(main->IsInGame());
    EXPECT_TRUE(Logged("Main: No city 'atlantis' to start a game on; starting the menu."));
    EXPECT_TRUE(Logged("MenuController: Starting menu."));
}

TEST_F(MainStartGameTest, TheTutorialPlaysItsScenarioAndARestartCanSwitchToTheNextMap) {
    main->Start();
    const CityDefinition* tutorialCity = CityDatabase::Instance().Item("tutorial");
    const ScenarioDefinition* tutorial = ScenarioDatabase::Instance().Item("tutorial");
    ASSERT_NE(tutorialCity, nullptr);
    ASSERT_NE(tutorial, nullptr);
    main->StartGame(GameMode::CLASSIC, tutorial, *tutorialCity);
    Game* game = main->CurrentGame();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->HasScenario());
    // A scripted game is not counted as a game entered, and cannot be saved while its script runs.
    EXPECT_FALSE(MessageSystem::Instance().HasEnteredGame());
    EXPECT_FALSE(game->IsAutoStationSpawningEnabled);
    EXPECT_EQ(game->GetCity().NumStations(), 2);
    EXPECT_FALSE(game->CreateArchive(GameArchiveMotive::PlayerQuit));
    const float start = game->GetCity().Clock().Time();
    for (int frame = 0; frame < 600 && game->GetCity().Clock().Time() < start + 3.0f; ++frame) {
        Frame();
    }
    EXPECT_GT(game->GetScenario()->NextEventIndex(), 13); // past the opening two-second wait

    // A plain restart plays the scenario again on the same city.
    game->Restart();
    EXPECT_EQ(&game->GetCity().Definition(), tutorialCity);
    EXPECT_EQ(game->GetScenario()->NextEventIndex(), 13);
    // Named next map: the restart builds that city, without a scenario (none named), and undoes the script's
    // switches.
    game->SetNextMapId("london");
    game->Restart();
    EXPECT_EQ(game->GetCity().Definition().Id(), "london");
    EXPECT_FALSE(game->HasScenario());
    EXPECT_TRUE(game->IsAutoStationSpawningEnabled);
    EXPECT_TRUE(game->IsAutoPassengerSpawningEnabled());
    EXPECT_TRUE(game->CanStationsOvercrowd);
    // Every later restart builds that map again, so a saved game keeps it.
    auto archive = game->CreateArchive(GameArchiveMotive::PlayerQuit);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->NextMapId(), "london");
    for (int frame = 0; frame < 120; ++frame) {
        Frame();
    }
    EXPECT_GT(game->GetCity().Clock().GetAbsoluteHour(0.0f), 5.0f);
    game->OnExitToMenu();
}

TEST_F(MainStartGameTest, AScenarioThatCannotBePlayedIsLoggedAndTheGameStartsWithoutIt) {
    main->Start();
    const CityDefinition* london = CityDatabase::Instance().Item("london");
    ASSERT_NE(london, nullptr);
    ScenarioDefinition broken("broken");
    ScenarioEvent spawn;
    spawn.SetType(ScenarioEventType::SPAWN_STATION);
    spawn.SetStationId(500);
    spawn.SetStationType(StationType::CIRCLE);
    broken.AddEvent(spawn);
    main->StartGame(GameMode::CLASSIC, &broken, *london);
    ASSERT_NE(main->CurrentGame(), nullptr);
    EXPECT_FALSE(main->CurrentGame()->HasScenario());
    EXPECT_TRUE(
        Logged("Scenario: broken is refused: event 0 (SPAWN_STATION): its station id 500 names no station slot."));
    EXPECT_TRUE(MessageSystem::Instance().HasEnteredGame());
}
