#include "framework/FAtlasManager.h"

#include "base/Debug.h"
#include "engine/Engine.h"

FAtlasManager& FAtlasManager::Instance() {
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
