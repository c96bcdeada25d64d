#pragma once
// An icon on a round button, served before ordinary buttons by its context (a delete or lock button over a line
// button). The icon lives in the circle container, so its size is a fraction of the radius.

#include "ui/CircleButton.h"
#include "ui/Icon.h"

#include <memory>

class IconCircleButton : public CircleButton {
public:
    IconCircleButton(const Theme* theme, Icon::Type type, CircadianColor color, ButtonContext* context,
                     bool useSmallCircle, int layer);
    ~IconCircleButton() override;

    int IconAlpha() const { return icon->alpha(); }
    void SetIconAlpha(int value) { icon->SetAlpha(value); }
    int CircleAlpha() const;
    void SetCircleAlpha(int value);
    const CircadianColor& IconColor() const { return icon->Color(); }
    void SetIconColor(const CircadianColor& value) { icon->SetColor(value); }
    void UpdateIconColor() { icon->UpdateColor(); }
    Icon& GetIcon() const { return *icon; }

    bool IsHighPriority() const override { return true; }
    void HandleThemeChanged(const Theme* newTheme) override;
    std::string ToString() const override { return "[IconCircleButton]"; }

private:
    std::unique_ptr<Icon> icon;
};
