/*
 * Swaps one button for a confirm and cancel pair and back on their release signals; the current
 * step is held only in the buttons' visibility.
 */
#include "ui/ConfirmWidget.h"

ConfirmWidget::ConfirmWidget(UI::Button& first, UI::Button& confirm, UI::Button& cancel)
    : button(first), confirmButton(confirm), cancelButton(cancel) {
    AddChild(&button);
    AddChild(&confirmButton);
    AddChild(&cancelButton);
    ShowFirstStep(true);
    // The connections are members because the buttons may outlive the widget, whose pointer the
    // handlers capture.
    buttonRelease = button.SignalRelease.Connect([this](UI::Button*, const FTouch*) { ShowFirstStep(false); });
    confirmRelease = confirmButton.SignalRelease.Connect([this](UI::Button*, const FTouch*) {
        SignalConfirm.Raise();
        ShowFirstStep(true);
    });
    cancelRelease = cancelButton.SignalRelease.Connect([this](UI::Button*, const FTouch*) { ShowFirstStep(true); });
}

void ConfirmWidget::ShowFirstStep(bool first) {
    button.SetIsVisible(first);
    confirmButton.SetIsVisible(!first);
    cancelButton.SetIsVisible(!first);
}
