/*
 * Draws a sigil sprite inside a larger tappable hitbox and recolours it whenever the theme
 * changes.
 */
#include "menus/SigilButton.h"

#include "content/UIConstants.h"
#include "framework/FGeoSprite.h"
#include "geometry/IconFactory.h"
#include "music/UIEventType.h"

SigilButton::SigilButton(const Theme* theme, ButtonContext* context)
    : HitboxButton(Rect(-150.0f, -150.0f, 300.0f, 300.0f), 0.0f, context) {
    SetAudioProfile(UIAudioProfile::StartGame);
    sprite = IconFactory::Instance().GetSigilSprite(SpriteSize);
    AddChild(sprite.get());
    // Runs only once the sprite exists, because the handler colours it without a null test; inside
    // a constructor the call reaches this class's version.
    HandleThemeChanged(theme);
}

SigilButton::~SigilButton() = default;

void SigilButton::HandleThemeChanged(const Theme* newTheme) {
    HitboxButton::HandleThemeChanged(newTheme);
    sprite->SetColor(UI::Constants::LIGHT_GREY.GetColor(newTheme));
}

bool SigilButton::IsEventSuppressed(UIEventType type) const {
    return type == UIEventType::MouseOver || type == UIEventType::MouseOut;
}
