#pragma once
// A game for tests that drive it by hand: a small city definition, a seeded generator, an audio hub that is never
// started (no pulses: the clock moves only when a test sets it) and the upgrade offer in its screen slot.

#include "SimulationTestSupport.h"
#include "TestSupport.h"
#include "content/ThemeDatabase.h"
#include "editing/NewAssetScreen.h"
#include "music/AudioSystem.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Randomator.h"
#include "simulation/Scenario.h"

#include <gtest/gtest.h>

#include <memory>

namespace SimTest {

// Fills the offer slot with the real upgrade offer and leaves every other slot empty.
class OfferScreenFactory : public IGameScreenFactory {
public:
    std::unique_ptr<IGameScreen> CreateScreen(GameScreen slot, Game& game) override {
        if (slot != GameScreen::NewAsset) {
            return nullptr;
        }
        auto screen = std::make_unique<NewAssetScreen>(game);
        offer = screen.get();
        return screen;
    }
    NewAssetScreen* offer = nullptr;
};

// Installs a screen factory for the scope.
class ScreenFactoryScope {
public:
    explicit ScreenFactoryScope(IGameScreenFactory* factory) : previous(GameScreens::InstalledFactory()) {
        GameScreens::InstallFactory(factory);
    }
    ~ScreenFactoryScope() { GameScreens::InstallFactory(previous); }

private:
    IGameScreenFactory* previous;
};

// The upgrades of a plain city: one locomotive kind, and lines, carriages, interchanges (from week 3) and
// unlimited crossings.
inline std::unique_ptr<CityDefinition> MakeUpgradeCity() {
    auto definition = MakeDefinition();
    definition->UnlockableUpgrades(0) = {UpgradeDefinition(AssetType::Locomotive, 1, 0, 1.0f, 1)};
    definition->UnlockableUpgrades(1) = {UpgradeDefinition(AssetType::Line, 1, 4, 1.0f, 1),
                                         UpgradeDefinition(AssetType::Carriage, 1, 0, 1.0f, 1),
                                         UpgradeDefinition(AssetType::Interchange, 1, 3, 0.6f, 3),
                                         UpgradeDefinition(AssetType::Crossing, 2, 0, 0.8f, 1)};
    return definition;
}

struct HeadlessGameFixture : ::testing::Test {
    GlobalStateGuard guard;
    std::unique_ptr<CityDefinition> definition = MakeUpgradeCity();
    Randomator random{1u};
    AudioSystem hub;
    OfferScreenFactory screens;
    ScreenFactoryScope factoryScope{&screens};
    std::unique_ptr<Game> game;

    void SetUp() override { ThemeDatabase::Instance().Load(); }
    void TearDown() override { game.reset(); }

    Game& Start(GameMode mode = GameMode::CLASSIC, std::unique_ptr<Scenario> scenario = nullptr) {
        game.reset();
        game = std::make_unique<Game>(mode, std::move(scenario), std::make_unique<City>(*definition, &random, 0, false),
                                      &random, false, hub);
        return *game;
    }
    NewAssetScreen& Offer() { return *screens.offer; }
    // The clock at the same hour `weeks` weeks after the city's start.
    void SetWeek(int weeks) {
        game->GetCity().Clock().SetTime(Clock::CityStartTime + static_cast<float>(weeks) * 7.0f * Clock::DAY_LENGTH);
    }
};

} // namespace SimTest
