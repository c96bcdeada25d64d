#include "framework/FAtlasManager.h"

#include "base/Debug.h"
#include "engine/Engine.h"
#include "framework/Corvane.h"

FAtlasManager& FAtlasManager::Instance() {
    if (Corvane::atlasManager) {
        return *Corvane::atlasManager;
    }
    static FAtlasManager manager;
    return manager;
}

bool FAtlasManager::LoadAtlas(const std::string& atlasPath) {
    Resources& res = Engine::Get().GetResources();
    if (!res.Exists(atlasPath, ResourceKind::Image) && !res.Exists(atlasPath, ResourceKind::Text)) {
        Veldra::Debug::LogWarning("FAtlasManager: Couldn't find atlas {0}.", atlasPath);
        return false;
    }
    loaded.insert(atlasPath);
    return true;
}

bool FAtlasManager::LoadImage(const std::string& imagePath) {
    if (!Engine::Get().GetResources().Exists(imagePath, ResourceKind::Image)) {
        Veldra::Debug::LogWarning("FAtlasManager: Couldn't find image {0}.", imagePath);
        return false;
    }
    loaded.insert(imagePath);
    return true;
}

FAtlas* FAtlasManager::LoadAtlasFromTexture(const std::string& name, GfxHandle texture, int width, int height,
                                            bool ownsTexture) {
    std::shared_ptr<IGraphicsDevice> device =
        ownsTexture ? (Corvane::instance ? Corvane::instance->DevicePtr() : Engine::Get().GraphicsPtr()) : nullptr;
    auto atlas = std::make_unique<FAtlas>(name, std::move(device), texture, width, height);
    FAtlasElement& element = atlas->AddElement(name, 0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    for (auto it = atlases.begin(); it != atlases.end(); ++it) {
        if ((*it)->name() == name) {
            for (const auto& e : (*it)->elements()) {
                elements.erase(e->name);
            }
            atlases.erase(it);
            break;
        }
    }
    elements[name] = &element;
    atlases.push_back(std::move(atlas));
    return atlases.back().get();
}

FAtlas* FAtlasManager::FindAtlas(const std::string& name) const {
    for (const auto& a : atlases) {
        if (a->name() == name) {
            return a.get();
        }
    }
    return nullptr;
}

FAtlasElement* FAtlasManager::GetElementWithName(const std::string& name) const {
    auto it = elements.find(name);
    return it == elements.end() ? nullptr : it->second;
}
