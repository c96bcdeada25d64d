#pragma once
// Loaded atlases and single images, every element indexed by a name unique over all of them. The framework's
// instance is created by Corvane::Init; Instance() answers it, or a process-wide one where no framework runs
// (tools).
//
// Sources, by resource name without extension (engine Resources):
//   alpha-only atlases   "<path>_rle.bytes" (run-length image, decoded by the native decompressor) with the
//                        element table "<path>.json"
//   colour atlases       "<path>_png.bytes" (encoded image bytes) or "<path>.png", with "<path>.json"
//   single images        "<path>_png.bytes" or "<path>.png"; one element named as the image
// Textures are made on the framework's graphics device (the engine's without a framework). Malformed data, a
// missing texture or table and a duplicate element name are framework errors: the loaders catch them, log the
// error and return false with nothing registered. Main thread only.

#include "engine/GraphicsDevice.h"
#include "engine/Resources.h"
#include "framework/FAtlas.h"
#include "framework/FAtlasImage.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class FAtlasManager {
public:
    static FAtlasManager& Instance();

    // Reads `resources`, or the engine's when null; `resources` must outlive the manager.
    explicit FAtlasManager(const Resources* resources = nullptr) : source(resources) {}

    // True when the atlas is (or already was) loaded. A colour atlas is read from "Folder/<suffix>/name" when the
    // framework's resource suffix has a copy there (atlases baked per resolution level), else from its path; it
    // keeps its path as its name either way.
    bool LoadAtlas(const std::string& atlasPath, TextureFormat format = TextureFormat::RGBA32);
    bool LoadImage(const std::string& imagePath);
    bool IsLoaded(const std::string& name) const { return FindAtlas(name) != nullptr; }

    // A single-image atlas over a texture on the framework's device; its one element has the atlas's name. With
    // `ownsTexture` the atlas destroys the texture when it goes. A second atlas of the same name replaces the first.
    FAtlas* LoadAtlasFromTexture(const std::string& name, GfxHandle texture, int width, int height, bool ownsTexture);
    // An atlas over a texture with its element table read from the text resource `dataPath`; false (and the
    // texture destroyed when owned) on a missing or malformed table or a duplicate name.
    bool LoadAtlasFromTexture(const std::string& name, const std::string& dataPath, GfxHandle texture, int width,
                              int height, bool ownsTexture);
    void UnloadAtlas(const std::string& atlasPath);
    void UnloadImage(const std::string& imagePath) { UnloadAtlas(imagePath); }

    FAtlas* FindAtlas(const std::string& name) const;
    FAtlas* GetAtlasWithName(const std::string& name) const { return FindAtlas(name); }
    bool DoesContainAtlas(const std::string& name) const { return FindAtlas(name) != nullptr; }
    // Null when there is no element of that name.
    FAtlasElement* GetElementWithName(const std::string& name) const;
    const std::vector<std::unique_ptr<FAtlas>>& Atlases() const { return atlases; }
    int ElementCount() const { return static_cast<int>(elements.size()); }

    // "Logging all element names:", then each name in single quotes.
    void LogAllElementNames() const;

private:
    const Resources& Res() const;
    // "Folder/<suffix>/name" of a colour atlas when the current resource suffix has its own copy, else the path.
    std::string LevelPath(const std::string& atlasPath) const;
    static std::shared_ptr<IGraphicsDevice> Device();
    // Registers the atlas; throws CorvaneException on a duplicate name, with nothing of it registered.
    FAtlas* AddAtlas(std::unique_ptr<FAtlas> atlas);
    // The texture of a decoded image on the device, in a new atlas described by the paths.
    std::unique_ptr<FAtlas> MakeAtlas(const std::string& name, const FAtlasImage& image, const std::string& imagePath,
                                      const std::string& dataPath, bool isTextureAnAsset);
    // Nothing (without an error) when the resource is absent; throws when it is malformed.
    std::optional<FAtlasImage> LoadPngResource(const std::string& name, ResourceKind kind, TextureFormat format);

    static inline int nextAtlasIndex = 0;

    const Resources* source;
    std::vector<std::unique_ptr<FAtlas>> atlases;
    std::map<std::string, FAtlasElement*, std::less<>> elements;
};
