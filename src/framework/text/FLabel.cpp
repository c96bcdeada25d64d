/*
 * Lays out a text through its font and writes the glyph quads into render layers. SetText asks the
 * font for the quads, counts them per font page and places them by the anchor; ReserveFacets then
 * claims room while a partition is rebuilding, and Redraw writes vertices, uvs and colours. The
 * label's own facets carry page 0, and a PageFacets node carries a further page once a text uses
 * it. Anchor changes are only flagged, and worked out in textRect or Redraw. Live labels are
 * linked in a list, through which the font library finds those holding a retired font.
 */
#include "framework/text/FLabel.h"

#include "framework/Corvane.h"
#include "framework/FAtlas.h"
#include "framework/FAtlasElement.h"
#include "framework/FFacetRenderLayer.h"
#include "framework/FRenderer.h"
#include "framework/FScreen.h"
#include "framework/FShader.h"
#include "framework/FStage.h"
#include "framework/text/FFont.h"
#include "text/Locale.h"
#include "text/LocalizedString.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The quads of one further font page: a facet node of that page's atlas in the label's partition, layer and
// transform, joined to the label's stage while the label is on it. The label counts, reserves and writes its
// facets; it is in no container.
class FLabel::PageFacets : public FFacetElementNode {
public:
    // A changed count needs a rebuild of the partition to get new room; with an equal count the
    // quads are rewritten in the place already held.
    void SetFacetCount(int count) {
        if (count == _facetCount) {
            return;
        }
        _facetCount = count;
        Rebuild();
    }
    // The stage is set before the handler runs, and Leave clears it only after its handler, so
    // both handlers see a valid stage.
    void Join(FStage* stage) {
        SetStage(stage);
        HandleAddedToStage();
    }
    void Leave() {
        HandleRemovedFromStage();
        SetStage(nullptr);
    }
};

FLabel::FLabel(FFont* font, std::string text, FTextParams textParams, TextDirection direction, int partitionId,
               int layer, FNode* transform)
    : _font(font), _text(std::move(text)), _hasText(true), _direction(direction), _textParams(textParams) {
    // Appends the label to the list of live labels; when the list is empty it becomes the first as
    // well as the last. The destructor unlinks it in the same way.
    previousLive = lastLive;
    (lastLive ? lastLive->nextLive : firstLive) = this;
    lastLive = this;
    // A negative index means no place in a render layer, and PopulateRenderLayer writes nothing
    // until one is given.
    _firstFacetIndex = -1;
    if (_font) {
        InitContext(partitionId, layer, transform);
        CreateTextQuads();
    } else {
        // Without a font Init is not called. Partition, layer and transform are still stored,
        // because SetFont reads them from here when a font arrives.
        _partitionId = partitionId;
        _context.facetType = FFacetType::Quad;
        _context.shader = FShader::defaultShader;
        _context.layer = layer;
        _context.transform = transform;
    }
}

FLabel::FLabel(FFont* font, std::string text, TextDirection direction, int partitionId, int layer, FNode* transform)
    : FLabel(font, std::move(text), FTextParams(0.0f, 0.0f), direction, partitionId, layer, transform) {}

FLabel::~FLabel() {
    // Done while the object is still an FLabel, so that virtual calls made during the removal
    // reach its own handlers; from a base destructor they would not.
    if (_container) {
        RemoveFromContainer();
    }
    (previousLive ? previousLive->nextLive : firstLive) = nextLive;
    (nextLive ? nextLive->previousLive : lastLive) = previousLive;
}

int FLabel::LiveLabelCount() {
    int count = 0;
    ForEachLiveLabel([&](FLabel&) { ++count; });
    return count;
}

FFacetRenderLayer* FLabel::pageRenderLayer(int page) const {
    if (page == 0) {
        return _renderLayer;
    }
    // Further pages are stored from index 0, so page 2 is at index 1. A negative page wraps to a
    // huge index, which the test for page > 0 rejects, and a page without a node gives null.
    const std::size_t index = static_cast<std::size_t>(page - 1);
    return page > 0 && index < _pageFacets.size() && _pageFacets[index] ? _pageFacets[index]->renderLayer() : nullptr;
}

