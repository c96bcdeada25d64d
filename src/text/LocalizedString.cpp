/*
 * Measures a resolved text for the locale it carries.
 */
#include "text/LocalizedString.h"

#include "framework/text/Font.h"

float LocalizedString::GetWidth(const Font& font) const {
    if (!locale) {
        return 0.0f;
    }
    return font.GetTextWidth(*locale, localString);
}
