#pragma once
// A bitmap font: its glyphs lie on a glyph sheet (an atlas element) described by a configuration text with one
// line per record, "kind key=value ...": "common" (line height, sheet width), "chars" (count), "char" (a glyph:
// id, x, y, width, height, xoffset, yoffset, xadvance in sheet pixels), "kernings" and "kerning" (first, second,
// amount), "cluster" (a base letter, its advance, and a code, x and y per mark). The sheet may be packed at
// another size than the configuration was made for: metrics are scaled by the element's width over the
// configured width, then turned into points.
//
// The reader bounds what it keeps (glyphs, kerning pairs and marks by count) and throws CorvaneException on a
// missing or unsplittable configuration; a damaged line reads as far as it makes sense. Main thread only.

#include "framework/text/FFont.h"

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

class FStaticFont : public FFont {
public:
    static constexpr int MaxLines = 20;
    static constexpr int MaxGlyphs = 65536;
    static constexpr int MaxKernings = 65536;
    static constexpr int MaxClusterMarks = 8;

    // Reads the configuration text resource at `configPath`.
    FStaticFont(std::string name, FAtlasElement* element, const std::string& configPath, float offsetX, float offsetY,
                FTextParams textParams);
    // Reads `configText` itself (tests and the fuzz harness).
    static std::unique_ptr<FStaticFont> FromConfigText(std::string name, FAtlasElement* element,
                                                       std::string_view configText, FTextParams textParams = {});

    const FCharInfo* GetCharInfoForLetter(char32_t letter) override;
    using FFont::GetQuadInfoForText;
    void GetQuadInfoForText(std::string_view text, const FTextParams& labelTextParams, TextDirection direction,
                            std::vector<FLetterQuadLine>& lines) override;
    float lineHeight() const override { return _lineHeight; }
    // The height of "M".
    float height() const;

    int GlyphCount() const { return static_cast<int>(_charInfosByID.size()); }
    int KerningCount() const { return _kerningCount; }
    float ConfigRatio() const { return _configRatio; }

private:
    struct Tag {};
    FStaticFont(Tag, std::string name, FAtlasElement* element, FTextParams textParams);
    void ParseConfig(std::string_view text);
    float KerningAmount(int first, int second) const;
    void CloseLine(FLetterQuadLine& line, int count, float minX, float maxX, float minY, float maxY, float y,
                   float a) const;

    std::vector<std::unique_ptr<FCharInfo>> _charInfos;      // in file order
    std::unordered_map<char32_t, FCharInfo*> _charInfosByID; // code 0: an empty glyph
    std::vector<FKerningInfo> _kerningInfos;
    int _kerningCount = 0;
    float _lineHeight = 0.0f;
    int _configWidth = 0;
    float _configRatio = 1.0f;
    FKerningInfo _nullKerning;
    FCharInfo _emptyGlyph;
};