int FLabel::ExtraPageFacetCount() const {
    int count = 0;
    for (const std::unique_ptr<PageFacets>& page : _pageFacets) {
        count += page ? page->facetCount() : 0;
    }
    return count;
}

void FLabel::InitContext(int partitionId, int layer, FNode* transform) {
    FAtlasElement* element = _font->element();
    FFacetRenderContext context(FFacetType::Quad, FShader::defaultShader, element ? element->atlas : nullptr, layer, -1,
                                transform);
    // Starts with no facets; CountPageFacets sets the number once a text is laid out.
    Init(partitionId, context, element, 0);
}

void FLabel::SetText(const LocalizedString& text) {
    SetText(text.Text(), text.GetLocale() ? text.GetLocale()->TextDirection() : TextDirection::LEFT_TO_RIGHT);
}

void FLabel::SetText(std::string_view text, TextDirection direction) {
    // SetFont clears both the text and _hasText, so setting an empty text afterwards still counts
    // as a change.
    const bool differs = !_hasText || text != _text;
    if (differs && _font) {
        // Called before _text is replaced, so the font still sees the label with its former text.
        _font->HandleLabelChanged(this);
    }
    // A text that produced no lines is laid out again even when nothing differs.
    if (!differs && direction == _direction && _lineCount > 0) {
        return;
    }
    _text.assign(text);
    _hasText = true;
    _direction = direction;
    _doesTextNeedUpdate = true;
    SetNeedsRedraw(true);
    CreateTextQuads();
}

void FLabel::CreateTextQuads() {
    _doesTextNeedUpdate = false;
    // The text and direction stay stored, but there is nothing to lay them out with.
    if (!_font) {
        return;
    }
    const int oldFacetCount = _facetCount;
    _font->GetQuadInfoForText(_text, _textParams, _direction, _letterQuadLines);
    _lineCount = static_cast<int>(_letterQuadLines.size());
    CountPageFacets();
    // Only page 0 is reported here; the nodes of further pages ask for their own rebuild in
    // SetFacetCount.
    if (_isOnStage && _stage && _hasInited && _facetCount != oldFacetCount) {
        ReportFacetsChanged(_partitionId);
    }
    UpdateLocalPosition();
}

// Counts the quads of each page, since each page has its own atlas and so its own facets. With 10
// quads of which 7 are on page 0 and 3 on page 1, the label takes 7 facets and the node at index 0
// takes 3.
void FLabel::CountPageFacets() {
    const int pages = _font ? std::max(1, _font->pageCount()) : 1;
    std::vector<int>& counts = _pageCountScratch;
    counts.assign(static_cast<std::size_t>(pages), 0);
    for (int l = 0; l < _lineCount; ++l) {
        const FLetterQuadLine& line = _letterQuadLines[static_cast<std::size_t>(l)];
        for (int q = 0; q < line.letterCount; ++q) {
            const int page = line.quads[static_cast<std::size_t>(q)].page;
            // A quad with a page number outside the font is not counted, and PopulateQuads never
            // matches it either.
            if (page >= 0 && page < pages) {
                ++counts[static_cast<std::size_t>(page)];
            }
        }
    }
    _facetCount = counts[0];
    if (pages == 1 && _pageFacets.empty()) {
        return;
    }
    // The vector only grows here. A node whose page the new text does not use stays, with a count
    // of 0, and is ready for a later text.
    if (_pageFacets.size() < static_cast<std::size_t>(pages - 1)) {
        _pageFacets.resize(static_cast<std::size_t>(pages - 1));
    }
    for (int p = 1; p < pages; ++p) {
        std::unique_ptr<PageFacets>& node = _pageFacets[static_cast<std::size_t>(p - 1)];
        const int count = counts[static_cast<std::size_t>(p)];
        if (!node) {
            // A page first used: asking for its element loads it. A page that cannot load draws nothing.
            FAtlasElement* element = count > 0 ? _font->pageElement(p) : nullptr;
            if (!element) {
                continue;
            }
            node = std::make_unique<PageFacets>();
            FFacetRenderContext context(FFacetType::Quad, FShader::defaultShader, element->atlas, _context.layer, -1,
                                        _context.transform);
            // Joined by hand when the label is already on stage; otherwise HandleAddedToStage
            // joins it later.
            node->Init(_partitionId, context, element, 0);
            if (_isOnStage && _stage) {
                node->Join(_stage);
            }
        }
        node->SetFacetCount(count);
    }
}

