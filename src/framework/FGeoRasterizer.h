#pragma once
// A small software rasteriser of FGeo triangles into an RGBA canvas, for tools (the atlas baker) and for
// looking at shapes without a graphics device. Fringe vertices are pushed out along their fringe normals by a
// fixed width in pixels, as the alpha-fringe shaders do on screen; vertex alphas are interpolated across each
// triangle and every pixel is supersampled 4 x 4.

#include "engine/Color.h"
#include "engine/Vector2.h"

#include <cstdint>
#include <vector>

class FGeo;

class FGeoRasterizer {
public:
    // A transparent canvas; sides are clamped to 1 .. 4096.
    FGeoRasterizer(int width, int height);

    void Clear(Color32 color);
    // Draws the built geometry with each vertex at centre + scale x (vertex turned by `rotation` radians), in
    // pixels with y up, blended over what is there.
    void Draw(const FGeo& geo, Vector2 centre, float scale, Color32 color, float fringePixels = 1.0f,
              float rotation = 0.0f);
    // Clears what the geometry covers back towards transparent (alpha multiplied by 1 - coverage).
    void Erase(const FGeo& geo, Vector2 centre, float scale, float fringePixels = 1.0f, float rotation = 0.0f);

    int Width() const { return width; }
    int Height() const { return height; }
    // RGBA, bottom row first.
    const std::vector<std::uint8_t>& Pixels() const { return pixels; }
    // The alpha channel alone, bottom row first.
    std::vector<std::uint8_t> Alpha() const;
    Color32 At(int x, int y) const;
    // Sets one pixel (x to the right, y up); outside the canvas nothing happens.
    void SetPixel(int x, int y, Color32 color);

private:
    // Fills `coverage` with the geometry's coverage per pixel.
    void Accumulate(const FGeo& geo, Vector2 centre, float scale, float fringePixels, float rotation);
    void FillTriangle(Vector2 a, Vector2 b, Vector2 c, float alphaA, float alphaB, float alphaC);

    int width;
    int height;
    std::vector<std::uint8_t> pixels;
    std::vector<float> coverage; // scratch, one per pixel
};
