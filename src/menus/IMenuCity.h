#pragma once
// What the menu and its screens use of the live city the front end is laid out on: the city itself, its place
// under the camera (the menu-city point shown at the screen's centre, the turn and the zoom) and the camera
// flights between screens and into and out of games. A flight that cannot start (no stored path, or a city that
// flies none) answers false and the caller changes place at once.
//
// The menu makes its city through MenuCityFactory: the live menu city (LiveMenuCity), unless a test installs
// another.

#include "engine/Vector2.h"
#include "menus/MenuOption.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class City;
class Line;
class Station;
class CityLayer;
class Game;
class GameLayer;
class IMenuCityOwner;
class Menu;
class TimeInterval;

class IMenuCity {
public:
    virtual ~IMenuCity() = default;

    // Builds the city's lines; once, after construction.
    virtual void Start() = 0;
    virtual void Release() = 0;
    // The running flight, the audio scheduling and the city's simulation.
    virtual void Update(const TimeInterval& time) = 0;
    virtual void Pulse(const TimeInterval& time) = 0;

    virtual City& GetCity() = 0;
    virtual GameLayer& GetGameLayer() = 0;

    virtual Vector2 Position() const = 0;
    virtual void SetPosition(Vector2 value) = 0;
    // Degrees.
    virtual float Rotation() const = 0;
    virtual void SetRotation(float value) = 0;
    virtual float Scale() const = 0;
    virtual void SetScale(float value) = 0;
    virtual void HandleThemeChanged() = 0;

    // A screen-to-screen flight along the stored path `id`, ending at the target place.
    virtual bool StartTransition(const std::string& id, bool reverse, Vector2 targetPosition, float targetRotation,
                                 float targetScale) = 0;
    // The flight from the screen of `fromOption` into `game`. When it starts the city takes the game and hands
    // it to the application when the flight ends; when it does not, `game` is left with the caller.
    virtual bool TransitionToGame(MenuOption fromOption, std::unique_ptr<Game>& game) = 0;
    // The flight back from `game` (over, left for the menu) along the stored path `id`. When it starts the city
    // takes the game and lets it go when the flight ends; when it does not, `game` is left with the caller.
    virtual bool StartTransition(const std::string& id, std::unique_ptr<Game>& game) = 0;
    virtual bool IsTransitioning() const = 0;

    // The places of the city screen's cards along their row (menu-city units); none for a city without a row.
    virtual const std::vector<Vector2>& CityButtonLocations() const {
        static const std::vector<Vector2> none;
        return none;
    }
    // The places of the profile screen's cards along their row; none for a city without a row.
    virtual const std::vector<Vector2>& ProfileCityButtonLocations() const {
        static const std::vector<Vector2> none;
        return none;
    }
    // The line the mode screen lays between its two stations; null for a city without one.
    virtual Line* ModeLine() const { return nullptr; }
    // The station a carousel screen stands on; null for a city without one.
    virtual const Station* HostStation(MenuOption option) const {
        (void)option;
        return nullptr;
    }
};

namespace MenuCityFactory {

using Factory = std::function<std::unique_ptr<IMenuCity>(Menu&, IMenuCityOwner&)>;

// Replaces the factory (none: the live city); gives the one it replaced, so a test can put it back.
Factory Install(Factory factory);
// The installed factory's city, or the live one; `owner` hears of the flights' ends.
std::unique_ptr<IMenuCity> Create(Menu& menu, IMenuCityOwner& owner);

} // namespace MenuCityFactory
