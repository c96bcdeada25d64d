#pragma once
// A screen of a game in progress that carries the row of round buttons in a corner (photo, animated replay,
// statistics, help): the base of the pause screen and of the end-of-game screens. Its frames live in the city
// layer's menu layer, so that it moves, scales and turns with the city.
//
// A button whose screen is not in the game's table (the photo, replay or help screen of a build without it)
// is hidden; the row closes up without it. The platform's screen recording is not supported here, so the
// recording buttons are never built. Main thread only.

#include "ui/Screen.h"

#include <memory>
#include <vector>

class Game;
class LabelButton;
class Panel;
struct FTouch;

class InGameScreen : public UI::Screen {
public:
    static constexpr float FAQ_BUTTON_BOUNCE_DELAY = 3.0f; // seconds between the help button's pulses

    InGameScreen(Game& game, bool canStartReplay);
    ~InGameScreen() override;

    void Release() override;
    void Update(const TimeInterval& time) override;
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleTransitionedIn() override;

    // Button handlers. OnButtonPress hears the press of every button of the row, so that a subclass can react
    // to any of them.
    virtual void OnButtonPress(UI::Button* button, const FTouch* touch);
    virtual void OnCamera(UI::Button* button, const FTouch* touch);
    virtual void OnMovie(UI::Button* button, const FTouch* touch);
    virtual void OnStatistics(UI::Button* button, const FTouch* touch);
    virtual void OnFAQ(UI::Button* button, const FTouch* touch);

    Game& SubjectGame() const { return subject; }
    const std::vector<LabelButton*>& CatharsisButtons() const { return buttons; }
    LabelButton* CameraButton() const { return cameraButton; }
    LabelButton* MovieButton() const { return movieButton; }
    LabelButton* StatisticsButton() const { return statisticsButton; }
    LabelButton* FAQButton() const { return faqButton; }
    float FAQBounceTimer() const { return faqBounceTimer; }
    bool CanStartReplay() const { return canStartReplay; }

    // Frames the game's replay holds (its start, each new day, a restart, the game over).
    int ReplayFrameCount() const;

protected:
    // The row, built anchored at (1, 1) and scaled by the aspect-ratio delta; the subclass places it in a frame.
    // Owned by the screen.
    Panel& BuildCatharsisPanel(bool showGuideButton);
    Panel* CatharsisPanel() const { return catharsisPanel.get(); }
    // Places the visible buttons of the row leftwards from its right anchor.
    void UpdateButtonPositions();

private:
    LabelButton* AddCatharsisButton(Panel& panel, int iconType,
                                    void (InGameScreen::*handler)(UI::Button*, const FTouch*));

    Game& subject;
    bool canStartReplay;
    std::unique_ptr<Panel> catharsisPanel;
    std::vector<LabelButton*> buttons; // owned by the panel
    LabelButton* cameraButton = nullptr;
    LabelButton* movieButton = nullptr;
    LabelButton* statisticsButton = nullptr;
    LabelButton* faqButton = nullptr;
    float faqBounceTimer = -1.0f;
};
