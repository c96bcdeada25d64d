#include "cityview/DebugView.h"

#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FPath.h"

DebugView::DebugView(int partition) : partitionId(partition) {}

DebugView::~DebugView() {
    RemoveAllMarkers();
}

int DebugView::SetSquare(Vector2 position, float size, Color32 color, int id) {
    const float h = size / 2.0f;
    FPath path(true);
    path.AddPoint({-h, -h});
    path.AddPoint({-h, h});
    path.AddPoint({h, h});
    path.AddPoint({h, -h});
    std::shared_ptr<FGeo> geo = path.Fill(FFillType::TriangleFan, std::nullopt, false);
    if (!geo) {
        return id;
    }
    geo->Build();
    auto sprite = std::make_unique<FGeoSprite>(std::move(geo), partitionId, 0);
    sprite->SetColor(color);
    return SetMarker(std::move(sprite), position, id);
}

int DebugView::SetMarker(std::unique_ptr<FNode> node, Vector2 position, int id) {
    if (id < 1) {
        id = nextId++;
    }
    RemoveMarker(id);
    node->SetPosition(position);
    AddChild(node.get());
    markers[id] = std::move(node);
    return id;
}

void DebugView::RemoveMarker(int id) {
    auto it = markers.find(id);
    if (it == markers.end()) {
        return;
    }
    if (it->second->container()) {
        it->second->RemoveFromContainer();
    }
    markers.erase(it);
}

void DebugView::RemoveAllMarkers() {
    RemoveAllChildren();
    markers.clear();
}

const FNode* DebugView::Marker(int id) const {
    auto it = markers.find(id);
    return it == markers.end() ? nullptr : it->second.get();
}
