#pragma once
// A game font: a family, a style and a size. The framework font that sets it in a locale (a bitmap font for the
// locale's character set, or a dynamic font) is loaded by the font database for the current resolution level.
// This header stays cheap: the text layer includes it.

#include <string>
#include <string_view>

class FFont;
class Locale;

class Font {
public:
    enum class Style { Regular = 0, Bold = 1 };

    static constexpr const char* Helvetica = "helvetica";
    static constexpr const char* HelveticaNeue = "helvetica-neue";
    // The character set of locales whose file names none, and of the fonts that have only one.
    static constexpr const char* DefaultCharset = "latin";

    // A bitmap font: name "<family>-<size>-<bold|regular>".
    Font(std::string family, int size, Style style, bool hasMultipleCharsets);
    // A dynamic font over a face resource: name "<family>-dynamic-<size>-<bold|regular>".
    Font(std::string family, std::string resourceName, int size, Style style);

    const std::string& Name() const { return name; }
    const std::string& ResourceName() const { return resourceName; }
    bool IsDynamic() const { return isDynamic; }
    int GetSize() const { return size; }
    Style GetStyle() const { return style; }
    bool HasMultipleCharsets() const { return hasMultipleCharsets; }

    // "<name>-<charset>".
    std::string GetName(std::string_view charset) const;
    // The framework font for `locale`: the dynamic font, else the sheet of the locale's character set (of the
    // default one for a font with one). A character set whose sheet is not loaded falls back to the default
    // one's with a warning; null (and a warning) when neither is loaded.
    FFont* GetFFont(const Locale& locale) const;
    // Width of the widest line of `text` set for `locale`; 0 without a framework font.
    float GetTextWidth(const Locale& locale, std::string_view text) const;

    // Loads the framework fonts of this font for the current resolution level (every character set of the locale
    // database); false when one did not load. A bitmap sheet whose atlas is not loaded yet is declared, to be
    // read with its atlases when it is first looked up.
    bool Load();
    // The same for one character set (of a locale the database skips, or the default one).
    bool LoadSheet(const std::string& charset) const;
    void Unload();

    // The letter spacing of a font of `size` points at resource scale `resourceScale`.
    static float LetterSpacing(int size, float resourceScale);
    // The line step scale of a small bitmap font in `charset`.
    static float LineHeightScaleFor(std::string_view charset);

private:
    std::string name;
    std::string resourceName;
    bool isDynamic = false;
    int size = 0;
    Style style = Style::Regular;
    bool hasMultipleCharsets = false;
};
