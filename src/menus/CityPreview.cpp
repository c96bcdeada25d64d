/*
 * Draws a small square map of a city from sprites held in a container that is scaled and shifted
 * so the city's preview window fills the given size. The constructor picks one of three sources:
 * ready geometry from the city, water cut here from obstacle outlines, or a bare background. For
 * cut water, an outline is clipped to the window, split if the obstacle asks for it, turned
 * clockwise and then filled. UpdateColors paints the finished sprites from two shared values, one
 * fading land and water by transparency, the other blending lines and stations into the menu's
 * background colour.
 */
#include "menus/CityPreview.h"

#include "content/CityDefinition.h"
#include "content/ObstacleDefinition.h"
#include "content/Theme.h"
#include "content/ThemeDatabase.h"
#include "engine/Mathf.h"
#include "framework/FGeo.h"
#include "framework/FInstancedGeoSprite.h"
#include "framework/FPath.h"
#include "geometry/GeoFactory.h"
#include "ui/ScenePartition.h"

#include <algorithm>
#include <cmath>

namespace {

// Clamps first, since casting a float outside the byte's range is undefined. The fraction is cut
// off, so 0.5 gives 127.
std::uint8_t AlphaByte(float alpha) {
    return static_cast<std::uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
}

// Replaces the alpha instead of multiplying it, so colouring the same sprite repeatedly does not
// fade it further.
Color32 WithAlpha(Color32 color, float alpha) {
    color.a = AlphaByte(alpha);
    return color;
}

// Positive when b lies counter-clockwise of a, as with (1, 0) and (0, 1), which give 1. Clip
// relies on this sign to tell inside from outside.
float Cross(Vector2 a, Vector2 b) {
    return a.x * b.y - a.y * b.x;
}

bool Same(Vector2 a, Vector2 b) {
    return Mathf::Approximately(a.x, b.x) && Mathf::Approximately(a.y, b.y);
}

// Where the line through a and b meets the line through c and d (parallel lines: a).
Vector2 Intersect(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
    const Vector2 r = b - a;
    const Vector2 s = d - c;
    const float denominator = Cross(r, s);
    if (denominator == 0.0f) {
        return a;
    }
    // For a line from (0, 0) to (10, 0) crossed by one from (4, -2) to (4, 6), t is 32 / 80 = 0.4
    // and the result (4, 0).
    const float t = Cross(c - a, s) / denominator;
    return a + r * t;
}

} // namespace

CityPreview::CityPreview(const CityDefinition& city, Vector2 dimensions, int spriteLayer)
    : cityDefinition(&city), layer(spriteLayer) {
    background = std::make_unique<FInstancedGeoSprite>(GeoFactory::Instance().UnitSquare(),
                                                       CurrentPartition(&Scene::MenuGeoPartitionId), 0);
    // The unit square spans -1 .. 1: half the dimensions fill them.
    background->SetScaleX(dimensions.x * 0.5f);
    background->SetScaleY(dimensions.y * 0.5f);
    if (const Theme* theme = city.GetTheme()) {
        background->SetColor(theme->BackgroundColor().Resolve());
    }
    AddChild(background.get());

    const Rect& window = city.PreviewWindow();
    // The width alone sets the scale, so 100 units over a window 400 wide give 0.25. A window
    // without width falls back to 1 to avoid dividing by zero.
    const float scale = window.width > 0.0f ? dimensions.x / window.width : 1.0f;
    // The window is square, of its width: its centre comes to the preview's centre.
    const Vector2 centre(window.x + window.width * 0.5f, window.y + window.width * 0.5f);
    cityContainer.SetScale(scale);
    // Container children are scaled before they are shifted. With a window from x = 100 to 500 at
    // scale 0.25, the centre 300 lands on 0 and the left edge on 25 - 75 = -50.
    cityContainer.SetPosition(-centre * scale);
    AddChild(&cityContainer);

    if (!city.IsUgc()) {
        obstacleBodySprite = MakeSprite(city.PreviewObstacleBodyGeo());
        islandBodySprite = MakeSprite(city.PreviewIslandBodyGeo());
        obstacleEdgeSprite = MakeSprite(city.PreviewObstacleEdgeGeo());
        BuildNetwork();
    } else if (!city.HasCustomPreview()) {
        // UpdateColors is skipped here because the background already has its colour. The flag
        // stops later calls after the background, which can still fade.
        showsBackgroundOnly = true;
        return;
    } else {
        BuildCustomWater();
        BuildNetwork();
    }
    // Must come after the sprites are made, as they are created without a colour of their own.
    UpdateColors();
}

