/*
 * Turns a run of numbers into stroked geometry. The constructor builds the axes once, while each
 * SetData drops the former curve and strokes a new one from the tail of the values. Points are in
 * the node's own coordinates, with the origin in the middle of the box.
 */
#include "app/devviews/DevViewGraph.h"

#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FPath.h"
#include "framework/FSolidBrush.h"

#include <algorithm>

DevViewGraph::DevViewGraph(int partition, float graphWidth, float graphHeight)
    : partitionId(partition), width(graphWidth), height(graphHeight) {
    FPath path(false);
    path.AddPoint({-width / 2.0f, height / 2.0f});
    path.AddPoint({-width / 2.0f, -height / 2.0f});
    path.AddPoint({width / 2.0f, -height / 2.0f});
    std::shared_ptr<FGeo> geo =
        path.Stroke(FSolidBrush(2.0f, -1.0f, -1.0f), FStrokePosition::OUTER, true, 0.0f, std::nullopt, true);
    if (geo) {
        geo->Build();
        axes = std::make_unique<FGeoSprite>(std::move(geo), partitionId, 0);
        axes->SetColor(Color32(0, 0, 255, 255));
        AddChild(axes.get());
    }
}

DevViewGraph::~DevViewGraph() {
    // The sprites are detached first, since the unique_ptr members are destroyed before the base
    // container's destructor runs.
    RemoveAllChildren();
}

void DevViewGraph::Clear() {
    if (sprite) {
        sprite->RemoveFromContainer();
        sprite.reset();
    }
    points.clear();
}

void DevViewGraph::SetData(const std::vector<float>& values, int maxPoints, float min, float max) {
    Clear();
    const int end = static_cast<int>(values.size());
    const int a = std::max(0, end - maxPoints);
    // One point makes no line, and a maxPoints of 1 would divide by zero in the x step below.
    if (end - a < 2 || maxPoints < 2) {
        return;
    }
    const auto first = values.begin() + a;
    if (min == -1.0f) {
        min = *std::min_element(first, values.end());
    }
    if (max == -1.0f) {
        max = *std::max_element(first, values.end());
    }
    FPath path(false);
    for (int k = a; k < end; ++k) {
        const float b = static_cast<float>(k - a);
        const float v = min < max
                            ? std::clamp((values[static_cast<std::size_t>(k)] - min) / (max - min) - 0.5f, -0.5f, 0.5f)
                            : 0.0f;
        // In a 100 x 100 box with maxPoints 5 and bounds 0 to 10, a second value of 10 gives v =
        // 0.5 and lands at x = 25 - 50 = -25, y = 50. With only three values the curve ends at x =
        // 0.
        const Vector2 point(width / static_cast<float>(maxPoints - 1) * b - width / 2.0f, v * height);
        path.AddPoint(point);
        points.push_back(point);
    }
    std::shared_ptr<FGeo> geo =
        path.Stroke(FSolidBrush(2.0f, -1.0f, -1.0f), FStrokePosition::CENTER, true, 0.0f, std::nullopt, true);
    if (!geo) {
        return;
    }
    geo->Build();
    sprite = std::make_unique<FGeoSprite>(std::move(geo), partitionId, 0);
    sprite->SetColor(Color32(255, 0, 0, 255));
    AddChild(sprite.get());
}
