/*
 * Works out an atlas element's UV corners and the rectangles and quad a sprite takes from its size
 * and trim. The placement methods only read sourceRect and sourceSize, so they can be called in
 * any order once those are set.
 */
#include "framework/FAtlasElement.h"

void FAtlasElement::SetUVRect(const Rect& rect) {
    uvRect = rect;
    uvTopLeft = Vector2(rect.xMin(), rect.yMax());
    uvTopRight = Vector2(rect.xMax(), rect.yMax());
    uvBottomRight = Vector2(rect.xMax(), rect.yMin());
    uvBottomLeft = Vector2(rect.xMin(), rect.yMin());
}

std::unique_ptr<FAtlasElement> FAtlasElement::Clone() const {
    auto copy = std::make_unique<FAtlasElement>();
    copy->name = name;
    copy->indexInAtlas = indexInAtlas;
    copy->atlas = atlas;
    copy->atlasIndex = atlasIndex;
    copy->uvRect = uvRect;
    copy->uvTopLeft = uvTopLeft;
    copy->uvTopRight = uvTopRight;
    copy->uvBottomRight = uvBottomRight;
    copy->uvBottomLeft = uvBottomLeft;
    copy->sourceRect = sourceRect;
    copy->sourceSize = sourceSize;
    copy->isTrimmed = isTrimmed;
    return copy;
}

Rect FAtlasElement::TextureRect(float anchorX, float anchorY) const {
    return Rect(-anchorX * sourceSize.x, -anchorY * sourceSize.y, sourceSize.x, sourceSize.y);
}

// The trim offset runs down from the frame's top, so it is turned over here. In a frame 100 high,
// an image 10 down and 30 high starts 100 - 10 - 30 = 60 above the frame's bottom; with anchorY
// 0.5 the frame's y is -50, which gives y = 10.
Rect FAtlasElement::LocalRect(float anchorX, float anchorY) const {
    const Rect frame = TextureRect(anchorX, anchorY);
    return Rect(frame.x + sourceRect.x, frame.y + (frame.height - sourceRect.y - sourceRect.height), sourceRect.width,
                sourceRect.height);
}

// Gives the corners of LocalRect with both anchors at 0.5.
std::array<Vector2, 4> FAtlasElement::MeshVertices() const {
    const float a = sourceRect.x - sourceSize.x * 0.5f;
    const float b = sourceSize.y - sourceRect.y - sourceRect.height - sourceSize.y * 0.5f;
    const float w = sourceRect.width;
    const float h = sourceRect.height;
    return {Vector2(a, b + h), Vector2(a + w, b + h), Vector2(a + w, b), Vector2(a, b)};
}
