#pragma once
// The outlined checkbox of the options and pause screens: checked shows a ring around a light face with a tick,
// unchecked a solid disc with a cross; dim grey and the theme's interface grey while disabled.

#include "ui/Checkbox.h"
#include "ui/Icon.h"

#include <memory>

class FInstancedGeoSprite;
class FLabel;

class OutlineIconCheckbox : public Checkbox {
public:
    static constexpr float OUTLINE_SCALE_MULTIPLIER = 0.85f;

    OutlineIconCheckbox(const Theme* theme, std::unique_ptr<Icon> onIcon, std::unique_ptr<Icon> offIcon, float size,
                        bool initialState, ButtonContext* context, int layer);
    ~OutlineIconCheckbox() override;

    int Alpha() const override { return overrideAlpha; }
    void SetAlpha(int value) override;
    // Adds the label as a child and widens the dimensions to cover it.
    void AddLabel(FLabel* label);
    void UpdateColor();

    Icon& TickIcon() const { return *tickIcon; }
    Icon& CrossIcon() const { return *crossIcon; }
    FInstancedGeoSprite& InnerCircle() const { return *innerCircle; }
    FInstancedGeoSprite& OuterCircle() const { return *outerCircle; }

    void HandleCheckedChanged(bool value) override;
    void HandleEnabledChanged(bool value) override;
    void HandleThemeChanged(const Theme* newTheme) override;

private:
    void ApplyAlpha(int value);

    std::unique_ptr<Icon> tickIcon;
    std::unique_ptr<Icon> crossIcon;
    std::unique_ptr<FInstancedGeoSprite> innerCircle;
    std::unique_ptr<FInstancedGeoSprite> outerCircle;
    FContainer geometry;
    const Theme* theme = nullptr;
    int overrideAlpha = 255;
};
