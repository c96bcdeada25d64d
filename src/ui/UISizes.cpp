/*
 * Works out a default icon size as a font's line height times its face's scale, giving 0 when the
 * font, the fallback locale or the face is missing.
 */
#include "ui/UISizes.h"

#include "base/BuildFlags.h"
#include "framework/text/FFont.h"
#include "framework/text/Font.h"
#include "framework/text/FontDatabase.h"
#include "text/LocaleDatabase.h"

namespace UI {

float FallbackLineHeight(const Font* font) {
    const auto& locale = LocaleDatabase::Instance().FallbackLocale();
    if (!font || !locale) {
        return 0.0f;
    }
    FFont* face = font->GetFFont(*locale);
    return face ? face->lineHeight() * face->LineHeightScale : 0.0f;
}

float DefaultIconButtonSize() {
    return FallbackLineHeight(BuildFlags::IsMobile ? FontDatabase::Helvetica90Bold : FontDatabase::Helvetica45Bold);
}

} // namespace UI
