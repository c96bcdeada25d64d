/*
 * Ties a UI screen to the menu that owns it and to a place on the menu's city. Offsets are turned
 * and scaled into city units, back presses become option changes on the menu, and a started game
 * is passed on to it.
 */
#include "menus/MenuScreen.h"

#include "base/Debug.h"
#include "content/CityDefinition.h"
#include "menus/IMenuCity.h"
#include "menus/Menu.h"
#include "music/AudioEvent.h"
#include "music/AudioSystem.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Station.h"

#include <cmath>

// The menu's city must exist before its screens: both the theme and the city joined here come from
// it.
MenuScreen::MenuScreen(Menu& owner) : UI::Screen(owner.GetCity().GetCity().Definition().GetTheme()), ownerMenu(&owner) {
    AddToCity(owner.GetCity().GetCity());
}

MenuOption MenuScreen::Option() const {
    for (int i = 0; i < MenuOptionCount; ++i) {
        if (ownerMenu->GetScreen(static_cast<MenuOption>(i)) == this) {
            return static_cast<MenuOption>(i);
        }
    }
    return MenuOption::None;
}

void MenuScreen::SetPosition(const Station* station, Vector2 stationOffset) {
    SetPosition(GetLocalPosition(station, stationOffset));
}

// A null station counts as the city's origin.
Vector2 MenuScreen::GetLocalPosition(const Station* station, Vector2 stationOffset) const {
    return GetLocalPosition(station ? station->Position() : Vector2(), stationOffset);
}

Vector2 MenuScreen::GetLocalPosition(Vector2 position, Vector2 offset) const {
    // The angle is negated, so with Rotation 90 and Scale 2 an offset of (1, 0) turns to (0, -1)
    // and lands at position + (0, -2).
    const float radians = -Rotation() * 3.14159265f / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const Vector2 turned(offset.x * c - offset.y * s, offset.x * s + offset.y * c);
    return position + turned * Scale();
}

void MenuScreen::SetBackOption(MenuOption option, CardinalDirection arrowDirection, KeyCode shortcutKey) {
    // Stored even for None, since HandleTransitionIn and OnBack read it later.
    backOption = option;
    if (option == MenuOption::None) {
        SetBackDirection(CardinalDirection::NONE);
        return;
    }
    ConfigureBackButton(arrowDirection, shortcutKey, 0, -1.0f, KeyCode::None);
}

void MenuScreen::OnBack(UI::Button*, const FTouch*) {
    ownerMenu->SetOption(backOption, true, true);
}

void MenuScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    UI::Screen::HandleTransitionIn(previousScreen);
    // Checked on every entry because slots can be filled after SetBackOption ran. None passes true
    // here; its button was already removed through the NONE direction.
    SetIsBackVisible(backOption == MenuOption::None || ownerMenu->GetScreen(backOption) != nullptr);
}

void MenuScreen::StartGame(std::unique_ptr<Game> started) {
    // The sound first: handing the game over may let the front end go at once.
    AudioSystem& hub = AudioSystem::Active();
    hub.ScheduleEvent(AudioEvent::CreateEvent(hub.DspTime(), AudioEventType::StartGame,
                                              &ownerMenu->GetCity().GetCity().Clock(), 0.5f, 1.0f, nullptr, -1.0f));
    ownerMenu->StartGame(std::move(started));
}

// Callers must test for null: a standard exception thrown while restoring ends here as a warning.
std::unique_ptr<Game> MenuScreen::RestoreGame(const GameArchive& archive, const char* screenName) {
    try {
        return std::make_unique<Game>(archive, false);
    } catch (const std::exception& e) {
        Veldra::Debug::LogWarning("{0}: Failed to resume the saved game.\n{1}", screenName, e.what());
        return nullptr;
    }
}