// Defined here because the header merely declares the sprite class, and unique_ptr needs the full
// type to delete it.
CityPreview::~CityPreview() = default;

// Null geometry gives a null sprite, so callers and UpdateColors must allow for one. The container
// receives a bare pointer; the caller has to keep the returned sprite alive.
std::unique_ptr<FInstancedGeoSprite> CityPreview::MakeSprite(std::shared_ptr<FGeo> geo) {
    if (!geo) {
        return nullptr;
    }
    auto sprite =
        std::make_unique<FInstancedGeoSprite>(std::move(geo), CurrentPartition(&Scene::MenuDetailPartitionId), layer);
    cityContainer.AddChild(sprite.get());
    return sprite;
}

void CityPreview::BuildNetwork() {
    for (const std::shared_ptr<FGeo>& geo : cityDefinition->PreviewLineGeos()) {
        // A missing geometry keeps its place, so that line i keeps the colour of preview line i.
        lineSprites.push_back(MakeSprite(geo));
    }
    const auto& fill = cityDefinition->PreviewStationFillGeo();
    const auto& outline = cityDefinition->PreviewStationOutlineGeo();
    // Stations need both parts: with either one missing, none are drawn.
    if (fill && outline) {
        // The fill's vertices come first and take the secondary colour.
        GeoFactory::CombinedGeo combined = GeoFactory::CombineGeo(*fill, *outline);
        stationSprite = MakeSprite(combined.Geo);
        if (stationSprite) {
            stationSprite->SetSecondaryVertexCount(combined.FirstVertexCount);
        }
    }
}

void CityPreview::BuildCustomWater() {
    const Rect& window = cityDefinition->PreviewWindow();
    const std::vector<Vector2> square = WindowSquare(window);
    for (const auto& obstacle : cityDefinition->Obstacles()) {
        if (!obstacle || !obstacle->InPreview() || !obstacle->IsVisual() || !obstacle->Path()) {
            continue;
        }
        std::vector<Vector2> clipped = Clip(obstacle->Path()->Points(), square);
        // Fewer than three points enclose no area. An outline wholly outside the window comes back
        // from Clip empty and ends here too.
        if (clipped.size() <= 2) {
            continue;
        }
        std::vector<std::vector<Vector2>> pieces;
        // Clipping a concave outline yields a single polygon even where the window cuts it into
        // several parts, joined by stretches along the border. Splitting makes polygons of those
        // parts.
        if (obstacle->FixInPreview()) {
            pieces = SplitAlongWindow(clipped, window);
        } else {
            pieces.push_back(std::move(clipped));
        }
        for (std::vector<Vector2>& piece : pieces) {
            // A piece can have two points when neighbouring border points share an x or y, since
            // no corner is then added.
            if (piece.size() <= 2) {
                continue;
            }
            MakeClockwise(piece);
            FPath path(true);
            path.AddPoints(piece);
            std::shared_ptr<FGeo> geo = path.Fill(FFillType::Concave, std::nullopt, true);
            if (!geo) {
                continue; // a shape the fill cannot triangulate is left out
            }
            geo->Build();
            if (auto sprite = MakeSprite(std::move(geo))) {
                (obstacle->IsInverted() ? customIslandSprites : customObstacleSprites).push_back(std::move(sprite));
            }
        }
    }
}

