#include "framework/text/FFont.h"

#include "base/Utf8.h"
#include "framework/Corvane.h"
#include "framework/text/ArabicHelper.h"
#include "text/Locale.h"
#include "text/LocalizedString.h"

#include <algorithm>
#include <cmath>

FFont::FFont(std::string name, float offsetX, float offsetY, FTextParams textParams)
    : _name(std::move(name)), _textParams(textParams),
      _offsetX(Corvane::displayScale * offsetX / Corvane::resourceScale),
      _offsetY(Corvane::displayScale * offsetY / Corvane::resourceScale) {}

void FFont::SetOffsets(float offsetX, float offsetY) {
    _offsetX = Corvane::displayScale * offsetX / Corvane::resourceScale;
    _offsetY = Corvane::displayScale * offsetY / Corvane::resourceScale;
}

FFont::FFont(std::string name, FAtlasElement* element) : _name(std::move(name)), _element(element) {}

void FFont::GetQuadInfoForText(const LocalizedString& text, const FTextParams& labelTextParams,
                               std::vector<FLetterQuadLine>& lines) {
    const TextDirection direction = text.GetLocale() ? text.GetLocale()->TextDirection() : TextDirection::LEFT_TO_RIGHT;
    GetQuadInfoForText(text.Text(), labelTextParams, direction, lines);
}

float FFont::GetTextWidth(std::string_view text, const FTextParams& labelTextParams, TextDirection direction) {
    GetQuadInfoForText(text, labelTextParams, direction, widthLines);
    float widest = 0.0f;
    for (const FLetterQuadLine& line : widthLines) {
        widest = std::max(widest, line.bounds.width);
    }
    return widthLines.empty() ? 0.0f : widest;
}

bool FFont::isArabic(char32_t c) {
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF) ||
           (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

bool FFont::isCJK(char32_t c) {
    return (c >= 0x2E80 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0x20000 && c <= 0x2FA1F);
}

bool FFont::isHindi(char32_t c) {
    // With the conjunct forms the sheets carry under private code points.
    return (c >= 0x0900 && c <= 0x097F) || (c >= 0xA8E0 && c <= 0xA8FF) || (c >= 0x1CD0 && c <= 0x1CFF) ||
           (c >= DevanagariHalfForms && c < DevanagariConjunctHalves + 0x100);
}

void FFont::DecodeUtf8(std::string_view text, std::u32string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        out.push_back(Utf8::Decode(text, i));
    }
}

void FFont::AppendUtf8(char32_t c, std::string& out) {
    Utf8::Append(out, c);
}

void FFont::PrepareLines(int maxLines, std::vector<FLetterQuadLine>& lines) {
    int lineCount = 1;
    for (char32_t& c : prepared) {
        if (c == ASCII_NEWLINE) {
            if (lineCount == maxLines) {
                c = ASCII_SPACE; // lines past the last supported one run on in it
            } else {
                ++lineCount;
            }
        }
    }
    lines.resize(static_cast<std::size_t>(lineCount));
    std::size_t line = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i <= prepared.size(); ++i) {
        if (i == prepared.size() || prepared[i] == ASCII_NEWLINE) {
            if (lines[line].quads.size() < count) {
                lines[line].quads.resize(count);
            }
            ++line;
            count = 0;
        } else {
            ++count;
        }
    }
}

void FFont::ShiftRightToLeftLines(std::vector<FLetterQuadLine>& lines) {
    for (FLetterQuadLine& line : lines) {
        const float shift = line.bounds.width;
        line.bounds.x += shift;
        for (int q = 0; q < line.letterCount; ++q) {
            FLetterQuad& quad = line.quads[static_cast<std::size_t>(q)];
            quad.rect.x += shift;
            quad.CalculateVectors();
        }
    }
}

std::u32string FFont::PrepareText(std::u32string_view text, TextDirection direction) {
    std::u32string out;
    PrepareText(text, direction, out);
    return out;
}

bool FFont::isHebrew(char32_t c) {
    return (c >= 0x0590 && c <= 0x05FF) || (c >= 0xFB1D && c <= 0xFB4F);
}

