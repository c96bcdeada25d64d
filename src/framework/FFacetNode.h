#pragma once
// A node that draws facets (quads or triangles) in a shared facet layer of its partition. It declares how many
// facets it needs under which render context; in a rebuild pass of its context the partition hands it a layer
// and a first facet index, and the node writes its facets there.

#include "framework/FFacetRenderContext.h"
#include "framework/FNode.h"

#include <string>

class FFacetRenderLayer;
struct FAtlasElement;

class FFacetNode : public FNode {
public:
    FFacetNode() = default;
    ~FFacetNode() override;

    virtual void Init(int partitionId, const FFacetRenderContext& context, int facetCount);

    const FFacetRenderContext& context() const { return _context; }
    virtual int firstFacetIndex() const { return _firstFacetIndex; }
    int facetCount() const { return _facetCount; }
    int partitionId() const { return _partitionId; }
    void SetPartitionId(int value);
    int layer() const { return _context.layer; }
    FShader* shader() const { return _context.shader; }
    FFacetType facetType() const { return _context.facetType; }
    FFacetRenderLayer* renderLayer() const { return _renderLayer; }
    bool IsPartitionRebuilding() const;
    bool hasInited() const { return _hasInited; }

    // Reserves this node's facets in its layer (only while its context rebuilds).
    void UpdateFacets();
    // Reports its facets changed, so that its context rebuilds in the next pass.
    void Rebuild();

    void HandleAddedToStage() override;
    void HandleRemovedFromStage() override;

    FFacetNode* previousFacet = nullptr; // links of the partition's node list
    FFacetNode* nextFacet = nullptr;

protected:
    void ReportFacetsChanged(int partition);

    int _partitionId = 0;
    FFacetRenderContext _context;
    int _firstFacetIndex = -1;
    int _facetCount = 0;
    FFacetRenderLayer* _renderLayer = nullptr; // owned by the partition; valid while on stage
    bool _hasInited = false;
};

// A facet node that shows an atlas element (the base of sprites and labels). Changing to an element of another
// atlas moves the node to that atlas's context: both contexts rebuild.
class FFacetElementNode : public FFacetNode {
public:
    using FFacetNode::Init;
    void Init(int partitionId, const FFacetRenderContext& context, FAtlasElement* element, int facetCount);
    FAtlasElement* element() const { return _element; }
    void SetElement(FAtlasElement* value);
    // Through the framework's atlas manager; an unknown name leaves the element as it is and returns false.
    bool SetElementByName(const std::string& name);

protected:
    virtual void HandleElementChanged() {}

    FAtlasElement* _element = nullptr; // owned by its atlas
};
