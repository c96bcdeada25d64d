#include "framework/text/FontDatabase.h"

#include "base/BuildFlags.h"
#include "base/Debug.h"
#include "engine/Engine.h"
#include "framework/Corvane.h"
#include "framework/FAtlasManager.h"
#include "native/QuelmirX.h"

FontDatabase* FontDatabase::instance = nullptr;

FontDatabase::FontDatabase() {
    instance = this;
}

FontDatabase::~FontDatabase() {
    UnloadAtlases();
    if (instance == this) {
        instance = nullptr;
    }
}

void FontDatabase::UnloadAtlases() {
    for (const std::string& atlas : loadedAtlases) {
        FAtlasManager::Instance().UnloadAtlas(atlas);
    }
    loadedAtlases.clear();
}

void FontDatabase::LoadFonts() {
    const std::string suffix = Corvane::resourceSuffix;
    if (loadedSuffix && *loadedSuffix == suffix) {
        return;
    }
    const double start = Engine::Get().Time().RealtimeSinceStartup();
    UnloadAtlases();
    // The numbered series ends at the first atlas that does not load; 64 bounds a damaged folder.
    for (int i = 0; i < 64; ++i) {
        std::string name = Veldra::FormatV("Atlases/{0}/{1}/fonts-{2}", BuildFlags::PlatformGroup, suffix, i);
        Veldra::Debug::Log("Loaded {0}", name);
        if (!FAtlasManager::Instance().LoadAtlas(name, TextureFormat::Alpha8)) {
            break;
        }
        loadedAtlases.push_back(std::move(name));
    }
    quelmirx::releaseRLEDecompressor();
    loadedSuffix = suffix;
    Veldra::Debug::Log("FontDatabase: Loaded fonts for resource suffix '{0}' in {1}s.", suffix,
                       Engine::Get().Time().RealtimeSinceStartup() - start);
}
