/*
 * Lays out label text with glyphs from a shared dynamic face and keeps its labels right when that
 * face's texture is redrawn. Label changes and texture rebuilds only set regenerateCharacters; the
 * next Update requests the characters of every label in one go and then has each label build its
 * quads. GetQuadInfoForText, when not part of such a batch, requests its own characters first,
 * since a glyph can be looked up only once drawn. Fonts opened on one face share its atlas, which
 * the last of them unloads.
 */
#include "framework/text/FDynamicFont.h"

#include "base/Debug.h"
#include "framework/Corvane.h"
#include "framework/FAtlas.h"
#include "framework/FAtlasManager.h"
#include "framework/FScreen.h"
#include "framework/text/ArabicHelper.h"
#include "framework/text/FLabel.h"

#include <algorithm>
#include <limits>

FDynamicFont::FDynamicFont(std::string name, const std::string& fontName, int fontSize, bool isBold, float offsetX,
                           float offsetY, FTextParams textParams)
    : FFont(std::move(name), offsetX, offsetY, textParams), dynamicFont(DynamicFontFace::Open(fontName)),
      size(fontSize), bold(isBold) {
    // A rebuild moves every glyph, so quads already built point at the wrong places. Only the flag
    // is set, because the signal comes from inside a request.
    rebuilt = dynamicFont->SignalTextureRebuilt.Connect([this] { regenerateCharacters = true; });
    FAtlasManager& atlases = FAtlasManager::Instance();
    FAtlas* atlas = atlases.FindAtlas(fontName);
    if (!atlas || atlas->texture() != dynamicFont->Texture()) {
        atlas = atlases.LoadAtlasFromTexture(fontName, dynamicFont->Texture(), dynamicFont->TextureWidth(),
                                             dynamicFont->TextureHeight(), false);
    }
    _element = atlas ? atlas->GetElementWithName(fontName) : nullptr;
    if (!_element) {
        throw CorvaneException("Couldn't register the texture of dynamic font " + _name);
    }
    if (Corvane::instance) {
        update = Corvane::instance->SignalUpdate.Connect([this] { Update(); });
    }
}

FDynamicFont::~FDynamicFont() {
    // The labels are moved out first: should SetFont lead back to RemoveLabel, it edits the
    // emptied member and not the list being walked.
    std::vector<FLabel*> held;
    held.swap(labels);
    for (FLabel* label : held) {
        label->SetFont(nullptr);
    }
    // The last font of a face takes its atlas along.
    if (dynamicFont.use_count() == 1) {
        FAtlas* atlas = FAtlasManager::Instance().FindAtlas(dynamicFont->ResourceName());
        if (atlas && atlas->texture() == dynamicFont->Texture()) {
            FAtlasManager::Instance().UnloadAtlas(dynamicFont->ResourceName());
        }
    }
}

void FDynamicFont::RequestCharactersInFont(std::u32string_view characters) {
    ++requestCount;
    dynamicFont->RequestCharacters(characters, FontSizeOnTexture(), bold);
}

void FDynamicFont::AddLabel(FLabel* label) {
    if (std::find(labels.begin(), labels.end(), label) == labels.end()) {
        labels.push_back(label);
    }
    regenerateCharacters = true;
}

void FDynamicFont::RemoveLabel(FLabel* label) {
    labels.erase(std::remove(labels.begin(), labels.end(), label), labels.end());
}

void FDynamicFont::HandleLabelChanged(FLabel*) {
    regenerateCharacters = true;
}

void FDynamicFont::Update() {
    if (!regenerateCharacters) {
        return;
    }
    // Cleared before the request, which may rebuild the texture and set it again; the next Update
    // then lays everything out once more.
    regenerateCharacters = false;
    requested.clear();
    std::u32string one;
    for (FLabel* label : labels) {
        DecodeUtf8(label->GetText(), one);
        // The shaped forms are what the layout looks up, so those must be requested and not the
        // letters as typed.
        ShapeArabicLetters(one, arabicUnits, arabicShaped);
        requested += one;
    }
    RequestCharactersInFont(requested);
    // The batch holds every label's characters: their layouts need not ask again.
    batching = true;
    for (FLabel* label : labels) {
        label->CreateTextQuads();
    }
    batching = false;
}

