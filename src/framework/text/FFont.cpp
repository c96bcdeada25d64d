#include "framework/text/FFont.h"

#include "framework/Corvane.h"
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
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        int length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        char32_t cp = length == 1 ? c : length == 2 ? c & 0x1Fu : length == 3 ? c & 0x0Fu : c & 0x07u;
        bool ok = length > 0 && i + static_cast<std::size_t>(length) <= n;
        for (int k = 1; ok && k < length; ++k) {
            const unsigned char next = s[i + static_cast<std::size_t>(k)];
            ok = (next & 0xC0) == 0x80;
            cp = cp << 6 | (next & 0x3Fu);
        }
        if (!ok || cp > 0x10FFFF) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(length);
    }
}

void FFont::AppendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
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
