#pragma once
// The pause menu of a game in progress (the HUD's back button or Escape): the camera leaves the city for a spot
// off its top left corner, turned by 45 degrees and zoomed out, where the menu stands: resume, restart and exit
// (which saves the game for later), the night-mode and sound switches in the top right corner and the row of
// round buttons (photo, replay, help) in the bottom right. Resuming takes the camera back and unfreezes the game;
// the screens opened from here come back to it.
//
// The camera's flight between the city and the menu arrives at once until the camera transitions are built.
// Main thread only.

#include "engine/Vector2.h"
#include "ingame/InGameScreen.h"
#include "text/ILocalized.h"

#include <memory>

class IconCircleToggleButton;
class LabelButton;
class Panel;

class PauseScreen : public InGameScreen, public ILocalized {
public:
    explicit PauseScreen(Game& game);
    ~PauseScreen() override;

    void Release() override;
    void Update(const TimeInterval& time) override;
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleTransitionOut(UI::Screen* nextScreen) override;
    void HandleProfileChanged() override;
    void HandleOrientationChanged() override;
    void HandleThemeChanged(const Theme* newTheme) override;
    void HandleLocaleChanged(const Locale& locale) override;
    void HandleLocaleChanged(const Locale* locale) override;

    void OnResume(UI::Button* button, const FTouch* touch);
    void OnRestart(UI::Button* button, const FTouch* touch);
    void OnExit(UI::Button* button, const FTouch* touch);
    void OnNightMode(UI::Button* button, const FTouch* touch);
    void OnAudio(UI::Button* button, const FTouch* touch);

    Vector2 SharePosition() const;
    Vector2 MiniOptionsPanelPosition() const;
    LabelButton* ResumeButton() const { return resumeButton; }
    LabelButton* RestartButton() const { return restartButton; }
    LabelButton* ExitButton() const { return exitToMenuButton; }
    IconCircleToggleButton* NightModeButton() const { return nightModeCheckboxButton.get(); }
    IconCircleToggleButton* AudioButton() const { return audioCheckboxButton.get(); }
    Panel& ButtonPanel() { return *buttonPanel; }
    bool IsFlying() const { return flight.running; }
    bool IsTransitioningBackToGame() const { return isTransitioningBackToGame; }
    bool IsTransitioningToPause() const { return isTransitioningToPause; }
    bool WasPaused() const { return wasPaused; }
    float PauseScale() const { return pauseScale; }

    // The four points of the flight's curve from `origin` to `destination`.
    static void GeneratePath(Vector2 origin, Vector2 destination, Vector2 (&points)[4]);

private:
    struct Flight {
        bool running = false;
        Vector2 position;
        float scale = 1.0f;
        float rotation = 0.0f;
    };
    // The camera's flight to `position` at zoom `scale`, turned by `rotation` degrees.
    void StartFlight(Vector2 position, float scale, float rotation);
    void EndFlight();
    void SaveProfileIfChanged();
    void PlaceButtonPanel(bool rightToLeft);
    void UpdateSwitchIcons();

    bool wasPaused = false;
    float pauseScale = 1.0f;
    std::unique_ptr<Panel> buttonPanel;
    LabelButton* resumeButton = nullptr; // owned by the button panel
    LabelButton* restartButton = nullptr;
    LabelButton* exitToMenuButton = nullptr;
    std::unique_ptr<IconCircleToggleButton> nightModeCheckboxButton;
    std::unique_ptr<IconCircleToggleButton> audioCheckboxButton;
    Flight flight;
    Vector2 transitionPath[4];
    bool isTransitioningBackToGame = false;
    bool isTransitioningToPause = false;
    bool wasNightModeOn = false;
    bool wasAudioOn = false;
    bool hadPlayedTutorial = false;
    Panel* catharsisPanel = nullptr; // owned by the base
    Vector2 unmodifiedSharePosition;
    std::unique_ptr<Panel> miniOptionsPanel;
    Vector2 unmodifiedMiniOptionsPanelPosition;
    bool registeredForLocale = false;
};
