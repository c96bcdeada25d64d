/*
 * Loads atlases and single images, keeps them in a list and indexes their elements by name. A load
 * finds the pixels, makes a texture and an atlas around it, fills in the elements and registers
 * the result last, so a failure on the way leaves the list and the index alone. The index holds
 * plain pointers into the atlases of the list; entries must therefore go before their atlas does.
 * Errors travel as CorvaneException from the helpers to the loaders, which log them and return
 * false.
 */
#include "framework/FAtlasManager.h"

#include "base/Debug.h"
#include "engine/Engine.h"
#include "framework/Corvane.h"
#include "framework/FScreen.h"
#include "native/QuelmirX.h"

// The answer can change during a run: a reference taken before the framework has its manager stays
// on the process-wide one, and the two do not share their atlases.
FAtlasManager& FAtlasManager::Instance() {
    if (Corvane::atlasManager) {
        return *Corvane::atlasManager;
    }
    static FAtlasManager manager;
    return manager;
}

// Asked for on each use, so a manager without its own resources follows whatever the engine
// currently answers, and one with its own never touches the engine here.
const Resources& FAtlasManager::Res() const {
    return source != nullptr ? *source : Engine::Get().GetResources();
}

// Handed out as a shared pointer because an atlas that owns its texture holds on to the device
// until it has destroyed it.
std::shared_ptr<IGraphicsDevice> FAtlasManager::Device() {
    return Corvane::instance ? Corvane::instance->DevicePtr() : Engine::Get().GraphicsPtr();
}

// A linear search by exact name; the first match in load order is returned.
FAtlas* FAtlasManager::FindAtlas(const std::string& name) const {
    for (const auto& atlas : atlases) {
        if (atlas->name() == name) {
            return atlas.get();
        }
    }
    return nullptr;
}

FAtlasElement* FAtlasManager::GetElementWithName(const std::string& name) const {
    auto it = elements.find(name);
    return it == elements.end() ? nullptr : it->second;
}

void FAtlasManager::LogAllElementNames() const {
    Veldra::Debug::Log("Logging all element names:");
    for (const auto& [name, element] : elements) {
        Veldra::Debug::Log("'{0}'", name);
    }
}

// Takes the atlas over. All names are checked before the first is added, so a duplicate throws
// with the index untouched, and the rejected atlas is destroyed with the parameter.
FAtlas* FAtlasManager::AddAtlas(std::unique_ptr<FAtlas> atlas) {
    for (const auto& element : atlas->elements()) {
        if (elements.count(element->name) != 0) {
            throw CorvaneException("Duplicate element name '" + element->name +
                                   "' found! All element names must be unique!");
        }
    }
    for (const auto& element : atlas->elements()) {
        elements.emplace(element->name, element.get());
    }
    // Moving the pointer does not move the atlas or its elements, so the addresses just put in the
    // index stay valid.
    atlases.push_back(std::move(atlas));
    return atlases.back().get();
}

std::unique_ptr<FAtlas> FAtlasManager::MakeAtlas(const std::string& name, const FAtlasImage& image,
                                                 const std::string& imagePath, const std::string& dataPath,
                                                 bool isTextureAnAsset) {
    std::shared_ptr<IGraphicsDevice> device = Device();
    GfxHandle texture = device ? device->CreateTexture(image.width, image.height, image.format, TextureFilter::Bilinear,
                                                       image.pixels.data())
                               : 0;
    // Reached both when there is no device and when the device gives back a zero handle.
    if (!texture) {
        throw CorvaneException("Couldn't create the atlas texture of " + name + ".");
    }
    // From here the atlas owns the texture, so an exception in a later loading step releases the
    // texture along with the atlas.
    auto atlas = std::make_unique<FAtlas>(name, std::move(device), texture, image.width, image.height);
    // The counter is shared by all managers and is used up even if the load fails afterwards, so
    // indices may have gaps and are not positions in the atlas list.
    atlas->Describe(nextAtlasIndex++, imagePath, dataPath, isTextureAnAsset);
    return atlas;
}

