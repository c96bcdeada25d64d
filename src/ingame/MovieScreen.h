#pragma once
// The replay screen (the game's Movie slot): the replay's render city drawn scaled down in the middle of the
// screen, a timeline under it, four player buttons (to the start, pause, play, to the end) and a share button in
// the bottom-right corner. Playing runs the timeline at 0.4 s a frame (2.5 frames a second), one frame shown at
// a time; Share exports the whole replay as a looping GIF (Movie::SaveGIF), one frame a screen update, with the
// timeline showing the progress while the screen is locked. Main thread only.

#include "engine/Signal.h"
#include "framework/FContainer.h"
#include "ingame/PostGameScreen.h"

#include <array>
#include <memory>

class ButtonContext;
class FGeoSprite;
class LabelButton;
class Movie;
class Panel;
class Scrubber;
class Theme;
class VCRButton;

class MovieScreen : public PostGameScreen {
public:
    static constexpr float movieScale = 0.6f;
    static constexpr float SecondsPerFrame = 0.4f;
    static constexpr float TimelineWidth = 512.0f;
    // The sprite layer the replay's render city draws on (the game city's is 0).
    static constexpr int ReplayLayer = 1;

    explicit MovieScreen(Game& game);
    ~MovieScreen() override;

    void Release() override;
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void Update(const TimeInterval& time) override;
    void HandleThemeChanged(const Theme* theme) override;
    void HandleOrientationChanged() override;
    void OnBack(UI::Button* button, const FTouch* touch) override;
    float TweenOutDuration() const override { return TWEEN_DURATION * 0.6f; }
    void OnChangeVisibility(bool visible) override;

    void OnScrub(Scrubber& scrubber, float position);
    void OnScrubberPause(Scrubber& scrubber);
    void OnPlay();
    void OnPause();
    void OnSkipPrevious();
    void OnSkipNext();
    void OnShare();
    void Pause();
    void ShowPlayButton();
    void ShowPauseButton();
    // The share panel's corner: the bottom-right margin of the screen, in interface units.
    Vector2 SharePosition() const;

    int CurrentFrame() const { return currentFrame; }
    Scrubber& Timeline() const { return *scrubber; }
    VCRButton& PlayerButton(int index) const { return *vcrButtons.at(static_cast<std::size_t>(index)); }
    LabelButton* ShareButton() const { return shareButton; }
    FContainer& MovieContainer() { return movieContainer; }

private:
    void SetPlayerEnabled(bool value);
    // The replay city's drawing kept inside the mask square (while shown), or drawn as its shaders say.
    void KeepReplayInsideMask(bool value);
    // Both the mask and the background box, in the container's units.
    void SizeView(float halfWidth, float halfHeight);
    void SwapPlayPause(VCRButton& hide, VCRButton& show);
    const Theme* CityTheme() const;

    std::unique_ptr<Scrubber> scrubber;
    Movie* movie = nullptr; // the game's, taken on every transition in
    int currentFrame = -1;
    FContainer movieContainer;
    std::unique_ptr<FGeoSprite> maskSprite;       // marks the view's box on ReplayLayer
    std::unique_ptr<FGeoSprite> backgroundSprite; // the view's box, in the city theme's background colour
    std::unique_ptr<Panel> vcrPanel;
    std::unique_ptr<ButtonContext> vcrButtonContext;
    std::array<std::unique_ptr<VCRButton>, 4> vcrButtons;
    std::unique_ptr<Panel> sharePanel;
    LabelButton* shareButton = nullptr; // the share panel's
    std::vector<ScopedConnection> connections;
};
