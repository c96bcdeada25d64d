#pragma once
// The interface's text: a text node showing a key's text in the current locale (or a fixed text), in the face
// of its base font that covers the text's locale, wrapped at whole words to a width, coloured from a day/night
// colour and optionally blended towards a background colour. A keyed label re-reads its text when the locale
// changes.

#include "content/CircadianColor.h"
#include "framework/text/FLabel.h"
#include "text/ILocalized.h"
#include "text/LocalizedString.h"
#include "text/StringKey.h"

#include <optional>

class Font;
class Theme;

enum class TextJustification : int { DontBreak = 0, Left = 1, Right = 2, Center = 3 };

class Label : public FLabel, public ILocalized {
public:
    Label(const Theme* theme, StringKey textKey, Font* baseFont, CircadianColor color, TextJustification justify,
          float lineBreakWidth, int partitionId, int layer, FNode* transform = nullptr);
    Label(const Theme* theme, const LocalizedString& text, Font* baseFont, CircadianColor color,
          TextJustification justify, float lineBreakWidth, int partitionId, int layer, FNode* transform = nullptr);
    ~Label() override;

    const StringKey& GetStringKey() const { return textKey; }
    void SetStringKey(StringKey value);
    // Shows `text` as it is from now on: a locale change no longer looks a key up again.
    void SetPlainText(const LocalizedString& text);
    // The key's text in the current locale.
    LocalizedString GetLocalizedString() const;
    Font* GetFont() const { return baseFont; }
    void SetBaseFont(Font* value);
    const std::optional<CircadianColor>& BackgroundColor() const { return backgroundColor; }
    void SetBackgroundColor(std::optional<CircadianColor> value);
    int Opacity() const { return opacity; }
    void SetOpacity(int value);
    float LineBreakWidth() const { return lineBreakWidth; }
    bool IsKeyed() const { return isKeyed; }

    void SetText(const LocalizedString& text) override;
    using FLabel::SetText;
    // The text with line feeds where it wraps at the width (unchanged when the width is below 0).
    std::string LineBreak(const LocalizedString& text);
    void UpdateColor();
    const CircadianColor& TextColor() const { return circadianColor; }
    // A screen that blends its own colours every frame hands them on here.
    void SetTextColor(const CircadianColor& value) {
        circadianColor = value;
        UpdateColor();
    }
    void HandleThemeChanged(const Theme* newTheme);
    void HandleLocaleChanged(const Locale& newLocale) override;

    // The text of `key` in the current locale (the fallback locale while none is current).
    static LocalizedString Lookup(const StringKey& key);

private:
    const Theme* theme = nullptr;
    Font* baseFont = nullptr; // the font database's, lives for the run
    StringKey textKey;
    bool isKeyed = false;
    CircadianColor circadianColor;
    std::optional<CircadianColor> backgroundColor;
    int opacity = -1;
    float lineBreakWidth = -1.0f;
};