void FLabel::DropPageFacets() {
    for (std::unique_ptr<PageFacets>& page : _pageFacets) {
        // A node must leave the stage before it is destroyed, or the stage side would keep a node
        // that no longer exists.
        if (page && page->isOnStage()) {
            page->Leave();
        }
    }
    _pageFacets.clear();
}

// Places the quads around the label's origin by the anchor. Vertically the lines move as one
// block: with lines from -30 to 10 and an anchor of 0.5, offsetY is -30 + 40 * 0.5 = -10, and the
// block then runs from -20 to 20.
void FLabel::UpdateLocalPosition() {
    _doesLocalPositionNeedUpdate = false;
    const float inf = std::numeric_limits<float>::infinity();
    float minY = inf;
    float maxY = -inf;
    for (int l = 0; l < _lineCount; ++l) {
        const Rect& b = _letterQuadLines[static_cast<std::size_t>(l)].bounds;
        minY = std::min(minY, b.yMin());
        maxY = std::max(maxY, b.yMax());
    }
    // Without lines the infinities would turn into NaN in the arithmetic below.
    if (_lineCount == 0) {
        minY = maxY = 0.0f;
    }
    const float offsetY = minY + (maxY - minY) * _anchorY;
    const float fontOffsetX = _font ? _font->offsetX() : 0.0f;
    const float fontOffsetY = _font ? _font->offsetY() : 0.0f;
    float left = inf;
    float right = -inf;
    for (int l = 0; l < _lineCount; ++l) {
        FLetterQuadLine& line = _letterQuadLines[static_cast<std::size_t>(l)];
        const float width = line.bounds.width;
        const float offsetX = width * _anchorX;
        for (int q = 0; q < line.letterCount; ++q) {
            line.quads[static_cast<std::size_t>(q)].CalculateVectors(fontOffsetX - offsetX, fontOffsetY - offsetY);
        }
        left = std::min(left, -width * _anchorX);
        right = std::max(right, width - width * _anchorX);
    }
    if (_lineCount == 0) {
        left = right = 0.0f;
    }
    // The rectangle follows the anchor but leaves out the font's offsets, which go only into the
    // quads.
    _textRect = Rect(left, minY - offsetY, right - left, maxY - minY);
    _isMeshDirty = true;
}

// Brings a stale layout up to date first, so the result is current even before the next Redraw.
// CreateTextQuads ends in UpdateLocalPosition, hence the else.
Rect FLabel::textRect() {
    if (_doesTextNeedUpdate) {
        CreateTextQuads();
    } else if (_doesLocalPositionNeedUpdate) {
        UpdateLocalPosition();
    }
    return _textRect;
}

Rect FLabel::boundsRect() const {
    throw CorvaneException("boundsRect is obsolete! Use textRect instead");
}

void FLabel::SetColor(Color32 value) {
    if (value.r == _color.r && value.g == _color.g && value.b == _color.b && value.a == _color.a) {
        return;
    }
    _color = value;
    // Redraw takes the new colour into _alphaColor when it finds this flag, and then rewrites the
    // quads.
    _isAlphaDirty = true;
    SetNeedsRedraw(true);
}

FLabelAlignment FLabel::alignment() const {
    if (_anchorX == 0.5f) {
        return FLabelAlignment::Center;
    }
    if (_anchorX == 0.0f) {
        return FLabelAlignment::Left;
    }
    if (_anchorX == 1.0f) {
        return FLabelAlignment::Right;
    }
    return FLabelAlignment::Custom;
}

