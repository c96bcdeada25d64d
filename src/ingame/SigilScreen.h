#pragma once
// The hidden reward of one city: the first time the player's lines trace its figure, the game opens this screen. It
// pauses and locks the game, blurs the city, shows the emblem over everything and offers one continue button
// (Return), which gives the city back. Main thread only.

#include "ui/Screen.h"

#include <memory>

class Game;
class LabelButton;
class Panel;
class SigilEmblem;

class SigilScreen : public UI::Screen {
public:
    static constexpr float FADE_DURATION = 0.65f; // seconds: the blur's rise, the emblem's delay and fade in
    static constexpr float FADE_OUT_DURATION = 0.45f;
    static constexpr float BLUR_OUT_DURATION = 1.0f;

    explicit SigilScreen(Game& game);
    ~SigilScreen() override;

    void Release() override;
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleTransitionOut(UI::Screen* nextScreen) override;
    void OnContinue(UI::Button* button, const FTouch* touch);

    Game& SubjectGame() const { return owner; }
    // The emblem shown now (a new one each visit), or null.
    const SigilEmblem* Viewer() const { return viewer.get(); }
    LabelButton* ContinueButton() const { return continueButton; }
    const Panel& ButtonPanel() const { return *panel; }

private:
    void DropLeavingEmblem();

    Game& owner;
    std::unique_ptr<Panel> panel;
    LabelButton* continueButton = nullptr; // the panel's
    std::unique_ptr<SigilEmblem> viewer;
    std::unique_ptr<SigilEmblem> leaving; // fading out after a visit
};
