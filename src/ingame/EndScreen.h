#pragma once
// The screen of a game's end: coming in from play it freezes and locks the game, follows the city layer with its
// content (anchored to a station when it has one) and, on mobile devices, lays its content on a two-stop vertical
// scroll that slides the city up as it goes down. Its restart and exit actions end or renew the game. Base of the
// game-over screen. Main thread only.

#include "engine/Vector2.h"
#include "ingame/InGameScreen.h"
#include "ui/Element.h"

#include <memory>

class HudScreen;
class Panel;
class ScrollPanel;
class Station;

class EndScreen : public InGameScreen {
public:
    static constexpr float CityScrollAmount = 175.0f; // city units the city layer moves up over a full scroll

    explicit EndScreen(Game& game);
    ~EndScreen() override;

    void Release() override;
    void Update(const TimeInterval& time) override;
    void HandleTransitionIn(UI::Screen* previousScreen) override;
    void HandleTransitionedIn() override;
    void HandleTransitionOut(UI::Screen* nextScreen) override;
    void OnCamera(UI::Button* button, const FTouch* touch) override;
    void OnMovie(UI::Button* button, const FTouch* touch) override;
    void OnStatistics(UI::Button* button, const FTouch* touch) override;

    // The scroll's handler: `percentage` runs from 0 at the first stop to 1 at the second.
    virtual void UpdatePosition(Vector2 position, float percentage, bool overThreshold);

    // The end-of-game actions: play again from the start, or leave for the menu (the game is over).
    virtual void OnRestart(UI::Button* button, const FTouch* touch);
    virtual void OnExit(UI::Button* button, const FTouch* touch);

    float ScrollPanelHeight() const;
    float ScrollBuffer() const { return scrollBuffer; }
    void SetScrollBuffer(float value);
    Element& ContentContainer() { return contentContainer; }
    ScrollPanel* GetScrollPanel() const { return scrollPanel; }
    Station* Focus() const { return focus; }
    Vector2 FocusOffset() const { return focusOffset; }
    Vector2 PositionScrollOffset() const { return positionScrollOffset; }
    bool IsTransformLocked() const { return isTransformLocked; }
    void SetIsTransformLocked(bool value) { isTransformLocked = value; }
    bool IsInitialised() const { return initialised; }

protected:
    void SetFocus(Station* station) { focus = station; }
    void SetFocusOffset(Vector2 value) { focusOffset = value; }
    void ClearInitialised() { initialised = false; }
    // The scroll ignores touches during this engine frame (so that a press on a button never starts a scroll).
    void IgnoreScrollInputThisFrame();
    // The screen keeps its place over the focus station, or its size and place on screen over the moving city.
    void UpdateTransform();
    // Play takes the screen back: the tips and the HUD follow the city again, the HUD on the overlay over it.
    // Each caller then unlocks and unpauses the game and shows the HUD in its own order. Returns the HUD, or null.
    HudScreen* HandBackTransforms();

private:
    bool initialised = false;
    Station* focus = nullptr; // a station of the game's city, or null
    Vector2 focusOffset;
    Element contentContainer;
    std::unique_ptr<Panel> contentPanel;
    std::unique_ptr<Panel> scrollHolder; // mobile devices: holds the scroll panel
    ScrollPanel* scrollPanel = nullptr;  // owned by scrollHolder
    float scrollBuffer = 0.0f;
    Vector2 cityLayerPosition;
    Vector2 positionScrollOffset;
    bool isTransformLocked = false;
};
