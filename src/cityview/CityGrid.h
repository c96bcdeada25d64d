#pragma once
// A square grid of thin lines over the map, in the city's obstacle layer, drawn into the "grid" partition: the
// decorative background grid of a theme that defines one (180-unit cells), or an editing grid of another cell
// size over a given area. All lines are one mesh shown by one geometry sprite. The sandbox editing masks (station
// circles, the blurred obstacle mask) are not part of this grid yet.

#include "content/CircadianColor.h"
#include "engine/Rect.h"
#include "framework/FContainer.h"

#include <memory>

class FGeo;
class FGeoSprite;

class CityGrid : public FContainer {
public:
    static constexpr float DefaultGridSize = 180.0f;

    // Lines 10 x gridThickness wide, at `alpha`, covering `area` (one cell beyond it unless `shrinkToFit`), on
    // the engine layer; the masked shader on layer 1.
    CityGrid(float gridSize, float gridThickness, const CircadianColor& color, int alpha, const Rect& area, int layer,
             bool shrinkToFit);
    ~CityGrid() override;

    void GenerateGridGeo(float gridSize, float gridThickness, const CircadianColor& color, int alpha, const Rect& area,
                         int layer, bool shrinkToFit, bool isMasked);
    // minValue / multiple rounded towards zero.
    static int LowestFactorGreaterThan(float multiple, float minValue);

    float GridSize() const { return gridSize; }
    int ShowAlpha() const { return showAlpha; }
    int Layer() const { return layer; }
    const std::shared_ptr<FGeo>& GridGeo() const { return gridGeo; }
    FGeoSprite* Sprite() const { return sprite.get(); }
    void Release();

private:
    float gridSize = DefaultGridSize;
    int showAlpha = 255;
    int layer = 0;
    std::shared_ptr<FGeo> gridGeo;
    std::unique_ptr<FGeoSprite> sprite;
};
