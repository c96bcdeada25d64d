#include "framework/FGeoSprite.h"

#include "framework/Corvane.h"
#include "framework/FAtlasManager.h"
#include "framework/FFacetRenderLayer.h"
#include "framework/FShader.h"
#include "framework/FStage.h"
#include "geometry/FGeo.h"

namespace {

FAtlas* WhiteAtlas() {
    return Corvane::whiteElement ? Corvane::whiteElement->atlas : nullptr;
}

// Writes vertex outIndex + i from geometry vertex indices[i], for every index: positions under the matrix (z 0),
// fringe normals turned with the matrix and scaled by `fringeScale`, colour with its alpha reduced by the vertex
// alpha. Nothing past outIndex + indexCount - 1 is written.
void TransformGeo(Vector3* outPositions, Vector3* outNormals, Color32* outColors, int outIndex, const FGeo& geo,
                  const FMatrix& m, float fringeScale, Color32 color) {
    const auto& positions = geo.vertices();
    const auto& normals = geo.fringeNormals();
    const auto& alphas = geo.alphas();
    const auto& indices = geo.indices();
    const std::size_t vertexCount = positions.size();
    const bool hasNormals = normals.size() == vertexCount;
    const bool hasAlphas = alphas.size() == vertexCount;
    // The linear part without its scale would change the fringe's width; the fringe scale already undoes scale.
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const std::size_t v = static_cast<std::size_t>(indices[i]);
        Vector3& p = outPositions[static_cast<std::size_t>(outIndex) + i];
        Vector3& n = outNormals[static_cast<std::size_t>(outIndex) + i];
        Color32& c = outColors[static_cast<std::size_t>(outIndex) + i];
        if (v >= vertexCount) {
            p = Vector3(50.0f, 0.0f, 10000.0f);
            n = Vector3();
            c = Color32(0, 0, 0, 0);
            continue;
        }
        const Vector2 q = positions[v];
        p = Vector3(m.a * q.x + m.c * q.y + m.tx, m.b * q.x + m.d * q.y + m.ty, 0.0f);
        if (hasNormals) {
            const Vector2 f = normals[v];
            n = Vector3((m.a * f.x + m.c * f.y) * fringeScale, (m.b * f.x + m.d * f.y) * fringeScale, 0.0f);
        } else {
            n = Vector3();
        }
        const int alpha = hasAlphas ? alphas[v] : 255;
        c = Color32(color.r, color.g, color.b, static_cast<std::uint8_t>(color.a * alpha / 255));
    }
}

} // namespace

FGeoSprite::FGeoSprite(std::shared_ptr<FGeo> geo, int partitionId, int layer, FShader* shader, int subPartitionId,
                       FNode* transform)
    : _geo(std::move(geo)) {
    if (_geo) {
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
    if (oldLayer != _renderLayer || oldIndex != _firstFacetIndex) {
        _isMeshDirty = true;
    }
}

void FGeoSprite::Redraw(bool shouldForceDirty, bool shouldUpdateDepth, bool shouldUpdateAlpha) {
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
    if (alphaWasDirty || shouldUpdateAlpha || _isMeshDirty) {
        _alphaColor = _color;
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
    _isMeshDirty = false;
    Vector3* normals = layer.normals();
    float fringeScale = 1.0f;
    if (!_context.transform) {
        float below = 1.0f;
        for (const FNode* n = this; n && n != _stage; n = n->container()) {
            below *= n->scaleX();
        }
        fringeScale = below != 0.0f ? 1.0f / below : 0.0f;
    }
    const int verticesPerFacet = _context.facetType.vertexCount();
    TransformGeo(layer.vertices(), normals, layer.colors(), _firstFacetIndex * verticesPerFacet, *_geo,
                 _concatenatedMatrix, fringeScale, _alphaColor);
    if (onlyColor) {
        layer.HandleColorsChange();
    } else {
        layer.HandleVertsChange();
    }
}
