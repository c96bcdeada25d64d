#pragma once
// Draws a vector mesh (FGeo) into a shared facet layer of its partition: as many facets as the mesh has,
// written already transformed to stage space whenever the sprite moves, recolours or its context rebuilds.
// Fringe normals go out scaled by 1 / the sprite's own scale below the stage, so that the alpha-fringe shader
// keeps the fringe one device pixel wide.

#include "engine/Color.h"
#include "engine/Rect.h"
#include "framework/FFacetNode.h"

#include <memory>

class FGeo;

class FGeoSprite : public FFacetNode {
public:
    // `shader` null: the alpha-fringe shader. `transform` is accepted for contexts that follow a node.
    FGeoSprite(std::shared_ptr<FGeo> geo, int partitionId, int layer, FShader* shader = nullptr,
               int subPartitionId = -1, FNode* transform = nullptr);

    void ReserveFacets() override;
    void Redraw(bool shouldForceDirty, bool shouldUpdateDepth, bool shouldUpdateAlpha) override;
    void PopulateRenderLayer(bool onlyColor);
    void dirtyMesh() { _isMeshDirty = true; }

    Color32 color() const { return _color; }
    void SetColor(Color32 value);
    Rect localRect() const { return bounds; }
    float width() const { return _scaleX * bounds.width; }
    float height() const { return _scaleY * bounds.height; }
    void SetWidth(float value);
    void SetHeight(float value);
    const std::shared_ptr<FGeo>& geo() const { return _geo; }

private:
    Color32 _color{255, 255, 255, 255};
    Color32 _alphaColor{255, 255, 255, 255};
    std::shared_ptr<FGeo> _geo;
    Rect bounds;
    bool _isMeshDirty = true;
};
