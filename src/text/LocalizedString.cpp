#include "text/LocalizedString.h"

#include "framework/text/Font.h"

float LocalizedString::GetWidth(const Font& font) const {
    if (!locale) {
        return 0.0f;
    }
    const FFont* face = font.GetFFont(*locale);
    return face ? face->GetWidestLineWidth(localString) : 0.0f;
}
