#include "ui/TickButton.h"

#include "content/DisplayModes.h"
#include "content/Theme.h"
#include "content/UIConstants.h"
#include "framework/FGeoSprite.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FSpriteGroup.h"
#include "geometry/IconFactory.h"

namespace {

Color32 Pick(const CircadianColor& c, bool dark) {
    return dark ? c.NightColor() : c.DayColor();
}

void Paint(FNode* node, Color32 c) {
    if (auto* g = dynamic_cast<FGeoSprite*>(node)) {
        g->SetColor(c);
    } else if (auto* i = dynamic_cast<FInstancedGeoSprite*>(node)) {
        i->SetColor(c);
    }
}

// The ring or disc in black (dim grey while disabled), the mark in `mark`.
void PaintButton(FSpriteGroup& icon, bool enabled, bool dark, const CircadianColor* mark) {
    const Color32 p = Pick(enabled ? UI::Constants::BLACK : UI::Constants::DIM_GREY, dark);
    if (icon.PartCount() > 0) {
        Paint(icon.Part(0), p);
    }
    if (icon.PartCount() > 1) {
        Paint(icon.Part(1), mark ? Pick(*mark, dark) : p);
    }
}

} // namespace

TickButton::TickButton(const Theme* theme, float size, int layer, ButtonContext* context) : AnimButton(context) {
    isDark = theme ? theme->IsDark() : DisplayModes::IsNightModeOn();
    icon = IconFactory::Instance().GetTickButton(Pick(UI::Constants::BLACK, isDark), size, layer);
    AddChild(icon.get());
    const float h = 0.85f * size;
    SetHitbox({-h, -h, 2.0f * h, 2.0f * h});
    HandleThemeChanged(theme);
}

TickButton::~TickButton() {
    RemoveAllChildren();
}

void TickButton::HandleThemeChanged(const Theme* theme) {
    isDark = theme ? theme->IsDark() : DisplayModes::IsNightModeOn();
    PaintButton(*icon, IsEnabled(), isDark, nullptr);
}

CrossButton::CrossButton(const Theme* theme, float size, int layer, ButtonContext* context) : AnimButton(context) {
    isDark = theme ? theme->IsDark() : DisplayModes::IsNightModeOn();
    icon = IconFactory::Instance().GetCrossButton(Pick(UI::Constants::WHITE, isDark), size, layer);
    AddChild(icon.get());
    const float h = 0.85f * size;
    SetHitbox({-h, -h, 2.0f * h, 2.0f * h});
    HandleThemeChanged(theme);
}

CrossButton::~CrossButton() {
    RemoveAllChildren();
}

void CrossButton::HandleThemeChanged(const Theme* theme) {
    isDark = theme ? theme->IsDark() : DisplayModes::IsNightModeOn();
    PaintButton(*icon, IsEnabled(), isDark, &UI::Constants::WHITE);
}
