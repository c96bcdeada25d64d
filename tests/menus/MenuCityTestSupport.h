#pragma once
// The menu city's fixture: the built-in content loaded, a hub of the test's own, and the test as the menu city's
// owner, counting what the city tells it.

#include "../framework/FrameworkTestSupport.h"
#include "../simulation/SimulationTestSupport.h"
#include "TestSupport.h"
#include "base/Constants.h"
#include "cityview/CityLayer.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "content/ScenarioDatabase.h"
#include "content/ThemeDatabase.h"
#include "framework/KQRandom.h"
#include "framework/Scene.h"
#include "menus/MenuCity.h"
#include "music/AudioEventFilter.h"
#include "music/AudioSystem.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Scenario.h"
#include "simulation/Station.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/common/TimeScale.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"
#include "simulation/network/Train.h"
#include "simulation/routes/AStar.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace MenuTest {

// A built-in city by id or cache id ("menu-desktop", which this edition does not load, is read for the test).
inline const CityDefinition& BuiltIn(const char* id) {
    ThemeDatabase::Instance().Load();
    if (!CityDatabase::Instance().Item(id)) {
        CityDatabase::Instance().Load(true);
    }
    const CityDefinition* definition = CityDatabase::Instance().Item(id);
    for (const auto& city : CityDatabase::Instance().Cities()) {
        if (city->CacheId() == id) {
            definition = city.get();
        }
    }
    if (!definition) {
        static std::unique_ptr<CityDefinition> other;
        if (!other || other->CacheId() != id) {
            other = CityDefinition::Load(id, false);
        }
        definition = other.get();
    }
    EXPECT_NE(definition, nullptr) << id;
    return *definition;
}

// The menu's frame as far as the menu city sees it: the engine's frame count, and an audio pulse every game
// hour of real time (the menu's pulse queue, which the front end builds, stands in here).
class Frames {
public:
    void Frame(MenuCity& city, float seconds = 1.0f / 60.0f) {
        frames.Next();
        TimeInterval time(seconds, TimeScale::Single);
        sincePulse += seconds;
        if (sincePulse >= Constants::HOUR_LENGTH) {
            sincePulse -= Constants::HOUR_LENGTH;
            city.Pulse(time);
            city.GetCity().OnPulse(city.GetCity().Clock().Time(), pulseStep++ % 12);
        }
        city.Update(time);
    }

private:
    FrameScope frames;
    float sincePulse = 0.0f;
    int pulseStep = 0;
};

} // namespace MenuTest

// A framework over the recording device (a scene only when a test makes one), fixed random sources.
class MenuCityFixture : public FrameworkTest, public IMenuCityOwner {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        KQRandom::Seed(11);
        Engine::Get().Random().Seed(11);
    }

    static const CityDefinition& BuiltIn(const char* id) { return MenuTest::BuiltIn(id); }

    // The menu city of the definition with that cache id ("menu-phone", "menu-desktop").
    MenuCity& Make(const char* cacheId = "menu-phone") {
        const CityDefinition& definition = BuiltIn(cacheId);
        menuCity = std::make_unique<MenuCity>(*this, hub, &definition);
        return *menuCity;
    }

    using FrameworkTest::Frame;
    // A frame of the menu city, and the audio pulse when one falls due.
    void Frame(MenuCity& city, float seconds = 1.0f / 60.0f) { menuFrames.Frame(city, seconds); }

    void TearDown() override {
        for (auto& game : handedOver) {
            game->Release();
        }
        handedOver.clear();
        if (menuCity) {
            menuCity->Release();
            menuCity.reset();
        }
        scene.reset();
        FrameworkTest::TearDown();
        KQRandom::SetState(savedShared);
        Engine::Get().Random() = savedEngine;
    }

    // A game of a built-in city, as a front-end screen makes one.
    std::unique_ptr<Game> MakeGame(const char* cityId, GameMode mode = GameMode::CLASSIC,
                                   const char* scenarioId = nullptr) {
        const CityDefinition& definition = BuiltIn(cityId);
        std::unique_ptr<Scenario> scenario;
        if (scenarioId) {
            ScenarioDatabase::Instance().Load();
            const ScenarioDefinition* scenarioDefinition = ScenarioDatabase::Instance().Item(scenarioId);
            EXPECT_NE(scenarioDefinition, nullptr) << scenarioId;
            if (scenarioDefinition) {
                scenario = Scenario::Create(*scenarioDefinition);
            }
        }
        return std::make_unique<Game>(mode, std::move(scenario), std::make_unique<City>(definition, nullptr, 0, false),
                                      nullptr, false, hub);
    }

    // The durations of the flight sounds the hub holds, oldest first.
    std::vector<float> TransitionSounds() {
        std::vector<float> durations;
        const AudioEventFilter filter(UIEventType::Transition, UIAudioProfile::None, GameScreen::None);
        for (const auto& event : hub.GetEvents(0.0, 0, filter, nullptr)) {
            if (event->UIEventType() == UIEventType::Transition) {
                durations.push_back(event->Duration());
            }
        }
        return durations;
    }

    // Frames until the running flight ends (at most `seconds`).
    void FlyOut(MenuCity& city, float seconds = 10.0f) {
        for (float t = 0.0f; t < seconds && city.IsTransitioning(); t += 1.0f / 60.0f) {
            Frame(city);
        }
    }

    void HandleTransitionCompleted() override { ++completions; }
    void HandOverGame(std::unique_ptr<Game> game) override {
        handedOver.push_back(std::move(game));
        if (releaseOnHandOver) {
            menuCity->Release(); // as the application releases the front end it replaces
        }
    }
    void HandleShownThemeChanged(const Theme& theme) override { shownThemes.push_back(&theme); }

    GlobalStateGuard guard;
    std::mt19937_64 savedShared = KQRandom::State();
    EngineRandom savedEngine = Engine::Get().Random();
    MenuTest::Frames menuFrames;
    // Passengers find their routes as in the application.
    SimTest::RouteFinderScope routeScope{&AStar::Instance()};
    AudioSystem hub;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<MenuCity> menuCity;
    int completions = 0;
    bool releaseOnHandOver = false;
    std::vector<std::unique_ptr<Game>> handedOver;
    std::vector<const Theme*> shownThemes;
};
