/*
 * Turns an obstacle definition into a geometric footprint and, where it is to be drawn, a body
 * sprite with an optional edge sprite. The footprint is built for every obstacle, drawn or not,
 * and answers where a segment crosses the outline. The sprites put themselves on the city's
 * obstacle layer when made; Obstacle owns them, and its visibility flag tracks whether they are on
 * that layer. Colours are resolved once when a sprite is made and again in HandleThemeChanged.
 */
#include "simulation/Obstacle.h"

#include "cityview/CityLayer.h"
#include "content/CityDefinition.h"
#include "content/ObstacleDefinition.h"
#include "content/Theme.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FPath.h"
#include "framework/FShader.h"
#include "framework/Scene.h"
#include "math/PlaneGeometry.h"
#include "simulation/City.h"

#include <algorithm>

namespace {
// A definition without a path gives no points, and so a footprint without edges.
std::vector<Vector2> PathPoints(const ObstacleDefinition& definition) {
    return definition.Path() ? definition.Path()->Points() : std::vector<Vector2>{};
}

// Obstacles of a city drawn on engine layer 1 sit under a mask.
std::unique_ptr<FGeoSprite> MakeSprite(const City& city, std::shared_ptr<FGeo> geo, bool ownPartition) {
    const Scene* scene = Scene::Current();
    // Without a current scene the sprite is made with partition -1.
    int partition = -1;
    if (scene) {
        partition = ownPartition ? scene->CustomObstacleEdgePartitionId() : scene->ObstaclePartitionId();
    }
    return std::make_unique<FGeoSprite>(std::move(geo), partition, city.Layer(),
                                        city.Layer() == 1 ? FShader::AlphaFringeMasked : nullptr);
}

} // namespace

ObstacleBodySprite::ObstacleBodySprite(const City& city, std::shared_ptr<FGeo> geo, bool isInverted,
                                       std::optional<CircadianColor> color, bool isEdgeColored)
    : sprite(MakeSprite(city, std::move(geo), isEdgeColored)), overrideColor(std::move(color)) {
    sprite->SetColor(ColorFor(city.Definition().GetTheme(), isInverted, overrideColor));
    AddChild(sprite.get());
    city.GetCityLayer().ObstacleLayer().AddChild(this);
}

// Detaches both ways before the members go: the containers were handed bare pointers, which would
// otherwise outlast this object and its sprite.
ObstacleBodySprite::~ObstacleBodySprite() {
    RemoveFromContainer();
    RemoveAllChildren();
}

// The first match wins: the override colour, white without a theme, the background colour for an
// inverted body, then the water's inner colour. An override therefore ignores both theme and
// inversion.
Color32 ObstacleBodySprite::ColorFor(const Theme* theme, bool isInverted,
                                     const std::optional<CircadianColor>& overrideColor) {
    if (overrideColor) {
        return overrideColor->Resolve();
    }
    if (!theme) {
        return Color32(255, 255, 255, 255);
    }
    return isInverted ? theme->BackgroundColor().Resolve() : theme->WaterColor().InternalColor().Resolve();
}

void ObstacleBodySprite::HandleThemeChanged(const Theme* theme, bool isInverted) {
    sprite->SetColor(ColorFor(theme, isInverted, overrideColor));
}

ObstacleEdgeSprite::ObstacleEdgeSprite(const City& city, std::shared_ptr<FGeo> geo, std::optional<CircadianColor> color)
    : sprite(MakeSprite(city, std::move(geo), color.has_value())), overrideColor(std::move(color)) {
    sprite->SetColor(ColorFor(city.Definition().GetTheme(), overrideColor));
    AddChild(sprite.get());
    city.GetCityLayer().ObstacleLayer().AddChild(this);
}

ObstacleEdgeSprite::~ObstacleEdgeSprite() {
    RemoveFromContainer();
    RemoveAllChildren();
}

Color32 ObstacleEdgeSprite::ColorFor(const Theme* theme, const std::optional<CircadianColor>& overrideColor) {
    if (overrideColor) {
        return overrideColor->Resolve();
    }
    if (!theme) {
        return Color32(255, 255, 255, 255);
    }
    const Theme::OutlinedColor& water = theme->WaterColor();
    // A theme may give its water no outline colour; the edge then takes the same colour as a body
    // that is not inverted.
    return water.OutlineColor() ? water.OutlineColor()->Resolve() : water.InternalColor().Resolve();
}

