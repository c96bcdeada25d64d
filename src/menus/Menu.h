#pragma once
// The front end's spine: the menu city under the camera, one screen per menu option, the current option, a
// modal screen over it, the camera's pan and the queue of audio pulses that ties the menu city's clock to the
// music. It is the only place the current screen changes, and every change of screen is a camera flight over
// the city (or immediate, when there is no path, or the profile skips transitions). Main thread only.

#include "content/CircadianColor.h"
#include "content/GameMode.h"
#include "engine/Color.h"
#include "engine/Signal.h"
#include "engine/TweenHandle.h"
#include "engine/Vector2.h"
#include "framework/FTouch.h"
#include "menus/MenuCity.h"
#include "menus/MenuOption.h"
#include "menus/MenuScreenFactory.h"
#include "simulation/AudioSync.h"
#include "simulation/common/TimeInterval.h"

#include <array>
#include <memory>
#include <vector>

class Game;
class IMenuCity;
class MenuScreen;
class Theme;

class Menu : public FSingleTouchableInterface, public IMenuCityOwner {
public:
    static constexpr float TWEEN_ACCELERATION = 1500.0f; // units per second squared
    static constexpr float TWEEN_DECELERATION = 1750.0f;

    // `game`: the game being left (not used by the constructor). Builds the menu city.
    explicit Menu(const Game* game);
    ~Menu() override;
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    // Builds the city's lines and the screens and shows the first screen: the loading screen, or with `game` (the
    // game left, over) the screen the player lands on after it, flying back from the game when it can. The game
    // is the menu's: its city keeps it for the flight, or it is let go at once.
    void Start(std::unique_ptr<Game> game);
    void Release();
    void Update(float deltaTime);
    void FixedUpdate(float deltaTime);

    MenuOption Option() const { return option; }
    void SetOption(MenuOption value) { SetOption(value, true, true); }
    void SetOption(MenuOption value, bool tween, bool handleTransition);

    MenuScreen* CurrentScreen() const { return GetScreen(option); }
    MenuScreen* HomeScreen() const { return GetScreen(MenuOption::Home); }
    // Null for an empty slot, None, or a value outside the slots.
    MenuScreen* GetScreen(MenuOption slot) const;
    MenuScreen* LeaderboardScreen() const { return GetScreen(MenuOption::Leaderboard); }
    MenuScreen* ModalScreen() const { return modalScreen; }
    void SetModalScreen(MenuScreen* value);

    IMenuCity& GetCity() const { return *city; }
    const Theme* GetTheme() const;
    const TimeInterval& Time() const { return time; }
    bool IsTweening() const { return isTweening; }
    Vector2 TweenTarget() const { return tweenTarget; }
    float TweenSpeed() const { return tweenSpeed; }
    // With `tween`, pans towards the point; without, moves the city and the current screen's frame there at once.
    void SetLocalPosition(Vector2 position, bool tween);
    CircadianColor GetModeColor(GameMode mode, bool ugcMode) const;

    // Flies into the game from the current screen and hands it to the application; at once when there is no
    // flight.
    void StartGame(std::unique_ptr<Game> game);
    void HandleTransitionCompleted() override;
    void HandOverGame(std::unique_ptr<Game> game) override;
    void HandleShownThemeChanged(const Theme& theme) override;
    const UI::Screen* ScreenAt(MenuOption slot) const override;

    void HandleThemeChanged();
    void HandleProfileChanged();
    void HandleGameArchivesChanged();
    void HandleOrientationChanged();
    void HandleApplicationLostFocus();
    void HandleResolutionChanged(int width, int height);

    Color BackgroundColor() const;
    void SetBackgroundColor(const Color& value);

    // The menu takes no touch itself.
    bool HandleSingleTouchBegan(const FTouch&) override { return false; }
    void HandleSingleTouchMoved(const FTouch&) override {}
    void HandleSingleTouchEnded(const FTouch&) override {}
    void HandleSingleTouchCanceled(const FTouch&) override {}
    int touchPriority() const override { return 0; }

    void OnPulse(double pulseTime, int pulseStep, int pulseCount);
    // The pulse queue and the hour the next synchronised pulse stands for (tests).
    const std::vector<double>& PulseTimes() const { return pulseTimes; }
    int NextPulseHour() const { return nextPulseHour; }
    AudioSync& Sync() { return sync; }

private:
    void CreateScreens();
    void ReleaseScreens();
    // The screen's frames locked or unlocked together.
    static void LockFrames(MenuScreen& screen, bool locked);
    void ShowOthersFor(MenuScreen& current);
    void ConsumePulses();
    void UpdatePan();

    AudioSync sync;
    TimeInterval time;
    std::unique_ptr<IMenuCity> city;
    std::array<std::unique_ptr<MenuScreen>, MenuOptionCount> screens;
    MenuOption option = MenuOption::None;
    MenuScreen* modalScreen = nullptr; // owned by a screen of the menu (a popup)
    bool isTweening = false;
    Vector2 tweenTarget;
    float tweenSpeed = 0.0f;
    std::vector<double> pulseTimes;
    std::vector<int> pulseSteps;
    int nextPulseHour = -1;
    ScopedConnection pulseConnection;
    TweenHandle backgroundTween;
    Color backgroundColor = Color::White();
    bool released = false;
    LifeToken life;
};
