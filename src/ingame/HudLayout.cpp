/*
 * Shared measures for the HUD's corner widgets, with helpers for the locale and for number text;
 * the safe-area offsets are 0 when no platform instance exists.
 */
#include "ingame/HudLayout.h"

#include "ingame/InGameLayout.h"
#include "math/CardinalDirection.h"
#include "platform/Platform.h"
#include "text/LocaleDatabase.h"
#include "ui/Label.h"

namespace HudLayout {

float AspectDelta() {
    return InGameLayout::AspectRatioDelta();
}

float SideOffset() {
    return 37.0f * AspectDelta();
}

float EastSafeOffset() {
    return Platform::HasInstance() ? Platform::Instance().GetSafeAreaOffset(CardinalDirection::EAST).x : 0.0f;
}

float WestSafeOffset() {
    return Platform::HasInstance() ? Platform::Instance().GetSafeAreaOffset(CardinalDirection::WEST).x : 0.0f;
}

std::shared_ptr<const Locale> CurrentLocale() {
    const LocaleDatabase& database = LocaleDatabase::Instance();
    return database.CurrentLocale() ? database.CurrentLocale() : database.FallbackLocale();
}

void SetNumberText(Label& label, const std::string& text) {
    label.SetText(LocalizedString(CurrentLocale(), text));
    // In a right-to-left locale the first call leaves that direction on the label, so the text is
    // set again through the base class with left to right forced.
    if (label.GetDirection() != TextDirection::LEFT_TO_RIGHT) {
        label.FLabel::SetText(text, TextDirection::LEFT_TO_RIGHT);
    }
}

} // namespace HudLayout
