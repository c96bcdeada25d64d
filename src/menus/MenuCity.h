#pragma once
// The front end's live city: a real city of the built-in definition "menu", simulated every frame, whose lines
// are built in code between the stations the content tags ("home.north", "city.classic" ...). Every menu screen
// stands somewhere on it, and the camera reaches a screen by moving, turning and scaling the whole city
// (Position, Rotation, Scale). The menu city keeps the carousels' button places, colours some of its lines by
// the profile's game mode, and flies the camera: between two screens along a stored path of its definition,
// into a game along a menu path joined to the game city's own path, and back from a game.
//
// The game of a flight is the menu city's from the start of the flight to its end: at the end of a flight into
// it, it goes to the owner (who hands it to the application); at the end of a flight back from it (a game that
// is over), it is released and destroyed. Main thread only.

#include "base/DeviceVariable.h"
#include "cityview/Transition.h"
#include "content/GameMode.h"
#include "engine/Vector2.h"
#include "framework/FPath.h"
#include "menus/MenuOption.h"
#include "music/MenuPlayback.h"
#include "save/Profile.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AudioSystem;
class City;
class CityDefinition;
class CityLayer;
class Game;
class GameLayer;
class Line;
class Station;
class Theme;
class TimeInterval;

// The menu city's lines that screens address by their role.
enum class MenuLine : int { MODE = 0, SECOND_MODE = 1, THIRD_MODE = 2, CITY = 3, UGCCITY = 4 };

// What the menu city asks of the front end that owns it.
namespace UI {
class Screen;
}

class IMenuCityOwner {
public:
    // A flight between two screens, or back from a game, has ended.
    virtual void HandleTransitionCompleted() = 0;
    // A flight into `game` has ended: the application takes it over (and the front end goes).
    virtual void HandOverGame(std::unique_ptr<Game> game) = 0;
    // A flight into a game shows the game city's theme from its start on (the screen effects follow it).
    virtual void HandleShownThemeChanged(const Theme&) {}
    // The menu's screen in a slot, placed over the menu city (its music follows it); null for none.
    virtual const UI::Screen* ScreenAt(MenuOption) const { return nullptr; }

protected:
    ~IMenuCityOwner() = default;
};

class MenuCity final : public IGameModeListener {
public:
    // The camera path bent from a menu path and a game city's path: the joined curve (none when it could not be
    // made) and the turn of the game city against the menu city that it implies (degrees).
    struct TransitionPath {
        std::optional<FPath> Path;
        float CityRotation = 0.0f;
    };

    // Button places along a carousel row (city units).
    static const DeviceVariable<float> CityButtonSpacing;
    // The flights into and out of a game.
    static constexpr float GameTransitionDuration = 4.0f;
    static constexpr float LoadingTransitionDuration = 1.2f;
    static constexpr float GameRotationDurationScale = 0.66f;

    // The city of `definition` (null: the database's "menu"), started without animation, with its music as the
    // front end's on `hub`. `owner` outlives the menu city.
    MenuCity(IMenuCityOwner& owner, AudioSystem& hub, const CityDefinition* definition = nullptr);
    ~MenuCity() override;
    MenuCity(const MenuCity&) = delete;
    MenuCity& operator=(const MenuCity&) = delete;

    // Builds the lines and their button rows, starts their trains and colours them by the profile's mode.
    void Start();
    // Releases the city and takes the layer off its container (after the tween-out); a game still in flight is
    // released with it. Safe to call twice.
    void Release();
    bool IsReleased() const { return released; }

    // Once per frame: the running flight, then the city's sounds and simulation (and the game of a loading
    // flight).
    void Update(const TimeInterval& time);
    // Once per audio pulse.
    void Pulse(const TimeInterval& time);

    // The menu-city point shown at the centre of the screen.
    Vector2 Position() const { return position; }
    void SetPosition(Vector2 value);
    // Degrees: the city layer's rotation.
    float Rotation() const;
    void SetRotation(float value);
    float Scale() const { return scale; }
    void SetScale(float value);
    // Places the city layer so that Position stands at the centre of the screen, turned by Rotation.
    void UpdateTransform();

