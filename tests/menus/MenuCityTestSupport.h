#pragma once
// The menu city's fixture: the built-in content loaded, a hub of the test's own, and the test as the menu city's
// owner, counting what the city tells it.

#include "TestSupport.h"
#include "base/Constants.h"
#include "content/CityDatabase.h"
#include "content/CityDefinition.h"
#include "content/ThemeDatabase.h"
#include "menus/MenuCity.h"
#include "music/AudioSystem.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/TimeInterval.h"
#include "simulation/TimeScale.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"
#include "simulation/network/Train.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class MenuCityFixture : public ::testing::Test, public IMenuCityOwner {
protected:
    static const CityDefinition& BuiltIn(const char* id) {
        ThemeDatabase::Instance().Load();
        if (!CityDatabase::Instance().Item(id)) {
            CityDatabase::Instance().Load(true);
        }
        const CityDefinition* definition = CityDatabase::Instance().Item(id);
        if (!definition) {
            for (const auto& city : CityDatabase::Instance().Cities()) {
                if (city->CacheId() == id) {
                    definition = city.get();
                }
            }
        }
        EXPECT_NE(definition, nullptr) << id;
        return *definition;
    }

    // The menu city of the definition with that cache id ("menu-phone", "menu-desktop").
    MenuCity& Make(const char* cacheId = "menu-phone") {
        const CityDefinition& definition = BuiltIn(cacheId);
        menuCity = std::make_unique<MenuCity>(*this, hub, &definition);
        return *menuCity;
    }

    // A frame of the menu city, and the audio pulse when one falls due (every game hour of real time).
    void Frame(MenuCity& city, float seconds = 1.0f / 60.0f) {
        TimeInterval time(seconds, TimeScale::Single);
        sincePulse += seconds;
        if (sincePulse >= Constants::HOUR_LENGTH) {
            sincePulse -= Constants::HOUR_LENGTH;
            city.Pulse(time);
            city.GetCity().OnPulse(city.GetCity().Clock().Time(), pulseStep++ % 12);
        }
        city.Update(time);
    }

    void TearDown() override {
        handedOver.clear();
        if (menuCity) {
            menuCity->Release();
            menuCity.reset();
        }
    }

    void HandleTransitionCompleted() override { ++completions; }
    void HandOverGame(std::unique_ptr<Game> game) override { handedOver.push_back(std::move(game)); }
    void HandleShownThemeChanged(const Theme& theme) override { shownThemes.push_back(&theme); }

    GlobalStateGuard guard;
    AudioSystem hub;
    std::unique_ptr<MenuCity> menuCity;
    int completions = 0;
    std::vector<std::unique_ptr<Game>> handedOver;
    std::vector<const Theme*> shownThemes;
    float sincePulse = 0.0f;
    int pulseStep = 0;
};
