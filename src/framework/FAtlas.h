#pragma once
// An atlas: one texture on the graphics device and its named elements (regions, in UV units). Drawing
// contexts compare atlases by identity. The atlas owns its texture when it was handed one to keep.

#include "engine/GraphicsDevice.h"
#include "engine/Rect.h"
#include "engine/Vector2.h"

#include <memory>
#include <string>
#include <vector>

class FAtlas;

struct FAtlasElement {
    std::string name;
    FAtlas* atlas = nullptr; // owned by the atlas manager
    Rect uvRect;             // 0..1 over the texture
    Vector2 sourceSize;      // points
    Vector2 uvTopLeft, uvTopRight, uvBottomRight, uvBottomLeft;
};

class FAtlas {
public:
    FAtlas(std::string atlasName, std::shared_ptr<IGraphicsDevice> device, GfxHandle texture, int width, int height);
    ~FAtlas();
    FAtlas(const FAtlas&) = delete;
    FAtlas& operator=(const FAtlas&) = delete;

    const std::string& name() const { return atlasName; }
    GfxHandle texture() const { return textureHandle; }
    int textureWidth() const { return width; }
    int textureHeight() const { return height; }
    // A region in texels (origin bottom-left).
    FAtlasElement& AddElement(const std::string& elementName, float px, float py, float w, float h);
    const std::vector<std::unique_ptr<FAtlasElement>>& elements() const { return elementList; }

private:
    std::string atlasName;
    std::shared_ptr<IGraphicsDevice> device;
    GfxHandle textureHandle;
    int width;
    int height;
    std::vector<std::unique_ptr<FAtlasElement>> elementList;
};
