/*
 * Holds several icons on one disc and keeps at most one of them, the one at currentIcon, attached
 * to circleContainer. AddIcon builds and stores icons, SetCurrentIcon swaps the attached one, and
 * the size and alpha setters write to the whole list, so a detached icon already matches when its
 * turn comes.
 */
#include "ui/IconCircleToggleButton.h"

#include "framework/FInstancedGeoSprite.h"
#include "framework/Scene.h"

IconCircleToggleButton::IconCircleToggleButton(const Theme* buttonTheme, Icon::Type type, CircadianColor circleColor,
                                               CircadianColor glyphColor, ButtonContext* context)
    : CircleButton(buttonTheme, context, 1, -1, false, 1.0f, true), buttonColor(circleColor), iconColor(glyphColor) {
    audioProfile = UIAudioProfile::Checkbox;
    AddIcon(type);
    CircleButton::SetColor(buttonColor.Resolve(), false);
}

// The icons are destroyed before circleContainer, which belongs to the base class, so they are
// detached while both still exist.
IconCircleToggleButton::~IconCircleToggleButton() {
    circleContainer.RemoveAllChildren();
}

int IconCircleToggleButton::AddIcon(Icon::Type type) {
    auto icon = std::make_unique<Icon>(theme, type, iconColor, false, 0.0f, 1);
    icon->SetPartitionId(Scene::Current() ? Scene::Current()->MenuDetailPartitionId() : -1);
    icon->SetSize(2.2f);
    const int index = static_cast<int>(icons.size());
    // True for the first icon alone, since currentIcon starts at 0; later icons stay detached
    // until SetCurrentIcon picks them.
    if (index == currentIcon) {
        circleContainer.AddChild(icon.get());
    }
    icons.push_back(std::move(icon));
    return index;
}

void IconCircleToggleButton::SetCurrentIcon(int value) {
    if (value == currentIcon || value < 0 || value >= IconCount()) {
        return;
    }
    if (currentIcon >= 0 && currentIcon < IconCount()) {
        icons[static_cast<std::size_t>(currentIcon)]->RemoveFromContainer();
    }
    currentIcon = value;
    circleContainer.AddChild(icons[static_cast<std::size_t>(value)].get());
}

int IconCircleToggleButton::IconAlpha() const {
    // The setter writes one value to the whole list, so the first icon answers for it; 255 stands
    // in when there is none.
    return icons.empty() ? 255 : icons.front()->alpha();
}

void IconCircleToggleButton::SetIconAlpha(int value) {
    for (auto& icon : icons) {
        icon->SetAlpha(value);
    }
}

float IconCircleToggleButton::IconSize() const {
    return icons.empty() ? 0.0f : icons.front()->Size();
}

void IconCircleToggleButton::SetIconSize(float value) {
    for (auto& icon : icons) {
        icon->SetSize(value);
    }
}

int IconCircleToggleButton::CircleAlpha() const {
    return circle ? circle->alpha() : 255;
}

void IconCircleToggleButton::SetCircleAlpha(int value) {
    if (circle) {
        circle->SetAlpha(value);
    }
}

void IconCircleToggleButton::HandleThemeChanged(const Theme* newTheme) {
    CircleButton::HandleThemeChanged(newTheme);
    // Set after the base has handled the theme, so that buttonColor is the colour that remains.
    CircleButton::SetColor(buttonColor.Resolve(), false);
    for (auto& icon : icons) {
        icon->HandleThemeChanged(newTheme);
    }
}