// The window's height is not used, which matches the scaling and centring in the constructor.
std::vector<Vector2> CityPreview::WindowSquare(const Rect& window) {
    const float x = window.x;
    const float y = window.y;
    const float w = window.width;
    return {Vector2(x, y), Vector2(x + w, y), Vector2(x + w, y + w), Vector2(x, y + w)};
}

// Sutherland-Hodgman clipping: each pass cuts the polygon by one window edge and feeds its result
// to the next. Stopping once nothing is left also keeps current.back() valid.
std::vector<Vector2> CityPreview::Clip(const std::vector<Vector2>& polygon, const std::vector<Vector2>& window) {
    std::vector<Vector2> current = polygon;
    std::vector<Vector2> next;
    for (std::size_t k = 0; k < window.size() && !current.empty(); ++k) {
        const Vector2 edgeStart = window[k];
        const Vector2 edgeEnd = window[(k + 1) % window.size()];
        const Vector2 edge = edgeEnd - edgeStart;
        // Inside means strictly left of the edge, hence the counter-clockwise window. For an edge
        // from (0, 0) to (10, 0), the point (5, 2) gives 20 and is inside, while a point on the
        // edge gives 0 and is not.
        auto inside = [&](Vector2 p) { return Cross(edge, p - edgeStart) > 0.0f; };
        next.clear();
        // Starting from the last point brings in the polygon's closing edge.
        Vector2 previous = current.back();
        for (const Vector2& point : current) {
            if (Same(point, previous)) {
                continue; // no edge from a point onto itself
            }
            const bool pointInside = inside(point);
            const bool previousInside = inside(previous);
            if (pointInside) {
                // On the way in, the crossing goes before the point, which keeps the outline's
                // order.
                if (!previousInside) {
                    next.push_back(Intersect(edgeStart, edgeEnd, previous, point));
                }
                next.push_back(point);
            } else if (previousInside) {
                next.push_back(Intersect(edgeStart, edgeEnd, previous, point));
            }
            previous = point;
        }
        std::swap(current, next);
    }
    return current;
}

std::vector<std::vector<Vector2>> CityPreview::SplitAlongWindow(const std::vector<Vector2>& polygon,
                                                                const Rect& window) {
    const float x0 = window.x;
    const float y0 = window.y;
    const float x1 = window.x + window.width;
    const float y1 = window.y + window.width;
    // Compares single coordinates without checking that the point lies within the side's length,
    // so the polygon must already be clipped to this window.
    auto onX = [&](float x) { return Mathf::Approximately(x, x0) || Mathf::Approximately(x, x1); };
    auto onY = [&](float y) { return Mathf::Approximately(y, y0) || Mathf::Approximately(y, y1); };
    auto onEdge = [&](Vector2 p) { return onX(p.x) || onY(p.y); };

    std::vector<std::vector<Vector2>> pieces;
    std::vector<Vector2> piece;
    bool open = false;
    for (const Vector2& point : polygon) {
        if (!open) {
            if (onEdge(point)) {
                piece.assign(1, point);
                open = true;
            }
            continue;
        }
        piece.push_back(point);
        if (!onEdge(point)) {
            continue;
        }
        const Vector2 start = piece.front();
        // The ends lie on different sides here, so the corner between them is missing. In a window
        // from 0 to 10, a piece from (0, 4) to (6, 10) gets x = 0 from its start and y = 10 from
        // its end, adding (0, 10).
        if (!Mathf::Approximately(start.x, point.x) && !Mathf::Approximately(start.y, point.y)) {
            const float cx = Mathf::Approximately(start.x, x0) || Mathf::Approximately(point.x, x0) ? x0 : x1;
            const float cy = Mathf::Approximately(start.y, y0) || Mathf::Approximately(point.y, y0) ? y0 : y1;
            piece.emplace_back(cx, cy);
        }
        pieces.push_back(std::move(piece));
        // The walk goes on from the point that closed the piece.
        piece.assign(1, point);
    }
    if (pieces.empty()) {
        pieces.push_back(polygon);
    }
    return pieces;
}

