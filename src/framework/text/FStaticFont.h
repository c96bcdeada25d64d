#pragma once
// A bitmap font: its glyphs lie on a glyph sheet (an atlas element) described by a configuration text with one
// line per record, "kind key=value ...": "common" (line height, sheet width), "page" (id, file: the atlas of a
// page, see below), "chars" (count), "char" (a glyph: id, x, y, width, height, xoffset, yoffset, xadvance in
// sheet pixels, page), "kernings" and "kerning" (first, second, amount), "cluster" (a base letter, its advance,
// and a code, x and y per mark). The sheet may be packed at another size than the configuration was made for:
// metrics are scaled by the first page's width over the configured width, then turned into points.
//
// A font whose characters do not fit one texture has several pages, each an element of its own atlas. The
// configuration's "page" lines name each page's atlas resource relative to the configuration's folder, numbered
// from 0; the element is the atlas's one element, named as the resource's last part. The first page is the
// font's `element`. A configuration without "page" lines has the one page it is given.
//
// The reader bounds what it keeps (glyphs, kerning pairs and marks by count) and throws CorvaneException on a
// missing or unsplittable configuration; a damaged line reads as far as it makes sense. Main thread only.

#include "framework/text/FFont.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class FStaticFont : public FFont {
public:
    static constexpr int MaxLines = 20;
    static constexpr int MaxGlyphs = 65536;
    static constexpr int MaxKernings = 65536;
    static constexpr int MaxClusterMarks = 8;
    static constexpr std::size_t MaxPages = 16;

    // Reads the configuration text resource at `configPath`.
    FStaticFont(std::string name, FAtlasElement* element, const std::string& configPath, float offsetX, float offsetY,
                FTextParams textParams);
    // The same over several pages (`pages[0]` is the element; a glyph of a missing or null page is left out).
    FStaticFont(std::string name, std::vector<FAtlasElement*> pages, const std::string& configPath, float offsetX,
                float offsetY, FTextParams textParams);
    // Reads `configText` itself (tests and the fuzz harness).
    static std::unique_ptr<FStaticFont> FromConfigText(std::string name, FAtlasElement* element,
                                                       std::string_view configText, FTextParams textParams = {});
    static std::unique_ptr<FStaticFont> FromConfigText(std::string name, std::vector<FAtlasElement*> pages,
                                                       std::string_view configText, FTextParams textParams = {});
    // The atlas resources the "page" lines name, in page order (at most MaxPages; the list ends at the first line
    // out of order or without a file).
    static std::vector<std::string> ReadPageFiles(std::string_view configText);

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
    FAtlasElement* pageElement(int page) const override;
    int pageCount() const override { return static_cast<int>(_pages.size()); }

private:
    struct Tag {};
    FStaticFont(Tag, std::string name, std::vector<FAtlasElement*> pages, FTextParams textParams);
    void ParseConfig(std::string_view text);
    float KerningAmount(int first, int second) const;
    void CloseLine(FLetterQuadLine& line, int count, float minX, float maxX, float minY, float maxY, float y,
                   float a) const;

    std::vector<FAtlasElement*> _pages;                      // owned by their atlases; [0] is the element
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
