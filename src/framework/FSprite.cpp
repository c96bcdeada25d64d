/*
 * Builds and writes the four vertices of one quad for an atlas element. Element and anchor changes
 * recompute the local corners at once, while colour changes only mark the sprite for redraw. In a
 * partition rebuild ReserveFacets claims a place in a render layer first; Redraw then brings
 * matrix and alpha up to date, and PopulateRenderLayer writes into the layer's arrays. The dirty
 * flags carry the reason for a redraw between these steps and decide whether the layer is told of
 * new geometry or only of new colours.
 */
#include "framework/FSprite.h"

#include "framework/FAtlas.h"
#include "framework/FAtlasElement.h"
#include "framework/FAtlasManager.h"
#include "framework/FFacetRenderLayer.h"
#include "framework/FShader.h"

float FSprite::defaultAnchorX = 0.5f;
float FSprite::defaultAnchorY = 0.5f;

FSprite::FSprite(const std::string& elementName, int partitionId, int layer, FShader* shader) {
    Construct(FAtlasManager::Instance().GetElementWithName(elementName), partitionId, layer, shader);
}

FSprite::FSprite(FAtlasElement* element, int partitionId, int layer, FShader* shader) {
    Construct(element, partitionId, layer, shader);
}

void FSprite::Construct(FAtlasElement* element, int partitionId, int layer, FShader* shader) {
    FFacetRenderContext context(FFacetType::Quad, shader ? shader : FShader::defaultShader,
                                element ? element->atlas : nullptr, layer, -1, nullptr);
    Init(partitionId, context, element, 1);
    _isAlphaDirty = true;
    // Called from the constructors, so this runs FSprite's own version even when a derived class
    // overrides it.
    UpdateLocalVertices();
}

void FSprite::HandleElementChanged() {
    _areLocalVerticesDirty = true;
    UpdateLocalVertices();
}

void FSprite::UpdateLocalVertices() {
    _areLocalVerticesDirty = false;
    // Without an element the rectangles become empty, so width and height read 0 and SetWidth and
    // SetHeight do nothing.
    if (!_element) {
        _textureRect = Rect();
        _localRect = Rect();
        _localVertices = {};
        return;
    }
    _textureRect = _element->TextureRect(_anchorX, _anchorY);
    _localRect = _element->LocalRect(_anchorX, _anchorY);
    // The corner order must match the uv order in PopulateRenderLayer. A rectangle from (-10, -5)
    // to (10, 5) gives (-10, 5), (10, 5), (10, -5), (-10, -5).
    _localVertices = {Vector2(_localRect.xMin(), _localRect.yMax()), Vector2(_localRect.xMax(), _localRect.yMax()),
                      Vector2(_localRect.xMax(), _localRect.yMin()), Vector2(_localRect.xMin(), _localRect.yMin())};
    _isMeshDirty = true;
    SetNeedsRedraw(true);
}

void FSprite::SetColor(Color32 value) {
    if (value != _color) {
        _color = value;
        _isAlphaDirty = true;
        SetNeedsRedraw(true);
    }
}

void FSprite::SetWidth(float value) {
    // Size is set through the scale: a frame 40 wide asked to be 60 gets scale 1.5. An empty frame
    // is left alone, since the division would be by zero.
    if (_textureRect.width != 0.0f) {
        SetScaleX(value / _textureRect.width);
    }
}

void FSprite::SetHeight(float value) {
    if (_textureRect.height != 0.0f) {
        SetScaleY(value / _textureRect.height);
    }
}

void FSprite::SetAnchorX(float value) {
    if (value != _anchorX) {
        _anchorX = value;
        _areLocalVerticesDirty = true;
        UpdateLocalVertices();
    }
}

void FSprite::SetAnchorY(float value) {
    if (value != _anchorY) {
        _anchorY = value;
        _areLocalVerticesDirty = true;
        UpdateLocalVertices();
    }
}

