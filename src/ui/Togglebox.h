#pragma once
// An animated button with a cyclic state 0 .. numberOfStates - 1: a click advances it (telling the look when it
// changed), raises SignalChange in every case and plays the checked sound.

#include "ui/AnimButton.h"

class Togglebox : public AnimButton {
public:
    using SignalDelegate = Signal<Togglebox*>;

    // At least one state.
    Togglebox(int initialState, int numberOfStates, ButtonContext* context);

    const Rect& Dimensions() const { return dimensions; }
    void SetDimensions(Rect value);
    int State() const { return toggleState; }
    // The value modulo the number of states.
    void SetState(int value);
    int NumberOfStates() const { return numberOfStates; }

    virtual void HandleToggleChanged(int newState) { (void)newState; }
    void HandleClick() override;

    SignalDelegate SignalChange;

protected:
    int toggleState = 0;
    int numberOfStates = 1;
    Rect dimensions;
};
