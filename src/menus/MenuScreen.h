#pragma once
// The base of every front-end screen: a screen whose frames live in the menu city's menu layer, so that it is a
// place on the menu city and moves with it while the camera flies. It knows its menu, the option its back button
// opens, which other screens stay visible behind it, and places itself relative to the city's stations.

#include "engine/EngineInput.h"
#include "engine/Vector2.h"
#include "math/CardinalDirection.h"
#include "menus/MenuOption.h"
#include "ui/Screen.h"

#include <memory>

class Game;
class GameArchive;
class CityDefinition;
class Menu;
class Station;

class MenuScreen : public UI::Screen {
public:
    explicit MenuScreen(Menu& menu);

    Menu& GetMenu() const { return *ownerMenu; }
    // The slot of the menu that holds this screen, searched from 0 upwards; None when none does (popups).
    MenuOption Option() const;

    virtual void FixedUpdate(const TimeInterval& time) { (void)time; }
    // Whether the screen in that slot stays shown while this one is current.
    virtual bool IsOtherScreenVisible(MenuOption otherScreen) const {
        (void)otherScreen;
        return false;
    }

    // A city screen shows that city (the menu lands there from a game of it); other screens ignore it.
    virtual void SelectCity(const CityDefinition& city, bool tween) {
        (void)city;
        (void)tween;
    }

    void SetPosition(const Station* station, Vector2 stationOffset);
    using UI::Screen::SetPosition;
    // `offset` is in the screen's own upright, unscaled layout; the answer in menu-city units.
    Vector2 GetLocalPosition(const Station* station, Vector2 stationOffset) const;
    Vector2 GetLocalPosition(Vector2 position, Vector2 offset) const;

    // None removes the back button.
    void SetBackOption(MenuOption option, CardinalDirection arrowDirection, KeyCode shortcutKey);
    MenuOption GetBackOption() const { return backOption; }
    void OnBack(UI::Button* button, const FTouch* touch) override;
    // Sounds the start on the menu city's clock and hands the game to the menu (Menu::StartGame), which may let
    // the front end go before it returns.
    void StartGame(std::unique_ptr<Game> started);
    // A game restored from a saved game the player chose (not an automatic resume); none, with a warning naming
    // `screenName`, when the saved game cannot be restored.
    static std::unique_ptr<Game> RestoreGame(const GameArchive& archive, const char* screenName);

    // Also hides the back button while the menu has no screen for its option.
    void HandleTransitionIn(UI::Screen* previousScreen) override;

private:
    Menu* ownerMenu;
    MenuOption backOption = MenuOption::None;
};
