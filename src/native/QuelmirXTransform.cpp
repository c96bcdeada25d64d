/*
 * Expands an indexed mesh into consecutive output slots, one per index, so a vertex shared by
 * several triangles is transformed once per use and a bad index still fills its slot.
 */
#include "native/QuelmirX.h"

namespace quelmirx {

void transformGeoSprite(Vector3* outPositions, Vector3* outNormals, Color32* outColors, std::int32_t outIndex,
                        const Vector2* inPositions, const Vector2* inNormals, const std::int32_t* inAlphas,
                        std::int32_t vertexCount, const std::int32_t* indices, std::int32_t indexCount, float a,
                        float b, float c, float d, float tx, float ty, float scale, std::uint8_t red,
                        std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) {
    if (!outPositions || !outNormals || !outColors || !indices || outIndex < 0) {
        return;
    }
    for (std::int32_t i = 0; i < indexCount; ++i) {
        const std::int32_t v = indices[i];
        const std::size_t out = static_cast<std::size_t>(outIndex) + static_cast<std::size_t>(i);
        if (v < 0 || v >= vertexCount || !inPositions) {
            outPositions[out] = Vector3(50.0f, 0.0f, 10000.0f);
            outNormals[out] = Vector3();
            outColors[out] = Color32(0, 0, 0, 0);
            continue;
        }
        const Vector2 p = inPositions[v];
        // A quarter turn (a 0, b 1, c -1, d 0) takes (2, 0) to (0, 2) before the shift by tx, ty.
        outPositions[out] = Vector3(a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, 0.0f);
        if (inNormals) {
            const Vector2 n = inNormals[v];
            // A normal is a direction, so the translation is left out.
            outNormals[out] = Vector3((a * n.x + c * n.y) * scale, (b * n.x + d * n.y) * scale, 0.0f);
        } else {
            outNormals[out] = Vector3();
        }
        int vertexAlpha = inAlphas ? inAlphas[v] : 255;
        vertexAlpha = vertexAlpha < 0 ? 0 : (vertexAlpha > 255 ? 255 : vertexAlpha);
        // The division drops the fraction: alpha 200 with vertex alpha 128 gives 25600 / 255 =
        // 100. The clamp above keeps the result within a byte.
        outColors[out] = Color32(red, green, blue, static_cast<std::uint8_t>(alpha * vertexAlpha / 255));
    }
}

} // namespace quelmirx
