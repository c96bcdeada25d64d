#pragma once
// The tappable emblem the credits place: the sigil drawn 250 units across in light grey for the theme, over a
// 300-unit square hitbox. It starts a game, so it sounds as a start, and it has no hover look or hover sounds.

#include "ui/HitboxButton.h"

#include <memory>

class FGeoSprite;
class Theme;

class SigilButton : public HitboxButton {
public:
    static constexpr float SpriteSize = 250.0f;

    SigilButton(const Theme* theme, ButtonContext* context);
    ~SigilButton() override;

    void HandleThemeChanged(const Theme* newTheme) override;
    bool IsEventSuppressed(UIEventType type) const override;
    std::string ToString() const override { return "[UI.SigilButton]"; }

    const FGeoSprite& Sprite() const { return *sprite; }

private:
    std::unique_ptr<FGeoSprite> sprite;
};
