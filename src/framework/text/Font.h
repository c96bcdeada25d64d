#pragma once
// A font as the interface asks for it: a family name and a size. The face that sets text in a given locale (its
// character set and direction) comes from the font database; until that exists no font has a face, and text
// measured in it has width 0.

#include <string>
#include <string_view>

class Locale;

// A face of a font prepared for one locale's character set.
class FFont {
public:
    virtual ~FFont() = default;
    // Width of the widest line of `text` laid out with default text parameters (line feeds break lines).
    virtual float GetWidestLineWidth(std::string_view text) const = 0;
};

class Font {
public:
    // The character set of locales whose file names none.
    static constexpr const char* DefaultCharset = "latin";

    Font() = default;
    Font(std::string fontName, float fontSize) : name(std::move(fontName)), size(fontSize) {}

    const std::string& Name() const { return name; }
    float Size() const { return size; }

    // The face that sets this font in `locale`, or nullptr when there is none (always, until faces are loaded).
    const FFont* GetFFont(const Locale& locale) const;

private:
    std::string name;
    float size = 0.0f;
};