void FLabel::SetAlignment(FLabelAlignment value) {
    switch (value) {
    case FLabelAlignment::Left:
        SetAnchorX(0.0f);
        break;
    case FLabelAlignment::Center:
        SetAnchorX(0.5f);
        break;
    case FLabelAlignment::Right:
        SetAnchorX(1.0f);
        break;
    // Custom stands for whatever the anchor is now, so it is left alone.
    case FLabelAlignment::Custom:
        break;
    }
}

void FLabel::SetAnchorX(float value) {
    SetAnchor(value, _anchorY);
}

void FLabel::SetAnchorY(float value) {
    SetAnchor(_anchorX, value);
}

void FLabel::SetAnchor(float x, float y) {
    if (x == _anchorX && y == _anchorY) {
        return;
    }
    _anchorX = x;
    _anchorY = y;
    // Only flagged, so setting x and y one after the other costs a single placement.
    _doesLocalPositionNeedUpdate = true;
    SetNeedsRedraw(true);
}

void FLabel::SetAlignToPixel(bool value) {
    if (value != _alignToPixel) {
        _alignToPixel = value;
        _isMeshDirty = true;
        SetNeedsRedraw(true);
    }
}

void FLabel::SetFont(FFont* value) {
    if (value == _font) {
        return;
    }
    const bool onStage = _isOnStage && _stage;
    // Copied before anything changes: the rebuild of the old partition needs the former context,
    // and the new one takes over its layer and transform.
    FFacetRenderContext old = _context;
    if (onStage && _font) {
        _font->RemoveLabel(this);
    }
    // The nodes draw from the old font's atlases and cannot serve another font.
    DropPageFacets();
    FAtlas* newAtlas = value && value->element() ? value->element()->atlas : nullptr;
    // A different atlas means a different render layer, so the layer the label is leaving has to
    // be rebuilt without it.
    if (onStage && _hasInited && old.atlas != newAtlas) {
        _stage->renderer().RebuildPartition(_partitionId, old);
    }
    _font = value;
    if (_font) {
        // InitContext passes a count of 0, so the former count is put back; CreateTextQuads
        // compares the next text's count with it.
        const int facets = _facetCount;
        InitContext(_partitionId, old.layer, old.transform);
        _facetCount = facets;
        if (onStage) {
            ReportFacetsChanged(_partitionId);
        }
    } else if (_facetCount != 0) {
        // Without a font nothing is drawn: the facets of the old text go with the next rebuild.
        _facetCount = 0;
        if (onStage && _hasInited) {
            ReportFacetsChanged(_partitionId);
        }
    }
    // The quads belong to the old font, so the label shows nothing until SetText is called.
    // ReplaceFont is the variant that keeps the text.
    _text.clear();
    _hasText = false;
    _lineCount = 0;
    if (onStage && _font) {
        _font->AddLabel(this);
    }
}

void FLabel::ReplaceFont(FFont* value) {
    if (value == _font) {
        return;
    }
    // A copy, because SetFont clears _text. With a null font the text is not set again and is
    // lost.
    const std::string text = _text;
    const bool hadText = _hasText;
    const TextDirection direction = _direction;
    SetFont(value);
    if (hadText && _font) {
        SetText(text, direction);
    }
}

std::string FLabel::ToString() const {
    return "[FLabel Text=" + _text + "]";
}

void FLabel::HandleAddedToStage() {
    // Compared with the state after the base call, so that pages join and the font learns of the
    // label only when it really arrives on stage.
    const bool was = _isOnStage;
    FFacetElementNode::HandleAddedToStage();
    if (!was && _isOnStage) {
        for (std::unique_ptr<PageFacets>& page : _pageFacets) {
            if (page) {
                page->Join(_stage);
            }
        }
        if (_font) {
            _font->AddLabel(this);
        }
    }
}

void FLabel::HandleRemovedFromStage() {
    const bool was = _isOnStage;
    if (was) {
        for (std::unique_ptr<PageFacets>& page : _pageFacets) {
            if (page) {
                page->Leave();
            }
        }
    }
    FFacetElementNode::HandleRemovedFromStage();
    // Matches the AddLabel call made on arrival, so the font does not keep a label that is off
    // stage.
    if (was && _font) {
        _font->RemoveLabel(this);
    }
}

