#pragma once
// The base of every clickable widget. It turns the touch manager's single-touch calls, the pointer's hover and
// keyboard shortcuts into its states (over, pressed, selected, enabled), a click, signals and interface sounds.
// Subclasses give the hit test (ContainsPoint, local coordinates) and the look through the Handle... hooks.
//
// A button in a ButtonContext lets the context decide which button of the group is under the pointer (only that
// one takes a touch); a button without one refreshes its hover itself once per frame. Either way it is a
// single-touch target while it is on a stage, asked before anything of lower priority: its priority is the
// override when set, else its node depth, and every interface button stands above the city's -1.
//
// Owned by its creator (usually a panel); the context only refers to it, and a button leaves its context when it
// is destroyed. Main thread only.

#include "engine/EngineInput.h"
#include "engine/LifeToken.h"
#include "engine/Signal.h"
#include "framework/FTouch.h"
#include "ui/Element.h"

class ButtonContext;

namespace UI {

class Button : public Element, public FSingleTouchableInterface {
public:
    // (button, touch); the touch is null for clicks from a key or from code.
    using TouchEventDelegate = Signal<Button*, const FTouch*>;
    using ButtonEventDelegate = Signal<Button*>;

    // With a context the button joins its list; without one it listens for the frame's update.
    explicit Button(ButtonContext* buttonContext);
    ~Button() override;

    // No more touches.
    virtual void Release();
    virtual bool ContainsPoint(Vector2 localPoint) = 0;
    virtual void CancelAnimation() {}

    bool HandleSingleTouchBegan(const FTouch& touch) override;
    void HandleSingleTouchMoved(const FTouch& touch) override;
    void HandleSingleTouchEnded(const FTouch& touch) override;
    void HandleSingleTouchCanceled(const FTouch& touch) override;
    virtual void HandleShortcutKeyDown();
    virtual void HandleOverButtonChanged(Button* overButton) { (void)overButton; }
    virtual void HandleSelectedButtonChanged(Button* selectedButton) { (void)selectedButton; }
    // High-priority buttons are served by their context before ordinary ones.
    virtual bool IsHighPriority() const { return false; }
    virtual void HandleSelectedChanged(bool value) { (void)value; }
    virtual void HandleOverChanged(bool value) { (void)value; }
    virtual void HandleEnabledChanged(bool value) { (void)value; }
    virtual void HandlePressedChanged(bool value) { (void)value; }
    virtual void HandleClick() {}
    virtual bool IsEventSuppressed(UIEventType type) const {
        (void)type;
        return false;
    }

    void HandleLockChanged() override;
    int touchPriority() const override;
    int TouchPriorityOverride() const { return touchPriorityOverride; }
    void SetTouchPriorityOverride(int value);

    ButtonContext* Context() const;
    bool IsEnabled() const { return isEnabled; }
    void SetIsEnabled(bool value);
    bool IsSelected() const { return isSelected; }
    void SetIsSelected(bool value);
    bool IsRadio() const { return isRadio; }
    void SetIsRadio(bool value) { isRadio = value; }
    bool IsToggleable() const { return isToggleable; }
    void SetIsToggleable(bool value) { isToggleable = value; }
    KeyCode ShortcutKey() const { return shortcutKey; }
    void SetShortcutKey(KeyCode value) { shortcutKey = value; }
    KeyCode AlternateShortcutKey() const { return alternateShortcutKey; }
    void SetAlternateShortcutKey(KeyCode value) { alternateShortcutKey = value; }
    bool AlwaysListensForShortcutKey() const { return alwaysListensForShortcutKey; }
    void SetAlwaysListensForShortcutKey(bool value) { alwaysListensForShortcutKey = value; }
    bool IsOver() const { return isOver; }
    // Screens may force the hover of a button they animate themselves.
    void SetIsOver(bool value);
    bool IsPressed() const { return isPressed; }

    // A click from code: nothing while disabled (the lock is not consulted).
    void Click();
    // The hover test: visible, unlocked, enabled and under the pointer (with a touch down or a mouse present).
    void UpdateOverState();
    // Clears the pressed flag with no hook, signal or sound.
    void CancelTouch() { isPressed = false; }

    std::string ToString() const override { return "[UI.Button]"; }

    // The pointer in stage points: the first finger on a touch screen, else the mouse.
    static Vector2 PointerStagePosition();

    TouchEventDelegate SignalPress;
    TouchEventDelegate SignalRelease;
    TouchEventDelegate SignalReleaseOutside;
    TouchEventDelegate SignalMove;
    TouchEventDelegate SignalMouseIn;
    TouchEventDelegate SignalMouseOut;
    ButtonEventDelegate SignalSelection;

protected:
    void SetIsPressed(bool value);
    void HandleRadioSelect();
    void HandleUpdate();

private:
    // The click's hook, radio selection and release signal; false when a listener destroyed the button.
    bool RunClick(const FTouch* touch);
    void ClickWithTouch(const FTouch* touch);

    ButtonContext* groupContext = nullptr; // valid while contextWatch is alive
    LifeWatch contextWatch;
    bool isSelected = false;
    bool isToggleable = false;
    bool isPressed = false;
    bool isOver = false;
    bool isEnabled = true;
    bool isRadio = false;
    int touchPriorityOverride = -1;
    KeyCode shortcutKey = KeyCode::None;
    KeyCode alternateShortcutKey = KeyCode::None;
    bool alwaysListensForShortcutKey = false;
};

} // namespace UI
