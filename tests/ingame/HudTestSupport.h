#pragma once
// A london game with its heads-up display on the scene's city stage, over the test framework with the game's
// locales and fonts: the mouse moves in interface points (origin at the screen's centre, y up), frames run as the
// application runs them (framework, game, tweens). The HUD factory is installed for the fixture's duration.

#include "../ui/UiTestSupport.h"
#include "content/CityDefinition.h"
#include "content/ThemeDatabase.h"
#include "ingame/HudScreen.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/GameController.h"
#include "simulation/Randomator.h"

#include <memory>

class HudTest : public UiTextTest {
protected:
    void SetUp() override {
        UiTextTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        ThemeDatabase::Instance().Load();
        london = CityDefinition::Load("london", false);
        ASSERT_TRUE(london);
        GameHud::InstallFactory(&factory); // put back by the guard
    }
    void TearDown() override {
        if (game) {
            game->SetIsTouchTarget(false);
            game->Release();
            game.reset();
        }
        UiTextTest::TearDown();
    }

    void StartGame(GameMode mode = GameMode::CLASSIC) {
        if (game) {
            game->SetIsTouchTarget(false);
            game->Release();
            game.reset();
        }
        random = std::make_unique<Randomator>(7);
        game = std::make_unique<Game>(mode, std::make_unique<City>(*london, random.get(), 0, false), random.get(),
                                      false, *hub);
        GameController::ShowCity(*game, *scene);
        game->SetIsTouchTarget(true);
        if (game->Hud()) {
            game->Hud()->SetIsAttachedToGame(false);
        }
    }
    HudScreen& Hud() { return static_cast<HudScreen&>(*game->Hud()); }

    // One frame: the framework (touches, early update, update), the game, the tweens, the end of the frame.
    void GameStep(float dt = 1.0f / 60.0f) {
        EngineTime& t = Engine::Get().Time();
        t.BeginFrame(dt);
        corvane->Update();
        game->Update(dt);
        TweenManager::Instance().Update(dt);
        corvane->LateUpdate();
        game->LateUpdate();
        ButtonContext::ClearHandledKeys();
        Engine::Get().Input().BeginFrame();
    }
    void RunGame(float seconds) {
        for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) {
            GameStep();
        }
    }
    void TapInGame(Vector2 p) {
        MoveMouse(p.x, p.y);
        GameStep();
        MouseDown();
        GameStep();
        MouseUp();
        GameStep();
    }

    HudScreenFactory factory;
    std::unique_ptr<CityDefinition> london;
    std::unique_ptr<Randomator> random;
    std::unique_ptr<Game> game;
};