    ::City& GetCity() const { return *city; }
    CityLayer& GetCityLayer() const;
    // The root of the menu city's scene, which the front end puts on the scene's city stage.
    GameLayer& GetGameLayer() const { return *layer; }

    // Null when the layout has no line of that role.
    Line* GetLine(MenuLine role) const;
    const std::vector<Vector2>& GetCityButtonLocations() const { return cityButtonLocations; }
    const std::vector<Vector2>& GetUgcCityButtonLocations() const { return ugcCityButtonLocations; }
    const std::vector<Vector2>& GetProfileCityButtonLocations() const { return profileCityButtonLocations; }
    // The station a carousel screen stands on: City "city.classic", UgcCity "city.ugc", SelectProfile
    // "flair.north"; null for any other option.
    Station* GetHostStation(MenuOption option) const;

    void HandleGameModeChanged(GameMode mode) override;
    void HandleThemeChanged();
    // CITY takes the mode's colour, UGCCITY too (5 for CLASSIC), SECOND_MODE and THIRD_MODE the two lowest of
    // 0, 1, 2 other than the mode.
    void UpdateLineColors(GameMode mode, bool tween);

    // ---- Flights ----
    // Along the definition's path `id` (reversed: from its end), from where the camera is to the target place.
    // False, changing nothing, when the definition has no such path.
    bool StartTransition(const std::string& id, bool reverse, Vector2 targetPosition, float targetRotation,
                         float targetScale);
    // From the screen of `fromOption` into `game`: true when the flight started, and the menu city then holds
    // the game (`game` is left empty). False, with `game` untouched, when the menu city or the game city lacks
    // a path.
    bool TransitionToGame(MenuOption fromOption, std::unique_ptr<Game>& game);
    // Back from `game` (over, left for the menu) along the menu path `id` ("city-game"), reversed, to where the
    // camera is now (the landing screen). True when the flight started, the menu city then holding the game;
    // false, with `game` untouched, when no path can be made.
    bool StartTransition(const std::string& id, std::unique_ptr<Game>& game);
    // The menu path `menuPathId` (from where the camera is) joined to `cityPath` of the game `city` (scaled by
    // the game layer's scale and, with `doFixup`, ending where the game's camera is).
    TransitionPath GenerateGameTransitionPath(const std::string& menuPathId, const FPath* cityPath,
                                              const ::City& gameCity, bool doFixup) const;

    const Transition* CurrentTransition() const { return transition ? &*transition : nullptr; }
    bool IsTransitioning() const { return transition.has_value(); }
    // The game being flown into or out of, or null.
    Game* TransitionGame() const { return game.get(); }
    bool IsUpdatingGame() const { return isUpdatingGame; }
    // Where the menu's screen of that name (a MenuOption name) stands over the city, for the music that follows
    // it; none for an unknown name or a slot the menu has not filled.
    std::optional<MenuScreenPan::ScreenPlace> LocateScreen(const std::string& screenName) const;

private:
    // Counted over the live menu cities: the first installs the music's screen locator, the last takes it out.
    static void InstallScreenLocator(bool install);
    void BuildLines();
    void BuildPhoneLines();
    void BuildDesktopLines();
    // The button row along `line` from the definition's point `firstPointName`: n places on a diagonal, and a
    // link from the line's end to a ghost circle just past the last.
    void GenerateButtonLocations(std::vector<Vector2>& locations, const char* firstPointName, int count, Line* line);
    int EnabledCityCount() const;
    void ScheduleTransitionSound(float duration) const;
    // Ends the running flight: hands the game over or lets it go; false when the menu city was released meanwhile.
    bool CompleteTransition();

    IMenuCityOwner& owner;
    AudioSystem& hub;
    std::unique_ptr<::City> city;
    std::unique_ptr<GameLayer> layer;
    std::vector<Vector2> cityButtonLocations;
    std::vector<Vector2> ugcCityButtonLocations;
    std::vector<Vector2> profileCityButtonLocations;
    std::map<MenuLine, Line*> namedLines; // the city's lines
    std::optional<Transition> transition;
    std::unique_ptr<Game> game;
    bool isUpdatingGame = false;
    Vector2 position;
    float scale = 0.0f;
    bool started = false;
    bool released = false;
};
