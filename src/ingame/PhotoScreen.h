#pragma once
// The photo of the city: opened from the camera button of the pause or game-over screen, it clears the blur so
// that the whole network shows sharp and offers one share button. A press captures the next frame without any
// interface, station messages or warnings, hands the picture to the platform (on this edition the share sheet;
// the desktop stand-in files it among the shared pictures) and flashes the screen white. Back returns to the
// screen that opened it. Main thread only.

#include "engine/Vector2.h"
#include "ingame/PostGameScreen.h"

#include <memory>
#include <string>

class LabelButton;
class Panel;

class PhotoScreen : public PostGameScreen {
public:
    explicit PhotoScreen(Game& game);
    ~PhotoScreen() override;

    void Release() override;
    void Update(const TimeInterval& time) override;
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleOrientationChanged() override;
    // The arrow back in the top-left corner, mirroring the share button's corner.
    Vector2 BackPosition() const override;
    void OnBack(UI::Button* button, const FTouch* touch) override;
    void OnShare(UI::Button* button, const FTouch* touch);

    // Draws the scene now and hands the frame to the platform under `tag`; the platform's answer.
    bool TakeScreenshot(const std::string& tag);
    // "<city> <mode>" and the score: "London Classic (120)".
    std::string ScreenshotTag() const;

    bool IsTakingScreenshot() const { return isTakingScreenshot; }
    // The share panel's corner: bottom right inside the margin, moved in by the platform's safe area.
    Vector2 SharePosition() const;
    const Panel& SharePanel() const { return *sharePanel; }
    LabelButton* ShareButton() const { return shareButton; }

private:
    bool isTakingScreenshot = false;
    std::unique_ptr<Panel> sharePanel;
    LabelButton* shareButton = nullptr; // the panel's
    Vector2 unmodifiedSharePosition;
};
