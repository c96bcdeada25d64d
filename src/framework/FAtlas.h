#pragma once
// A texture with named rectangles (elements): an atlas described by a JSON element table (the "frames" hash of
// the common texture-packer layout), or a single image that is one element covering the whole texture. The
// texture is kept as loaded pixels (FAtlasImage) for the graphics device to take.
//
// The readers raise CorvaneException on malformed data; FAtlasManager catches at its entry points.

#include "engine/Vector2.h"
#include "framework/FAtlasElement.h"
#include "framework/FAtlasImage.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class FAtlas : public std::enable_shared_from_this<FAtlas> {
public:
    // Most elements one table may hold; more is malformed.
    static constexpr int MaxElements = 65536;

    FAtlas(std::string name, std::string imagePath, std::string dataPath, int index, FAtlasImage texture,
           bool isTextureAnAsset);

    // Reads the element table (JSON text) of a texture of this atlas's size. Names lose everything from their
    // last "." when `removeExtensions`; point sizes are pixel sizes times `resourceScaleInverse`.
    void LoadAtlasData(std::string_view jsonText, bool removeExtensions, float resourceScaleInverse);
    // One element named after the atlas, covering the texture.
    void CreateAtlasFromSingleImage(float resourceScaleInverse);

    const std::vector<std::shared_ptr<FAtlasElement>>& elements() const { return elementList; }
    std::shared_ptr<FAtlasElement> GetElementWithName(const std::string& elementName) const;
    int index() const { return atlasIndex; }
    const FAtlasImage& texture() const { return image; }
    Vector2 textureSize() const { return {static_cast<float>(image.width), static_cast<float>(image.height)}; }
    const std::string& name() const { return atlasName; }
    const std::string& imagePath() const { return imageFile; }
    const std::string& dataPath() const { return dataFile; }
    bool isSingleImage() const { return singleImage; }
    bool isTextureAnAsset() const { return textureIsAsset; }

private:
    std::shared_ptr<FAtlasElement> NewElement(std::string elementName);

    std::string atlasName;
    std::string imageFile;
    std::string dataFile;
    int atlasIndex;
    std::vector<std::shared_ptr<FAtlasElement>> elementList;
    std::map<std::string, std::shared_ptr<FAtlasElement>, std::less<>> elementsByName;
    FAtlasImage image;
    bool singleImage = false;
    bool textureIsAsset = false;
};
