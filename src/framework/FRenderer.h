#pragma once
// A stage's renderer: its draw partitions in draw order. A partition batches the facets of the facet nodes
// placed in it into shared facet layers (one engine mesh object each), keyed by render context, and holds loose
// layers (drawables with an engine object of their own). Once per frame every layer of every partition gets a
// consecutive draw number, which becomes its render-queue position.
//
// Layers are reused: when a context's facets change, only that context is rebuilt in its partition; its layers
// are emptied (meshes back to the pool) and handed out again to the context's nodes in the same pass.

#include "engine/GraphicsDevice.h"
#include "framework/FFacetRenderContext.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FFacetNode;
class FFacetRenderLayer;
class FRenderer;
class FStage;

// Anything a partition numbers each frame.
class FRenderableLayerInterface {
public:
    virtual ~FRenderableLayerInterface() = default;
    virtual void Update(class FRenderPartition& partition, int depth) = 0;
    // The key of its place among a partition's loose layers (descending).
    virtual int SortOrder() const = 0;
    // Layers of one sort order that the device could draw together (the same mesh) share a key other than 0;
    // a partition keeps them next to each other, so that they become one draw call.
    virtual std::uint32_t BatchKey() const { return 0; }
};

class FRenderPartition {
public:
    FRenderPartition(FRenderer& owner, int partitionId, std::string partitionName, bool dynamic);
    ~FRenderPartition();
    FRenderPartition(const FRenderPartition&) = delete;
    FRenderPartition& operator=(const FRenderPartition&) = delete;

    int Id() const { return id; }
    const std::string& Name() const { return name; }
    bool isDynamic() const { return dynamicFlag; }
    FRenderer& Renderer() const { return renderer; }
    FStage& Stage() const;

    void Rebuild(const FFacetRenderContext& context);
    bool IsRebuildingContext(const FFacetRenderContext& context) const;
    void RegisterNode(FFacetNode* node);
    void DeregisterNode(FFacetNode* node);
    void StartRender();
    void AllocateFacets();
    void EndRender();
    bool GetFacetRenderLayer(FFacetRenderLayer*& renderLayer, int& firstFacetIndex, const FFacetRenderContext& context,
                             int facetCount);
    FFacetRenderLayer* CreateFacetRenderLayer(const FFacetRenderContext& context);
    bool AddLooseLayer(FRenderableLayerInterface* layer);
    bool RemoveLooseLayer(FRenderableLayerInterface* layer);
    // Numbers live layers, then loose layers, from `depth`; returns how many.
    int Update(int depth);
    void Clear();

    // Inspection.
    const std::vector<FFacetRenderLayer*>& LiveLayers() const { return liveLayers; }
    const std::vector<FFacetRenderLayer*>& CachedLayers() const { return cachedLayers; }
    const std::vector<FRenderableLayerInterface*>& LooseLayers() const { return looseLayers; }

    // How the partition's drawing on sprite layer `layer` meets the stencil masks: None (each shader's own use),
    // Masked (cut away where a mask of that layer marked) or Inside (kept only inside the marks). The layers
    // apply it to their engine objects at the next update; an out-of-range layer does nothing.
    void SetMaskUse(int layer, MaskUse use);
    MaskUse MaskUseFor(int layer) const;
    int AllLayerCount() const { return static_cast<int>(allLayers.size()); }
    FFacetNode* FirstNode() const { return firstNode; }

private:
    FRenderer& renderer;
    int id;
    std::string name;
    bool dynamicFlag;
    std::vector<std::unique_ptr<FFacetRenderLayer>> allLayers;
    std::vector<FFacetRenderLayer*> liveLayers;
    std::vector<FFacetRenderLayer*> previousLiveLayers;
    std::vector<FFacetRenderLayer*> newLayers;
    std::vector<FFacetRenderLayer*> cachedLayers;
    std::vector<FRenderableLayerInterface*> looseLayers;
    std::array<MaskUse, 32> maskUses{}; // by sprite layer
    std::vector<FFacetRenderContext> rebuildingContexts;
    FFacetNode* firstNode = nullptr;
    FFacetNode* lastNode = nullptr;
};

class FRenderer {
public:
    explicit FRenderer(FStage& owner) : ownerStage(owner) {}

    // -1 takes the next id. Ids must increase in the order of addition: one that does not is refused with an
    // assertion (logged) and -1 is returned, so that no existing id is repointed.
    int AddPartition(const std::string& partitionName, bool isDynamic, int id);
    void RebuildPartition(int partitionId, const FFacetRenderContext& context);
    bool IsPartitionRebuilding(int partitionId, const FFacetRenderContext& context) const;
    void RegisterNode(FFacetNode* node, int partitionId);
    void DeregisterNode(FFacetNode* node, int partitionId);
    void StartRender();
    void AllocateFacets();
    void EndRender();
    bool GetFacetRenderLayer(FFacetRenderLayer*& renderLayer, int& firstFacetIndex, int partitionId,
                             const FFacetRenderContext& context, int facetCount);
    bool AddRenderableLayer(int partitionId, FRenderableLayerInterface* renderLayer);
    bool RemoveRenderableLayer(int partitionId, FRenderableLayerInterface* renderLayer);
    // Numbers every layer from baseDepth; returns the depth after the last.
    int Update(int baseDepth);
    void Clear();

    FStage& stage() const { return ownerStage; }
    // Null for an id that was never added (logged once per call as an assertion).
    FRenderPartition* Partition(int partitionId) const;
    int PartitionCount() const { return static_cast<int>(partitions.size()); }
    FRenderPartition& PartitionAt(int index) const { return *partitions[static_cast<std::size_t>(index)]; }

private:
    FStage& ownerStage;
    int nextPartitionId = 0;
    std::vector<int> partitionIndex;
    std::vector<std::unique_ptr<FRenderPartition>> partitions;
};