// Claims places for page 0 and for each further page separately, since their partitions can
// rebuild independently of one another.
void FLabel::ReserveFacets() {
    if (!_hasInited) {
        return;
    }
    if (IsPartitionRebuilding()) {
        UpdateFacets();
    }
    for (std::unique_ptr<PageFacets>& page : _pageFacets) {
        if (page && page->IsPartitionRebuilding()) {
            page->UpdateFacets();
            SetNeedsRedraw(true); // its quads are written with the label's
        }
    }
}

void FLabel::Redraw(bool shouldForceDirty, bool shouldUpdateDepth, bool shouldUpdateAlpha) {
    if (!_needsRedraw) {
        return;
    }
    _needsRedraw = false;
    // Both flags are saved as they stood at the call, before UpdateDepthMatrixAlpha works on that
    // state.
    const bool alphaWasDirty = _isAlphaDirty;
    const bool matrixWasDirty = _isMatrixDirty;
    UpdateDepthMatrixAlpha(shouldForceDirty, shouldUpdateDepth, shouldUpdateAlpha);
    const bool rebuilding = IsPartitionRebuilding();
    if (_context.transform) {
        _isMeshDirty = rebuilding;
    } else {
        _isMeshDirty = _isMeshDirty || matrixWasDirty || shouldForceDirty || rebuilding;
    }
    if (alphaWasDirty || shouldUpdateAlpha || (shouldForceDirty && !_context.transform)) {
        _isMeshDirty = true;
        _alphaColor = _color;
        // Scales the colour's alpha by the inherited one: 200 with 128 gives 25600 / 255, cut to
        // 100.
        _alphaColor.a = static_cast<std::uint8_t>(_color.a * _concatenatedAlpha / 255);
    }
    // Comes before the mesh test because it sets _isMeshDirty, which gets a changed anchor drawn
    // in this pass.
    if (_doesLocalPositionNeedUpdate) {
        UpdateLocalPosition();
    }
    // Remembered because PopulateRenderLayer clears the flag, while the further pages still have
    // to be written.
    const bool meshDirty = _isMeshDirty;
    if (_isMeshDirty) {
        PopulateRenderLayer();
    }
    for (int p = 0; p < static_cast<int>(_pageFacets.size()); ++p) {
        if (!_pageFacets[static_cast<std::size_t>(p)]) {
            continue;
        }
        PageFacets& page = *_pageFacets[static_cast<std::size_t>(p)];
        // A page is also written when only its own partition is rebuilding, as its new place there
        // holds none of its quads yet.
        if ((meshDirty || page.IsPartitionRebuilding()) && page.isOnStage() && page.renderLayer() &&
            page.firstFacetIndex() >= 0) {
            PopulateQuads(*page.renderLayer(), page.firstFacetIndex(), page.facetCount(), p + 1);
        }
    }
}

void FLabel::PopulateRenderLayer() {
    // Returns with the flag still set, so the quads are written once the label has a place.
    if (!_isOnStage || !_stage || !_renderLayer || _firstFacetIndex < 0) {
        return;
    }
    _isMeshDirty = false;
    PopulateQuads(*_renderLayer, _firstFacetIndex, _facetCount, 0);
}

