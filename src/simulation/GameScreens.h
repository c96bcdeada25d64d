#pragma once
// The in-game screens as the game sees them: the operations it calls on every screen in its twelve slots, and
// the factory that fills the slots. The screens themselves belong to the in-game interface; until a factory is
// installed every slot stays empty and switching screens only moves the game's current screen. Main thread only.

#include "content/AssetType.h"
#include "content/GameScreen.h"

#include <memory>

class Game;
class Locale;
class TimeInterval;

class IGameScreen {
public:
    virtual ~IGameScreen() = default;
    virtual void Release() = 0;
    virtual void Update(const TimeInterval& time) = 0;
    // `previous` / `next`: the screen left or entered, null for none.
    virtual void HandleTransitionIn(IGameScreen* previous) = 0;
    virtual void HandleTransitionOut(IGameScreen* next) = 0;
    virtual void HandleThemeChanged() = 0;
    virtual void HandleProfileChanged() = 0;
    virtual void HandleOrientationChanged() = 0;
    virtual void HandleLocaleChanged(const Locale&) {}
    virtual void HandleGameOver() = 0;
    virtual void HandlePause() = 0;
    virtual void HandleGameCityChanged() = 0;
    virtual void HandleGameRestarted() = 0;
    virtual void HandleGameModeChanged() = 0;
    // Upgrades of the kind taken on this screen since it opened (the upgrade offer); 0 for every other screen.
    virtual int GetChosenAssetCount(AssetType) const { return 0; }
};

// Builds the screen of one slot for a game; null leaves the slot empty.
class IGameScreenFactory {
public:
    virtual ~IGameScreenFactory() = default;
    virtual std::unique_ptr<IGameScreen> CreateScreen(GameScreen slot, Game& game) = 0;
};

namespace GameScreens {
// Installed by the in-game interface (and by tests and the headless player, which put the previous one back);
// not owned. Null: none. One a thread: a game lives on one thread and reads the factory of its own.
void InstallFactory(IGameScreenFactory* factory);
IGameScreenFactory* InstalledFactory();
} // namespace GameScreens
