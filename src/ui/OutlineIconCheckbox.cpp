/*
 * Draws a two-state round checkbox from two stacked circles and two icons, with one icon shown per
 * state. Changes of state, enablement and theme end in UpdateColor, which recolours the parts from
 * isChecked, IsEnabled() and the stored theme. Opacity takes a separate path through SetAlpha,
 * where overrideAlpha holds the requested value apart from the container's own alpha().
 */
#include "ui/OutlineIconCheckbox.h"

#include "content/Theme.h"
#include "content/UIConstants.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/Scene.h"
#include "framework/text/FLabel.h"
#include "geometry/GeoFactory.h"

#include <algorithm>

OutlineIconCheckbox::OutlineIconCheckbox(const Theme* checkboxTheme, std::unique_ptr<Icon> onIcon,
                                         std::unique_ptr<Icon> offIcon, float size, bool initialState,
                                         ButtonContext* context, int layer)
    : Checkbox(initialState, context), tickIcon(std::move(onIcon)), crossIcon(std::move(offIcon)),
      theme(checkboxTheme) {
    // The ratio applies twice: a size of 100 gives an outer scale of 85 and an inner one of 72.25,
    // and the difference shows as the ring when checked.
    const float s = OUTLINE_SCALE_MULTIPLIER * size;
    const int partition = Scene::Current() ? Scene::Current()->MenuGeoPartitionId() : -1;
    outerCircle = std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitCircleSmall(), partition, layer);
    outerCircle->SetScale(s);
    innerCircle = std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitCircleSmall(), partition, layer);
    innerCircle->SetScale(OUTLINE_SCALE_MULTIPLIER * s);
    geometry.AddChild(outerCircle.get());
    geometry.AddChild(innerCircle.get());
    geometry.AddChild(tickIcon.get());
    geometry.AddChild(crossIcon.get());
    AddChild(&geometry);
    tickIcon->SetIsVisible(isChecked);
    crossIcon->SetIsVisible(!isChecked);
    SetDimensions({-s, -s, 2.0f * s, 2.0f * s});
    // Colours the parts for the first time, so it must follow the creation of both circles.
    HandleThemeChanged(theme);
    overrideAlpha = alpha();
}

OutlineIconCheckbox::~OutlineIconCheckbox() {
    // Both containers hold raw pointers to members, so they are emptied before the members are
    // destroyed.
    geometry.RemoveAllChildren();
    RemoveAllChildren();
}

void OutlineIconCheckbox::UpdateColor() {
    const CircadianColor& p = IsEnabled() ? UI::Constants::BLACK : UI::Constants::DIM_GREY;
    const CircadianColor q = IsEnabled() ? UI::Constants::WHITE : (theme ? theme->UiGreyColor() : UI::Constants::GREY);
    tickIcon->SetColor(p);
    crossIcon->SetColor(q);
    tickIcon->SetSecondaryColor(isChecked ? q : p);
    crossIcon->SetSecondaryColor(isChecked ? q : p);
    tickIcon->HandleThemeChanged(theme);
    crossIcon->HandleThemeChanged(theme);
    outerCircle->SetColor(p.GetColor(theme));
    innerCircle->SetColor((isChecked ? q : p).GetColor(theme));
}

void OutlineIconCheckbox::HandleCheckedChanged(bool value) {
    tickIcon->SetIsVisible(value);
    crossIcon->SetIsVisible(!value);
    outerCircle->SetAlpha(value ? 255 : alpha());
    // UpdateColor reads isChecked, not value, so the field must already hold the new state here.
    UpdateColor();
}

void OutlineIconCheckbox::SetAlpha(int value) {
    overrideAlpha = value;
    ApplyAlpha(value);
}

void OutlineIconCheckbox::ApplyAlpha(int value) {
    outerCircle->SetAlpha(isChecked ? value : alpha());
    tickIcon->SetBackgroundAlpha(value);
    crossIcon->SetBackgroundAlpha(value);
    innerCircle->SetAlpha(alpha());
}

void OutlineIconCheckbox::AddLabel(FLabel* label) {
    AddChild(label);
    // Measured from the label's current position, so place it first: bounds of -85 to 85 with a
    // label covering 100 to 300 become -85 to 300, the height unchanged.
    const Rect r = label->textRect();
    const float xMax = std::max(dimensions.xMax(), label->x() + r.xMax());
    const float xMin = std::min(dimensions.xMin(), label->x() + r.xMin());
    SetDimensions(Rect::MinMax(xMin, dimensions.yMin(), xMax, dimensions.yMax()));
}

void OutlineIconCheckbox::HandleEnabledChanged(bool value) {
    Checkbox::HandleEnabledChanged(value);
    UpdateColor();
}

void OutlineIconCheckbox::HandleThemeChanged(const Theme* newTheme) {
    theme = newTheme;
    UpdateColor();
}
