#pragma once
// An animated button with a checked flag: a click flips it, tells the look (HandleCheckedChanged), raises
// SignalChange and plays the checkbox sound of the new state; the click's own signal and sound follow as for
// every button. Setting IsChecked from code changes the look only: no signal, no sound.

#include "ui/AnimButton.h"

class Checkbox : public AnimButton {
public:
    using SignalDelegate = Signal<Checkbox*>;

    Checkbox(bool isChecked, ButtonContext* context);

    const Rect& Dimensions() const { return dimensions; }
    // The hitbox becomes the dimensions grown by 5 on every side (and by the tolerance on top).
    void SetDimensions(Rect value);
    bool IsChecked() const { return isChecked; }
    void SetIsChecked(bool value);
    void UpdateHitbox(Rect value) { SetHitbox(value); }
    void HandleSignalChange() { SignalChange.Raise(this); }

    virtual void HandleCheckedChanged(bool value) { (void)value; }
    void HandleClick() override;

    SignalDelegate SignalChange;

protected:
    // The flip, the look, the signal and the sound, without the button's own animation.
    void Toggle();

    bool isChecked = false;
    Rect dimensions;
};
