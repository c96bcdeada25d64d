#pragma once
// A filter button: a radio button showing an icon over a dark disc of radius 24, which takes touches up to 9
// units outside its square.

#include "ui/AnimButton.h"
#include "ui/Icon.h"

#include <memory>

class FInstancedGeoSprite;

class IconCircleRadioButton : public AnimButton {
public:
    IconCircleRadioButton(std::unique_ptr<Icon> icon, ButtonContext* context);
    ~IconCircleRadioButton() override;

    const CircadianColor& Color() const { return icon->Color(); }
    void SetColor(const CircadianColor& value) { icon->SetColor(value); }
    const Rect& Dimensions() const { return dimensions; }
    Icon& GetIcon() const { return *icon; }
    FInstancedGeoSprite& Circle() const { return *circle; }

    void HandleThemeChanged(const Theme* theme) override;

private:
    FContainer circleContainer;
    std::unique_ptr<FInstancedGeoSprite> circle;
    std::unique_ptr<Icon> icon;
    Rect dimensions;
};
