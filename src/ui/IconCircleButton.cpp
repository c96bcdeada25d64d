/*
 * Adds an icon to the circle's container, so the icon follows whatever scale or movement that
 * container is given.
 */
#include "ui/IconCircleButton.h"

#include "framework/FInstancedGeoSprite.h"
#include "framework/Scene.h"

IconCircleButton::IconCircleButton(const Theme* buttonTheme, Icon::Type type, CircadianColor iconColor,
                                   ButtonContext* context, bool useSmallCircle, int layer)
    : CircleButton(buttonTheme, context, layer, -1, false, 1.0f, useSmallCircle) {
    // Size 0 holds back the build, so the partition set next is in place when SetSize makes the
    // shapes.
    icon = std::make_unique<Icon>(buttonTheme, type, iconColor, false, 0.0f, layer);
    icon->SetPartitionId(Scene::Current() ? Scene::Current()->MenuDetailPartitionId() : -1);
    icon->SetSize(2.2f);
    circleContainer.AddChild(icon.get());
}

IconCircleButton::~IconCircleButton() {
    // The icon is freed before the base class's container goes, so it must be unlinked here.
    circleContainer.RemoveAllChildren();
}

int IconCircleButton::CircleAlpha() const {
    // Without a circle the answer is full alpha, and the setter below does nothing.
    return circle ? circle->alpha() : 255;
}

void IconCircleButton::SetCircleAlpha(int value) {
    if (circle) {
        circle->SetAlpha(value);
    }
}

void IconCircleButton::HandleThemeChanged(const Theme* newTheme) {
    CircleButton::HandleThemeChanged(newTheme);
    icon->HandleThemeChanged(newTheme);
}
