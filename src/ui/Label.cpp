/*
 * Turns a key or a fixed text into wrapped, coloured text on the base label. Each text goes
 * through SetText, which picks the face and direction from the text's locale, wraps with LineBreak
 * and hands the result on. A keyed label is registered with the locale database and looks its key
 * up again on a locale change; isKeyed records that registration, so the two must change together.
 * Colour is separate: UpdateColor recomputes it from the theme, opacity and background colour
 * without touching the text.
 */
#include "ui/Label.h"

#include "framework/text/FFont.h"
#include "framework/text/Font.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"

namespace {

FLabelAlignment AlignmentOf(TextJustification justify) {
    switch (justify) {
    case TextJustification::Left:
        return FLabelAlignment::Left;
    case TextJustification::Right:
        return FLabelAlignment::Right;
    default:
        return FLabelAlignment::Center;
    }
}

// Bytes of the UTF-8 sequence that starts with `lead`.
int SequenceLength(unsigned char lead) {
    // The high bits of the lead byte give the length: 0xC3 gives 2 and 0xE3 gives 3. A stray
    // continuation byte such as 0x80 matches no case and counts as 1, so a caller still moves
    // forward.
    if (lead < 0x80) {
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        return 3;
    }
    if ((lead & 0xF8) == 0xF0) {
        return 4;
    }
    return 1;
}

} // namespace

Label::Label(const Theme* labelTheme, StringKey key, Font* font, CircadianColor color, TextJustification justify,
             float width, int partitionId, int layer, FNode* transform)
    : FLabel(nullptr, std::string(), TextDirection::LEFT_TO_RIGHT, partitionId, layer, transform), theme(labelTheme),
      baseFont(font), textKey(key), isKeyed(true), circadianColor(color),
      lineBreakWidth(justify == TextJustification::DontBreak ? -1.0f : width) {
    if (justify != TextJustification::DontBreak) {
        SetAlignment(AlignmentOf(justify));
    }
    UpdateColor();
    SetText(Lookup(textKey));
    // Registered once the text is in place; the destructor removes the entry while isKeyed is set.
    LocaleDatabase::Instance().AddLocalizedObject(*this);
}

Label::Label(const Theme* labelTheme, const LocalizedString& text, Font* font, CircadianColor color,
             TextJustification justify, float width, int partitionId, int layer, FNode* transform)
    : FLabel(nullptr, std::string(), TextDirection::LEFT_TO_RIGHT, partitionId, layer, transform), theme(labelTheme),
      baseFont(font), textKey(StringId::NONE), circadianColor(color),
      lineBreakWidth(justify == TextJustification::DontBreak ? -1.0f : width) {
    if (justify != TextJustification::DontBreak) {
        SetAlignment(AlignmentOf(justify));
    }
    UpdateColor();
    SetText(text);
}

Label::~Label() {
    if (isKeyed) {
        LocaleDatabase::Instance().RemoveLocalizedObject(*this);
    }
}

LocalizedString Label::Lookup(const StringKey& key) {
    const LocaleDatabase& db = LocaleDatabase::Instance();
    const std::shared_ptr<const Locale>& locale = db.CurrentLocale() ? db.CurrentLocale() : db.FallbackLocale();
    // With neither a current nor a fallback locale the result is an empty text without a locale,
    // which SetText accepts.
    if (!locale) {
        return {};
    }
    return locale->GetString(key);
}

void Label::SetStringKey(StringKey value) {
    textKey = value;
    // Registers only on the change from plain to keyed, so repeated key changes do not add the
    // label twice.
    if (!isKeyed) {
        isKeyed = true;
        LocaleDatabase::Instance().AddLocalizedObject(*this);
    }
    SetText(Lookup(textKey));
}

// textKey is left as it was, so GetLocalizedString still looks up the last key, not the text shown
// here.
void Label::SetPlainText(const LocalizedString& text) {
    if (isKeyed) {
        isKeyed = false;
        LocaleDatabase::Instance().RemoveLocalizedObject(*this);
    }
    SetText(text);
}

LocalizedString Label::GetLocalizedString() const {
    return Lookup(textKey);
}

void Label::SetBaseFont(Font* value) {
    baseFont = value;
    // A keyed text can be looked up and wrapped afresh in the new font; a plain label takes the
    // font with its next SetText.
    if (isKeyed) {
        SetText(Lookup(textKey));
    }
}

