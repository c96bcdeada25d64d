#pragma once
// What the city screen's info panel needs from outside the front end, made for tests: stand-ins for the leaderboard
// and achievement screens (which take the city they show), and Arabic, the one right-to-left locale, which the
// game leaves out as incomplete.

#include "base/JSON.h"
#include "menus/ICityDetailsScreen.h"
#include "menus/Menu.h"
#include "menus/MenuScreen.h"
#include "menus/MenuScreenFactory.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

class StandInDetailsScreen : public MenuScreen, public ICityDetailsScreen {
public:
    using MenuScreen::MenuScreen;
    const CityDefinition* City() const override { return city; }
    void SetCity(const CityDefinition* value) override { city = value; }

private:
    const CityDefinition* city = nullptr;
};

// The leaderboard and achievement slots filled with stand-ins while it lives; made before the menu.
struct DetailSlots {
    MenuScreenFactory::Factory previousLeaderboard;
    MenuScreenFactory::Factory previousAchievement;
    DetailSlots() {
        auto make = [](Menu& menu, const MenuScreenPlace&) -> std::unique_ptr<MenuScreen> {
            return std::make_unique<StandInDetailsScreen>(menu);
        };
        previousLeaderboard = MenuScreenFactory::Register(MenuOption::Leaderboard, make);
        previousAchievement = MenuScreenFactory::Register(MenuOption::Achievement, make);
    }
    ~DetailSlots() {
        MenuScreenFactory::Register(MenuOption::Leaderboard, std::move(previousLeaderboard));
        MenuScreenFactory::Register(MenuOption::Achievement, std::move(previousAchievement));
    }
    DetailSlots(const DetailSlots&) = delete;
    DetailSlots& operator=(const DetailSlots&) = delete;
};

// Makes the locale current, reading it first when the database left it out (the guard of the test puts the
// locales back).
inline void UseLocaleForTest(const std::string& id) {
    LocaleDatabase& locales = LocaleDatabase::Instance();
    if (!locales.GetLocale(id)) {
        std::optional<JSON::Dictionary> json = JSON::ToDictionary(JSON::Load("Locales/" + id));
        ASSERT_TRUE(json) << id;
        locales.AddLocale(Locale::FromJSON(*json));
    }
    locales.SetCurrentLocaleId(id);
    ASSERT_EQ(locales.CurrentLocaleId(), id);
}
