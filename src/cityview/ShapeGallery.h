#pragma once
// A picture of the game's shapes as the renderer draws them, for checking by eye and against a stored image:
// the ten station shapes in two themes, passengers and the interface's passenger icons, railcars of each kind,
// the error ring and bar, loading and progress indicators, the pointer ring, and a city's water and grid drawn
// through its city layer below them. Built into the current Scene's stages; everything goes with the gallery.
// Used by the gallery tool and the image test.

#include <memory>
#include <string>
#include <vector>

struct PngImage;

class CityDefinition;
class CityGrid;
class CityLayer;
class FNode;
class Scene;
class Theme;

class ShapeGallery {
public:
    static constexpr int DefaultWidth = 1024;
    static constexpr int DefaultHeight = 768;

    // Lays the shapes out over the framework's screen (points, origin at the centre). `city` may be null (no
    // city part).
    ShapeGallery(Scene& scene, const Theme& first, const Theme& second, const CityDefinition* city);
    ~ShapeGallery();
    ShapeGallery(const ShapeGallery&) = delete;
    ShapeGallery& operator=(const ShapeGallery&) = delete;

    // Draws the gallery with the game's renderer on an offscreen OpenGL ES 3 context (SDL's offscreen driver
    // unless SDL_VIDEODRIVER says otherwise) of width x height pixels, one point a pixel, and reads it back. The
    // two themes by name and the city by id come from the loaded databases. False with `error` set when there is
    // no GL context or a theme is missing; the engine's device and screen are put back either way.
    static bool RenderOffscreen(int width, int height, const std::string& firstTheme, const std::string& secondTheme,
                                const std::string& cityId, PngImage& image, std::string& error);

    int NodeCount() const { return static_cast<int>(nodes.size()); }
    CityLayer* GetCityLayer() const { return cityLayer.get(); }

private:
    template <typename T> T* Keep(std::unique_ptr<T> node);
    void AddCity(const CityDefinition& city, float top, float bottom);

    Scene& scene;
    std::vector<std::unique_ptr<FNode>> nodes;
    std::unique_ptr<CityLayer> cityLayer;
    std::unique_ptr<CityGrid> grid;
};
