/*
 * Chooses between the label button's ordinary background and a selected one. A change of selection
 * or of the selected colour ends in UpdateBackgroundColor, which decides by IsSelected.
 */
#include "ui/RadioButton.h"

RadioButton::RadioButton(const Theme* buttonTheme, StringKey text, Font* labelFont, CircadianColor textColor,
                         CircadianColor buttonColor, CircadianColor selectedButtonColor, float buttonAnchorX,
                         float buttonAnchorY, ButtonContext* context)
    : LabelButton(buttonTheme, text, labelFont, textColor, buttonColor, nullptr, buttonAnchorX, buttonAnchorY, context,
                  1, nullptr),
      selectedBackgroundColor(selectedButtonColor) {
    SetIsRadio(true);
}

void RadioButton::SetSelectedBackgroundColor(CircadianColor value) {
    selectedBackgroundColor = value;
    // Applied without a tween, unlike a change of selection; an unselected button just gets its
    // ordinary background again.
    UpdateBackgroundColor(false);
}

void RadioButton::HandleSelectedChanged(bool value) {
    LabelButton::HandleSelectedChanged(value);
    UpdateBackgroundColor(true);
}

void RadioButton::UpdateBackgroundColor(bool tween) {
    if (IsSelected()) {
        SetBackgroundColor(selectedBackgroundColor, tween);
        return;
    }
    LabelButton::UpdateBackgroundColor(tween);
}
