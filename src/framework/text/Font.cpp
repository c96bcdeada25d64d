/*
 * Builds the names under which a game font's framework fonts are kept in the font library, and
 * uses the same names to load, look up and unload them. A bitmap font has one entry per character
 * set it covers, a dynamic font a single entry under its bare name. Load or LoadSheet has to run
 * before GetFFont can find a font, and GetTextWidth goes through GetFFont. No framework font
 * pointer is kept here, so a lookup asks the library afresh and sees the fonts a reload put in
 * place.
 */
#include "framework/text/Font.h"

#include "base/BuildFlags.h"
#include "base/Debug.h"
#include "framework/Corvane.h"
#include "framework/FAtlasManager.h"
#include "framework/text/FFont.h"
#include "framework/text/FFontLibrary.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"

#include <string_view>

// A locale that names no character set is set in the default sheet.
static_assert(std::string_view(Font::DefaultCharset) == std::string_view(Locale::DefaultCharset));

namespace {

const char* StyleName(Font::Style style) {
    return style == Font::Style::Bold ? "bold" : "regular";
}

} // namespace

Font::Font(std::string family, int fontSize, Style fontStyle, bool multipleCharsets)
    : name(family + "-" + std::to_string(fontSize) + "-" + StyleName(fontStyle)), size(fontSize), style(fontStyle),
      hasMultipleCharsets(multipleCharsets) {}

// The "-dynamic-" part keeps this name apart from a bitmap font of the same family, size and
// style. It is the library name as it stands, with no character set added.
Font::Font(std::string family, std::string resource, int fontSize, Style fontStyle)
    : name(family + "-dynamic-" + std::to_string(fontSize) + "-" + StyleName(fontStyle)),
      resourceName(std::move(resource)), isDynamic(true), size(fontSize), style(fontStyle) {}

std::string Font::GetName(std::string_view charset) const {
    return name + "-" + std::string(charset);
}

FFont* Font::GetFFont(const Locale& locale) const {
    FFontLibrary& library = FFontLibrary::Instance();
    if (isDynamic) {
        FFont* font = library.FindFont(name);
        if (!font) {
            Veldra::Debug::LogWarning("Font: {0} is not loaded.", name);
        }
        return font;
    }
    // A font with one sheet ignores the locale's character set, because Load made only the default
    // sheet for it. With several, "helvetica-24-bold" in a locale of the set "thai" looks up
    // "helvetica-24-bold-thai".
    const std::string charset =
        hasMultipleCharsets && locale.Charset() ? *locale.Charset() : std::string(DefaultCharset);
    if (FFont* font = library.FindFont(GetName(charset))) {
        return font;
    }
    FFont* fallback = library.FindFont(GetName(DefaultCharset));
    Veldra::Debug::LogWarning(fallback ? "Font: {0} is not loaded; {1} sets the text."
                                       : "Font: neither {0} nor {1} is loaded.",
                              GetName(charset), GetName(DefaultCharset));
    return fallback;
}

float Font::GetTextWidth(const Locale& locale, std::string_view text) const {
    FFont* font = GetFFont(locale);
    return font ? font->GetTextWidth(text, FTextParams(0.0f, 0.0f), locale.TextDirection()) : 0.0f;
}

float Font::LetterSpacing(int fontSize, float r) {
    float a = 0.0f;
    float b = 0.0f;
    // Size 110 is matched exactly. The other branches go by lower bound: 100 takes the pair of 39
    // and up, 38 that of 29 and up.
    if (fontSize == 110) {
        a = -4.0f, b = -5.0f;
    } else if (fontSize >= 39) {
        a = -2.5f, b = -3.0f;
    } else if (fontSize >= 29) {
        a = -3.0f, b = -3.0f;
    } else if (fontSize >= 16) {
        a = -1.0f, b = -3.0f;
    } else {
        a = 1.0f, b = -1.0f;
    }
    // At scale 1 and below, b from the table gives way to a fixed value; 110 keeps its -5.
    if (r <= 1.0f && fontSize != 110) {
        b = fontSize <= 15 ? -3.0f : -4.0f;
    }
    // A straight line in r through b at r = 1 and a at r = 2, carried on beyond both, in
    // hundredths of the font size. Size 40 gives 0.4 * -2.5 = -1 at r = 2, 0.4 * (-1.25 - 1.5) =
    // -1.1 at 1.5 and 0.4 * -4 = -1.6 at 1.
    return static_cast<float>(fontSize) / 100.0f * (a * (r - 1.0f) + b * (1.0f - (r - 1.0f)));
}

float Font::LineHeightScaleFor(std::string_view charset) {
    // Both the short names and the locale files' names of the scripts that need taller lines.
    if (charset == "th" || charset == "thai") {
        return 1.38f;
    }
    if (charset == "sc" || charset == "tc" || charset == "kr" || charset == "jp" || charset == "zh-hans" ||
        charset == "zh-hant" || charset == "ko" || charset == "ja") {
        return 1.2f;
    }
    return 1.05f;
}

bool Font::Load() {
    const FTextParams params(0.0f, LetterSpacing(size, Corvane::resourceScale));
    FFontLibrary& library = FFontLibrary::Instance();
    if (isDynamic) {
        return library.LoadDynamicFont(name, resourceName, size, style == Style::Bold, 0.0f, 0.0f, params);
    }
    if (!hasMultipleCharsets) {
        return LoadSheet(DefaultCharset);
    }
    bool all = true;
    for (const std::string& charset : LocaleDatabase::Instance().Charsets()) {
        // LoadSheet stands first in the condition so that one failing sheet does not keep the
        // later ones from being tried.
        all = LoadSheet(charset) && all;
    }
    return all;
}

bool Font::LoadSheet(const std::string& charset) const {
    const std::string sheet = GetName(charset);
    const std::string config =
        Veldra::FormatV("Atlases/{0}/{1}/{2}", BuildFlags::PlatformGroup, Corvane::resourceSuffix, sheet);
    const FTextParams params(0.0f, LetterSpacing(size, Corvane::resourceScale));
    // Only sizes below 30 get a taller line step: 28 in "ja" is scaled by 1.2, 30 in the same set
    // by 1.
    const float lineHeightScale = size < 30 ? LineHeightScaleFor(charset) : 1.0f;
    FFontLibrary& library = FFontLibrary::Instance();
    // A sheet in an atlas loaded already is read now; the baked sheets, each in atlases of its own, are read
    // and their atlases loaded when a label first asks for the font.
    if (FAtlasManager::Instance().GetElementWithName(sheet)) {
        const bool loaded = library.LoadFont(sheet, sheet, config, 0.0f, 0.0f, params);
        if (loaded) {
            // LoadFont takes no line scale, so it is set on the font just registered. DeclareFont
            // below is handed the scale, since its font is read later.
            library.FindLoadedFont(sheet)->LineHeightScale = lineHeightScale;
        }
        return loaded;
    }
    return library.DeclareFont(sheet, sheet, config, 0.0f, 0.0f, params, lineHeightScale);
}

void Font::Unload() {
    FFontLibrary& library = FFontLibrary::Instance();
    if (isDynamic) {
        library.UnloadFont(name);
    } else if (!hasMultipleCharsets) {
        library.UnloadFont(GetName(DefaultCharset));
    } else {
        // Goes by the locale database's present list, so a sheet loaded for a set outside it is
        // not reached here; FontDatabase::Unload follows up with UnloadAll.
        for (const std::string& charset : LocaleDatabase::Instance().Charsets()) {
            library.UnloadFont(GetName(charset));
        }
    }
}
