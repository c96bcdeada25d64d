#pragma once
// A text node: its font lays the text out into lines of glyph quads, the label aligns each line by its anchor
// and writes one textured quad per glyph (grown by GlyphPadding points and one texel all round) into the shared
// quad layer of its partition, tinted with its colour and combined alpha. All labels of one atlas, shader and
// layer in a partition draw in one engine mesh.
//
// Setting a text of the same glyph count again rewrites only the label's own quads; another count rebuilds the
// label's context in its partition. Anchor changes only move corners; colour and alpha changes only rewrite the
// quads' colours. Laying out a text of the same length again allocates nothing.
//
// A font with several pages (a large font whose characters need more than one texture) draws the glyphs of its
// first page in the label's own context and those of every further page the text uses through a facet node of
// that page's atlas that the label keeps, joins to its stage and writes with its own quads.
//
// Every label that exists is listed (ForEachLiveLabel), so that a change of resolution level can hand each the
// new level's font of the same name (FFontLibrary::HandLabelsNewFonts). Main thread only.

#include "engine/Color.h"
#include "framework/FFacetNode.h"
#include "framework/text/FTextTypes.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class FFont;
class LocalizedString;

enum class FLabelAlignment { Center = 0, Left = 1, Right = 2, Custom = 3 };

class FLabel : public FFacetElementNode {
public:
    static constexpr float GlyphPadding = 1.0f; // points
    static inline float defaultAnchorX = 0.5f;
    static inline float defaultAnchorY = 0.5f;

    FLabel(FFont* font, std::string text, FTextParams textParams, TextDirection direction, int partitionId, int layer,
           FNode* transform = nullptr);
    FLabel(FFont* font, std::string text, TextDirection direction, int partitionId, int layer,
           FNode* transform = nullptr);
    ~FLabel() override;

    virtual void CreateTextQuads();
    virtual const std::string& GetText() const { return _text; }
    virtual void SetText(const LocalizedString& text);
    virtual void SetText(std::string_view text, TextDirection direction);
    virtual TextDirection GetDirection() const { return _direction; }
    virtual Color32 color() const { return _color; }
    virtual void SetColor(Color32 value);
    // The text's rectangle in the label's coordinates, brought up to date first.
    virtual Rect textRect();
    // Always fails: CorvaneException "boundsRect is obsolete! Use textRect instead".
    Rect boundsRect() const;

    FLabelAlignment alignment() const;
    void SetAlignment(FLabelAlignment value);
    float anchorX() const { return _anchorX; }
    float anchorY() const { return _anchorY; }
    void SetAnchorX(float value);
    void SetAnchorY(float value);
    void SetAnchor(float x, float y);
    void SetAnchor(Vector2 anchor) { SetAnchor(anchor.x, anchor.y); }
    Vector2 GetAnchor() const { return {_anchorX, _anchorY}; }
    bool alignToPixel() const { return _alignToPixel; }
    void SetAlignToPixel(bool value);
    FFont* font() const { return _font; }
    // Another font clears the text: callers set the text again afterwards.
    void SetFont(FFont* value);
    // Another font keeping the text and direction, laid out again; null leaves the label drawing nothing.
    void ReplaceFont(FFont* value);
    // Calls `visit(label)` for every label that exists, oldest first (labels must not be made or destroyed
    // meanwhile).
    template <typename Visit> static void ForEachLiveLabel(Visit&& visit) {
        for (FLabel* label = firstLive; label; label = label->nextLive) {
            visit(*label);
        }
    }
    static int LiveLabelCount();
    // The facets drawn from font pages past the first (0 when the text uses only the first page).
    int ExtraPageFacetCount() const;
    // The layer that draws the glyphs of font page `page` (the label's own for page 0); null while none.
    FFacetRenderLayer* pageRenderLayer(int page) const;
    const std::vector<FLetterQuadLine>& letterQuadLines() const { return _letterQuadLines; }
    // Lines of the last layout (the vector may hold more, kept for reuse).
    int LineCount() const { return _lineCount; }
    const FTextParams& textParams() const { return _textParams; }

    std::string ToString() const;
    void HandleAddedToStage() override;
    void HandleRemovedFromStage() override;
    void Redraw(bool shouldForceDirty, bool shouldUpdateDepth, bool shouldUpdateAlpha) override;
    void ReserveFacets() override;

private:
    class PageFacets;

    void InitContext(int partitionId, int layer, FNode* transform);
    void UpdateLocalPosition();
    void PopulateRenderLayer();
    // Writes the quads of font page `page` into `layer` from facet `firstFacet` on, at most `facetCount`.
    void PopulateQuads(FFacetRenderLayer& layer, int firstFacet, int facetCount, int page);
    void CountPageFacets();
    void DropPageFacets();

    static inline FLabel* firstLive = nullptr;
    static inline FLabel* lastLive = nullptr;
    FLabel* previousLive = nullptr;
    FLabel* nextLive = nullptr;
    std::vector<std::unique_ptr<PageFacets>> _pageFacets; // [p - 1] draws font page p (null until used); kept
    std::vector<int> _pageCountScratch;                   // facets a page, while counting

    FFont* _font = nullptr; // owned by the font library; outlives its labels
    std::string _text;
    bool _hasText = false;
    TextDirection _direction = TextDirection::LEFT_TO_RIGHT;
    Color32 _color{255, 255, 255, 255};
    Color32 _alphaColor{255, 255, 255, 255};
    std::vector<FLetterQuadLine> _letterQuadLines;
    int _lineCount = 0;
    bool _isMeshDirty = false;
    float _anchorX = defaultAnchorX;
    float _anchorY = defaultAnchorY;
    bool _doesTextNeedUpdate = false;
    bool _doesLocalPositionNeedUpdate = false;
    bool _alignToPixel = false;
    Rect _textRect;
    FTextParams _textParams;
};