std::optional<FAtlasImage> FAtlasManager::LoadPngResource(const std::string& name, ResourceKind kind,
                                                          TextureFormat format) {
    // An absent resource gives an empty result so that the caller can try another place; only
    // bytes that exist but don't decode throw.
    std::optional<std::vector<std::uint8_t>> bytes = Res().LoadBytes(name, kind);
    if (!bytes) {
        return std::nullopt;
    }
    std::string error;
    std::optional<FAtlasImage> image = FAtlasImage::DecodePng(*bytes, format, &error);
    if (!image) {
        throw CorvaneException("Couldn't decode the atlas texture " + name + ": " + error);
    }
    return image;
}

std::string FAtlasManager::LevelPath(const std::string& atlasPath) const {
    const std::string& suffix = Corvane::resourceSuffix;
    if (suffix.empty()) {
        return atlasPath;
    }
    // The suffix goes in as a folder just before the last part of the path: with suffix "x2",
    // "Atlases/ui" becomes "Atlases/x2/ui" and a bare "ui" becomes "x2/ui".
    const std::size_t slash = atlasPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : atlasPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? atlasPath : atlasPath.substr(slash + 1);
    std::string leveled = folder + suffix + "/" + name;
    // Either form of the image is enough to choose the level's folder. The element table is not
    // looked for here, so a level folder with an image but no table makes LoadAtlas fail.
    return Res().Exists(leveled, ResourceKind::Image) || Res().Exists(leveled + "_png", ResourceKind::Binary)
               ? leveled
               : atlasPath;
}

bool FAtlasManager::LoadAtlas(const std::string& atlasPath, TextureFormat format) {
    if (DoesContainAtlas(atlasPath)) {
        return true;
    }
    try {
        std::optional<FAtlasImage> image;
        std::string imagePath;
        bool isAsset = false;
        if (format == TextureFormat::Alpha8) {
            const std::string file = Res().Resolve(atlasPath, ResourceKind::RleImage);
            std::int32_t width = 0;
            std::int32_t height = 0;
            const std::uint8_t* pixels =
                file.empty() ? nullptr : quelmirx::decompressRLEFile(width, height, file.c_str());
            // A missing file and a failed decompression both end here, but only the second is
            // logged.
            if (pixels == nullptr) {
                if (!file.empty()) {
                    Veldra::Debug::LogWarning("FAtlasManager: the run-length image of {0} is damaged.", atlasPath);
                }
                return false;
            }
            image.emplace();
            image->width = width;
            image->height = height;
            image->format = TextureFormat::Alpha8;
            // The sides are widened before they are multiplied, so the byte count is not worked
            // out in int.
            image->pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        }
        // A colour atlas baked per resolution level lies in a folder named after the level's suffix.
        const std::string filePath = format == TextureFormat::Alpha8 ? atlasPath : LevelPath(atlasPath);
        // The encoded bytes are tried first and the plain image only when they are absent. Damaged
        // encoded bytes throw from LoadPngResource and do not fall through to the plain image.
        if (format != TextureFormat::Alpha8 &&
            !(image = LoadPngResource(filePath + "_png", ResourceKind::Binary, format))) {
            if (!(image = LoadPngResource(filePath, ResourceKind::Image, format))) {
                throw CorvaneException("Couldn't load the atlas texture from: " + atlasPath);
            }
            imagePath = filePath;
            isAsset = true;
        }
        // Read from the same path as the image, so a level's texture is paired with that level's
        // table. The atlas itself is still named atlasPath, which is what the check at the top
        // compares.
        std::optional<std::string> data = Res().LoadText(filePath);
        if (!data) {
            throw CorvaneException("Couldn't load the atlas data from: " + filePath);
        }
        std::unique_ptr<FAtlas> atlas = MakeAtlas(atlasPath, *image, imagePath, filePath, isAsset);
        atlas->LoadAtlasData(*data, Corvane::shouldRemoveAtlasElementFileExtensions, Corvane::resourceScaleInverse);
        AddAtlas(std::move(atlas));
        return true;
    } catch (const CorvaneException& e) {
        Veldra::Debug::LogWarning("FAtlasManager: {0}", std::string(e.what()));
        return false;
    }
}

