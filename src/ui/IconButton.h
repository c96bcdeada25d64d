#pragma once
// A pictogram that is a button: the icon's square is its hit area (grown by the touch tolerance); it turns dim
// grey while disabled and black when enabled.

#include "ui/AnimButton.h"
#include "ui/Icon.h"

#include <memory>

class IconButton : public AnimButton {
public:
    // An icon without a size gets the line height of the device's icon font.
    IconButton(std::unique_ptr<Icon> icon, float touchTolerance, ButtonContext* context);
    ~IconButton() override;

    const Rect& Dimensions() const { return dimensions; }
    float IconScale() const { return icon->scale(); }
    void SetIconScale(float value) { icon->SetScale(value); }
    const CircadianColor& Color() const { return icon->Color(); }
    void SetColor(const CircadianColor& value) { icon->SetColor(value); }
    Icon& GetIcon() const { return *icon; }

    void HandleThemeChanged(const Theme* theme) override;
    void HandleEnabledChanged(bool value) override;
    std::string ToString() const override { return "[IconButton]"; }

private:
    std::unique_ptr<Icon> icon;
    Rect dimensions;
};
