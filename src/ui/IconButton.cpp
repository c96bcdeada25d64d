/*
 * Sizes everything from the icon, once, in the constructor: a later change of the icon's size does
 * not move the hit area.
 */
#include "ui/IconButton.h"

#include "content/UIConstants.h"
#include "ui/UISizes.h"

IconButton::IconButton(std::unique_ptr<Icon> buttonIcon, float tolerance, ButtonContext* context)
    : AnimButton(context), icon(std::move(buttonIcon)) {
    // Set before SetHitbox, which reads it to grow the square.
    touchTolerance = tolerance;
    if (icon->Size() <= 0.0f) {
        icon->SetSize(UI::DefaultIconButtonSize());
    }
    AddChild(icon.get());
    const float s = icon->Size();
    // Centred on the origin: size 40 gives {-20, -20, 40, 40}.
    dimensions = {-s * 0.5f, -s * 0.5f, s, s};
    SetHitbox(dimensions);
}

IconButton::~IconButton() {
    // Unlinks the icon before its owner pointer frees it.
    RemoveAllChildren();
}

void IconButton::HandleThemeChanged(const Theme* theme) {
    icon->HandleThemeChanged(theme);
}

void IconButton::HandleEnabledChanged(bool value) {
    icon->SetColor(value ? UI::Constants::BLACK : UI::Constants::DIM_GREY);
}
