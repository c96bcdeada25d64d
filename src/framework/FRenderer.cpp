/*
 * Batches facets into shared layers per partition and gives the layers consecutive draw depths. A
 * pass is driven by the contexts marked through Rebuild: StartRender empties their live layers and
 * flags their nodes for redraw, GetFacetRenderLayer hands layers out, AllocateFacets runs over
 * those handed out, and EndRender makes them live and forgets the marks. Layers move between the
 * live, previous, new and cached lists as bare pointers, while allLayers owns them. FRenderer
 * finds a partition by id and walks the partitions in the order they were added.
 */
#include "framework/FRenderer.h"

#include "base/Debug.h"
#include "framework/FFacetNode.h"
#include "framework/FFacetRenderLayer.h"
#include "framework/FStage.h"

#include <algorithm>

FRenderPartition::FRenderPartition(FRenderer& owner, int partitionId, std::string partitionName, bool dynamic)
    : renderer(owner), id(partitionId), name(std::move(partitionName)), dynamicFlag(dynamic) {}

FRenderPartition::~FRenderPartition() {
    // Nodes still registered forget this partition's links.
    for (FFacetNode* n = firstNode; n;) {
        // Read before the links are cleared, or the walk would end at the first node.
        FFacetNode* next = n->nextFacet;
        n->previousFacet = nullptr;
        n->nextFacet = nullptr;
        n = next;
    }
}

FStage& FRenderPartition::Stage() const {
    return renderer.stage();
}

// A context is listed once however often it is marked; the mark lasts until EndRender.
void FRenderPartition::Rebuild(const FFacetRenderContext& context) {
    if (!IsRebuildingContext(context)) {
        rebuildingContexts.push_back(context);
    }
}

bool FRenderPartition::IsRebuildingContext(const FFacetRenderContext& context) const {
    return std::find(rebuildingContexts.begin(), rebuildingContexts.end(), context) != rebuildingContexts.end();
}

// Appends at the tail of a list whose links live in the nodes themselves. A node can therefore be
// in one partition's list at a time, and must be deregistered before it is registered again.
void FRenderPartition::RegisterNode(FFacetNode* node) {
    node->previousFacet = lastNode;
    node->nextFacet = nullptr;
    if (lastNode) {
        lastNode->nextFacet = node;
    } else {
        firstNode = node;
    }
    lastNode = node;
}

// Joins the neighbours and moves the list's ends where the node was one. Because the ends are
// compared with the node first, one that is not in the list and has null links passes through
// without changing anything.
void FRenderPartition::DeregisterNode(FFacetNode* node) {
    if (node->previousFacet) {
        node->previousFacet->nextFacet = node->nextFacet;
    } else if (firstNode == node) {
        firstNode = node->nextFacet;
    }
    if (node->nextFacet) {
        node->nextFacet->previousFacet = node->previousFacet;
    } else if (lastNode == node) {
        lastNode = node->previousFacet;
    }
    node->previousFacet = nullptr;
    node->nextFacet = nullptr;
}

void FRenderPartition::StartRender() {
    if (rebuildingContexts.empty()) {
        return;
    }
    // Erasing slides the next layer into slot i, so i advances only past layers that stay. With A,
    // B, C live and A and B marked, i stays 0 for two rounds and then passes C.
    for (std::size_t i = 0; i < liveLayers.size();) {
        FFacetRenderLayer* layer = liveLayers[i];
        if (IsRebuildingContext(layer->Context())) {
            layer->FreeFacets();
            liveLayers.erase(liveLayers.begin() + static_cast<std::ptrdiff_t>(i));
            previousLiveLayers.push_back(layer);
        } else {
            ++i;
        }
    }
    // Nodes that did not change themselves must draw again too, since the facets of the whole
    // context were just freed.
    for (FFacetNode* n = firstNode; n; n = n->nextFacet) {
        if (!n->NeedsRedraw() && IsRebuildingContext(n->context())) {
            n->SetNeedsRedraw(true);
        }
    }
}

// Nodes of one context share a layer of this pass while it can fit their facets; when it cannot, a
// further layer of the same context is opened, so a context may spread over several. Without a
// layer factory for the facet type the result is false, with a null layer and index -1.
bool FRenderPartition::GetFacetRenderLayer(FFacetRenderLayer*& renderLayer, int& firstFacetIndex,
                                           const FFacetRenderContext& context, int facetCount) {
    renderLayer = nullptr;
    firstFacetIndex = -1;
    for (FFacetRenderLayer* layer : newLayers) {
        if (layer->Context() == context && layer->CanFitFacets(facetCount)) {
            renderLayer = layer;
            break;
        }
    }
    if (!renderLayer) {
        renderLayer = CreateFacetRenderLayer(context);
        if (!renderLayer) {
            return false;
        }
        renderLayer->Open();
    }
    firstFacetIndex = renderLayer->GetNextFacetIndex(facetCount);
    return true;
}

