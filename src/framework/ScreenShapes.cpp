/*
 * Builds the meshes for full-screen effects on the square from -1 to 1. Vignette and Tint share
 * Grid, which samples an alpha function at each vertex and leaves the gradient between them to
 * interpolation; each call makes a new mesh. Square is filled from a path on its first call and
 * then shared, so a change to that mesh would show for all its users.
 */
#include "framework/ScreenShapes.h"

#include "framework/FGeo.h"
#include "framework/FPath.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int GridSteps = 16; // quads along each side

// A grid over the unit square -1 .. 1 whose vertex alphas follow `alphaAt` (0 .. 1).
template <typename F> std::shared_ptr<FGeo> Grid(F alphaAt) {
    auto geo = std::make_shared<FGeo>(FFacetType::Triangle, true, AllVertexChannels);
    for (int j = 0; j <= GridSteps; ++j) {
        for (int i = 0; i <= GridSteps; ++i) {
            const float x = static_cast<float>(i) / GridSteps * 2.0f - 1.0f;
            const float y = static_cast<float>(j) / GridSteps * 2.0f - 1.0f;
            // Clamping first keeps the rounded alpha within 0 to 255 whatever the function
            // returns.
            const int alpha = static_cast<int>(std::lround(std::clamp(alphaAt(x, y), 0.0f, 1.0f) * 255.0f));
            geo->AddVertex(Vector2(x, y), Vector2(0.0f, 0.0f), alpha, false);
        }
    }
    // 16 quads need 17 vertices a row, so vertex (i, j) has index j * 17 + i; quad (0, 0) uses 0,
    // 17, 18 and 1.
    const int row = GridSteps + 1;
    for (int j = 0; j < GridSteps; ++j) {
        for (int i = 0; i < GridSteps; ++i) {
            const int a = j * row + i;
            // Clockwise with y up.
            geo->AddFace(a, a + row, a + row + 1);
            geo->AddFace(a, a + row + 1, a + 1);
        }
    }
    geo->Build();
    return geo;
}

} // namespace

namespace ScreenShapes {

std::shared_ptr<FGeo> Vignette() {
    return Grid([](float x, float y) {
        const float r = std::sqrt(x * x + y * y);
        // Alpha stays 0 up to radius 0.55; at an edge midpoint r = 1, t = 0.5 and the alpha is
        // 0.3.
        const float t = std::clamp((r - 0.55f) / 0.9f, 0.0f, 1.0f);
        return 0.6f * t * t * (3.0f - 2.0f * t);
    });
}

std::shared_ptr<FGeo> Tint() {
    // Alpha runs linearly from 0.35 at y = -1 to 1 at y = 1.
    return Grid([](float, float y) { return 0.35f + 0.65f * (y + 1.0f) * 0.5f; });
}

const std::shared_ptr<FGeo>& Square() {
    static const std::shared_ptr<FGeo> square = [] {
        FPath path(true);
        path.AddPoint({-1.0f, -1.0f});
        path.AddPoint({-1.0f, 1.0f});
        path.AddPoint({1.0f, 1.0f});
        path.AddPoint({1.0f, -1.0f});
        std::shared_ptr<FGeo> geo = path.Fill(FFillType::TriangleFanMidpoint, std::nullopt, true);
        if (geo) {
            geo->Build();
        }
        return geo;
    }();
    return square;
}

} // namespace ScreenShapes
