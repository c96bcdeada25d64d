#include "simulation/Obstacle.h"

#include "content/ObstacleDefinition.h"
#include "geometry/FPath.h"
#include "math/PlaneGeometry.h"
#include "simulation/City.h"

#include <algorithm>

namespace {
std::vector<Vector2> PathPoints(const ObstacleDefinition& definition) {
    return definition.Path() ? definition.Path()->Points() : std::vector<Vector2>{};
}
} // namespace

ObstacleFootprint::ObstacleFootprint(const std::vector<Vector2>& points) {
    std::size_t n = points.size();
    if (n < 2) {
        return;
    }
    edges.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        edges.emplace_back(points[i], points[(i + 1) % n]);
    }
}

Vector2 ObstacleFootprint::GetCorner(int index) const {
    return edges.at(static_cast<std::size_t>(index == EdgeCount() ? 0 : index)).Start();
}

std::optional<std::vector<float>> ObstacleFootprint::GetLineSegmentIntersections(const LineSegment& line,
                                                                                 bool reverse) const {
    std::vector<float> parameters;
    for (const LineSegment& edge : edges) {
        Vector2 point;
        if (Geometry::TryLineSegmentIntersection(edge, line, point, false)) {
            float t = line.GetParametricCoordinate(point);
            if (std::find(parameters.begin(), parameters.end(), t) == parameters.end()) {
                parameters.push_back(t);
            }
        }
    }
    if (parameters.empty()) {
        return std::nullopt;
    }
    std::sort(parameters.begin(), parameters.end());
    if (reverse) {
        std::reverse(parameters.begin(), parameters.end());
    }
    return parameters;
}

Obstacle::Obstacle(City& owner, const ObstacleDefinition& definition)
    : city(&owner), footprint(PathPoints(definition)), isInverted(definition.IsInverted()),
      isDecoration(definition.IsDecoration()), isTransitional(definition.IsTransitional()),
      hasSprites(!owner.IsPreview() && definition.IsVisual()), isVisible(hasSprites), alpha(definition.Alpha()) {}

void Obstacle::SetIsVisible(bool value) {
    if (!hasSprites || value == isVisible) {
        return;
    }
    isVisible = value;
}
