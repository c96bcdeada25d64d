/*
 * Builds a radio button of fixed size: a black disc in its own scaled container with the icon as a
 * sibling, so the disc's scale does not act on the icon.
 */
#include "ui/IconCircleRadioButton.h"

#include "content/UIConstants.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"

IconCircleRadioButton::IconCircleRadioButton(std::unique_ptr<Icon> buttonIcon, ButtonContext* context)
    : AnimButton(context), icon(std::move(buttonIcon)) {
    SetIsRadio(true);
    circleContainer.SetScale(24.0f);
    circle = std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitCircleSmall(),
                                                   Scene::Current() ? Scene::Current()->MenuGeoPartitionId() : -1, 0);
    circle->SetColor(UI::Constants::BLACK.Resolve());
    circleContainer.AddChild(circle.get());
    AddChild(&circleContainer);
    icon->SetSize(21.6f);
    icon->SetSecondaryColor(UI::Constants::BLACK);
    // Storing the secondary colour paints nothing, so the shapes are repainted here.
    icon->UpdateColor();
    AddChild(icon.get());
    dimensions = {-24.0f, -24.0f, 48.0f, 48.0f};
    touchTolerance = 9.0f;
    // Reads the tolerance set just above: the 48 square grows by 9 on each side to {-33, -33, 66,
    // 66}.
    SetHitbox(dimensions);
}

IconCircleRadioButton::~IconCircleRadioButton() {
    // The disc is unlinked from its container, then the container and icon from the button, before
    // the members are destroyed.
    circleContainer.RemoveAllChildren();
    RemoveAllChildren();
}

void IconCircleRadioButton::HandleThemeChanged(const Theme* theme) {
    circle->SetColor(UI::Constants::BLACK.Resolve());
    icon->HandleThemeChanged(theme);
}
