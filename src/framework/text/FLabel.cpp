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

FLabel::FLabel(FFont* font, std::string text, FTextParams textParams, TextDirection direction, int partitionId,
               int layer, FNode* transform)
    : _font(font), _text(std::move(text)), _hasText(true), _direction(direction), _textParams(textParams) {
    _firstFacetIndex = -1;
    if (_font) {
        InitContext(partitionId, layer, transform);
        CreateTextQuads();
    } else {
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
    if (_container) {
        RemoveFromContainer();
    }
}

void FLabel::InitContext(int partitionId, int layer, FNode* transform) {
    FAtlasElement* element = _font->element();
    FFacetRenderContext context(FFacetType::Quad, FShader::defaultShader, element ? element->atlas : nullptr, layer, -1,
                                transform);
    Init(partitionId, context, element, 0);
}

void FLabel::SetText(const LocalizedString& text) {
    SetText(text.Text(), text.GetLocale() ? text.GetLocale()->TextDirection() : TextDirection::LEFT_TO_RIGHT);
}

void FLabel::SetText(std::string_view text, TextDirection direction) {
    const bool differs = !_hasText || text != _text;
    if (differs && _font) {
        _font->HandleLabelChanged(this);
    }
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
    if (!_font) {
        return;
    }
    const int oldFacetCount = _facetCount;
    _font->GetQuadInfoForText(_text, _textParams, _direction, _letterQuadLines);
    _lineCount = static_cast<int>(_letterQuadLines.size());
    int count = 0;
    for (const FLetterQuadLine& line : _letterQuadLines) {
        count += line.letterCount;
    }
    _facetCount = count;
    if (_isOnStage && _stage && _hasInited && count != oldFacetCount) {
        ReportFacetsChanged(_partitionId);
    }
    UpdateLocalPosition();
}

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
    _textRect = Rect(left, minY - offsetY, right - left, maxY - minY);
    _isMeshDirty = true;
}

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
    FFacetRenderContext old = _context;
    if (onStage && _font) {
        _font->RemoveLabel(this);
    }
    FAtlas* newAtlas = value && value->element() ? value->element()->atlas : nullptr;
    if (onStage && _hasInited && old.atlas != newAtlas) {
        _stage->renderer().RebuildPartition(_partitionId, old);
    }
    _font = value;
    if (_font) {
        const int facets = _facetCount;
        InitContext(_partitionId, old.layer, old.transform);
        _facetCount = facets;
        if (onStage) {
            ReportFacetsChanged(_partitionId);
        }
    }
    _text.clear();
    _hasText = false;
    _lineCount = 0;
    if (onStage && _font) {
        _font->AddLabel(this);
    }
}

std::string FLabel::ToString() const {
    return "[FLabel Text=" + _text + "]";
}

void FLabel::HandleAddedToStage() {
    const bool was = _isOnStage;
    FFacetElementNode::HandleAddedToStage();
    if (!was && _isOnStage && _font) {
        _font->AddLabel(this);
    }
}

void FLabel::HandleRemovedFromStage() {
    const bool was = _isOnStage;
    FFacetElementNode::HandleRemovedFromStage();
    if (was && _font) {
        _font->RemoveLabel(this);
    }
}

void FLabel::ReserveFacets() {
    if (!_hasInited || !IsPartitionRebuilding()) {
        return;
    }
    UpdateFacets();
}

void FLabel::Redraw(bool shouldForceDirty, bool shouldUpdateDepth, bool shouldUpdateAlpha) {
    if (!_needsRedraw) {
        return;
    }
    _needsRedraw = false;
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
        _alphaColor.a = static_cast<std::uint8_t>(_color.a * _concatenatedAlpha / 255);
    }
    if (_doesLocalPositionNeedUpdate) {
        UpdateLocalPosition();
    }
    if (_isMeshDirty) {
        PopulateRenderLayer();
    }
}

void FLabel::PopulateRenderLayer() {
    if (!_isOnStage || !_stage || !_renderLayer || _firstFacetIndex < 0) {
        return;
    }
    FFacetRenderLayer& layer = *_renderLayer;
    Vector3* vertices = layer.vertices();
    Vector2* uvs = layer.uvs();
    Color32* colors = layer.colors();
    if (!vertices || !uvs || !colors) {
        return;
    }
    _isMeshDirty = false;
    const FMatrix& m = _context.transform ? matrix() : concatenatedMatrix();
    const FAtlas* atlas = _context.atlas;
    const float tx = atlas && atlas->textureWidth() > 0 ? 1.0f / static_cast<float>(atlas->textureWidth()) : 0.0f;
    const float ty = atlas && atlas->textureHeight() > 0 ? 1.0f / static_cast<float>(atlas->textureHeight()) : 0.0f;
    const bool snap = _alignToPixel && _context.transform;
    const int vertexLimit = layer.LocalMesh() ? layer.LocalMesh()->VertexCount() : 0;
    int v = _firstFacetIndex * 4;
    int written = 0;
    for (int l = 0; l < _lineCount; ++l) {
        const FLetterQuadLine& line = _letterQuadLines[static_cast<std::size_t>(l)];
        Vector2 shift;
        for (int q = 0; q < line.letterCount && written < _facetCount; ++q, ++written) {
            if (v + 4 > vertexLimit) {
                return;
            }
            const FLetterQuad& quad = line.quads[static_cast<std::size_t>(q)];
            Vector2 tl = m.GetNewTransformedVector({quad.topLeft.x - GlyphPadding, quad.topLeft.y + GlyphPadding});
            Vector2 tr = m.GetNewTransformedVector({quad.topRight.x + GlyphPadding, quad.topRight.y + GlyphPadding});
            Vector2 br =
                m.GetNewTransformedVector({quad.bottomRight.x + GlyphPadding, quad.bottomRight.y - GlyphPadding});
            Vector2 bl =
                m.GetNewTransformedVector({quad.bottomLeft.x - GlyphPadding, quad.bottomLeft.y - GlyphPadding});
            if (snap && q == 0) {
                shift.x = std::nearbyint(tl.x * Corvane::displayScale) * Corvane::displayScaleInverse - tl.x;
                shift.y = std::nearbyint(tl.y * Corvane::displayScale) * Corvane::displayScaleInverse - tl.y;
            }
            tl += shift;
            tr += shift;
            br += shift;
            bl += shift;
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