void ObstacleEdgeSprite::HandleThemeChanged(const Theme* theme) {
    sprite->SetColor(ColorFor(theme, overrideColor));
}

// Joins each point to the next and the last back to the first: four points give edges 0-1, 1-2,
// 2-3 and 3-0. Callers must not repeat the first point at the end, or the closing edge has no
// length. Fewer than two points leave the footprint empty.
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
    // An index equal to the edge count wraps to corner 0, so a walk round the outline can close
    // itself. Any other index out of range throws, as does every index on an empty footprint.
    return edges.at(static_cast<std::size_t>(index == EdgeCount() ? 0 : index)).Start();
}

std::optional<std::vector<float>> ObstacleFootprint::GetLineSegmentIntersections(const LineSegment& line,
                                                                                 bool reverse) const {
    std::vector<float> parameters;
    for (const LineSegment& edge : edges) {
        Vector2 point;
        if (Geometry::TryLineSegmentIntersection(edge, line, point, false)) {
            float t = line.GetParametricCoordinate(point);
            // A line through a corner can meet both edges that share it, so an equal parameter is
            // kept once. The comparison is exact: values that differ by rounding both stay. Hits
            // at 0.75, 0.25 and 0.25 return as 0.25, 0.75, or the other way round with `reverse`.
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
      isDecoration(definition.IsDecoration()), isTransitional(definition.IsTransitional()), hasSprites(false) {
    // The body geometry decides whether anything is drawn: without it an edge geometry is not used
    // either, and the obstacle stays without sprites.
    if (!owner.IsPreview() && definition.IsVisual()) {
        if (std::shared_ptr<FGeo> body = definition.BodyGeo()) {
            std::shared_ptr<FGeo> edge = definition.EdgeGeo();
            std::optional<CircadianColor> fill;
            if (definition.HasOverrideColor()) {
                fill = definition.OverrideColor();
            }
            std::optional<CircadianColor> outline;
            if (definition.HasOverrideOutline()) {
                outline = definition.OverrideOutlineColor();
            }
            // The body goes to the custom edge partition only when there is an edge with its own
            // outline colour, the same condition that puts the edge there. This way the pair
            // shares one partition.
            bodySprite = std::make_unique<ObstacleBodySprite>(owner, std::move(body), isInverted, fill,
                                                              edge && outline.has_value());
            if (edge) {
                edgeSprite = std::make_unique<ObstacleEdgeSprite>(owner, std::move(edge), outline);
            }
            hasSprites = true;
            isVisible = true;
        }
    }
    // Comes after the sprites are made, since it passes the value on to them.
    SetAlpha(definition.Alpha());
}

Obstacle::~Obstacle() = default;

void Obstacle::SetIsVisible(bool value) {
    // An obstacle without sprites stays invisible whatever is asked. Returning on an unchanged
    // value avoids adding sprites again that are already on the layer.
    if (!hasSprites || value == isVisible) {
        return;
    }
    isVisible = value;
    FContainer& layer = city->GetCityLayer().ObstacleLayer();
    // Body before edge, the order in which the constructor put them on the layer.
    for (FContainer* sprite :
         {static_cast<FContainer*>(bodySprite.get()), static_cast<FContainer*>(edgeSprite.get())}) {
        if (!sprite) {
            continue;
        }
        if (value) {
            layer.AddChild(sprite);
        } else {
            sprite->RemoveFromContainer();
        }
    }
}

void Obstacle::SetAlpha(int value) {
    alpha = value;
    if (bodySprite) {
        bodySprite->SetAlpha(value);
    }
    if (edgeSprite) {
        edgeSprite->SetAlpha(value);
    }
}

void Obstacle::HandleThemeChanged() {
    const Theme* theme = city->Definition().GetTheme();
    if (bodySprite) {
        bodySprite->HandleThemeChanged(theme, isInverted);
    }
    if (edgeSprite) {
        edgeSprite->HandleThemeChanged(theme);
    }
}

// Takes the sprites off the layer but does not destroy them; they live as long as the obstacle.
// Clearing the flag keeps it in step with the layer.
void Obstacle::Release() {
    if (bodySprite) {
        bodySprite->RemoveFromContainer();
    }
    if (edgeSprite) {
        edgeSprite->RemoveFromContainer();
    }
    isVisible = false;
}
