/*
 * Builds the screen for a menu slot, first from a table of registered factories and then from a
 * fixed set of built-in screens. Register swaps entries of the table that Create reads, so a
 * factory affects only screens created after it was registered.
 */
#include "menus/MenuScreenFactory.h"

#include "menus/CityScreen.h"
#include "menus/FAQScreen.h"
#include "menus/HomeScreen.h"
#include "menus/LoadingScreen.h"
#include "menus/ModeScreen.h"
#include "menus/OptionsScreen.h"
#include "menus/StudioScreen.h"
#include "menus/UgcCityScreen.h"

#include <array>

namespace {

// A function-local static is built on first use, so a registration made during static
// initialisation of another source file finds the table ready.
std::array<MenuScreenFactory::Factory, MenuOptionCount>& Registered() {
    static std::array<MenuScreenFactory::Factory, MenuOptionCount> factories;
    return factories;
}

} // namespace

namespace MenuScreenFactory {

Factory Register(MenuOption option, Factory factory) {
    const int index = static_cast<int>(option);
    if (index < 0 || index >= MenuOptionCount) {
        return {};
    }
    Factory previous = std::move(Registered()[static_cast<std::size_t>(index)]);
    // Storing an empty factory hands the slot back to the switch in Create.
    Registered()[static_cast<std::size_t>(index)] = std::move(factory);
    return previous;
}

std::unique_ptr<MenuScreen> Create(MenuOption option, Menu& menu, const MenuScreenPlace& place) {
    const int index = static_cast<int>(option);
    if (index < 0 || index >= MenuOptionCount) {
        return nullptr;
    }
    // An empty std::function tests false and falls through to the switch. A registered factory
    // wins over the built-in screen, and a null result from it is returned as it is.
    if (const Factory& factory = Registered()[static_cast<std::size_t>(index)]) {
        return factory(menu, place);
    }
    switch (option) {
    case MenuOption::Home:
        return std::make_unique<HomeScreen>(menu);
    case MenuOption::Options:
        return std::make_unique<OptionsScreen>(menu, place.position, place.scale);
    case MenuOption::UgcCity:
        return std::make_unique<UgcCityScreen>(menu);
    case MenuOption::City:
        return std::make_unique<CityScreen>(menu);
    case MenuOption::Mode:
        return std::make_unique<ModeScreen>(menu);
    case MenuOption::Studio:
        return std::make_unique<StudioScreen>(menu);
    case MenuOption::Loading:
        return std::make_unique<LoadingScreen>(menu, place.position, place.scale, place.rotation);
    case MenuOption::FAQ:
        return std::make_unique<FAQScreen>(menu);
    default:
        return nullptr;
    }
}

} // namespace MenuScreenFactory
