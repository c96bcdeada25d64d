#pragma once
// How the menu gets the screen of each slot. The home, options, help and loading screens are the front end's own;
// the folders that build the other screens (city select, mode, daily challenge, leaderboards, credits, studio,
// achievements, resume, custom cities, play-time profiles) register a factory for their slot. A slot without one
// stays empty, and a button that would open it is hidden.

#include "engine/Vector2.h"
#include "menus/MenuOption.h"

#include <functional>
#include <memory>

class Menu;
class MenuScreen;

// The menu's slots: every option from Home (0) on.
inline constexpr int MenuOptionCount = 20;

// The place of the screen later screens are laid out from (the home screen's, or the profile screen's).
struct MenuScreenPlace {
    Vector2 position;
    float scale = 1.0f;
    float rotation = 0.0f;
};

namespace MenuScreenFactory {

using Factory = std::function<std::unique_ptr<MenuScreen>(Menu&, const MenuScreenPlace&)>;

// Sets the slot's factory (none: the front end's own screen, or an empty slot); gives back the one it replaced,
// so that a test can put it back.
Factory Register(MenuOption option, Factory factory);
// The slot's screen; null when nothing makes it.
std::unique_ptr<MenuScreen> Create(MenuOption option, Menu& menu, const MenuScreenPlace& place);

} // namespace MenuScreenFactory
