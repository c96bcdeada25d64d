#include "framework/text/Font.h"

const FFont* Font::GetFFont(const Locale&) const {
    return nullptr;
}
