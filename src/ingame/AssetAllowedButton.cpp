/*
 * Sets up a disc that has one size in its active, over and selected states and none when inactive,
 * and keeps its colour and its icon in step with the theme.
 */
#include "ingame/AssetAllowedButton.h"

#include "framework/Scene.h"
#include "ui/Icon.h"

namespace UI {

AssetAllowedButton::AssetAllowedButton(const Theme* buttonTheme, AssetType assetType, CircadianColor iconColor,
                                       CircadianColor circleColor, float buttonRadius, float size,
                                       ButtonContext* context, bool useSmallCircle)
    : CircleButton(buttonTheme, context, 1, -1, false, 1.0f, useSmallCircle), type(assetType),
      secondaryColor(circleColor) {
    activeRadius = overRadius = selectedRadius = buttonRadius;
    inactiveRadius = 0.0f;
    icon = std::make_unique<::Icon>(GetTheme(), type, iconColor, secondaryColor, 0.0f, 1);
    if (const Scene* scene = Scene::Current()) {
        icon->SetPartitionId(scene->MenuDetailPartitionId());
    }
    icon->SetSize(size > 0.0f ? size : DefaultIconSize);
    circleContainer.AddChild(icon.get());
    ChooseColor();
}

AssetAllowedButton::~AssetAllowedButton() {
    // The icon is destroyed before the inherited circleContainer, so it has to leave that
    // container first.
    if (icon) {
        icon->RemoveFromContainer();
    }
}

void AssetAllowedButton::ChooseColor() {
    // The night value on a dark theme, set without a tween.
    SetColor(secondaryColor.GetColor(GetTheme()), false);
}

void AssetAllowedButton::HandleThemeChanged(const Theme* newTheme) {
    // The base goes first, because the icon and the disc colour below are taken from GetTheme().
    CircleButton::HandleThemeChanged(newTheme);
    icon->HandleThemeChanged(GetTheme());
    ChooseColor();
}

} // namespace UI
