/*
 * Draw and Erase share one pipeline. Accumulate zeroes the coverage scratch buffer, places each
 * triangle in canvas pixels and hands it to FillTriangle, which adds the alpha-weighted share of
 * samples it covers. The caller then caps each pixel's sum at 1 and applies it to the RGBA bytes.
 * Coverage belongs to a single call, while the pixels persist between calls. The geometry must be
 * built beforehand: its arrays are empty until then, and nothing would be drawn.
 */
#include "framework/FGeoRasterizer.h"

#include "framework/FGeo.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int Samples = 4; // per side of a pixel

// Twice the signed area of the triangle a, b, p, positive when p lies to the left of a→b with y
// up. For a (0,0), b (4,0), p (0,4) it is 4 * 4 - 0 * 0 = 16.
float Edge(Vector2 a, Vector2 b, Vector2 p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

} // namespace

FGeoRasterizer::FGeoRasterizer(int w, int h) : width(std::clamp(w, 1, 4096)), height(std::clamp(h, 1, 4096)) {
    // Both buffers are sized from the clamped members, not the arguments, so a width of 0 still
    // gives one column. Zero bytes make the canvas transparent.
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    coverage.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0.0f);
}

void FGeoRasterizer::Clear(Color32 color) {
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = color.r;
        pixels[i + 1] = color.g;
        pixels[i + 2] = color.b;
        pixels[i + 3] = color.a;
    }
}

std::vector<std::uint8_t> FGeoRasterizer::Alpha() const {
    std::vector<std::uint8_t> alpha(pixels.size() / 4);
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        alpha[i] = pixels[i * 4 + 3];
    }
    return alpha;
}

Color32 FGeoRasterizer::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return Color32(0, 0, 0, 0);
    }
    // Four bytes a pixel, row by row: in a canvas 10 wide, (3, 2) starts at byte (2 * 10 + 3) * 4
    // = 92.
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return Color32(pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]);
}

void FGeoRasterizer::SetPixel(int x, int y, Color32 color) {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return;
    }
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    pixels[i] = color.r;
    pixels[i + 1] = color.g;
    pixels[i + 2] = color.b;
    pixels[i + 3] = color.a;
}

void FGeoRasterizer::Accumulate(const FGeo& geo, Vector2 centre, float scale, float fringePixels, float rotation) {
    const auto& vertices = geo.vertices();
    const auto& normals = geo.fringeNormals();
    const auto& alphas = geo.alphas();
    const auto& indices = geo.indices();
    const float c = std::cos(rotation);
    const float s = std::sin(rotation);
    // The normal is turned with the shape but not scaled, which keeps the fringe the same number
    // of pixels wide at any scale. With centre (50,50), scale 10, no rotation and fringe 1, vertex
    // (1,0) with normal (1,0) lands at (61,50). A vertex without a normal is not pushed out.
    auto place = [&](std::int32_t index) {
        const auto i = static_cast<std::size_t>(index);
        const Vector2 v = vertices[i];
        const Vector2 n = i < normals.size() ? normals[i] : Vector2();
        const Vector2 turned(c * v.x - s * v.y, s * v.x + c * v.y);
        const Vector2 turnedNormal(c * n.x - s * n.y, s * n.x + c * n.y);
        return centre + turned * scale + turnedNormal * fringePixels;
    };
    std::fill(coverage.begin(), coverage.end(), 0.0f);
    for (std::size_t k = 0; k + 2 < indices.size(); k += 3) {
        const std::int32_t i0 = indices[k];
        const std::int32_t i1 = indices[k + 1];
        const std::int32_t i2 = indices[k + 2];
        const auto count = static_cast<std::int32_t>(vertices.size());
        // Must come before place and alphaOf, because place reads the vertex array unchecked. One
        // bad index drops the whole triangle.
        if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= count || i1 >= count || i2 >= count) {
            continue;
        }
        // Maps 0..255 to 0..1; a vertex without an alpha entry counts as opaque.
        auto alphaOf = [&](std::int32_t i) {
            return static_cast<std::size_t>(i) < alphas.size()
                       ? static_cast<float>(alphas[static_cast<std::size_t>(i)]) / 255.0f
                       : 1.0f;
        };
        FillTriangle(place(i0), place(i1), place(i2), alphaOf(i0), alphaOf(i1), alphaOf(i2));
    }
}

