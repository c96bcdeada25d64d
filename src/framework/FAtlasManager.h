#pragma once
// Loaded atlases and single images, every element indexed by a name unique over all of them.
//
// Sources, by resource name without extension (engine Resources):
//   alpha-only atlases   "<path>_rle.bytes" (run-length image, decoded by the native decompressor) with the
//                        element table "<path>.json"
//   colour atlases       "<path>_png.bytes" (encoded image bytes) or "<path>.png", with "<path>.json"
//   single images        "<path>_png.bytes" or "<path>.png"; one element named as the image
// Malformed data, a missing texture or table and a duplicate element name are framework errors: the entry points
// catch them, log the error and return false with nothing registered. Main thread only.

#include "engine/Resources.h"
#include "framework/FAtlas.h"
#include "framework/FAtlasImage.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FAtlasManager {
public:
    // The application's manager (reads the engine's resources).
    static FAtlasManager& Instance();

    // Reads `resources`, or the engine's when null; `resources` must outlive the manager.
    explicit FAtlasManager(const Resources* resources = nullptr) : source(resources) {}

    // Whether element names lose their file extension (from the last "."). The framework's setting, true by
    // default.
    static inline bool shouldRemoveAtlasElementFileExtensions = true;

    // True when the atlas is (or already was) loaded.
    bool LoadAtlas(const std::string& atlasPath, FAtlasFormat format = FAtlasFormat::ARGB32);
    bool LoadImage(const std::string& imagePath);
    // Registers a texture given in memory: a single image, or an atlas with its element table at `dataPath`.
    bool LoadAtlasFromTexture(const std::string& name, FAtlasImage texture);
    bool LoadAtlasFromTexture(const std::string& name, const std::string& dataPath, FAtlasImage texture);
    void UnloadAtlas(const std::string& atlasPath);
    void UnloadImage(const std::string& imagePath) { UnloadAtlas(imagePath); }

    // Null for an unknown name.
    std::shared_ptr<FAtlasElement> GetElementWithName(const std::string& elementName) const;
    std::shared_ptr<FAtlas> GetAtlasWithName(const std::string& name) const;
    bool DoesContainAtlas(const std::string& name) const { return GetAtlasWithName(name) != nullptr; }
    bool IsLoaded(const std::string& name) const { return DoesContainAtlas(name); }
    const std::vector<std::shared_ptr<FAtlas>>& Atlases() const { return atlases; }
    int ElementCount() const { return static_cast<int>(allElementsByName.size()); }

    // "Logging all element names:", then each name in single quotes.
    void LogAllElementNames() const;

private:
    const Resources& Res() const;
    // Throws CorvaneException on a duplicate name, with nothing of the atlas registered.
    void AddAtlas(const std::shared_ptr<FAtlas>& atlas);
    std::shared_ptr<FAtlas> MakeAtlas(const std::string& name, const std::string& imagePath,
                                      const std::string& dataPath, FAtlasImage texture, bool isTextureAnAsset);
    // Nothing (without an error) when the resource is absent; throws when it is malformed.
    std::optional<FAtlasImage> LoadPngResource(const std::string& name, ResourceKind kind, FAtlasFormat format);

    static inline int nextAtlasIndex = 0;

    const Resources* source;
    std::vector<std::shared_ptr<FAtlas>> atlases;
    std::map<std::string, std::shared_ptr<FAtlasElement>, std::less<>> allElementsByName;
};
