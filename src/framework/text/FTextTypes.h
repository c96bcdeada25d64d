#pragma once
// The records both kinds of framework font share: spacing parameters, one glyph, a kerning pair, a laid-out
// glyph quad and a line of them. Sizes are in points unless a field says otherwise.

#include "engine/Rect.h"
#include "engine/Vector2.h"
#include "framework/text/Cluster.h"
#include "text/LocaleTypes.h"

#include <optional>
#include <string>
#include <vector>

// A font's or a label's own spacing: added to the line step and between letters. The layouts read the scaled
// copies, which the constructor and the setters keep equal to the values.
struct FTextParams {
    float scaledLineHeightOffset = 0.0f;
    float scaledLetterSpacing = 0.0f;
    float _lineHeightOffset = 0.0f;
    float _letterSpacing = 0.0f;

    FTextParams() = default;
    FTextParams(float lineHeightOffset, float letterSpacing)
        : scaledLineHeightOffset(lineHeightOffset), scaledLetterSpacing(letterSpacing),
          _lineHeightOffset(lineHeightOffset), _letterSpacing(letterSpacing) {}

    float lineHeightOffset() const { return _lineHeightOffset; }
    void SetLineHeightOffset(float value) { _lineHeightOffset = scaledLineHeightOffset = value; }
    float letterSpacing() const { return _letterSpacing; }
    void SetLetterSpacing(float value) { _letterSpacing = scaledLetterSpacing = value; }
};

// One glyph: its place on the texture (x, y in pixels of the sheet), its box and pen metrics in points.
struct FCharInfo {
    int charID = 0;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    Rect uvRect;
    Vector2 uvTopLeft;
    Vector2 uvTopRight;
    Vector2 uvBottomRight;
    Vector2 uvBottomLeft;
    float offsetX = 0.0f;
    float offsetY = 0.0f; // down from the line's top to the glyph's top
    float xadvance = 0.0f;
    int page = 0;
    std::string letter;
    bool usesDefaultLetterSpacing = false; // laid out without added letter spacing (CJK, Arabic, Thai, Hindi)
    std::optional<std::vector<Cluster>> clusters;
};

struct FKerningInfo {
    int first = 0;
    int second = 0;
    float amount = 0.0f;
};

// A glyph placed by a layout: its box in layout coordinates (y up, the first line's top at 0) and its corners
// after the label's offsets. `charInfo` points into the font, which outlives the layout's use.
struct FLetterQuad {
    const FCharInfo* charInfo = nullptr;
    int page = 0; // the font page whose sheet it is drawn from
    Rect rect;
    // The texture corners drawn (the glyph's own, or a dynamic font's moved inwards against bleeding).
    Vector2 uvTopLeft;
    Vector2 uvTopRight;
    Vector2 uvBottomRight;
    Vector2 uvBottomLeft;
    Vector2 topLeft;
    Vector2 topRight;
    Vector2 bottomRight;
    Vector2 bottomLeft;

    void CalculateVectors();
    void CalculateVectors(float offsetX, float offsetY);
    // As CalculateVectors(offsetX, offsetY), with the box's corner moved onto a whole display pixel.
    void CalculateVectorsToWholePixels(float offsetX, float offsetY);
};

// One line of a layout. `quads` keeps its size across layouts (it only grows), so only the first `letterCount`
// entries are this layout's.
struct FLetterQuadLine {
    Rect bounds;
    int letterCount = 0;
    std::vector<FLetterQuad> quads;
};
