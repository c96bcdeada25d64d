// The game's screen slots, the switch between them and the notifications the game passes on to its screens.

#include "simulation/GameScreens.h"
#include "simulation/Movie.h"

#include "base/BuildFlags.h"
#include "base/Debug.h"
#include "cityview/CityGrid.h"
#include "content/CityDefinition.h"
#include "content/Theme.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/common/IGameTips.h"

namespace {
// The thread's: the application's on the main thread, a headless game's on its own.
thread_local IGameScreenFactory* installedFactory = nullptr;

// Does no range check, so a value that may not be a slot must pass IsSlot first, as GetScreen
// does.
std::size_t SlotIndex(GameScreen slot) {
    return static_cast<std::size_t>(slot);
}

// GameScreen::None is not a slot, which is why SetScreen lets it through separately.
bool IsSlot(GameScreen slot) {
    return slot >= GameScreen::Pause && slot < GameScreen::Count;
}
} // namespace

namespace GameScreens {

// The pointer is not owned. BuildScreens reads it when called, so installing a factory later does
// not fill the slots of a game already built.
void InstallFactory(IGameScreenFactory* factory) {
    installedFactory = factory;
}

IGameScreenFactory* InstalledFactory() {
    return installedFactory;
}

} // namespace GameScreens

// Can be called again: old screens are released and dropped before new ones are made. Without a
// factory every slot stays empty, which the rest of the code allows for by checking each screen.
void Game::BuildScreens() {
    for (auto& screen : screens) {
        if (screen) {
            screen->Release();
            screen.reset();
        }
    }
    IGameScreenFactory* factory = GameScreens::InstalledFactory();
    if (!factory) {
        return;
    }
    for (int i = 0; i < ScreenCount; ++i) {
        const auto slot = static_cast<GameScreen>(i);
        // Slots 6 and 8 stay empty; so does the help slot of a help-page game, and statistics on phones.
        if (i == 6 || i == 8 || (slot == GameScreen::FAQ && mode == GameMode::FAQ) ||
            (slot == GameScreen::Statistics && BuildFlags::IsMobile)) {
            continue;
        }
        screens[SlotIndex(slot)] = factory->CreateScreen(slot, *this);
    }
}

// Null covers None, values out of range and slots left empty, so callers have to check the result.
IGameScreen* Game::GetScreen(GameScreen slot) const {
    return IsSlot(slot) ? screens[SlotIndex(slot)].get() : nullptr;
}

// Setting the current screen again does nothing, so no transition runs twice. A valid but empty
// slot still becomes current, with null handed to the handlers in place of a screen.
void Game::SetScreen(GameScreen value) {
    if (value == currentScreen) {
        return;
    }
    if (value != GameScreen::None && !IsSlot(value)) {
        Veldra::Debug::LogWarning("Game: No screen slot {0}.", static_cast<int>(value));
        return;
    }
    IGameScreen* previous = GetScreen(currentScreen);
    IGameScreen* next = GetScreen(value);
    // The old screen leaves before the new one enters, and currentScreen changes only after both.
    // A handler that asks the game for its screen therefore still sees the old one, while the hud
    // is told after the change.
    if (previous) {
        previous->HandleTransitionOut(next);
    }
    if (next) {
        next->HandleTransitionIn(previous);
    }
    // Kept because currentScreen is overwritten before the achievement check at the end.
    const GameScreen left = currentScreen;
    currentScreen = value;
    if (hud) {
        hud->HandleScreenTransition(previous, next);
    }
    achievementHelper->HideMessage(AchievementHelperSystem::ScreenHideDuration, false);
    if (left == GameScreen::Achievement) {
        HasBreachedTrackedAchievementRestriction(nullptr, true);
    }
}

// Takes only handlers without arguments; HandleLocaleChanged has its own loop because it passes
// the locale on.
void Game::ForEachScreen(void (IGameScreen::*handler)()) {
    for (auto& screen : screens) {
        if (screen) {
            ((*screen).*handler)();
        }
    }
}

// The movie must exist by now, while the hud, tips and edit grid are optional.
void Game::HandleThemeChanged() {
    movie->HandleThemeChanged();
    ForEachScreen(&IGameScreen::HandleThemeChanged);
    if (hud) {
        hud->HandleThemeChanged();
    }
    if (tips) {
        tips->HandleThemeChanged();
    }
    if (editMode.editModeGrid) {
        // A city definition may have no theme, and the grid is then left as it is.
        if (const Theme* theme = city->Definition().GetTheme()) {
            editMode.editModeGrid->HandleThemeChanged(*theme, true);
        }
    }
}

void Game::HandleProfileChanged() {
    ForEachScreen(&IGameScreen::HandleProfileChanged);
}

void Game::HandleLocaleChanged(const Locale& newLocale) {
    if (hud) {
        hud->HandleLocaleChanged(newLocale);
    }
    for (auto& screen : screens) {
        if (screen) {
            screen->HandleLocaleChanged(newLocale);
        }
    }
}

void Game::HandleOrientationChanged() {
    ForEachScreen(&IGameScreen::HandleOrientationChanged);
    if (hud) {
        hud->HandleOrientationChanged();
    }
}

void Game::HandleApplicationPaused() {
    // A locked game stays on its present screen when the application is paused.
    if (!isLocked) {
        SetScreen(GameScreen::Pause);
    }
}

void Game::ResumeAudio() {
    city->ResumeAudio();
}
