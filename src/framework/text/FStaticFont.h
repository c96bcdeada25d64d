#pragma once
// A bitmap font: its glyphs lie on a glyph sheet (an atlas element) described by a configuration text with one
// line per record, "kind key=value ...": "common" (line height, sheet width), "page" (id, file: the atlas of a
// page, see below), "chars" (count), "char" (a glyph: id, x, y, width, height, xoffset, yoffset, xadvance in
// sheet pixels, page), "kernings" and "kerning" (first, second, amount), "cluster" (a base letter, its advance,
// and a code, x and y per mark; after them, optionally "glyphs=" and the character drawn for the base and for each
// mark, 0 for its own: a glyph variant the face substitutes in that cluster). The sheet may be packed at another size than the configuration was made for:
// metrics are scaled by the first page's width over the configured width, then turned into points.
//
// A font whose characters do not fit one texture has several pages, each an element of its own atlas. The
// configuration's "page" lines name each page's atlas resource relative to the configuration's folder, numbered
// from 0; the element is the atlas's one element, named as the resource's last part. The first page is the
// font's `element`. A configuration without "page" lines has the one page it is given. A "page" line may give
// its texture's size ("width", "height"): such a further page may be left out at construction and is loaded by
// the page loader the first time its element is asked for (a label's text uses one of its glyphs).
//
// The reader bounds what it keeps (glyphs, kerning pairs and marks by count) and throws CorvaneException on a
// missing or unsplittable configuration; a damaged line reads as far as it makes sense. Main thread only.

#include "framework/text/FFont.h"

#include <functional>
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
    static constexpr int MaxPageSide = 16384;

    // A "page" line: the atlas resource relative to the configuration's folder and, when given, its texture's
    // size in texels (0 when not given).
    struct PageFile {
        std::string file;
        int width = 0;
        int height = 0;
    };
    // Gives the element of a further page that was left out (null when it cannot be loaded).
    using PageLoader = std::function<FAtlasElement*(int page)>;

    // Reads the configuration text resource at `configPath`.
    FStaticFont(std::string name, FAtlasElement* element, const std::string& configPath, float offsetX, float offsetY,
                FTextParams textParams);
    // The same over several pages (`pages[0]` is the element; a further page may be null when its "page" line
    // gives its size and a page loader will bring it, else its glyphs are left out).
    FStaticFont(std::string name, std::vector<FAtlasElement*> pages, const std::string& configPath, float offsetX,
                float offsetY, FTextParams textParams);
    // Reads `configText` itself (tests and the fuzz harness).
    static std::unique_ptr<FStaticFont> FromConfigText(std::string name, FAtlasElement* element,
                                                       std::string_view configText, FTextParams textParams = {});
    static std::unique_ptr<FStaticFont> FromConfigText(std::string name, std::vector<FAtlasElement*> pages,
                                                       std::string_view configText, FTextParams textParams = {});
    // The "page" lines, in page order (at most MaxPages; the list ends at the first line out of order or without a
    // file; a size past MaxPageSide reads as not given).
    static std::vector<PageFile> ReadPageFiles(std::string_view configText);
    // Brings the further pages left out at construction, the first time their element is asked for. A page that
    // does not load, or whose texture is not the size its line gave, stays out (with a warning) and the loader
    // is dropped.
    void SetPageLoader(PageLoader loader);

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
    // Where each page's sheet lies on its texture. Every page is packed at the scale of the first.
    struct PagePlace {
        Rect uv = Rect(0.0f, 0.0f, 1.0f, 1.0f);
        float sourceX = 0.0f;
        float sourceY = 0.0f;
        float textureWidth = 1.0f;
        float textureHeight = 1.0f;
    };
    // The steps of the reading: each page's place (and the sizes of the pages not loaded yet), then one line
    // each of a glyph, a kerning pair (`kerningIndex` counts the pairs read) and a cluster of marks.
    std::vector<PagePlace> PlacePages(std::string_view text);
    void ParseCharLine(const std::vector<std::string_view>& pieces, const std::vector<PagePlace>& places);
    void ParseKerningLine(const std::vector<std::string_view>& pieces, int& kerningIndex);
    void ParseClusterLine(const std::vector<std::string_view>& pieces);
    // The glyph a cluster draws under `variant` (its character in the sheet), `own` for 0 or one the sheet lacks.
    const FCharInfo& DrawnGlyph(std::uint32_t variant, const FCharInfo& own) const;
    // Reads a whole cluster's "draw=" list from pieces[at]; false (the cluster dropped) when it is malformed,
    // longer than the cluster's characters, names a character the sheet lacks or spans a line feed.
    bool ParseDrawnGlyphs(const std::vector<std::string_view>& pieces, std::size_t at, Cluster& cluster) const;
    // The first whole cluster of `glyph` that prepared[i ..] holds and that no mark follows, null for none.
    const Cluster* WholeClusterAt(const FCharInfo& glyph, std::size_t i) const;
    // The cluster of `glyph` at prepared[i] (a whole one first, in left-to-right text), null for none; logs the
    // marks that follow it when no cluster matches them. `text` is the text as given, for the warning.
    const Cluster* ClusterAt(const FCharInfo& glyph, std::size_t i, bool rightToLeft, std::string_view text) const;
    float KerningAmount(int first, int second) const;
    void CloseLine(FLetterQuadLine& line, int count, float minX, float maxX, float minY, float maxY, float y,
                   float a) const;

    mutable std::vector<FAtlasElement*> _pages; // owned by their atlases; [0] is the element; null: not loaded yet
    std::vector<Vector2> _pageSizes;            // the texture sizes the "page" lines give (0 when not given)
    mutable PageLoader _pageLoader;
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
