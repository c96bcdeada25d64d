/*
 * Keeps a built mesh and copies it, transformed and coloured, into the sprite's slice of a render
 * layer. The constructor fixes the number of facets, and ReserveFacets takes the slice again while
 * the partition rebuilds. Setters only raise dirty flags; Redraw weighs them after updating matrix
 * and alpha, and calls PopulateRenderLayer when something has to be written.
 */
#include "framework/FGeoSprite.h"

#include "framework/Corvane.h"
#include "framework/FAtlasManager.h"
#include "framework/FFacetRenderLayer.h"
#include "framework/FGeo.h"
#include "framework/FShader.h"
#include "framework/FStage.h"
#include "native/QuelmirX.h"

#include <algorithm>

namespace {

FAtlas* WhiteAtlas() {
    return Corvane::whiteElement ? Corvane::whiteElement->atlas : nullptr;
}

} // namespace

FGeoSprite::FGeoSprite(std::shared_ptr<FGeo> geo, int partitionId, int layer, FShader* shader, int subPartitionId,
                       FNode* transform)
    : _geo(std::move(geo)) {
    if (_geo) {
        // Build has to come first: rect covers built vertices only, and a geometry that overflowed
        // changes its index count when it is built as the degenerate one.
        _geo->Build();
        bounds = _geo->rect();
    }
    FFacetType type = _geo ? _geo->facetType() : FFacetType::Triangle;
    FFacetRenderContext context(type, shader ? shader : FShader::AlphaFringe, WhiteAtlas(), layer, subPartitionId,
                                transform);
    // A quad geometry has one facet per four indices; a triangle geometry one per three.
    int facets = _geo ? _geo->IndexCount() / type.vertexCount() : 0;
    Init(partitionId, context, facets);
    _isAlphaDirty = true;
}

void FGeoSprite::SetColor(Color32 value) {
    if (value != _color) {
        _color = value;
        _isAlphaDirty = true;
        SetNeedsRedraw(true);
    }
}

void FGeoSprite::SetWidth(float value) {
    // An empty extent cannot be stretched, so the scale stays as it is. With bounds 20 wide, a
    // value of 50 sets the scale to 2.5.
    if (bounds.width != 0.0f) {
        SetScaleX(value / bounds.width);
    }
}

void FGeoSprite::SetHeight(float value) {
    if (bounds.height != 0.0f) {
        SetScaleY(value / bounds.height);
    }
}

void FGeoSprite::ReserveFacets() {
    if (!IsPartitionRebuilding()) {
        return;
    }
    FFacetRenderLayer* oldLayer = _renderLayer;
    int oldIndex = _firstFacetIndex;
    UpdateFacets();
    // A slice at another place does not hold this sprite's vertices yet, so the whole mesh must be
    // written again.
    if (oldLayer != _renderLayer || oldIndex != _firstFacetIndex) {
        _isMeshDirty = true;
    }
}

void FGeoSprite::Redraw(bool shouldForceDirty, bool shouldUpdateDepth, bool shouldUpdateAlpha) {
    if (!_needsRedraw) {
        return;
    }
    _needsRedraw = false;
    // Both flags are taken before UpdateDepthMatrixAlpha, so that the decision below rests on
    // their state at entry, whatever that call does to them.
    const bool alphaWasDirty = _isAlphaDirty;
    const bool matrixWasDirty = _isMatrixDirty;
    UpdateDepthMatrixAlpha(shouldForceDirty, shouldUpdateDepth, shouldUpdateAlpha);
    const bool rebuilding = IsPartitionRebuilding();
    // With a context transform, a changed matrix alone does not rewrite the vertices.
    if (_context.transform) {
        _isMeshDirty = rebuilding;
    } else {
        _isMeshDirty = _isMeshDirty || matrixWasDirty || shouldForceDirty || rebuilding;
    }
    if (alphaWasDirty || shouldUpdateAlpha || _isMeshDirty) {
        _alphaColor = _color;
        // Worked out afresh from _color each time, so fades do not pile up. The result is cut, not
        // rounded: 200 * 128 / 255 gives 100.
        _alphaColor.a = static_cast<std::uint8_t>(_color.a * _concatenatedAlpha / 255);
        PopulateRenderLayer(!_isMeshDirty);
    }
}

void FGeoSprite::PopulateRenderLayer(bool onlyColor) {
    if (!_isOnStage || !_stage || !_renderLayer || _firstFacetIndex < 0 || !_geo) {
        return;
    }
    FFacetRenderLayer& layer = *_renderLayer;
    if (!layer.vertices()) {
        return;
    }
    // Cleared only past the exits above, so a mesh that could not be written stays marked.
    _isMeshDirty = false;
    Vector3* normals = layer.normals();
    float fringeScale = 1.0f;
    if (!_context.transform) {
        float below = 1.0f;
        // Multiplies the horizontal scales from the sprite up to, but not including, the stage. A
        // sprite at 2 in a container at 3 gives 6, so normals shrink to 1/6; a zero scale gives 0
        // instead of a division by zero.
        for (const FNode* n = this; n && n != _stage; n = n->container()) {
            below *= n->scaleX();
        }
        fringeScale = below != 0.0f ? 1.0f / below : 0.0f;
    }
    const int verticesPerFacet = _context.facetType.vertexCount();
    const FGeo& geo = *_geo;
    const int vertexCount = static_cast<int>(geo.vertices().size());
    const FMatrix& m = _concatenatedMatrix;
    // Only as many indices as the facets reserved, so that a geometry whose index count is not a whole number of
    // facets cannot write into the next node's slice.
    const int indexCount = std::min(static_cast<int>(geo.indices().size()), _facetCount * verticesPerFacet);
    // The start is counted in vertices: facet 5 of a quad layer begins at vertex 20. Normals and
    // alphas are passed only when there is one per vertex, otherwise as null.
    quelmirx::transformGeoSprite(
        layer.vertices(), normals, layer.colors(), _firstFacetIndex * verticesPerFacet, geo.vertices().data(),
        geo.fringeNormals().size() == geo.vertices().size() ? geo.fringeNormals().data() : nullptr,
        geo.alphas().size() == geo.vertices().size() ? geo.alphas().data() : nullptr, vertexCount, geo.indices().data(),
        indexCount, m.a, m.b, m.c, m.d, m.tx, m.ty, fringeScale, _alphaColor.r, _alphaColor.g, _alphaColor.b,
        _alphaColor.a);
    if (onlyColor) {
        layer.HandleColorsChange();
    } else {
        layer.HandleVertsChange();
    }
}
