#pragma once
// A help game (mode FAQ) on the built-in help city "faq", its four stations open, for the help's tests.

#include "TestSupport.h"
#include "content/CityDefinition.h"
#include "content/ThemeDatabase.h"
#include "engine/Engine.h"
#include "engine/TweenManager.h"
#include "music/AudioSystem.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Randomator.h"
#include "simulation/Station.h"

#include <gtest/gtest.h>
#include <memory>

class HelpGameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ThemeDatabase::Instance().Load();
        faq = CityDefinition::Load("faq", false);
        ASSERT_TRUE(faq);
        savedRealtime = Engine::Get().Time().RealtimeSinceStartup();
        Engine::Get().Time().SetRealtime(100.0);
        hub.Start(false);
        game =
            std::make_unique<Game>(GameMode::FAQ, std::make_unique<City>(*faq, &random, 0, false), &random, false, hub);
        game->GetCity().ActivateAllStations();
        ASSERT_GE(game->GetCity().NumStations(), 4);
    }
    // A fixture that owns more than the game releases it first.
    void TearDown() override {
        game.reset();
        TweenManager::Instance().StopAll();
        Engine::Get().Time().SetRealtime(savedRealtime);
    }

    Station& At(int slot) { return *game->GetCity().GetStation(slot); }

    GlobalStateGuard guard;
    std::unique_ptr<CityDefinition> faq;
    Randomator random{5};
    AudioSystem hub;
    std::unique_ptr<Game> game;
    double savedRealtime = 0.0;
};
