#pragma once
// A label button that is a radio member of its context and shows its selected colour while selected.

#include "ui/LabelButton.h"

class RadioButton : public LabelButton {
public:
    RadioButton(const Theme* theme, StringKey text, Font* font, CircadianColor textColor, CircadianColor buttonColor,
                CircadianColor selectedButtonColor, float anchorX, float anchorY, ButtonContext* context);

    void SetSelectedBackgroundColor(CircadianColor value);
    void HandleSelectedChanged(bool value) override;
    void UpdateBackgroundColor(bool tween) override;

private:
    CircadianColor selectedBackgroundColor;
};
