/*
 * Keeps a facet node's registration with the renderer in step with its stage, partition and render
 * context. While on stage an initialised node is registered under its partition, and each change
 * is reported to the stage by partition and context. Init only stores values, so it has to come
 * before the node enters the stage, or the node is not registered there. The element node adds the
 * case where a new element brings another atlas and so another context.
 */
#include "framework/FFacetNode.h"

#include "framework/FAtlasManager.h"
#include "framework/FRenderer.h"
#include "framework/FStage.h"

FFacetNode::~FFacetNode() {
    // Here, not in the node's destructor, so that leaving the stage still deregisters this node.
    if (_container) {
        // Virtual calls made from the base destructor would no longer reach this class's
        // HandleRemovedFromStage.
        RemoveFromContainer();
    }
}

void FFacetNode::Init(int partitionId, const FFacetRenderContext& context, int facetCount) {
    _partitionId = partitionId;
    _context = context;
    _facetCount = facetCount;
    _hasInited = true;
}

void FFacetNode::SetPartitionId(int value) {
    if (value == _partitionId) {
        return;
    }
    // Off stage there is no registration to move.
    if (!_isOnStage || !_stage) {
        _partitionId = value;
        return;
    }
    // The order matters: the old partition is reported and left while `_partitionId` still names
    // it, then the new one is reported and joined.
    ReportFacetsChanged(_partitionId);
    _stage->renderer().DeregisterNode(this, _partitionId);
    _partitionId = value;
    ReportFacetsChanged(_partitionId);
    _stage->renderer().RegisterNode(this, _partitionId);
}

bool FFacetNode::IsPartitionRebuilding() const {
    return _stage && _stage->renderer().IsPartitionRebuilding(_partitionId, _context);
}

void FFacetNode::UpdateFacets() {
    if (!_hasInited || !_stage) {
        return;
    }
    // The layer and the first index are outputs; the remaining arguments say which context needs
    // how many facets.
    _stage->renderer().GetFacetRenderLayer(_renderLayer, _firstFacetIndex, _partitionId, _context, _facetCount);
}

void FFacetNode::Rebuild() {
    if (_isOnStage && _stage) {
        ReportFacetsChanged(_partitionId);
    }
}

void FFacetNode::ReportFacetsChanged(int partition) {
    _stage->HandleFacetsChanged(partition, _context);
}

void FFacetNode::HandleAddedToStage() {
    if (_isOnStage) {
        return;
    }
    FNode::HandleAddedToStage();
    if (_stage && _hasInited) {
        ReportFacetsChanged(_partitionId);
        _stage->renderer().RegisterNode(this, _partitionId);
    }
}

void FFacetNode::HandleRemovedFromStage() {
    if (!_isOnStage) {
        return;
    }
    FNode::HandleRemovedFromStage();
    if (_stage && _hasInited) {
        ReportFacetsChanged(_partitionId);
        _stage->renderer().DeregisterNode(this, _partitionId);
    }
    // Back to the unassigned state, since the layer pointer is valid only while on stage.
    _renderLayer = nullptr;
    _firstFacetIndex = -1;
}

void FFacetElementNode::Init(int partitionId, const FFacetRenderContext& context, FAtlasElement* element,
                             int facetCount) {
    // Stored before the base Init, so the change handler below finds both the element and the
    // context in place.
    _element = element;
    FFacetNode::Init(partitionId, context, facetCount);
    HandleElementChanged();
}

void FFacetElementNode::SetElement(FAtlasElement* value) {
    if (value == _element) {
        return;
    }
    _element = value;
    FAtlas* atlas = value ? value->atlas : nullptr;
    // Within one atlas the context stays the same and only the handler runs. A null element counts
    // as a null atlas.
    if (atlas != _context.atlas) {
        const bool onStage = _isOnStage && _stage && _hasInited;
        if (onStage) {
            // The report reads `_context`, so this call names the old atlas's context and the one
            // after the assignment names the new.
            ReportFacetsChanged(_partitionId);
        }
        _context.atlas = atlas;
        if (onStage) {
            ReportFacetsChanged(_partitionId);
        }
    }
    HandleElementChanged();
}

bool FFacetElementNode::SetElementByName(const std::string& name) {
    FAtlasElement* e = FAtlasManager::Instance().GetElementWithName(name);
    if (!e) {
        return false;
    }
    SetElement(e);
    return true;
}
