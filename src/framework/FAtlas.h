#pragma once
// An atlas: one texture on the graphics device and its named elements. Drawing contexts compare atlases by
// identity. The atlas destroys its texture when it goes, if it was handed one to keep.
//
// Elements come from a JSON element table (the "frames" hash of the common texture-packer layout, read by
// LoadAtlasData), from a single image that is one element covering the whole texture, or one by one (AddElement).
// The table reader raises CorvaneException on malformed data; FAtlasManager catches at its entry points.

#include "engine/GraphicsDevice.h"
#include "engine/Rect.h"
#include "engine/Vector2.h"
#include "framework/FAtlasElement.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class FAtlas {
public:
    // Most elements one table may hold; more is malformed.
    static constexpr int MaxElements = 65536;

    // With a device the atlas owns `texture` and destroys it with itself.
    FAtlas(std::string atlasName, std::shared_ptr<IGraphicsDevice> device, GfxHandle texture, int width, int height);
    ~FAtlas();
    FAtlas(const FAtlas&) = delete;
    FAtlas& operator=(const FAtlas&) = delete;

    // Where the atlas came from: its load index and the resources of its image and element table ("" for none).
    void Describe(int atlasIndex, std::string imagePath, std::string dataPath, bool isTextureAnAsset);

    // Reads the element table (JSON text) over this atlas's texture. Names lose everything from their last "."
    // when `removeExtensions`; point sizes are pixel sizes times `resourceScaleInverse`. On a malformed table the
    // elements are left as they were.
    void LoadAtlasData(std::string_view jsonText, bool removeExtensions, float resourceScaleInverse);
    // One element named after the atlas, covering the texture.
    void CreateAtlasFromSingleImage(float resourceScaleInverse);
    // A region in texels (origin bottom-left), untrimmed, one point per texel.
    FAtlasElement& AddElement(const std::string& elementName, float px, float py, float w, float h);

    const std::vector<std::unique_ptr<FAtlasElement>>& elements() const { return elementList; }
    // Null for an unknown name.
    FAtlasElement* GetElementWithName(const std::string& elementName) const;
    const std::string& name() const { return atlasName; }
    GfxHandle texture() const { return textureHandle; }
    // Destroys the texture now (an atlas made from a generated texture that its sprite takes down); the atlas
    // then draws nothing.
    void DestroyTexture();
    int textureWidth() const { return width; }
    int textureHeight() const { return height; }
    Vector2 textureSize() const { return {static_cast<float>(width), static_cast<float>(height)}; }
    int index() const { return atlasIndex; }
    const std::string& imagePath() const { return imageFile; }
    const std::string& dataPath() const { return dataFile; }
    bool isSingleImage() const { return singleImage; }
    bool isTextureAnAsset() const { return textureIsAsset; }

private:
    void Adopt(std::vector<std::unique_ptr<FAtlasElement>> list);

    std::string atlasName;
    std::shared_ptr<IGraphicsDevice> device;
    GfxHandle textureHandle;
    int width;
    int height;
    int atlasIndex = 0;
    std::string imageFile;
    std::string dataFile;
    bool singleImage = false;
    bool textureIsAsset = false;
    std::vector<std::unique_ptr<FAtlasElement>> elementList;
    std::map<std::string, FAtlasElement*, std::less<>> elementsByName;
};
