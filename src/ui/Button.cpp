/*
 * Runs the state machine behind a button. Hover comes from the context's Update or the button's
 * own frame update; a touch that begins on the hovered button sets pressed, moving follows the
 * hover, and ending while pressed makes a click. A click runs the hook, then the radio selection,
 * then the release signal. Hooks and signals may destroy the button, so a LifeWatch is taken
 * before them and checked before members are touched again.
 */
#include "ui/Button.h"

#include "engine/Engine.h"
#include "framework/Corvane.h"
#include "framework/FTouchManager.h"
#include "ui/ButtonContext.h"

namespace UI {

Button::Button(ButtonContext* buttonContext) : groupContext(buttonContext) {
    if (groupContext) {
        contextWatch = groupContext->Watch();
        groupContext->AddButton(this);
    } else {
        ListenForUpdate([this] { HandleUpdate(); });
    }
    EnableSingleTouch();
}

Button::~Button() {
    if (ButtonContext* c = Context()) {
        c->RemoveButton(this);
    }
}

// The raw pointer is not cleared when the context dies, so the watch decides whether it may be
// used. Callers must handle null, both for a button made without a context and for one that has
// outlived it.
ButtonContext* Button::Context() const {
    return groupContext && contextWatch.IsAlive() ? groupContext : nullptr;
}

void Button::Release() {
    DisableSingleTouch();
}

int Button::touchPriority() const {
    // -1 marks "no override", so it cannot itself be set as an override.
    return touchPriorityOverride != -1 ? touchPriorityOverride : depth();
}

void Button::SetTouchPriorityOverride(int value) {
    if (value == touchPriorityOverride) {
        return;
    }
    touchPriorityOverride = value;
    // The priority normally comes from the depth, so a new override is reported to the touch
    // manager as a depth change.
    if (Corvane::touchManager) {
        Corvane::touchManager->HandleDepthChange();
    }
}

Vector2 Button::PointerStagePosition() {
    const EngineInput& input = Engine::Get().Input();
    if (!input.Touches().empty()) {
        const EngineTouch& t = input.Touches().front();
        return FTouchManager::MouseToCorvane({t.x, t.y}, true);
    }
    const MousePosition m = input.Mouse();
    return FTouchManager::MouseToCorvane({m.x, m.y}, true);
}

void Button::UpdateOverState() {
    const EngineInput& input = Engine::Get().Input();
    if (input.Touches().empty() && !input.MousePresent()) {
        SetIsOver(false);
        return;
    }
    bool over = false;
    // The hit test, which a subclass supplies, is skipped for a hidden, locked or disabled button.
    if (isVisible() && !isLocked && isEnabled) {
        over = ContainsPoint(GlobalToLocal(PointerStagePosition()));
    }
    SetIsOver(over);
}

void Button::SetIsOver(bool value) {
    if (value == isOver) {
        return;
    }
    // Stored before the signal, so listeners already read the new state and setting the same value
    // again from a listener ends at the check above.
    isOver = value;
    LifeWatch self = Watch();
    (value ? SignalMouseIn : SignalMouseOut).Raise(this, nullptr);
    if (!self) {
        return;
    }
    // In a group the context calls HandleOverChanged itself when it changes or resets its over
    // button; calling it here too would run the hook twice.
    if (!Context()) {
        HandleOverChanged(value);
    }
    const UIEventType type = value ? UIEventType::MouseOver : UIEventType::MouseOut;
    if (!IsEventSuppressed(type)) {
        ScheduleUIEvent(type);
    }
}

void Button::SetIsPressed(bool value) {
    if (value == isPressed) {
        return;
    }
    isPressed = value;
    HandlePressedChanged(value);
    if (value) {
        ScheduleUIEvent(UIEventType::MouseDown);
    }
}

void Button::SetIsEnabled(bool value) {
    if (value == isEnabled) {
        return;
    }
    isEnabled = value;
    HandleEnabledChanged(value);
}

void Button::SetIsSelected(bool value) {
    if (value == isSelected) {
        return;
    }
    isSelected = value;
    LifeWatch self = Watch();
    // Selecting deselects the other radio buttons first, through the context. Deselecting skips
    // this branch, so their SetIsSelected(false) does not lead back into OnRadioSelect.
    if (value) {
        if (ButtonContext* c = Context()) {
            c->OnRadioSelect(this);
        }
    }
    if (!self) {
        return;
    }
    HandleSelectedChanged(isSelected);
    SignalSelection.Raise(this);
    if (!self) {
        return;
    }
    // A plain radio button cannot be clicked off: it is locked while selected and unlocked when
    // another one takes over. isSelected is already updated here, which HandleLockChanged relies
    // on when it decides whether to keep the lock.
    if (isRadio && !isToggleable) {
        SetIsLocked(isSelected);
    }
}

void Button::HandleLockChanged() {
    // A selected plain radio button stays locked, so that unlocking its panel does not make it clickable.
    if (!isLocked && isRadio && !isToggleable && isSelected) {
        isLocked = true;
    }
}

void Button::HandleRadioSelect() {
    if (isToggleable) {
        SetIsSelected(!isSelected);
    } else {
        SetIsSelected(true);
    }
}

bool Button::RunClick(const FTouch* touch) {
    LifeWatch self = Watch();
    HandleClick();
    if (!self) {
        return false;
    }
    if (isRadio) {
        HandleRadioSelect();
        if (!self) {
            return false;
        }
    }
    // Raised after the radio selection, so release listeners see the new selection.
    SignalRelease.Raise(this, touch);
    return static_cast<bool>(self);
}

void Button::ClickWithTouch(const FTouch* touch) {
    if (RunClick(touch)) {
        ScheduleUIEvent(UIEventType::Click);
    }
}

void Button::Click() {
    if (!isEnabled) {
        return;
    }
    ClickWithTouch(nullptr);
}

void Button::HandleShortcutKeyDown() {
    if (isLocked || (!isEnabled && !alwaysListensForShortcutKey)) {
        return;
    }
    // The key's sound comes before the click it makes.
    ScheduleUIEvent(UIEventType::Click);
    RunClick(nullptr);
}

bool Button::HandleSingleTouchBegan(const FTouch& touch) {
    if (isLocked || !isVisible()) {
        return false;
    }
    // Clears a press left from an earlier touch. Otherwise SetIsPressed(true) below would see no
    // change and skip the hook and the sound.
    SetIsPressed(false);
    if (!IsAncestryVisible()) {
        return false;
    }
    if (ButtonContext* c = Context()) {
        // Hover is worked out again now, since the state from the last update may not reflect
        // where this touch landed. In a group it is not enough to be over: the context must also
        // have chosen this button.
        c->Update();
        if (!isOver || c->OverButton() != this) {
            return false;
        }
    } else {
        UpdateOverState();
        if (!isOver) {
            return false;
        }
    }
    if (!isEnabled) {
        return true;
    }
    LifeWatch self = Watch();
    SignalPress.Raise(this, &touch);
    if (self) {
        SetIsPressed(true);
    }
    return true;
}

void Button::HandleSingleTouchMoved(const FTouch& touch) {
    if (isLocked) {
        return;
    }
    LifeWatch self = Watch();
    // Sliding off the button releases it and sliding back presses it again, so the hover at the
    // end of the touch decides between click and release outside.
    SetIsPressed(isOver);
    if (self) {
        SignalMove.Raise(this, &touch);
    }
}

void Button::HandleSingleTouchEnded(const FTouch& touch) {
    if (isLocked) {
        return;
    }
    LifeWatch self = Watch();
    // The click runs while the pressed flag is still set; the flag is cleared afterwards, if the
    // button survived.
    if (isPressed) {
        ClickWithTouch(&touch);
    } else {
        SignalReleaseOutside.Raise(this, &touch);
    }
    if (self) {
        SetIsPressed(false);
    }
}

void Button::HandleSingleTouchCanceled(const FTouch& touch) {
    if (isLocked) {
        return;
    }
    LifeWatch self = Watch();
    // A canceled touch makes no click, even when the button was pressed.
    SetIsPressed(false);
    if (self) {
        SignalReleaseOutside.Raise(this, &touch);
    }
}

void Button::HandleUpdate() {
    // A locked button without a context keeps its last hover state, so locking it raises no
    // mouse-out from here.
    if (!isLocked) {
        UpdateOverState();
    }
}

} // namespace UI
