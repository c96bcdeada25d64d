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
    return (c >= 0x0900 && c <= 0x097F) || (c >= 0xA8E0 && c <= 0xA8FF) || (c >= 0x1CD0 && c <= 0x1CFF);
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

void FFont::PrepareText(std::u32string_view text, TextDirection direction, std::u32string& out) {
    out.clear();
    if (direction == TextDirection::LEFT_TO_RIGHT || text.empty()) {
        out.append(text);
        return;
    }
    // Runs: Arabic ones stay in logical order, the others are reversed. Neutral characters join the run before
    // them, except those between an other run and a following Arabic character, which go to the Arabic run; a
    // trailing group of neutrals after a final other run is reversed on its own.
    const std::size_t n = text.size();
    std::size_t i = 0;
    bool arabicRun = true; // a text starting with a neutral starts in an Arabic run
    std::size_t runStart = 0;
    auto flush = [&](std::size_t end, bool arabic) {
        if (end <= runStart) {
            return;
        }
        if (arabic) {
            out.append(text.substr(runStart, end - runStart));
        } else {
            for (std::size_t k = end; k > runStart; --k) {
                out.push_back(text[k - 1]);
            }
        }
        runStart = end;
    };
    if (n > 0 && !isNeutralCharacter(text[0])) {
        arabicRun = isArabic(text[0]);
    }
    while (i < n) {
        const char32_t c = text[i];
        if (isArabic(c)) {
            if (!arabicRun) {
                flush(i, false);
                arabicRun = true;
            }
            ++i;
        } else if (isNeutralCharacter(c)) {
            // A group of neutrals: where it goes depends on what follows it.
            std::size_t end = i;
            while (end < n && isNeutralCharacter(text[end])) {
                ++end;
            }
            if (!arabicRun) {
                if (end < n && isArabic(text[end])) {
                    flush(i, false);
                    arabicRun = true;
                } else if (end == n) {
                    flush(i, false);
                    flush(end, false);
                }
            }
            i = end;
        } else {
            if (arabicRun) {
                flush(i, true);
                arabicRun = false;
            }
            ++i;
        }
    }
    flush(n, arabicRun);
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

void FFont::ShapeArabicLetters(std::u32string& text) {
    if (std::none_of(text.begin(), text.end(), [](char32_t c) { return isArabic(c); })) {
        return;
    }
    std::u16string utf16;
    for (char32_t c : text) {
        if (c < 0x10000) {
            utf16.push_back(static_cast<char16_t>(c));
        } else {
            utf16.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            utf16.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    const std::u16string shaped = ArabicHelper::Instance().ConvertArabic(utf16);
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