void FSprite::SetAnchor(float x, float y) {
    // Setting both axes together recomputes the corners once instead of twice.
    if (x != _anchorX || y != _anchorY) {
        _anchorX = x;
        _anchorY = y;
        _areLocalVerticesDirty = true;
        UpdateLocalVertices();
    }
}

Rect FSprite::GetTextureRectRelativeToContainer() const {
    // Uses scale and position only; rotation is not reflected in the result.
    return Rect(_textureRect.x * _scaleX + _x, _textureRect.y * _scaleY + _y, _textureRect.width * _scaleX,
                _textureRect.height * _scaleY);
}

void FSprite::Destroy() {
    RemoveFromContainer();
    if (_element && _element->atlas) {
        // The texture belongs to the atlas, so whatever else draws from that atlas loses it too.
        _element->atlas->DestroyTexture();
    }
}

void FSprite::ReserveFacets() {
    if (!IsPartitionRebuilding()) {
        return;
    }
    FFacetRenderLayer* oldLayer = _renderLayer;
    const int oldIndex = _firstFacetIndex;
    UpdateFacets();
    // A new layer or slot does not hold this sprite's vertices yet, so the whole quad must be
    // written, even if the sprite itself has not changed.
    if (oldLayer != _renderLayer || oldIndex != _firstFacetIndex) {
        _isMeshDirty = true;
    }
}

void FSprite::Redraw(bool shouldForceDirty, bool shouldUpdateDepth, bool shouldUpdateAlpha) {
    if (!_needsRedraw) {
        return;
    }
    _needsRedraw = false;
    // Both flags are read before UpdateDepthMatrixAlpha, which may clear them.
    const bool alphaWasDirty = _isAlphaDirty;
    const bool matrixWasDirty = _isMatrixDirty;
    UpdateDepthMatrixAlpha(shouldForceDirty, shouldUpdateDepth, shouldUpdateAlpha);
    if (_areLocalVerticesDirty) {
        UpdateLocalVertices();
    }
    _isMeshDirty = _isMeshDirty || matrixWasDirty || shouldForceDirty || IsPartitionRebuilding();
    if (alphaWasDirty || shouldUpdateAlpha || _isMeshDirty) {
        _alphaColor = _color;
        // Computed afresh from _color, so alpha does not compound over redraws: 200 under a
        // concatenated alpha of 128 gives 100.
        _alphaColor.a = static_cast<std::uint8_t>(_color.a * _concatenatedAlpha / 255);
        PopulateRenderLayer();
    }
}

void FSprite::PopulateRenderLayer() {
    if (!_isOnStage || !_stage || !_renderLayer || _firstFacetIndex < 0 || !_element) {
        return;
    }
    FFacetRenderLayer& layer = *_renderLayer;
    Vector3* vertices = layer.vertices();
    Vector2* uvs = layer.uvs();
    Color32* colors = layer.colors();
    if (!vertices || !uvs || !colors) {
        return;
    }
    const bool onlyColor = !_isMeshDirty;
    // Cleared only past the early returns, so geometry that could not be written stays pending for
    // the next call.
    _isMeshDirty = false;
    // Four vertices per facet: facet 3 owns vertices 12 to 15.
    const int first = _firstFacetIndex * 4;
    const FMatrix& m = _concatenatedMatrix;
    const Vector2 uv[4] = {_element->uvTopLeft, _element->uvTopRight, _element->uvBottomRight, _element->uvBottomLeft};
    for (int i = 0; i < 4; ++i) {
        const Vector2 p = _localVertices[static_cast<std::size_t>(i)];
        vertices[first + i] = Vector3(m.a * p.x + m.c * p.y + m.tx, m.b * p.x + m.d * p.y + m.ty, 0.0f);
        uvs[first + i] = uv[i];
        colors[first + i] = _alphaColor;
    }
    // All three arrays are written either way; only the notice to the layer differs.
    if (onlyColor) {
        layer.HandleColorsChange();
    } else {
        layer.HandleVertsChange();
    }
}
