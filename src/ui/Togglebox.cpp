/*
 * Keeps a state within its cycle and reports clicks; a direct SetState tells the look but does not
 * raise SignalChange.
 */
#include "ui/Togglebox.h"

namespace {
int Wrap(int value, int count) {
    // The remainder keeps the sign of the dividend: -1 % 3 is -1, which becomes 2.
    const int m = value % count;
    return m < 0 ? m + count : m;
}
} // namespace

Togglebox::Togglebox(int initialState, int states, ButtonContext* context)
    : AnimButton(context), numberOfStates(states < 1 ? 1 : states) {
    toggleState = Wrap(initialState, numberOfStates);
    audioProfile = UIAudioProfile::Checkbox;
}

void Togglebox::SetDimensions(Rect value) {
    dimensions = value;
    SetHitbox(value);
}

void Togglebox::SetState(int value) {
    const int next = Wrap(value, numberOfStates);
    if (next == toggleState) {
        return;
    }
    toggleState = next;
    HandleToggleChanged(next);
}

void Togglebox::HandleClick() {
    AnimButton::HandleClick();
    // The look or a listener may destroy this button, so the watch is checked before members are
    // used again.
    LifeWatch self = Watch();
    SetState(toggleState + 1);
    if (!self) {
        return;
    }
    SignalChange.Raise(this);
    if (!self) {
        return;
    }
    ScheduleUIEvent(UIEventType::CheckboxChecked);
}
