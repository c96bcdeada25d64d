#pragma once
// The pause menu of a game in progress (the HUD's back button or Escape): the camera leaves the city for a spot
// off its top left corner, turned by 45 degrees and zoomed out, where the menu stands: resume, restart and exit
// (which saves the game for later), the night-mode and sound switches in the top right corner and the row of
// round buttons (photo, replay, help) in the bottom right. Resuming takes the camera back and unfreezes the game;
// the screens opened from here come back to it.
//
// The camera's flight between the city and the menu is a Transition along a four-point curve that the screen
// drives every frame (1 s, 2 s to and from the help screen, none when the player skips transitions); the HUD
// rides the city layer while the camera flies and is hidden at the menu. Main thread only.

#include "engine/Vector2.h"
#include "framework/FPath.h"
#include "ingame/InGameScreen.h"
#include "text/ILocalized.h"

#include <memory>

class IconCircleToggleButton;
class LabelButton;
class Panel;
class Transition;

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
    bool IsFlying() const { return transition != nullptr; }
    // The running flight, or null.
    const Transition* Flight() const { return transition.get(); }
    const FPath& TransitionPath() const { return transitionPath; }
    bool IsTransitioningBackToGame() const { return isTransitioningBackToGame; }
    bool IsTransitioningToPause() const { return isTransitioningToPause; }
    bool WasPaused() const { return wasPaused; }
    float PauseScale() const { return pauseScale; }

    // The four points of the flight's curve from `origin` to `destination`.
    static void GeneratePath(Vector2 origin, Vector2 destination, Vector2 (&points)[4]);
    // Seconds of a flight: none when the player skips transitions, 2 to or from the help screen, else 1.
    static float FlightDuration(bool helpScreen);

private:
    // Fills the curve from `origin` to `destination`.
    void SetPath(Vector2 origin, Vector2 destination);
    // A new flight along the curve, forwards or `reverse`d, from `start` to `end` in `duration` seconds; scale
    // (in zoom units) and rotation (degrees) run between the given values with the position's progress.
    void StartFlight(bool reverse, Vector2 start, Vector2 end, float duration, float scaleStart, float scaleEnd,
                     float rotationStart, float rotationEnd);
    // One frame of the running flight: the city layer turns and zooms with it and the camera follows it.
    void UpdateFlight(const TimeInterval& time);
    void EndFlight();
    // Where the way back starts: the camera's place for a pause screen, the help screen's place, else the centre
    // of the city's playable area (play, photo, replay, statistics).
    Vector2 PathOriginTo(UI::Screen* nextScreen);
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
    std::unique_ptr<Transition> transition;
    FPath transitionPath{4, false};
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
