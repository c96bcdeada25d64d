#pragma once
// An overlay of a game in progress (the weekly upgrade choice, the achievement screens): while it is shown the
// game is paused and locked and the city is blurred behind it. Its frames live in the scene's overlay stage. On
// the way out the game is unlocked and unpaused, or goes back to the paused state it had when
// ResumesGameAfter is false. Main thread only.

#include "content/AssetType.h"
#include "ui/Screen.h"

class Game;

class BlurredInGameScreen : public UI::Screen {
public:
    static constexpr float TWEEN_DURATION = 0.5f; // seconds

    explicit BlurredInGameScreen(Game& game);

    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleTransitionOut(UI::Screen* nextScreen) override;

    // The upgrade panel stays forced up while the screen is shown.
    virtual bool AssetPanelShouldBeVisible() const { return false; }
    // False: the game goes back to the paused state it had before.
    virtual bool ResumesGameAfter() const { return true; }
    // Upgrades of the kind taken on this screen since it opened (the upgrade choice); 0 for the others.
    virtual int GetChosenAssetCount(AssetType) const { return 0; }

    Game& SubjectGame() const { return subjectGame; }
    bool WasPaused() const { return wasPaused; }

protected:
    // The paused state the game goes back to when the screen closes (when ResumesGameAfter is false).
    void SetWasPaused(bool value) { wasPaused = value; }

private:
    Game& subjectGame;
    bool wasPaused = false;
    bool wasAssetPanelForcedUpOrUp = false;
};
