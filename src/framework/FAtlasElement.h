#pragma once
// One named rectangle of an atlas texture. Sizes in points are pixel sizes times the resource scale's inverse.
// Elements belong to their atlas and live as long as it stays loaded.

#include "engine/Rect.h"
#include "engine/Vector2.h"

#include <array>
#include <memory>
#include <string>

class FAtlas;

struct FAtlasElement {
    std::string name;
    int indexInAtlas = 0;    // position in its atlas's element list
    FAtlas* atlas = nullptr; // the atlas that holds it (owned by the atlas manager)
    int atlasIndex = 0;      // that atlas's index

    Rect uvRect; // 0 .. 1 over the texture, origin bottom-left
    Vector2 uvTopLeft;
    Vector2 uvTopRight;
    Vector2 uvBottomRight;
    Vector2 uvBottomLeft;

    Rect sourceRect;         // the trimmed image inside its untrimmed frame, in points (y down from the top)
    Vector2 sourceSize;      // untrimmed size in points
    Vector2 sourcePixelSize; // untrimmed size in pixels
    bool isTrimmed = false;

    // Sets uvRect and its four corners.
    void SetUVRect(const Rect& rect);
    // Every field except sourcePixelSize.
    std::unique_ptr<FAtlasElement> Clone() const;

    // Where a sprite of this element lies about its node's origin for an anchor (0 .. 1 of its size, 0.5 the
    // centre): the untrimmed frame (textureRect), and the trimmed image inside it with the frame's y axis
    // turned to point up (localRect), whose corners the sprite's quad takes.
    Rect TextureRect(float anchorX, float anchorY) const;
    Rect LocalRect(float anchorX, float anchorY) const;
    // The stand-alone quad of an instanced sprite: top-left, top-right, bottom-right, bottom-left of the trimmed
    // image, with the untrimmed frame centred on the origin.
    std::array<Vector2, 4> MeshVertices() const;
};