// Tries the cheapest source first. A layer emptied in this pass is still in the world and is just
// moved over; a cached one was taken out by EndRender and must be added again; failing both, the
// facet type's factory makes one.
FFacetRenderLayer* FRenderPartition::CreateFacetRenderLayer(const FFacetRenderContext& context) {
    for (auto it = previousLiveLayers.begin(); it != previousLiveLayers.end(); ++it) {
        if ((*it)->Context() == context) {
            FFacetRenderLayer* layer = *it;
            previousLiveLayers.erase(it);
            newLayers.push_back(layer);
            return layer;
        }
    }
    for (auto it = cachedLayers.begin(); it != cachedLayers.end(); ++it) {
        if ((*it)->Context() == context) {
            FFacetRenderLayer* layer = *it;
            cachedLayers.erase(it);
            layer->AddToWorld();
            newLayers.push_back(layer);
            return layer;
        }
    }
    FFacetType::LayerFactory factory = context.facetType.createRenderLayer();
    if (!factory) {
        return nullptr;
    }
    std::unique_ptr<FFacetRenderLayer> created = factory(*this, context, dynamicFlag);
    // Taken before the move below, after which created is null.
    FFacetRenderLayer* layer = created.get();
    allLayers.push_back(std::move(created));
    newLayers.push_back(layer);
    layer->AddToWorld();
    return layer;
}

void FRenderPartition::AllocateFacets() {
    for (FFacetRenderLayer* layer : newLayers) {
        layer->AllocateFacets();
    }
}

void FRenderPartition::EndRender() {
    if (rebuildingContexts.empty()) {
        return;
    }
    // What remains here was emptied and not claimed again. It leaves the world but stays owned,
    // ready for a later pass of the same context.
    for (FFacetRenderLayer* layer : previousLiveLayers) {
        layer->RemoveFromWorld();
        cachedLayers.push_back(layer);
    }
    previousLiveLayers.clear();
    // Appended behind the live layers that were not rebuilt, so a rebuilt context moves to the
    // back of the numbering: with A and B live, rebuilding A gives B, A.
    for (FFacetRenderLayer* layer : newLayers) {
        layer->Close();
        liveLayers.push_back(layer);
    }
    newLayers.clear();
    rebuildingContexts.clear();
}

// Searches from the back, so a layer lands after those of equal sort order. For orders 5, 3, 3, 1
// a new 3 gets position 3; if the two 3s have batch keys 7 and 9 and the new one has key 7, it
// moves to position 2, right behind its match.
bool FRenderPartition::AddLooseLayer(FRenderableLayerInterface* layer) {
    std::size_t position = looseLayers.size();
    while (position > 0 && looseLayers[position - 1]->SortOrder() < layer->SortOrder()) {
        --position;
    }
    // Among its equals (whose order is only the order they came in) it goes after the last one of its key.
    if (const std::uint32_t key = layer->BatchKey(); key != 0) {
        for (std::size_t i = position; i > 0 && looseLayers[i - 1]->SortOrder() == layer->SortOrder(); --i) {
            if (looseLayers[i - 1]->BatchKey() == key) {
                position = i;
                break;
            }
        }
    }
    looseLayers.insert(looseLayers.begin() + static_cast<std::ptrdiff_t>(position), layer);
    return true;
}

// A layer that is not in the list is no error.
bool FRenderPartition::RemoveLooseLayer(FRenderableLayerInterface* layer) {
    auto it = std::find(looseLayers.begin(), looseLayers.end(), layer);
    if (it != looseLayers.end()) {
        looseLayers.erase(it);
    }
    return true;
}

// From depth 10, two live and three loose layers get 10 to 14, and 5 is returned.
int FRenderPartition::Update(int depth) {
    int count = 0;
    for (FFacetRenderLayer* layer : liveLayers) {
        layer->Update(*this, depth + count);
        ++count;
    }
    for (FRenderableLayerInterface* layer : looseLayers) {
        layer->Update(*this, depth + count);
        ++count;
    }
    return count;
}

// The loose layers, the registered nodes and the marked contexts are left as they are.
void FRenderPartition::Clear() {
    for (auto& layer : allLayers) {
        layer->Destroy();
    }
    // Layers in the pass's new list are among them: drop those pointers too.
    newLayers.clear();
    liveLayers.clear();
    previousLiveLayers.clear();
    cachedLayers.clear();
    allLayers.clear();
}

