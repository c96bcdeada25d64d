#pragma once
// One obstacle of a city (a river, a lake, the sea, an island) at run time: its outline as edges and how it is
// shown. Crossing questions are answered by the city's obstacle hull, not here. Visual obstacles of a playing
// city draw their body and edge meshes on the city's obstacle layer, in the theme's water colours.

#include "content/CircadianColor.h"
#include "framework/FContainer.h"
#include "math/LineSegment.h"

#include <memory>
#include <optional>
#include <vector>

class City;
class FGeo;
class FGeoSprite;
class ObstacleDefinition;
class Theme;

// The fill of an obstacle: the theme's water colour, the background colour for an island, or its own colour.
class ObstacleBodySprite : public FContainer {
public:
    ObstacleBodySprite(const City& city, std::shared_ptr<FGeo> geo, bool isInverted,
                       std::optional<CircadianColor> overrideColor, bool isEdgeColored);
    ~ObstacleBodySprite() override;
    FGeoSprite& Sprite() const { return *sprite; }
    void HandleThemeChanged(const Theme* theme, bool isInverted);
    static Color32 ColorFor(const Theme* theme, bool isInverted, const std::optional<CircadianColor>& overrideColor);

private:
    std::unique_ptr<FGeoSprite> sprite;
    std::optional<CircadianColor> overrideColor;
};

// The outline of an obstacle: the theme's water outline colour unless it has its own.
class ObstacleEdgeSprite : public FContainer {
public:
    ObstacleEdgeSprite(const City& city, std::shared_ptr<FGeo> geo, std::optional<CircadianColor> overrideColor);
    ~ObstacleEdgeSprite() override;
    FGeoSprite& Sprite() const { return *sprite; }
    void HandleThemeChanged(const Theme* theme);
    static Color32 ColorFor(const Theme* theme, const std::optional<CircadianColor>& overrideColor);

private:
    std::unique_ptr<FGeoSprite> sprite;
    std::optional<CircadianColor> overrideColor;
};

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
    ~Obstacle();
    Obstacle(const Obstacle&) = delete;
    Obstacle& operator=(const Obstacle&) = delete;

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
    // 0..255, on both sprites.
    void SetAlpha(int value);
    bool Contains(Vector2) const { return false; }
    // The sprites take the city's theme again (the profile's night mode may have changed).
    void HandleThemeChanged();
    // Detaches the sprites.
    void Release();

    ObstacleBodySprite* BodySprite() const { return bodySprite.get(); }
    ObstacleEdgeSprite* EdgeSprite() const { return edgeSprite.get(); }

private:
    City* city; // owns the obstacle
    ObstacleFootprint footprint;
    bool isInverted;
    bool isDecoration;
    bool isTransitional;
    bool hasSprites;
    bool isVisible = false;
    int alpha = 255;
    std::unique_ptr<ObstacleBodySprite> bodySprite;
    std::unique_ptr<ObstacleEdgeSprite> edgeSprite;
};
