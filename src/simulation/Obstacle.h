#pragma once
// One obstacle of a city (a river, a lake, the sea, an island) at run time: its outline as edges and how it is
// shown. Crossing questions are answered by the city's obstacle hull, not here. Drawing arrives with the
// renderer: visibility and alpha are kept as plain values.

#include "math/LineSegment.h"

#include <optional>
#include <vector>

class City;
class ObstacleDefinition;

// The closed outline of an obstacle: edge i runs from point i to point i + 1, the last back to point 0.
class ObstacleFootprint {
public:
    explicit ObstacleFootprint(const std::vector<Vector2>& points);

    int EdgeCount() const { return static_cast<int>(edges.size()); }
    const LineSegment& GetEdge(int index) const { return edges.at(static_cast<std::size_t>(index)); }
    // The start of edge `index`; EdgeCount gives the start of edge 0.
    Vector2 GetCorner(int index) const;
    bool Contains(Vector2) const { return false; }
    // Parameters 0..1 along `line` where it meets an edge, without repeats, ascending (descending with
    // `reverse`); nothing when it meets none.
    std::optional<std::vector<float>> GetLineSegmentIntersections(const LineSegment& line, bool reverse) const;

private:
    std::vector<LineSegment> edges;
};

class Obstacle {
public:
    Obstacle(City& city, const ObstacleDefinition& definition);

    const ObstacleFootprint& Footprint() const { return footprint; }
    bool IsInverted() const { return isInverted; }
    void SetIsInverted(bool value) { isInverted = value; }
    bool IsDecoration() const { return isDecoration; }
    void SetIsDecoration(bool value) { isDecoration = value; }
    bool IsTransitional() const { return isTransitional; }
    // Whether it has a body sprite (visual obstacles outside preview cities).
    bool HasSprites() const { return hasSprites; }
    // Attached to the city's obstacle layer; only an obstacle with sprites can be shown.
    bool IsVisible() const { return hasSprites && isVisible; }
    void SetIsVisible(bool value);
    int Alpha() const { return alpha; }
    void SetAlpha(int value) { alpha = value; }
    bool Contains(Vector2) const { return false; }
    void HandleThemeChanged() {}
    void Release() { isVisible = false; }

private:
    [[maybe_unused]] City* city; // owns the obstacle
    ObstacleFootprint footprint;
    bool isInverted;
    bool isDecoration;
    bool isTransitional;
    bool hasSprites;
    bool isVisible;
    int alpha = 255;
};
