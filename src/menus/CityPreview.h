#pragma once
// The small map on a city card: a square window onto the city with its land, water, preview lines and preview
// stations, drawn from the geometry the city definition carries. The card fades the topography (land and water)
// and the network (lines and stations) apart. A user-made city that asks for a preview of its own gets its water
// here, its obstacle outlines clipped to the window.

#include "engine/Rect.h"
#include "engine/Vector2.h"
#include "framework/FContainer.h"

#include <memory>
#include <vector>

class CityDefinition;
class FGeo;
class FInstancedGeoSprite;

class CityPreview : public FContainer {
public:
    // `dimensions`: the preview's size in the parent's units; `layer`: the draw layer of its sprites.
    CityPreview(const CityDefinition& city, Vector2 dimensions, int layer);
    ~CityPreview() override;

    const CityDefinition& City() const { return *cityDefinition; }
    float TopographyAlpha() const { return topographyAlpha; }
    void SetTopographyAlpha(float value);
    float LineAlpha() const { return lineAlpha; }
    void SetLineAlpha(float value);
    void HandleThemeChanged();
    void UpdateColors();

    const FInstancedGeoSprite& Background() const { return *background; }
    const FContainer& CityContainer() const { return cityContainer; }
    const std::vector<std::unique_ptr<FInstancedGeoSprite>>& LineSprites() const { return lineSprites; }
    const FInstancedGeoSprite* StationSprite() const { return stationSprite.get(); }
    const FInstancedGeoSprite* ObstacleBodySprite() const { return obstacleBodySprite.get(); }
    const std::vector<std::unique_ptr<FInstancedGeoSprite>>& CustomObstacleSprites() const {
        return customObstacleSprites;
    }
    const std::vector<std::unique_ptr<FInstancedGeoSprite>>& CustomIslandSprites() const { return customIslandSprites; }

    // ---- The custom preview's polygon work (city units) ----
    // The window's corners (x, y), (x + w, y), (x + w, y + w), (x, y + w): the window is square, of its width.
    static std::vector<Vector2> WindowSquare(const Rect& window);
    // The polygon clipped to the convex, counter-clockwise window square.
    static std::vector<Vector2> Clip(const std::vector<Vector2>& polygon, const std::vector<Vector2>& window);
    // A clipped shape cut along the window's edge into pieces, each closed by the window corner between its ends;
    // the whole shape when no piece arises.
    static std::vector<std::vector<Vector2>> SplitAlongWindow(const std::vector<Vector2>& polygon, const Rect& window);
    // Reversed when counter-clockwise.
    static void MakeClockwise(std::vector<Vector2>& polygon);

private:
    std::unique_ptr<FInstancedGeoSprite> MakeSprite(std::shared_ptr<FGeo> geo);
    void BuildCustomWater();
    void BuildNetwork();

    const CityDefinition* cityDefinition; // owned by the city database
    int layer;
    std::unique_ptr<FInstancedGeoSprite> background;
    FContainer cityContainer;
    std::unique_ptr<FInstancedGeoSprite> obstacleBodySprite;
    std::unique_ptr<FInstancedGeoSprite> islandBodySprite;
    std::unique_ptr<FInstancedGeoSprite> obstacleEdgeSprite;
    std::vector<std::unique_ptr<FInstancedGeoSprite>> customObstacleSprites;
    std::vector<std::unique_ptr<FInstancedGeoSprite>> customIslandSprites;
    std::vector<std::unique_ptr<FInstancedGeoSprite>> lineSprites;
    std::unique_ptr<FInstancedGeoSprite> stationSprite;
    float topographyAlpha = 1.0f;
    float lineAlpha = 1.0f;
    bool showsBackgroundOnly = false;
};
