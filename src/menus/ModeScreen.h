#pragma once
// The screen where the player picks the game mode the city screens start games in: four radio buttons and a
// description of the mode under the pointer (or of the chosen one). The choice goes into the profile at once and
// is saved when the screen is left. The screen stands beside the screen it was opened from, turned by 45 degrees.
#include "content/GameMode.h"
#include "menus/MenuScreen.h"
#include "save/Profile.h"

#include <memory>

class Label;
class Line;
class Panel;
class Station;
class RadioButton;
namespace UI {
class Button;
}

class ModeScreen : public MenuScreen, public IGameModeListener {
public:
    explicit ModeScreen(Menu& menu);
    ~ModeScreen() override;
    void Release() override;

    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleTransitionOut(UI::Screen* nextScreen) override;
    void HandleThemeChanged(const Theme* newTheme) override;
    void HandleProfileChanged() override;
    using UI::Screen::HandleGameModeChanged;
    void HandleGameModeChanged(GameMode newGameMode) override;

    // Places the screen beside the city screen again.
    void ResetModeLine();
    // The menu city's colour index of a mode: 5 for classic when the screen serves the custom cities.
    int GetColorIndexForMode(GameMode mode) const;
    UI::Button* GetModeButton(GameMode mode) const;
    void UpdateDescription();
    const Label* Description() const { return description; }
    // The menu city's line that runs from the station on this screen to one beyond its edge; null without one.
    Line* ModeLine() const;
    const Station* OnScreenStation() const { return onScreenStation; }
    const Station* OffScreenStation() const { return offScreenStation; }

    // Whether some playable built-in city was unlocked in the mode and the player has not yet looked at it there.
    static bool IsAnyCityNewlyUnlocked(GameMode mode);

private:
    void PlaceBeside(const UI::Screen& previous, float k);
    // The stations to their places on the screen and the mode line laid again between them.
    void RebuildModeLine();
    void FitPanel();
    void SetSelectedColors(bool ugcMode);
    void OnMode(GameMode mode);

    std::unique_ptr<Panel> panel;
    RadioButton* classicButton = nullptr;
    RadioButton* extremeButton = nullptr;
    RadioButton* zenButton = nullptr;
    RadioButton* sandboxButton = nullptr;
    Label* description = nullptr;
    Station* onScreenStation = nullptr;
    Station* offScreenStation = nullptr;
    bool released = false;
};