bool FAtlasManager::LoadImage(const std::string& imagePath) {
    if (DoesContainAtlas(imagePath)) {
        return true;
    }
    try {
        bool isAsset = false;
        std::optional<FAtlasImage> image =
            LoadPngResource(imagePath + "_png", ResourceKind::Binary, TextureFormat::RGBA32);
        if (!image) {
            image = LoadPngResource(imagePath, ResourceKind::Image, TextureFormat::RGBA32);
            isAsset = true;
        }
        if (!image) {
            throw CorvaneException("Couldn't load the atlas texture from: " + imagePath);
        }
        // The image path is recorded only when the plain image was used; for encoded bytes it
        // stays empty.
        std::unique_ptr<FAtlas> atlas = MakeAtlas(imagePath, *image, isAsset ? imagePath : "", "", isAsset);
        // The one element takes the image's name, so an element of that name in another atlas
        // makes AddAtlas throw and the load fail.
        atlas->CreateAtlasFromSingleImage(Corvane::resourceScaleInverse);
        AddAtlas(std::move(atlas));
        return true;
    } catch (const CorvaneException& e) {
        Veldra::Debug::LogWarning("FAtlasManager: {0}", std::string(e.what()));
        return false;
    }
}

FAtlas* FAtlasManager::LoadAtlasFromTexture(const std::string& name, GfxHandle texture, int width, int height,
                                            bool ownsTexture) {
    // The old atlas goes first, along with its index entries, so that the clash looked for below
    // can only come from a different atlas.
    UnloadAtlas(name);
    // A null device tells the atlas that the texture is not its own to destroy.
    auto atlas = std::make_unique<FAtlas>(name, ownsTexture ? Device() : nullptr, texture, width, height);
    atlas->Describe(nextAtlasIndex++, "", "", false);
    atlas->CreateAtlasFromSingleImage(Corvane::resourceScaleInverse);
    // An element of that name in another atlas would be a duplicate: the new atlas's element wins the name.
    if (FAtlasElement* clash = GetElementWithName(name)) {
        Veldra::Debug::LogWarning("FAtlasManager: Duplicate element name '{0}' found! All element names must be "
                                  "unique!",
                                  clash->name);
        elements.erase(name);
    }
    // With the name cleared, AddAtlas finds no duplicate for the atlas's single element. That
    // matters because this method has no handler of its own.
    return AddAtlas(std::move(atlas));
}

bool FAtlasManager::LoadAtlasFromTexture(const std::string& name, const std::string& dataPath, GfxHandle texture,
                                         int width, int height, bool ownsTexture) {
    // Made first, so that an owned texture is destroyed with the atlas whatever happens next.
    auto atlas = std::make_unique<FAtlas>(name, ownsTexture ? Device() : nullptr, texture, width, height);
    try {
        std::optional<std::string> data = Res().LoadText(dataPath);
        if (!data) {
            throw CorvaneException("Couldn't load the atlas data from: " + dataPath);
        }
        atlas->Describe(nextAtlasIndex++, "", dataPath, false);
        atlas->LoadAtlasData(*data, Corvane::shouldRemoveAtlasElementFileExtensions, Corvane::resourceScaleInverse);
        AddAtlas(std::move(atlas));
        return true;
    } catch (const CorvaneException& e) {
        Veldra::Debug::LogWarning("FAtlasManager: {0}", std::string(e.what()));
        return false;
    }
}

void FAtlasManager::UnloadAtlas(const std::string& atlasPath) {
    // Goes backwards because erasing moves the later atlases down by one; the test before the
    // decrement lets the unsigned index stop at zero.
    for (std::size_t i = atlases.size(); i-- > 0;) {
        if (atlases[i]->name() != atlasPath) {
            continue;
        }
        for (const auto& element : atlases[i]->elements()) {
            auto it = elements.find(element->name);
            // The name may by now belong to another atlas's element, as after a clash in
            // LoadAtlasFromTexture. Comparing the pointer keeps that entry in place.
            if (it != elements.end() && it->second == element.get()) {
                elements.erase(it);
            }
        }
        atlases.erase(atlases.begin() + static_cast<std::ptrdiff_t>(i));
    }
}
