/*
 * Draws developer shapes and texts as child nodes keyed by number. A shape setter builds a path
 * and turns it into a mesh, then the SetMarker overloads wrap the mesh in a sprite, tint it and
 * hand it on as a plain node; a text joins the same chain as a label. The last overload picks the
 * id, removes the old holder, places the node and stores it. The map owns the nodes while the
 * container gets raw pointers, so a node has to leave the container before its map entry goes.
 */
#include "cityview/DebugView.h"

#include "base/Constants.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FPath.h"
#include "framework/FSolidBrush.h"
#include "framework/text/FLabel.h"
#include "framework/text/Font.h"
#include "framework/text/FontDatabase.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"

#include <cmath>

DebugView::DebugView(int partition) : partitionId(partition) {}

DebugView::~DebugView() {
    RemoveAllMarkers();
}

int DebugView::SetSquare(Vector2 position, float size, Color32 color, int id) {
    return SetRectangle(position, size, size, color, id);
}

int DebugView::SetCircle(Vector2 position, float radius, Color32 color, int id) {
    const int n = std::max(3, Constants::CIRCLE_RESOLUTION);
    FPath path(true);
    for (int i = 0; i < n; ++i) {
        // The points run counter-clockwise from the positive x axis around the origin, and the
        // marker's position moves the ring into place. With n = 4 and i = 1 the angle is a quarter
        // turn, giving (0, radius).
        const float a = 2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(n);
        path.AddPoint(Vector2(std::cos(a), std::sin(a)) * radius);
    }
    return SetMarker(
        path.Stroke(FSolidBrush(1.0f, -1.0f, -1.0f), FStrokePosition::CENTER, true, 0.0f, std::nullopt, true), position,
        color, id);
}

int DebugView::SetRectangle(Vector2 position, float width, float height, Color32 color, int id) {
    const float w = width / 2.0f;
    const float h = height / 2.0f;
    FPath path(true);
    path.AddPoint({-w, -h});
    path.AddPoint({-w, h});
    path.AddPoint({w, h});
    path.AddPoint({w, -h});
    return SetMarker(path.Fill(FFillType::TriangleFan, std::nullopt, false), position, color, id);
}

int DebugView::SetLine(Vector2 start, Vector2 end, Color32 color, int id) {
    FPath path(false);
    path.AddPoint(start);
    path.AddPoint(end);
    // The end points are already in the view's own coordinates, so the marker stays at zero;
    // passing start as the position would add it twice.
    return SetMarker(
        path.Stroke(FSolidBrush(3.0f, -1.0f, -1.0f), FStrokePosition::CENTER, true, 0.0f, std::nullopt, false),
        Vector2(), color, id);
}

int DebugView::SetRect(const Rect& r, Color32 color, int id) {
    FPath path(true);
    path.AddPoint({r.xMin(), r.yMin()});
    path.AddPoint({r.xMax(), r.yMin()});
    path.AddPoint({r.xMax(), r.yMax()});
    path.AddPoint({r.xMin(), r.yMax()});
    return SetMarker(
        path.Stroke(FSolidBrush(3.0f, -1.0f, -1.0f), FStrokePosition::INNER, true, 0.0f, std::nullopt, true), Vector2(),
        color, id);
}

int DebugView::SetText(Vector2 position, const std::string& text, Color32 color, int id) {
    const std::shared_ptr<const Locale>& locale = LocaleDatabase::Instance().FallbackLocale();
    // Leaves before SetMarker, so an id below 1 comes back unchanged, no number is used up and a
    // marker already under the id stays.
    if (!locale || !FontDatabase::Helvetica18) {
        return id; // no fonts loaded (a headless tool): nothing to draw the text with
    }
    FFont* font = FontDatabase::Helvetica18->GetFFont(*locale);
    if (!font) {
        return id;
    }
    auto label = std::make_unique<FLabel>(font, text, locale->TextDirection(), partitionId, 0);
    label->SetScale(0.5f);
    label->SetAnchor(0.0f, 1.0f);
    return SetMarker(std::move(label), position, color, id);
}

int DebugView::SetMarker(std::shared_ptr<FGeo> mesh, Vector2 position, Color32 color, int id) {
    if (!mesh) {
        return id;
    }
    mesh->Build();
    auto sprite = std::make_unique<FGeoSprite>(std::move(mesh), partitionId, 0);
    sprite->SetColor(color);
    return SetMarker(std::move(sprite), position, id);
}

int DebugView::SetMarker(std::unique_ptr<FLabel> label, Vector2 position, Color32 color, int id) {
    label->SetColor(color);
    return SetMarker(std::unique_ptr<FNode>(std::move(label)), position, id);
}

int DebugView::SetMarker(std::unique_ptr<FNode> node, Vector2 position, int id) {
    if (id < 1) {
        id = nextId++;
    }
    // Has to come before the map assignment: overwriting the entry would destroy the old node
    // while the container still lists it.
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
    // Detaching comes first because clearing the map destroys the nodes. The next free number is
    // not reset, so ids handed out earlier are not dealt again.
    RemoveAllChildren();
    markers.clear();
}

const FNode* DebugView::Marker(int id) const {
    auto it = markers.find(id);
    return it == markers.end() ? nullptr : it->second.get();
}