const FCharInfo* FDynamicFont::GetCharInfoForLetter(char32_t letter) {
    DynamicFontFace::GlyphInfo glyph;
    if (!dynamicFont->GetCharacterInfo(letter, FontSizeOnTexture(), bold, glyph)) {
        return nullptr;
    }
    // Each letter has one record, refilled on every successful call, so it follows the glyph after
    // a rebuild.
    FCharInfo& info = records[letter];
    info.charID = glyph.index;
    info.width = static_cast<float>(glyph.maxX - glyph.minX);
    info.height = static_cast<float>(glyph.maxY - glyph.minY);
    info.uvTopLeft = glyph.uvTopLeft;
    info.uvTopRight = glyph.uvTopRight;
    info.uvBottomRight = glyph.uvBottomRight;
    info.uvBottomLeft = glyph.uvBottomLeft;
    info.uvRect = Rect::MinMax(glyph.uvTopLeft.x, glyph.uvBottomRight.y, glyph.uvBottomRight.x, glyph.uvTopLeft.y);
    info.xadvance = glyph.advance;
    info.letter.clear();
    AppendUtf8(letter, info.letter);
    info.usesDefaultLetterSpacing = isCJK(letter) || isArabic(letter) || isThai(letter);
    // Kept for the layout: the box about the pen on the texture.
    info.offsetX = static_cast<float>(glyph.minX);
    info.offsetY = static_cast<float>(glyph.minY);
    info.x = static_cast<float>(glyph.maxX);
    info.y = static_cast<float>(glyph.maxY);
    return &info;
}

float FDynamicFont::lineHeight() const {
    return dynamicFont->LineHeight(size);
}

// Scales the ascent at the nominal size to the texture's: 40 on the texture for size 20 and an
// ascent of 18 give 36.
float FDynamicFont::Baseline() const {
    return static_cast<float>(FontSizeOnTexture()) / static_cast<float>(size) * dynamicFont->Ascent(size);
}

