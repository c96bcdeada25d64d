#pragma once
// A resolved text with the locale whose table it came from; fonts and labels set it in that locale's character set
// and direction.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class Locale;

class LocalizedString {
public:
    LocalizedString() = default;
    LocalizedString(std::shared_ptr<const Locale> sourceLocale, std::string text)
        : locale(std::move(sourceLocale)), localString(std::move(text)) {}

    // The locale the text came from; null only when no locale could be named (no fallback locale loaded).
    const std::shared_ptr<const Locale>& GetLocale() const { return locale; }
    const std::string& Text() const { return localString; }

    // Width of the widest line of the text set in `font` (a Font, or anything that measures a text for a locale
    // with GetTextWidth) for the string's locale; 0 without a locale or when the font has no face for it.
    template <typename Measure> float GetWidth(const Measure& font) const {
        return locale ? font.GetTextWidth(*locale, localString) : 0.0f;
    }

    // Equal when both come from the very same locale object and the texts are equal byte for byte.
    bool operator==(const LocalizedString& other) const {
        return locale == other.locale && localString == other.localString;
    }
    bool operator!=(const LocalizedString& other) const { return !(*this == other); }
    std::size_t Hash() const {
        return std::hash<const Locale*>()(locale.get()) ^ std::hash<std::string>()(localString);
    }

private:
    std::shared_ptr<const Locale> locale;
    std::string localString;
};

template <> struct std::hash<LocalizedString> {
    std::size_t operator()(const LocalizedString& value) const { return value.Hash(); }
};
