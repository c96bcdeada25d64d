/*
 * Flips a checked flag on a click, or sets it quietly from code, and keeps the hit area padded
 * around the laid-out rectangle.
 */
#include "ui/Checkbox.h"

Checkbox::Checkbox(bool checked, ButtonContext* context) : AnimButton(context), isChecked(checked) {
    audioProfile = UIAudioProfile::Checkbox;
}

void Checkbox::SetDimensions(Rect value) {
    dimensions = value;
    SetHitbox({value.x - 5.0f, value.y - 5.0f, value.width + 10.0f, value.height + 10.0f});
}

void Checkbox::SetIsChecked(bool value) {
    if (value == isChecked) {
        return;
    }
    isChecked = value;
    HandleCheckedChanged(value);
}

void Checkbox::Toggle() {
    isChecked = !isChecked;
    // The look hook and the signal's listeners may destroy this checkbox, so the watch is tested
    // after each of them before a member is used again.
    LifeWatch self = Watch();
    HandleCheckedChanged(isChecked);
    if (!self) {
        return;
    }
    SignalChange.Raise(this);
    if (!self) {
        return;
    }
    ScheduleUIEvent(isChecked ? UIEventType::CheckboxChecked : UIEventType::CheckboxUnchecked);
}

void Checkbox::HandleClick() {
    AnimButton::HandleClick();
    Toggle();
}
