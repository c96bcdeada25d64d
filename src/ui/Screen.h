#pragma once
// One full-screen page of the interface. A plain object, not a node: it owns two frames (the one that moves with the
// screen, and a global one for content a subclass keeps apart) and places them into whichever container shows it, a
// city's menu layer (front-end screens over the menu city, in-game screens over the game's city) or the scene's overlay
// stage. Its owner decides which screen is current and calls the transition hooks; the base only locks and unlocks,
// shows and hides, re-themes and places. A new screen is locked and takes no input until its owner unlocks it after its
// entrance.
//
// The back button is an arrow in a panel of its own at the top-left corner, inside the safe area; its key is Escape
// (the host maps Android's back key to it) unless the screen asks for another.

#include "engine/EngineInput.h"
#include "engine/LifeToken.h"
#include "engine/Vector2.h"
#include "math/CardinalDirection.h"
#include "ui/Frame.h"

#include <memory>

class City;
class FContainer;
struct FTouch;
class Game;
class Icon;
class Locale;
class Panel;
class Theme;
class TimeInterval;

namespace UI {

class Button;

class Screen {
public:
    static constexpr float MARGIN = 15.0f;

    explicit Screen(const Theme* theme);
    virtual ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    virtual void Release();
    virtual void Update(const TimeInterval& time) { (void)time; }
    virtual void HandleTransitionIn(Screen* previousScreen);
    virtual void HandleTransitionedIn() {}
    virtual void HandleTransitionOut(Screen* nextScreen);
    virtual void HandleThemeChanged(const Theme* theme);
    virtual void HandleProfileChanged() {}
    virtual void HandleGameArchivesChanged() {}
    virtual void HandleResolutionChanged(int width, int height);
    virtual void HandleOrientationChanged();
    virtual void HandleLocaleChanged(const Locale* newLocale) { (void)newLocale; }
    virtual void HandleGameOver() {}
    virtual void HandlePause() {}
    virtual bool IsVisible() const { return isVisible; }
    virtual void SetIsVisible(bool value);
    virtual void HandleGameCityChanged();
    virtual void HandleGameRestarted() {}
    virtual void HandleGameModeChanged() {}
    virtual void HandleApplicationLostFocus() {}
    // After every change of visibility.
    virtual void OnChangeVisibility(bool visible) { (void)visible; }
    // NONE removes the back button. A size of 0 or less lets the icon button size the arrow.
    virtual void ConfigureBackButton(CardinalDirection direction, KeyCode shortcutKey, int layer, float size,
                                     KeyCode alternateShortcutKey);
    virtual std::unique_ptr<Icon> CreateBackIcon(CardinalDirection direction, float size, int layer);
    // The back button's handler.
    virtual void OnBack(Button* button, const FTouch* touch) {
        (void)button;
        (void)touch;
    }
    // Where the back panel sits: 18 units right of the left safe edge and 13 below the top for the standard arrow, in
    // the frame's units (the menu layer is scaled by the aspect scale, so front-end screens divide by it).
    virtual Vector2 BackPosition() const;

    Frame& GetFrame() { return *frame; }
    Frame& LocalFrame() { return *frame; }
    Frame& GlobalFrame() { return *globalFrame; }
    Game* GetGame() const { return game; }
    const Theme* GetTheme() const { return theme; }
    Panel* BackPanel() const { return backPanel.get(); }
    Button* BackButton() const { return backButton; }
    FContainer* Container() const;

    Vector2 Position() const { return frame->GetPosition(); }
    void SetPosition(Vector2 value);
    Vector2 LocalPosition() const { return frame->GetPosition(); }
    void SetLocalPosition(Vector2 value) { frame->SetPosition(value); }
    float Rotation() const { return frame->rotation(); }
    void SetRotation(float value);
    float Scale() const { return frame->scale(); }
    void SetScale(float value);

    void AddToCity(City& city);
    void AddToGame(Game& value);
    void AddToUI();

    bool IsBackVisible() const { return isBackVisible; }
    void SetIsBackVisible(bool value);
    CardinalDirection BackDirection() const { return backDirection; }
    void SetBackDirection(CardinalDirection value);

protected:
    const Theme* theme;

private:
    void PlaceFramesIn(FContainer& target);

    std::unique_ptr<Frame> frame;
    std::unique_ptr<Frame> globalFrame;
    std::unique_ptr<Panel> backPanel;
    Button* backButton = nullptr; // owned by the back panel
    bool isBackVisible = true;
    CardinalDirection backDirection = CardinalDirection::NONE;
    Game* game = nullptr;
    bool isVisible = false;
    FContainer* container = nullptr; // not owned; valid while containerWatch is alive
    LifeWatch containerWatch;
};

} // namespace UI
