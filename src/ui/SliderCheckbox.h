#pragma once
// The switch of the heads-up display's sandbox toggle: a capsule track whose colour runs from the off to the on
// colour as the knob travels from left to right. It has no hover animation.

#include "content/CircadianColor.h"
#include "ui/Checkbox.h"

#include <memory>

class FGeoSprite;

class SliderCheckbox : public Checkbox {
public:
    SliderCheckbox(const Theme* theme, bool initialState, float width, float radius, CircadianColor offColor,
                   CircadianColor onColor, ButtonContext* context);
    ~SliderCheckbox() override;

    float CompletionPercentage() const { return completionPercentage; }
    void SetCompletionPercentage(float value);
    void CreateButtonGeometry();
    FGeoSprite& Track() const { return *background; }
    FGeoSprite& Knob() const { return *circle; }

    void HandleClick() override;
    void HandleCheckedChanged(bool value) override;
    void HandleEnabledChanged(bool value) override;
    void HandleOverChanged(bool) override {}
    void HandlePressedChanged(bool) override {}
    void HandleOverButtonChanged(UI::Button*) override {}
    void HandleSelectedButtonChanged(UI::Button*) override {}
    void HandleThemeChanged(const Theme* newTheme) override;

private:
    std::unique_ptr<FGeoSprite> background;
    std::unique_ptr<FGeoSprite> circle;
    CircadianColor onColor;
    CircadianColor offColor;
    float width = 0.0f;
    float radius = 0.0f;
    const Theme* theme = nullptr;
    float completionPercentage = 0.0f;
    TweenHandle travel;
};
