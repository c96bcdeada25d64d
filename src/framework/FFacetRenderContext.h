#pragma once
// The key of a shared facet layer: facet type, shader, atlas (its texture is the layer's main texture), engine
// layer (which camera draws it), sub-partition (-1 unused; separates otherwise equal contexts) and an optional
// transform node whose matrix the layer's engine object follows. Equal when all six are (objects by identity).

#include "framework/FFacetType.h"

#include <cstddef>
#include <functional>

class FAtlas;
class FNode;
class FShader;

struct FFacetRenderContext {
    FFacetType facetType;
    FShader* shader = nullptr;
    FAtlas* atlas = nullptr;
    int layer = 0;
    int subPartitionId = -1;
    FNode* transform = nullptr;

    FFacetRenderContext() = default;
    FFacetRenderContext(FFacetType type, FShader* s, FAtlas* a, int engineLayer, int subPartition, FNode* t)
        : facetType(type), shader(s), atlas(a), layer(engineLayer), subPartitionId(subPartition), transform(t) {}
    // The default shader, no sub-partition, no transform.
    FFacetRenderContext(FFacetType type, FAtlas* a, int engineLayer);

    bool operator==(const FFacetRenderContext& o) const {
        return facetType == o.facetType && shader == o.shader && atlas == o.atlas && layer == o.layer &&
               subPartitionId == o.subPartitionId && transform == o.transform;
    }
    bool operator!=(const FFacetRenderContext& o) const { return !(*this == o); }
    // Sub-partition and transform are not hashed: contexts differing only there collide, and stay unequal.
    std::size_t Hash() const {
        return std::hash<int>()(facetType.index()) ^ std::hash<const void*>()(shader) ^
               std::hash<const void*>()(atlas) ^ static_cast<std::size_t>(layer);
    }
};
