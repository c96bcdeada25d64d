#pragma once
// The end of a game lost to an overcrowded station: the camera swings to the station, zooms in and tilts the
// city, the station bursts, and the title, a two-line summary (passengers carried, days lasted) and the buttons
// to restart, continue without overcrowding (the endless mode), continue in the sandbox or go back to the menu
// show over the city. On mobile devices the summary and the buttons are the two stops of a vertical scroll; the
// arrow under the summary (or Escape) scrolls down to the buttons while the city slides up.
//
// The screen also takes the player back from the screens its round buttons open (photo, replay, statistics),
// focusing the camera again without a second burst. Main thread only.

#include "base/DeviceVariable.h"
#include "engine/TweenHandle.h"
#include "ingame/EndScreen.h"
#include "ui/Panel.h"

#include <memory>
#include <vector>

class Font;
class Label;

class GameOverScreen : public EndScreen {
public:
    static constexpr int MinWeekToAskForRating = 3;
    static constexpr float TWEEN_DURATION = 2.0f; // seconds of the camera's focus
    static constexpr float TWEEN_DELAY = 0.6f;    // seconds from the screen's arrival to the burst
    static constexpr float ArrowGap = 24.0f;      // between the summary's last line and the arrow

    static float TargetZoom();
    static Vector2 ViewportOffset();
    static float MinScorePanelWidth();
    static float MaxScorePanelWidth();
    static float ScorePanelMultiplier();
    static ButtonFlags DefaultButtonFlags();
    static Font* GameOverFont();
    static Font* BlurbFont();
    static Font* BlurbFontBig();
    static float GameOverWidth();
    static float GameOverPosition();
    static Vector2 DownButtonTopPosition();

    explicit GameOverScreen(Game& game);
    ~GameOverScreen() override;

    void Release() override;
    void Update(const TimeInterval& time) override;
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleTransitionedIn() override;
    void HandleTransitionOut(UI::Screen* nextScreen) override;
    void HandleThemeChanged(const Theme* newTheme) override;
    void HandleOrientationChanged() override;
    void UpdatePosition(Vector2 position, float percentage, bool overThreshold) override;
    void OnButtonPress(UI::Button* button, const FTouch* touch) override;
    void OnExit(UI::Button* button, const FTouch* touch) override;

    void OnContinueInEndless(UI::Button* button, const FTouch* touch);
    void OnContinueInSandbox(UI::Button* button, const FTouch* touch);
    void OnScrollDown(UI::Button* button, const FTouch* touch);

    // The camera's focus, 0 (where the screen took the camera from) to 1 (on the station, zoomed in, tilted).
    float FocusTimer() const { return focusTimer; }
    void SetFocusTimer(float value);

    bool HasExploded() const { return hasExploded; }
    float Delay() const { return delay; }
    Panel& ButtonPanel() { return *buttonPanel; }
    Panel* ScorePanel() const { return scorePanel.get(); }
    Panel* ScrollDownPanel() const { return scrollDownPanel.get(); }
    const std::vector<Label*>& SummaryLabels() const { return labels; }
    // The buttons of the end-of-game panel, top to bottom.
    const std::vector<LabelButton*>& EndButtons() const { return endButtons; }
    // The widest of the panel's texts set in the font of `flags`.
    float GetMaxButtonWidth(ButtonFlags flags, bool useShortSandboxString) const;

private:
    void BuildButtonPanel();
    void BuildScorePanel();
    void StartFocusTween(float delaySeconds, bool snap);
    void OnFocusTweenComplete();
    void ContinueInMode(bool sandbox);
    void ContinueGame();
    void OnScrollStart();
    void OnScrollEnd();
    void SetLabelsSnapping(bool value);
    bool IsInContent(const Panel& panel) const;
    void PutInContent(Panel& panel);
    void TakeOutOfContent(Panel& panel);
    void LockPanels(bool value);

    std::unique_ptr<Panel> scorePanel;
    std::vector<Label*> labels; // owned by the score panel
    Vector2 cityPosition;
    float focusTimer = 0.0f;
    TweenHandle focusTween;
    bool hasExploded = false;
    float delay = -1.0f;
    std::unique_ptr<Panel> buttonPanel;
    std::vector<LabelButton*> endButtons; // owned by the button panel
    Panel* catharsisPanel = nullptr;      // owned by the base
    std::unique_ptr<Panel> scrollDownPanel;
    Vector2 downButtonBottomPosition;
    // Where the arrow stands before the scroll: below the summary's last line (BuildScorePanel).
    Vector2 downButtonTopPosition = DownButtonTopPosition();
    bool cachedAllowRatingPrompt = false;
    bool cachedAllowRatingButton = false;
};
