/*
 * Shows the checked state through the icon's alpha alone, so colour and theme changes can repaint
 * the icon without touching the state.
 */
#include "ui/IconCheckbox.h"

#include "content/UIConstants.h"
#include "framework/text/FLabel.h"
#include "framework/text/FontDatabase.h"
#include "ui/UISizes.h"

#include <algorithm>

IconCheckbox::IconCheckbox(const Theme* theme, std::unique_ptr<Icon> checkboxIcon, bool initialState,
                           ButtonContext* context)
    : Checkbox(initialState, context), icon(std::move(checkboxIcon)) {
    if (icon->Size() <= 0.0f) {
        icon->SetSize(UI::FallbackLineHeight(FontDatabase::Helvetica45Bold));
    }
    AddChild(icon.get());
    icon->SetColor(UI::Constants::DARK_GREY);
    // Set directly because the state starts here without a change to report; HandleCheckedChanged
    // uses the same two values.
    icon->SetAlpha(isChecked ? 255 : 128);
    const float s = icon->Size();
    SetDimensions({-s * 0.5f, -s * 0.5f, s, s});
    HandleThemeChanged(theme);
}

IconCheckbox::~IconCheckbox() {
    RemoveAllChildren();
}

void IconCheckbox::AddLabel(FLabel* label) {
    AddChild(label);
    // Widens the box to the text's right edge: width 40, label at x 30 and text 100 wide give 20 +
    // 30 + 100 = 150. A label that ends inside the icon leaves the width alone.
    const float w = std::max(dimensions.width, dimensions.width * 0.5f + label->x() + label->textRect().width);
    SetDimensions({dimensions.x, dimensions.y, w, dimensions.height});
}

void IconCheckbox::HandleCheckedChanged(bool value) {
    icon->SetAlpha(value ? 255 : 128);
}

void IconCheckbox::HandleThemeChanged(const Theme* theme) {
    icon->SetColor(UI::Constants::DARK_GREY);
    // Repaints even when the grey above was already set and SetColor did nothing.
    icon->HandleThemeChanged(theme);
}
