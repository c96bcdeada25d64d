#pragma once
// A two-step button: pressing it puts confirm and cancel buttons in its place; confirm raises SignalConfirm,
// and either brings the first button back. The widget links the three buttons as children; their owner keeps
// them alive for as long as the widget.

#include "engine/Signal.h"
#include "ui/Button.h"
#include "ui/Element.h"

class ConfirmWidget : public Element {
public:
    ConfirmWidget(UI::Button& button, UI::Button& confirmButton, UI::Button& cancelButton);

    bool IsConfirming() const { return confirmButton.isVisible(); }

    Signal<> SignalConfirm;

private:
    void ShowFirstStep(bool first);

    UI::Button& button;
    UI::Button& confirmButton;
    UI::Button& cancelButton;
    ScopedConnection buttonRelease;
    ScopedConnection confirmRelease;
    ScopedConnection cancelRelease;
};