void Label::SetBackgroundColor(std::optional<CircadianColor> value) {
    backgroundColor = value;
    UpdateColor();
}

void Label::SetOpacity(int value) {
    opacity = value;
    UpdateColor();
}

void Label::SetText(const LocalizedString& text) {
    const Locale* locale = text.GetLocale().get();
    if (!locale) {
        const auto& fallback = LocaleDatabase::Instance().FallbackLocale();
        locale = fallback.get();
    }
    FFont* face = (baseFont && locale) ? baseFont->GetFFont(*locale) : nullptr;
    const TextDirection direction = locale ? locale->TextDirection() : TextDirection::LEFT_TO_RIGHT;
    // The face must be set before LineBreak runs, because LineBreak measures with font() and
    // returns the text unwrapped when that is null.
    SetFont(face);
    FLabel::SetText(LineBreak(text), direction);
}

// Builds lines greedily: a token joins the current line while the joined width fits, otherwise it
// starts the next line. A token wider than the limit is not split but gets a line of its own. The
// text's own locale supplies the tokens, so a text without one comes back unchanged.
std::string Label::LineBreak(const LocalizedString& text) {
    const std::string& s = text.Text();
    const Locale* locale = text.GetLocale().get();
    if (lineBreakWidth < 0.0f || !locale || !font()) {
        return s;
    }
    const TextDirection direction = locale->TextDirection();
    std::string finished;
    std::string line;
    auto flush = [&] {
        // The line feed goes in front of each line but the first, so the result has none at its
        // end.
        if (!finished.empty()) {
            finished += '\n';
        }
        finished += line;
        line.clear();
    };
    int index = 0;
    const int end = static_cast<int>(s.size());
    while (index < end) {
        const int before = index;
        // The call advances index past the token it returns.
        std::string_view token = locale->GetNextToken(s, index);
        if (!token.empty()) {
            if (line.empty()) {
                line.assign(token);
            } else {
                std::string joined = line;
                joined.append(token);
                if (font()->GetTextWidth(joined, textParams(), direction) > lineBreakWidth) {
                    flush();
                    line.assign(token);
                } else {
                    line = std::move(joined);
                }
            }
        }
        // Spaces join the line without being measured, so they cannot cause a break themselves,
        // but they count once the next token is joined. A line feed ends the line only if it holds
        // something: "a\n\nb" becomes "a\nb".
        while (index < end) {
            if (s[static_cast<std::size_t>(index)] == ' ') {
                line += ' ';
                ++index;
            } else if (s[static_cast<std::size_t>(index)] == '\n') {
                if (!line.empty()) {
                    flush();
                }
                ++index;
            } else {
                break;
            }
        }
        if (index == before) {
            // A tokenizer that gives nothing here would stop the walk: the character joins the line as it is.
            const int n = SequenceLength(static_cast<unsigned char>(s[static_cast<std::size_t>(index)]));
            // The length is cut to what is left, in case the text ends inside a sequence; index
            // may then pass end, which also ends the loop.
            line.append(s, static_cast<std::size_t>(index), static_cast<std::size_t>(std::min(n, end - index)));
            index += n;
        }
    }
    if (!line.empty()) {
        flush();
    }
    return finished;
}

void Label::UpdateColor() {
    Color32 c = circadianColor.GetColor(theme);
    // A negative opacity or a missing background colour leaves the text colour unblended.
    if (opacity >= 0 && backgroundColor) {
        const Color32 b = backgroundColor->GetColor(theme);
        const int o = opacity;
        // Opacity runs from 0 to 255: at 128, a channel of 200 over 100 gives (25600 + 12700) /
        // 255 = 150. The text keeps its own alpha.
        auto mix = [o](int fg, int bg) { return static_cast<std::uint8_t>((o * fg + (255 - o) * bg) / 255); };
        c = Color32(mix(c.r, b.r), mix(c.g, b.g), mix(c.b, b.b), c.a);
    }
    SetColor(c);
}

void Label::HandleThemeChanged(const Theme* newTheme) {
    theme = newTheme;
    UpdateColor();
}

void Label::HandleLocaleChanged(const Locale&) {
    if (isKeyed) {
        SetText(Lookup(textKey));
    }
}