// Sums the signed area under the edges, with y pointing up. The square (0, 0), (0, 1), (1, 1), (1,
// 0) gives 2, so it is clockwise and stays as it is.
void CityPreview::MakeClockwise(std::vector<Vector2>& polygon) {
    float sum = 0.0f;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vector2 a = polygon[i];
        const Vector2 b = polygon[(i + 1) % polygon.size()];
        sum += (b.x - a.x) * (b.y + a.y);
    }
    if (sum < 0.0f) {
        std::reverse(polygon.begin(), polygon.end());
    }
}

void CityPreview::SetTopographyAlpha(float value) {
    if (value == topographyAlpha) {
        return;
    }
    topographyAlpha = value;
    UpdateColors();
}

void CityPreview::SetLineAlpha(float value) {
    if (value == lineAlpha) {
        return;
    }
    lineAlpha = value;
    UpdateColors();
}

void CityPreview::HandleThemeChanged() {
    // The background takes a new theme colour here, because UpdateColors keeps the sprite's colour
    // and changes its alpha alone.
    if (const Theme* theme = cityDefinition->GetTheme()) {
        background->SetColor(WithAlpha(theme->BackgroundColor().Resolve(), topographyAlpha));
    }
    UpdateColors();
}

void CityPreview::UpdateColors() {
    const Theme* theme = cityDefinition->GetTheme();
    const Theme* menuTheme = ThemeDatabase::Instance().MenuTheme();
    background->SetColor(WithAlpha(background->color(), topographyAlpha));
    if (showsBackgroundOnly || !theme) {
        return;
    }
    // Without a menu theme the network fades towards the city's own background instead.
    const Color32 menuBackground =
        menuTheme ? menuTheme->BackgroundColor().Resolve() : theme->BackgroundColor().Resolve();
    for (std::size_t i = 0; i < lineSprites.size(); ++i) {
        if (!lineSprites[i]) {
            continue;
        }
        const Color32 line = theme->GetLineColor(cityDefinition->GetPreviewLineIndex(static_cast<int>(i)), false);
        lineSprites[i]->SetColor(CircadianColor::LerpColor32(menuBackground, line, lineAlpha));
    }
    if (stationSprite) {
        const Theme::OutlinedColor& station = theme->StationColor();
        const Color32 fill = station.InternalColor().Resolve();
        // Without an outline colour the outline takes the fill's, so the station shows as one
        // plain shape.
        const Color32 outline = station.OutlineColor() ? station.OutlineColor()->Resolve() : fill;
        stationSprite->SetSecondaryColor(CircadianColor::LerpColor32(menuBackground, fill, lineAlpha));
        stationSprite->SetColor(CircadianColor::LerpColor32(menuBackground, outline, lineAlpha));
    }
    const Theme::OutlinedColor& waterColor = theme->WaterColor();
    const Color32 water = WithAlpha(waterColor.InternalColor().Resolve(), topographyAlpha);
    const Color32 land = WithAlpha(theme->BackgroundColor().Resolve(), topographyAlpha);
    const Color32 edge = WithAlpha(waterColor.OutlineColor() ? waterColor.OutlineColor()->Resolve()
                                                             : waterColor.InternalColor().Resolve(),
                                   topographyAlpha);
    if (obstacleBodySprite) {
        obstacleBodySprite->SetColor(water);
    }
    for (auto& sprite : customObstacleSprites) {
        sprite->SetColor(water);
    }
    if (islandBodySprite) {
        islandBodySprite->SetColor(land);
    }
    for (auto& sprite : customIslandSprites) {
        sprite->SetColor(land);
    }
    if (obstacleEdgeSprite) {
        obstacleEdgeSprite->SetColor(edge);
    }
}
