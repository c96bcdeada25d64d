#include "framework/FAtlasManager.h"

#include "base/Debug.h"
#include "engine/Engine.h"
#include "framework/Corvane.h"
#include "framework/FScreen.h"
#include "native/QuelmirX.h"

FAtlasManager& FAtlasManager::Instance() {
    static FAtlasManager manager;
    return manager;
}

const Resources& FAtlasManager::Res() const {
    return source != nullptr ? *source : Engine::Get().GetResources();
}

std::shared_ptr<FAtlas> FAtlasManager::GetAtlasWithName(const std::string& name) const {
    for (const auto& atlas : atlases) {
        if (atlas->name() == name) {
            return atlas;
        }
    }
    return nullptr;
}

std::shared_ptr<FAtlasElement> FAtlasManager::GetElementWithName(const std::string& elementName) const {
    auto it = allElementsByName.find(elementName);
    return it != allElementsByName.end() ? it->second : nullptr;
}

void FAtlasManager::LogAllElementNames() const {
    Veldra::Debug::Log("Logging all element names:");
    for (const auto& [name, element] : allElementsByName) {
        Veldra::Debug::Log("'{0}'", name);
    }
}

std::shared_ptr<FAtlas> FAtlasManager::MakeAtlas(const std::string& name, const std::string& imagePath,
                                                 const std::string& dataPath, FAtlasImage texture,
                                                 bool isTextureAnAsset) {
    return std::make_shared<FAtlas>(name, imagePath, dataPath, nextAtlasIndex++, std::move(texture), isTextureAnAsset);
}

void FAtlasManager::AddAtlas(const std::shared_ptr<FAtlas>& atlas) {
    for (const auto& element : atlas->elements()) {
        if (allElementsByName.count(element->name) != 0) {
            throw CorvaneException("Duplicate element name '" + element->name +
                                   "' found! All element names must be unique!");
        }
    }
    for (const auto& element : atlas->elements()) {
        element->atlas = atlas;
        element->atlasIndex = atlas->index();
        allElementsByName.emplace(element->name, element);
    }
    atlases.push_back(atlas);
}

std::optional<FAtlasImage> FAtlasManager::LoadPngResource(const std::string& name, ResourceKind kind,
                                                          FAtlasFormat format) {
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

bool FAtlasManager::LoadAtlas(const std::string& atlasPath, FAtlasFormat format) {
    if (DoesContainAtlas(atlasPath)) {
        return true;
    }
    try {
        if (format == FAtlasFormat::Alpha8) {
            const std::string file = Res().Resolve(atlasPath, ResourceKind::RleImage);
            std::int32_t width = 0;
            std::int32_t height = 0;
            const std::uint8_t* pixels =
                file.empty() ? nullptr : quelmirx::decompressRLEFile(width, height, file.c_str());
            if (pixels == nullptr) {
                if (!file.empty()) {
                    Veldra::Debug::LogWarning("FAtlasManager: the run-length image of {0} is damaged.", atlasPath);
                }
                return false;
            }
            FAtlasImage texture;
            texture.width = width;
            texture.height = height;
            texture.format = FAtlasFormat::Alpha8;
            texture.pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
            return LoadAtlasFromTexture(atlasPath, atlasPath, std::move(texture));
        }
        if (std::optional<FAtlasImage> encoded = LoadPngResource(atlasPath + "_png", ResourceKind::Binary, format)) {
            return LoadAtlasFromTexture(atlasPath, atlasPath, std::move(*encoded));
        }
        std::optional<FAtlasImage> texture = LoadPngResource(atlasPath, ResourceKind::Image, format);
        if (!texture) {
            throw CorvaneException("Couldn't load the atlas texture from: " + atlasPath);
        }
        std::optional<std::string> data = Res().LoadText(atlasPath);
        if (!data) {
            throw CorvaneException("Couldn't load the atlas data from: " + atlasPath);
        }
        std::shared_ptr<FAtlas> atlas = MakeAtlas(atlasPath, atlasPath, atlasPath, std::move(*texture), true);
        atlas->LoadAtlasData(*data, shouldRemoveAtlasElementFileExtensions, Corvane::resourceScaleInverse);
        AddAtlas(atlas);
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
        std::optional<FAtlasImage> texture =
            LoadPngResource(imagePath + "_png", ResourceKind::Binary, FAtlasFormat::ARGB32);
        if (!texture) {
            texture = LoadPngResource(imagePath, ResourceKind::Image, FAtlasFormat::ARGB32);
            isAsset = true;
        }
        if (!texture) {
            throw CorvaneException("Couldn't load the atlas texture from: " + imagePath);
        }
        std::shared_ptr<FAtlas> atlas =
            MakeAtlas(imagePath, isAsset ? imagePath : "", "", std::move(*texture), isAsset);
        atlas->CreateAtlasFromSingleImage(Corvane::resourceScaleInverse);
        AddAtlas(atlas);
        return true;
    } catch (const CorvaneException& e) {
        Veldra::Debug::LogWarning("FAtlasManager: {0}", std::string(e.what()));
        return false;
    }
}

bool FAtlasManager::LoadAtlasFromTexture(const std::string& name, FAtlasImage texture) {
    try {
        std::shared_ptr<FAtlas> atlas = MakeAtlas(name, "", "", std::move(texture), false);
        atlas->CreateAtlasFromSingleImage(Corvane::resourceScaleInverse);
        AddAtlas(atlas);
        return true;
    } catch (const CorvaneException& e) {
        Veldra::Debug::LogWarning("FAtlasManager: {0}", std::string(e.what()));
        return false;
    }
}

bool FAtlasManager::LoadAtlasFromTexture(const std::string& name, const std::string& dataPath, FAtlasImage texture) {
    try {
        std::optional<std::string> data = Res().LoadText(dataPath);
        if (!data) {
            throw CorvaneException("Couldn't load the atlas data from: " + dataPath);
        }
        std::shared_ptr<FAtlas> atlas = MakeAtlas(name, "", dataPath, std::move(texture), false);
        atlas->LoadAtlasData(*data, shouldRemoveAtlasElementFileExtensions, Corvane::resourceScaleInverse);
        AddAtlas(atlas);
        return true;
    } catch (const CorvaneException& e) {
        Veldra::Debug::LogWarning("FAtlasManager: {0}", std::string(e.what()));
        return false;
    }
}

void FAtlasManager::UnloadAtlas(const std::string& atlasPath) {
    for (std::size_t i = atlases.size(); i-- > 0;) {
        if (atlases[i]->name() != atlasPath) {
            continue;
        }
        for (const auto& element : atlases[i]->elements()) {
            auto it = allElementsByName.find(element->name);
            if (it != allElementsByName.end() && it->second == element) {
                allElementsByName.erase(it);
            }
        }
        atlases.erase(atlases.begin() + static_cast<std::ptrdiff_t>(i));
    }
}