void FDynamicFont::GetQuadInfoForText(std::string_view text, const FTextParams& labelTextParams,
                                      TextDirection direction, std::vector<FLetterQuadLine>& lines) {
    DecodeUtf8(text, decoded);
    ShapeArabicLetters(decoded, arabicUnits, arabicShaped);
    ReorderDevanagari(decoded);
    if (!batching) {
        RequestCharactersInFont(decoded);
    }
    PrepareText(decoded, direction, prepared);
    const bool rightToLeft = direction == TextDirection::RIGHT_TO_LEFT;

    PrepareLines(MaxLines, lines);

    // The step from line to line: size 20 and an offset of 3 give 26.
    const float a = static_cast<float>(size) + 2.0f * labelTextParams.scaledLineHeightOffset;
    const float spacing = labelTextParams.scaledLetterSpacing + _textParams.scaledLetterSpacing;
    const float engineLineHeight = lineHeight();
    const float w = static_cast<float>(dynamicFont->TextureWidth());
    const float h = static_cast<float>(dynamicFont->TextureHeight());
    const float inf = std::numeric_limits<float>::infinity();
    float y = 0.0f;
    float x = 0.0f;
    std::size_t lineIndex = 0;
    int quadCount = 0;
    float minX = inf, maxX = -inf, minY = inf, maxY = -inf;
    bool previousIsWide = false;
    auto close = [&]() {
        FLetterQuadLine& line = lines[lineIndex];
        line.letterCount = quadCount;
        line.bounds = minX <= maxX ? Rect(minX, minY, maxX - minX, maxY - minY) : Rect(0.0f, 0.0f, y, y - a);
    };
    for (const char32_t c : prepared) {
        if (c == ASCII_NEWLINE) {
            close();
            ++lineIndex;
            y -= a;
            x = 0.0f;
            quadCount = 0;
            minX = minY = inf;
            maxX = maxY = -inf;
            previousIsWide = false;
            continue;
        }
        const FCharInfo* glyph = GetCharInfoForLetter(c);
        if (!glyph) {
            std::string character;
            AppendUtf8(c, character);
            Veldra::Debug::LogWarning("failed to find character '{0}'", character);
            glyph = GetCharInfoForLetter(ASCII_SPACE);
            if (!glyph) {
                continue;
            }
        }
        const bool wide = isArabic(c) || isCJK(c) || isThai(c);
        // Spacing goes in front of a letter, and only between two letters that are not wide, so
        // none falls at a line's start or beside Arabic, CJK or Thai.
        const float g = !wide && quadCount > 0 && !previousIsWide ? spacing : 0.0f;
        previousIsWide = wide;

        FLetterQuad& quad = lines[lineIndex].quads[static_cast<std::size_t>(quadCount++)];
        quad.charInfo = glyph;
        quad.page = 0;
        float r = 0.0f;
        // The face places glyphs upright, so the top corners share a u only when the bitmap has no
        // width, as for a space.
        if (glyph->uvTopLeft.x != glyph->uvTopRight.x) {
            quad.uvTopLeft = glyph->uvTopLeft + Vector2(0.5f / w, -1.5f / h);
            quad.uvBottomLeft = glyph->uvBottomLeft + Vector2(0.5f / w, 1.5f / h);
            quad.uvTopRight = glyph->uvTopRight + Vector2(-0.5f / w, -1.5f / h);
            quad.uvBottomRight = glyph->uvBottomRight + Vector2(-0.5f / w, 1.5f / h);
            // Trims the quad by 1 and the step by 0.5: a box 20 pixels wide with an advance of 24
            // gives a quad 9 wide and a step of 11.5.
            r = 0.5f;
        } else {
            quad.uvTopLeft = glyph->uvTopLeft + Vector2(1.5f / h, -0.5f / w);
            quad.uvTopRight = glyph->uvTopRight + Vector2(-0.5f / h, -1.5f / w);
            quad.uvBottomRight = glyph->uvBottomRight + Vector2(-1.5f / h, 0.5f / w);
            quad.uvBottomLeft = glyph->uvBottomLeft + Vector2(0.5f / h, 1.5f / w);
        }
        x += rightToLeft ? -g : g;
        if (rightToLeft) {
            // The rect is built rightwards from the pen, so right-to-left text steps before
            // placing a glyph and left-to-right text after.
            x -= glyph->xadvance / 2.0f - r;
        }
        // offsetX/offsetY and x/y of a dynamic record hold the box's minX, minY, maxX, maxY on the texture.
        const float boxMinX = glyph->offsetX;
        const float boxMinY = glyph->offsetY;
        const float boxMaxX = glyph->x;
        const float boxMaxY = glyph->y;
        // A face line height of 24 puts the baseline 20.4 below y; on the first line a box from -4
        // to 14 then starts at -22.4 and is 9 high.
        quad.rect = Rect(x + boxMinX / 2.0f, boxMinY / 2.0f - 0.85f * engineLineHeight + y,
                         (boxMaxX - boxMinX) / 2.0f - 2.0f * r, (boxMaxY - boxMinY) / 2.0f);
        quad.CalculateVectors();
        minX = std::min(minX, quad.rect.xMin());
        maxX = std::max(maxX, quad.rect.xMax());
        // Bounds take the full line step, not the glyph box, so lines of short and tall letters
        // measure the same height.
        minY = std::min(minY, y - a);
        maxY = std::max(maxY, y);
        if (!rightToLeft) {
            x += glyph->xadvance / 2.0f - r;
        }
    }
    // The loop closes a line only at a newline, so the last one, or the only one of an empty text,
    // is closed here.
    close();
    if (rightToLeft) {
        ShiftRightToLeftLines(lines);
    }
}