bool FFont::isCombiningMark(char32_t c) {
    return (c >= 0x0591 && c <= 0x05BD) || c == 0x05BF || c == 0x05C1 || c == 0x05C2 || c == 0x05C4 || c == 0x05C5 ||
           c == 0x05C7 || (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
           (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E4) || c == 0x06E7 || c == 0x06E8 ||
           (c >= 0x06EA && c <= 0x06ED);
}

namespace {

bool IsDigit(char32_t c) {
    return c >= '0' && c <= '9';
}

// Appends text[start, end) read from its end: letters with the marks after them stay together, and so do the
// digits of a number, so that a right-to-left span drawn from left to right reads from right to left while its
// numbers still read from left to right.
void AppendReversed(std::u32string_view text, std::size_t start, std::size_t end, std::u32string& out) {
    std::size_t k = end;
    while (k > start) {
        std::size_t unit = k - 1;
        if (IsDigit(text[unit])) {
            while (unit > start && IsDigit(text[unit - 1])) {
                --unit;
            }
        } else {
            while (unit > start && FFont::isCombiningMark(text[unit])) {
                --unit;
            }
        }
        out.append(text.substr(unit, k - unit));
        k = unit;
    }
}

} // namespace

void FFont::PrepareText(std::u32string_view text, TextDirection direction, std::u32string& out) {
    out.clear();
    if (text.empty()) {
        return;
    }
    if (direction == TextDirection::LEFT_TO_RIGHT) {
        // Left-to-right text stays as it is, except its right-to-left spans (a Hebrew or Arabic name among
        // Chinese or Latin text): from the first to the last right-to-left letter of a span, with the spaces,
        // punctuation and numbers between them, each span is turned round in place.
        std::size_t i = 0;
        const std::size_t n = text.size();
        while (i < n) {
            if (!isRightToLeft(text[i])) {
                out.push_back(text[i++]);
                continue;
            }
            std::size_t end = i + 1; // one past the span's last right-to-left letter and its marks
            for (std::size_t k = i + 1; k < n; ++k) {
                const char32_t c = text[k];
                if (isRightToLeft(c)) {
                    end = k + 1;
                } else if (!isNeutralCharacter(c) && !IsDigit(c)) {
                    break;
                }
            }
            AppendReversed(text, i, end, out);
            i = end;
        }
        return;
    }
    // Runs: right-to-left ones (Arabic, Hebrew) stay in logical order, the others are reversed. Neutral
    // characters join the run before them, except those between an other run and a following right-to-left
    // character, which go to the right-to-left run; a trailing group of neutrals after a final other run is
    // reversed on its own.
    const std::size_t n = text.size();
    std::size_t i = 0;
    bool rtlRun = true; // a text starting with a neutral starts in a right-to-left run
    std::size_t runStart = 0;
    auto flush = [&](std::size_t end, bool rtl) {
        if (end <= runStart) {
            return;
        }
        if (rtl) {
            out.append(text.substr(runStart, end - runStart));
        } else {
            for (std::size_t k = end; k > runStart; --k) {
                out.push_back(text[k - 1]);
            }
        }
        runStart = end;
    };
    if (!isNeutralCharacter(text[0])) {
        rtlRun = isRightToLeft(text[0]);
    }
    while (i < n) {
        const char32_t c = text[i];
        if (isRightToLeft(c)) {
            if (!rtlRun) {
                flush(i, false);
                rtlRun = true;
            }
            ++i;
        } else if (isNeutralCharacter(c)) {
            // A group of neutrals: where it goes depends on what follows it.
            std::size_t end = i;
            while (end < n && isNeutralCharacter(text[end])) {
                ++end;
            }
            if (!rtlRun) {
                if (end < n && isRightToLeft(text[end])) {
                    flush(i, false);
                    rtlRun = true;
                } else if (end == n) {
                    flush(i, false);
                    flush(end, false);
                }
            }
            i = end;
        } else {
            if (rtlRun) {
                flush(i, true);
                rtlRun = false;
            }
            ++i;
        }
    }
    flush(n, rtlRun);
    out.erase(std::remove(out.begin(), out.end(), RIGHT_TO_LEFT_MARK), out.end());
}

void FLetterQuad::CalculateVectors() {
    topLeft = {rect.xMin(), rect.yMax()};
    topRight = {rect.xMax(), rect.yMax()};
    bottomRight = {rect.xMax(), rect.yMin()};
    bottomLeft = {rect.xMin(), rect.yMin()};
}

void FLetterQuad::CalculateVectors(float offsetX, float offsetY) {
    topLeft = {rect.xMin() + offsetX, rect.yMax() + offsetY};
    topRight = {rect.xMax() + offsetX, rect.yMax() + offsetY};
    bottomRight = {rect.xMax() + offsetX, rect.yMin() + offsetY};
    bottomLeft = {rect.xMin() + offsetX, rect.yMin() + offsetY};
}

void FLetterQuad::CalculateVectorsToWholePixels(float offsetX, float offsetY) {
    const float step = Corvane::displayScaleInverse;
    if (step > 0.0f) {
        offsetX -= std::fmod(rect.xMin() + offsetX, step);
        offsetY -= std::fmod(rect.yMin() + offsetY, step);
    }
    CalculateVectors(offsetX, offsetY);
}

namespace {

bool IsDevanagariConsonant(char32_t c) {
    return (c >= 0x0915 && c <= 0x0939) || (c >= 0x0958 && c <= 0x095F) || (c >= 0x0978 && c <= 0x097F);
}

constexpr char32_t DevanagariSignI = 0x093F;
constexpr char32_t DevanagariNukta = 0x093C;
constexpr char32_t DevanagariVirama = 0x094D;
constexpr char32_t DevanagariRa = 0x0930;

// The index of the consonant that ends at `end` (a nukta after it included), or `end` when there is none.
std::size_t ConsonantBefore(const std::u32string& text, std::size_t end) {
    std::size_t k = end;
    if (k > 0 && text[k - 1] == DevanagariNukta) {
        --k;
    }
    return k > 0 && IsDevanagariConsonant(text[k - 1]) ? k - 1 : end;
}

} // namespace

void FFont::ReorderDevanagari(std::u32string& text) {
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] != DevanagariSignI) {
            continue;
        }
        std::size_t start = ConsonantBefore(text, i);
        if (start == i) {
            continue; // a sign without a consonant before it stays where it is
        }
        // Consonants joined to it by viramas (a zero-width joiner or non-joiner may follow a virama).
        for (;;) {
            std::size_t k = start;
            if (k > 0 && (text[k - 1] == 0x200D || text[k - 1] == 0x200C)) {
                --k;
            }
            if (k == 0 || text[k - 1] != DevanagariVirama) {
                break;
            }
            const std::size_t consonant = ConsonantBefore(text, k - 1);
            if (consonant == k - 1) {
                break;
            }
            start = consonant;
        }
        // A leading ra and virama is the reph, drawn over the syllable: the sign goes behind it.
        if (start + 2 < i && text[start] == DevanagariRa && text[start + 1] == DevanagariVirama &&
            IsDevanagariConsonant(text[start + 2])) {
            start += 2;
        }
        std::rotate(text.begin() + static_cast<std::ptrdiff_t>(start), text.begin() + static_cast<std::ptrdiff_t>(i),
                    text.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }
}

void FFont::ShapeArabicLetters(std::u32string& text) {
    std::u16string units;
    std::u16string shaped;
    ShapeArabicLetters(text, units, shaped);
}

void FFont::ShapeArabicLetters(std::u32string& text, std::u16string& utf16, std::u16string& shaped) {
    if (std::none_of(text.begin(), text.end(), [](char32_t c) { return isArabic(c); })) {
        return;
    }
    utf16.clear();
    for (char32_t c : text) {
        if (c < 0x10000) {
            utf16.push_back(static_cast<char16_t>(c));
        } else {
            utf16.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            utf16.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    ArabicHelper::Instance().ConvertArabic(utf16, shaped);
    text.clear();
    for (std::size_t i = 0; i < shaped.size(); ++i) {
        const char32_t c = shaped[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < shaped.size() && shaped[i + 1] >= 0xDC00 && shaped[i + 1] < 0xE000) {
            text.push_back(0x10000 + ((c - 0xD800) << 10) + (shaped[i + 1] - 0xDC00));
            ++i;
        } else {
            text.push_back(c);
        }
    }
}
