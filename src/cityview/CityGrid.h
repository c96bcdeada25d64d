#pragma once
// A square grid of thin lines over the map, in the city's obstacle layer, drawn into the "grid" partition: the
// decorative background grid of a theme that defines one (180-unit cells), or an editing grid of another cell
// size over a given area. All lines are one mesh shown by one geometry sprite. An editing grid also masks a
// circle around every station (several stations merged in a mesh, in the "gridMask" partition), shown with the
// grid. An editing grid may also carry a blurred mask of the water (GenerateObstacleMask: the obstacles drawn
// alone into screen-sized textures, the islands taken out, blurred into a 512 x 512 texture), shown with the
// station circles.

#include "content/CircadianColor.h"
#include "engine/GraphicsDevice.h"
#include "engine/Rect.h"
#include "engine/Vector2.h"
#include "framework/FContainer.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

class FGeo;
class FGeoSprite;
class FSprite;
class IObstacleMaskSource;
class Theme;

class CityGrid : public FContainer {
public:
    static constexpr float DefaultGridSize = 180.0f;

    // Lines 10 x gridThickness wide, at `alpha`, covering `area` (one cell beyond it unless `shrinkToFit`), on
    // the engine layer; masked (cut away where the station circles and the obstacle mask mark) on layer 1 and
    // when `masked` (the sandbox editing grid).
    CityGrid(float gridSize, float gridThickness, const CircadianColor& color, int alpha, const Rect& area, int layer,
             bool shrinkToFit, bool masked = false);
    ~CityGrid() override;

    void GenerateGridGeo(float gridSize, float gridThickness, const CircadianColor& color, int alpha, const Rect& area,
                         int layer, bool shrinkToFit, bool isMasked);
    // minValue / multiple rounded towards zero.
    static int LowestFactorGreaterThan(float multiple, float minValue);

    // Circles of `radius` around the positions (the active stations in slot order), in as few meshes as fit;
    // added to the grid at once when `displayImmediately`, else at the next Show or SetMaskEnabled(true).
    void GenerateStationCircles(std::span<const Vector2> stations, bool displayImmediately,
                                float radius = DefaultStationCircleRadius);
    // The lines fade in to the show alpha (out to 0) over ShowDuration with `tween`, at once without; showing
    // enables the masks at once, hiding disables them when the lines are gone.
    void Show(bool tween);
    void Hide(bool tween);
    void SetMaskEnabled(bool enabled);
    // Builds the blurred obstacle mask once, where the device has the FastMemoryAccess graphics property
    // (AppServices); later calls do nothing. Draws through the framework's camera 0 and leaves it as it was.
    void GenerateObstacleMask(IObstacleMaskSource& game);
    // The game's obstacles alone (see IObstacleMaskSource) drawn by camera 0 into a new render texture of the
    // screen's pixel size over a transparent white background, which the caller destroys; 0 without a framework
    // or when the device cannot draw outside its frame.
    static GfxHandle GetObstacleImage(IObstacleMaskSource& game, bool exclusivelyInvertedObstacles);
    static constexpr int ObstacleMaskSize = 512;

    // The lines take the theme's grid colour, or its sandbox grid colour, resolved by the night mode.
    void HandleThemeChanged(const Theme& theme, bool sandboxGrid);

    static constexpr float DefaultStationCircleRadius = 108.0f;
    static constexpr float ShowDuration = 0.2f;

    float GridSize() const { return gridSize; }
    int ShowAlpha() const { return showAlpha; }
    int Layer() const { return layer; }
    const std::shared_ptr<FGeo>& GridGeo() const { return gridGeo; }
    FGeoSprite* Sprite() const { return sprite.get(); }
    const std::vector<std::unique_ptr<FGeoSprite>>& CircleSprites() const { return circleSprites; }
    bool IsMaskEnabled() const { return isMaskEnabled; }
    FSprite* ObstacleMaskSprite() const { return obstacleMaskSprite.get(); }
    GfxHandle ObstacleMaskTexture() const { return obstacleMaskTexture; }
    // Off its parent; the mask's sprite and texture go.
    void Release();

private:
    void FadeTo(int alpha, bool tween, bool disableMaskAfter);
    void ReleaseObstacleMask();

    float gridSize = DefaultGridSize;
    int showAlpha = 255;
    int layer = 0;
    std::shared_ptr<FGeo> gridGeo;
    std::unique_ptr<FGeoSprite> sprite;
    std::vector<std::unique_ptr<FGeoSprite>> circleSprites;
    std::unique_ptr<FSprite> obstacleMaskSprite;
    GfxHandle obstacleMaskTexture = 0;
    std::shared_ptr<IGraphicsDevice> obstacleMaskDevice; // the device the texture is on
    std::string obstacleMaskAtlas;                       // the atlas the sprite's element belongs to
    bool isMaskEnabled = false;
};