// Writes the quads of one page into the places reserved from firstFacet on, skipping quads of
// other pages. It stops after facetCount quads, so it cannot run into facets reserved by other
// nodes.
void FLabel::PopulateQuads(FFacetRenderLayer& layer, int firstFacet, int facetCount, int page) {
    Vector3* vertices = layer.vertices();
    Vector2* uvs = layer.uvs();
    Color32* colors = layer.colors();
    if (!vertices || !uvs || !colors) {
        return;
    }
    // With a transform in the context the vertices stay in the label's own space; without one they
    // take the whole concatenated matrix.
    const FMatrix& m = _context.transform ? matrix() : concatenatedMatrix();
    const FAtlas* atlas = layer.Context().atlas;
    // One texel in uv units, 1/512 for a texture 512 wide. The uvs grow by it on each side while
    // the quad grows by GlyphPadding; without a usable size they are left as they are.
    const float tx = atlas && atlas->textureWidth() > 0 ? 1.0f / static_cast<float>(atlas->textureWidth()) : 0.0f;
    const float ty = atlas && atlas->textureHeight() > 0 ? 1.0f / static_cast<float>(atlas->textureHeight()) : 0.0f;
    const bool snap = _alignToPixel && _context.transform;
    // A layer without a mesh gives 0, so not even the first quad passes the test below.
    const int vertexLimit = layer.LocalMesh() ? layer.LocalMesh()->VertexCount() : 0;
    // Four vertices to a facet: facet 5 starts at vertex 20.
    int v = firstFacet * 4;
    int written = 0;
    for (int l = 0; l < _lineCount && written < facetCount; ++l) {
        const FLetterQuadLine& line = _letterQuadLines[static_cast<std::size_t>(l)];
        // A line moves onto whole pixels by its first quad, whichever page that quad is on.
        Vector2 shift;
        if (snap && line.letterCount > 0) {
            const FLetterQuad& first = line.quads[0];
            const Vector2 tl =
                m.GetNewTransformedVector({first.topLeft.x - GlyphPadding, first.topLeft.y + GlyphPadding});
            // Rounds in display pixels and keeps the difference: at scale 2 and inverse 0.5, 10.3
            // becomes 20.6, rounds to 21, goes back to 10.5 and gives a shift of 0.2. The whole
            // line moves by it, so the spacing between its glyphs is unchanged.
            shift.x = std::nearbyint(tl.x * Corvane::displayScale) * Corvane::displayScaleInverse - tl.x;
            shift.y = std::nearbyint(tl.y * Corvane::displayScale) * Corvane::displayScaleInverse - tl.y;
        }
        for (int q = 0; q < line.letterCount && written < facetCount; ++q) {
            const FLetterQuad& quad = line.quads[static_cast<std::size_t>(q)];
            if (quad.page != page) {
                continue;
            }
            // The quad at vertex 20 still fits a mesh of 24 vertices; the next one would start at
            // 24 and is not written.
            if (v + 4 > vertexLimit) {
                return;
            }
            ++written;
            Vector2 tl = m.GetNewTransformedVector({quad.topLeft.x - GlyphPadding, quad.topLeft.y + GlyphPadding});
            Vector2 tr = m.GetNewTransformedVector({quad.topRight.x + GlyphPadding, quad.topRight.y + GlyphPadding});
            Vector2 br =
                m.GetNewTransformedVector({quad.bottomRight.x + GlyphPadding, quad.bottomRight.y - GlyphPadding});
            Vector2 bl =
                m.GetNewTransformedVector({quad.bottomLeft.x - GlyphPadding, quad.bottomLeft.y - GlyphPadding});
            tl += shift;
            tr += shift;
            br += shift;
            bl += shift;
            // The corners run clockwise from the top left, and the uvs follow the same order.
            vertices[v] = {tl.x, tl.y, 0.0f};
            vertices[v + 1] = {tr.x, tr.y, 0.0f};
            vertices[v + 2] = {br.x, br.y, 0.0f};
            vertices[v + 3] = {bl.x, bl.y, 0.0f};
            uvs[v] = {quad.uvTopLeft.x - tx, quad.uvTopLeft.y + ty};
            uvs[v + 1] = {quad.uvTopRight.x + tx, quad.uvTopRight.y + ty};
            uvs[v + 2] = {quad.uvBottomRight.x + tx, quad.uvBottomRight.y - ty};
            uvs[v + 3] = {quad.uvBottomLeft.x - tx, quad.uvBottomLeft.y - ty};
            for (int k = 0; k < 4; ++k) {
                colors[v + k] = _alphaColor;
            }
            v += 4;
        }
    }
    layer.HandleVertsChange();
}
