#pragma once
// A round button that shows one of several icons (the pause screen's sound and night-mode buttons). A click
// does not change the icon: the owner sets CurrentIcon from its own state.

#include "ui/CircleButton.h"
#include "ui/Icon.h"

#include <memory>
#include <vector>

class IconCircleToggleButton : public CircleButton {
public:
    IconCircleToggleButton(const Theme* theme, Icon::Type type, CircadianColor buttonColor, CircadianColor iconColor,
                           ButtonContext* context);
    ~IconCircleToggleButton() override;

    // The new icon's index.
    int AddIcon(Icon::Type type);
    int CurrentIcon() const { return currentIcon; }
    void SetCurrentIcon(int value);
    int IconAlpha() const;
    void SetIconAlpha(int value);
    float IconSize() const;
    void SetIconSize(float value);
    int CircleAlpha() const;
    void SetCircleAlpha(int value);
    int IconCount() const { return static_cast<int>(icons.size()); }
    Icon& GetIcon(int index) const { return *icons.at(static_cast<std::size_t>(index)); }

    bool IsHighPriority() const override { return true; }
    void HandleThemeChanged(const Theme* newTheme) override;
    std::string ToString() const override { return "[IconCircleButton]"; }

private:
    std::vector<std::unique_ptr<Icon>> icons;
    int currentIcon = 0;
    CircadianColor buttonColor;
    CircadianColor iconColor;
};
