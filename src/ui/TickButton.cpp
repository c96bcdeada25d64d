/*
 * Puts a picture of up to two painted parts into a button and repaints them whenever
 * HandleThemeChanged runs, the constructor's own call included. The two concrete buttons differ in
 * the picture they ask the icon factory for and in the mark colour they pass on.
 */
#include "ui/TickButton.h"

#include "content/DisplayModes.h"
#include "content/Theme.h"
#include "content/UIConstants.h"
#include "framework/FGeoSprite.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FSpriteGroup.h"
#include "geometry/IconFactory.h"

namespace {

bool IsDark(const Theme* theme) {
    return theme ? theme->IsDark() : DisplayModes::IsNightModeOn();
}

Color32 Pick(const CircadianColor& c, bool dark) {
    return dark ? c.NightColor() : c.DayColor();
}

// A part may be either kind of sprite; another kind of node keeps its colour.
void Paint(FNode* node, Color32 c) {
    if (auto* g = dynamic_cast<FGeoSprite*>(node)) {
        g->SetColor(c);
    } else if (auto* i = dynamic_cast<FInstancedGeoSprite*>(node)) {
        i->SetColor(c);
    }
}

} // namespace

ConfirmationButton::ConfirmationButton(std::unique_ptr<FSpriteGroup> picture, const Theme* theme, float size,
                                       const CircadianColor* mark, ButtonContext* context)
    : AnimButton(context), icon(std::move(picture)), markColor(mark) {
    AddChild(icon.get());
    // A size of 34 gives h = 28.9, a box 57.8 wide and high around the origin.
    const float h = 0.85f * size;
    SetHitbox({-h, -h, 2.0f * h, 2.0f * h});
    HandleThemeChanged(theme);
}

ConfirmationButton::~ConfirmationButton() {
    // The child is let go while icon still owns it; icon is destroyed after this body.
    RemoveAllChildren();
}

void ConfirmationButton::HandleThemeChanged(const Theme* theme) {
    isDark = IsDark(theme);
    const Color32 p = Pick(IsEnabled() ? UI::Constants::BLACK : UI::Constants::DIM_GREY, isDark);
    if (icon->PartCount() > 0) {
        Paint(icon->Part(0), p);
    }
    if (icon->PartCount() > 1) {
        Paint(icon->Part(1), markColor ? Pick(*markColor, isDark) : p);
    }
}

TickButton::TickButton(const Theme* theme, float size, int layer, ButtonContext* context)
    : ConfirmationButton(IconFactory::Instance().GetTickButton(Pick(UI::Constants::BLACK, IsDark(theme)), size, layer),
                         theme, size, nullptr, context) {}

// The mark colour is kept as a pointer, so it must outlive the button, as this static constant
// does.
CrossButton::CrossButton(const Theme* theme, float size, int layer, ButtonContext* context)
    : ConfirmationButton(IconFactory::Instance().GetCrossButton(Pick(UI::Constants::WHITE, IsDark(theme)), size, layer),
                         theme, size, &UI::Constants::WHITE, context) {}