void FRenderPartition::SetMaskUse(int layer, MaskUse use) {
    if (layer >= 0 && layer < static_cast<int>(maskUses.size())) {
        // Mark cannot be set for a partition's layer; it is stored as None.
        maskUses[static_cast<std::size_t>(layer)] = use == MaskUse::Mark ? MaskUse::None : use;
    }
}

MaskUse FRenderPartition::MaskUseFor(int layer) const {
    return layer >= 0 && layer < static_cast<int>(maskUses.size()) ? maskUses[static_cast<std::size_t>(layer)]
                                                                   : MaskUse::None;
}

int FRenderer::AddPartition(const std::string& partitionName, bool isDynamic, int id) {
    if (id == -1) {
        id = nextPartitionId;
    }
    if (id < 0 || (!partitions.empty() && partitions.back()->Id() >= id)) {
        Veldra::Debug::Assert(false, "FRenderer: partition '{0}' refused: id {1} does not increase.", partitionName,
                              id);
        return -1;
    }
    nextPartitionId = id + 1;
    partitions.push_back(std::make_unique<FRenderPartition>(*this, id, partitionName, isDynamic));
    // Maps ids to positions, with -1 for ids skipped. Adding id 0 and then 5 gives 0, -1, -1, -1,
    // -1, 1, and the next automatic id is 6.
    while (static_cast<int>(partitionIndex.size()) <= id) {
        partitionIndex.push_back(-1);
    }
    partitionIndex[static_cast<std::size_t>(id)] = static_cast<int>(partitions.size() - 1);
    return id;
}

FRenderPartition* FRenderer::Partition(int partitionId) const {
    // The range tests must come first, as they guard the lookup in the last one.
    if (partitionId < 0 || partitionId >= static_cast<int>(partitionIndex.size()) ||
        partitionIndex[static_cast<std::size_t>(partitionId)] < 0) {
        Veldra::Debug::Assert(false, "FRenderer: no partition {0} in stage '{1}'.", partitionId, ownerStage.name());
        return nullptr;
    }
    return partitions[static_cast<std::size_t>(partitionIndex[static_cast<std::size_t>(partitionId)])].get();
}

// With an unknown id this does nothing beyond the assertion in Partition; the other forwarding
// methods rely on the same null check.
void FRenderer::RebuildPartition(int partitionId, const FFacetRenderContext& context) {
    if (FRenderPartition* p = Partition(partitionId)) {
        p->Rebuild(context);
    }
}

bool FRenderer::IsPartitionRebuilding(int partitionId, const FFacetRenderContext& context) const {
    FRenderPartition* p = Partition(partitionId);
    return p && p->IsRebuildingContext(context);
}

void FRenderer::RegisterNode(FFacetNode* node, int partitionId) {
    if (FRenderPartition* p = Partition(partitionId)) {
        p->RegisterNode(node);
    }
}

void FRenderer::DeregisterNode(FFacetNode* node, int partitionId) {
    if (FRenderPartition* p = Partition(partitionId)) {
        p->DeregisterNode(node);
    }
}

// Must precede the requests for layers, because it frees the facets of the marked contexts. A
// partition without marks returns at once.
void FRenderer::StartRender() {
    for (auto& p : partitions) {
        p->StartRender();
    }
}

void FRenderer::AllocateFacets() {
    for (auto& p : partitions) {
        p->AllocateFacets();
    }
}

void FRenderer::EndRender() {
    for (auto& p : partitions) {
        p->EndRender();
    }
}

bool FRenderer::GetFacetRenderLayer(FFacetRenderLayer*& renderLayer, int& firstFacetIndex, int partitionId,
                                    const FFacetRenderContext& context, int facetCount) {
    // Reset here as well, so that an unknown partition also leaves null and -1 behind.
    renderLayer = nullptr;
    firstFacetIndex = -1;
    FRenderPartition* p = Partition(partitionId);
    return p && p->GetFacetRenderLayer(renderLayer, firstFacetIndex, context, facetCount);
}

bool FRenderer::AddRenderableLayer(int partitionId, FRenderableLayerInterface* renderLayer) {
    if (FRenderPartition* p = Partition(partitionId)) {
        p->AddLooseLayer(renderLayer);
    }
    return true;
}

bool FRenderer::RemoveRenderableLayer(int partitionId, FRenderableLayerInterface* renderLayer) {
    if (FRenderPartition* p = Partition(partitionId)) {
        p->RemoveLooseLayer(renderLayer);
    }
    return true;
}

// Each partition starts where the one before ended: from 0, partitions of three and two layers
// take 0 to 2 and 3 to 4, and 5 is returned.
int FRenderer::Update(int baseDepth) {
    int depth = baseDepth;
    for (auto& p : partitions) {
        depth += p->Update(depth);
    }
    return depth;
}

void FRenderer::Clear() {
    for (auto& p : partitions) {
        p->Clear();
    }
}