void FGeoRasterizer::Erase(const FGeo& geo, Vector2 centre, float scale, float fringePixels, float rotation) {
    Accumulate(geo, centre, scale, fringePixels, rotation);
    for (std::size_t p = 0; p < coverage.size(); ++p) {
        // Only the alpha byte is reduced and the colour bytes stay: alpha 200 under coverage 0.25
        // becomes 200 * 0.75 = 150.
        const float keep = 1.0f - std::min(coverage[p], 1.0f);
        if (keep < 1.0f) {
            pixels[p * 4 + 3] = static_cast<std::uint8_t>(std::lround(static_cast<float>(pixels[p * 4 + 3]) * keep));
        }
    }
}

void FGeoRasterizer::Draw(const FGeo& geo, Vector2 centre, float scale, Color32 color, float fringePixels,
                          float rotation) {
    Accumulate(geo, centre, scale, fringePixels, rotation);
    // Coverage of the whole mesh is accumulated first (capped at 1), so that shared edges leave no seams.
    const float colorAlpha = static_cast<float>(color.a) / 255.0f;
    for (std::size_t p = 0; p < coverage.size(); ++p) {
        const float a = std::min(coverage[p], 1.0f) * colorAlpha;
        // Besides saving work, this keeps `out` above zero for the division in blend.
        if (a <= 0.0f) {
            continue;
        }
        std::uint8_t* px = &pixels[p * 4];
        const float below = static_cast<float>(px[3]) / 255.0f;
        const float out = a + below * (1.0f - a);
        // Source-over for colours that are not premultiplied: each side counts by its own alpha
        // and the sum is divided by the resulting alpha. Over a transparent pixel the source
        // colour comes through unchanged; white at 0.5 over opaque black gives 127.5, rounded to
        // 128.
        auto blend = [&](std::uint8_t dst, std::uint8_t src) {
            const float v = (static_cast<float>(src) * a + static_cast<float>(dst) * below * (1.0f - a)) / out;
            return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0l, 255l));
        };
        px[0] = blend(px[0], color.r);
        px[1] = blend(px[1], color.g);
        px[2] = blend(px[2], color.b);
        px[3] = static_cast<std::uint8_t>(std::clamp(std::lround(out * 255.0f), 0l, 255l));
    }
}

void FGeoRasterizer::FillTriangle(Vector2 a, Vector2 b, Vector2 c, float alphaA, float alphaB, float alphaC) {
    const float area = Edge(a, b, c);
    // The weights below are divided by the area, so a degenerate triangle is left out. The sign is
    // kept on purpose: dividing by it makes inside weights positive for either winding.
    if (std::fabs(area) < 1e-12f) {
        return;
    }
    // The bounding box is cut to the canvas, which keeps the writes to coverage in range.
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(width - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(height - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    constexpr float step = 1.0f / Samples;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            float sum = 0.0f;
            for (int sy = 0; sy < Samples; ++sy) {
                for (int sx = 0; sx < Samples; ++sx) {
                    // Samples sit at the centres of a 4 x 4 grid, at offsets 0.125, 0.375, 0.625
                    // and 0.875.
                    const Vector2 p(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) * step,
                                    static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) * step);
                    // Barycentric weights: each vertex is weighed by the edge opposite it, and the
                    // three sum to 1.
                    const float w0 = Edge(b, c, p) / area;
                    const float w1 = Edge(c, a, p) / area;
                    const float w2 = Edge(a, b, p) / area;
                    // Top-left style tie rule is not needed: coverage is capped per pixel.
                    if (w0 >= 0.0f && w1 >= 0.0f && w2 >= 0.0f) {
                        sum += w0 * alphaA + w1 * alphaB + w2 * alphaC;
                    }
                }
            }
            if (sum > 0.0f) {
                // Triangles add up: two that each cover 8 of the 16 samples at full alpha give 0.5
                // + 0.5 = 1.
                coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] +=
                    sum / (Samples * Samples);
            }
        }
    }
}
