#include "framework/text/FontDatabase.h"

#include "base/BuildFlags.h"
#include "base/Debug.h"
#include "engine/Engine.h"
#include "framework/Corvane.h"

FontDatabase* FontDatabase::instance = nullptr;

FontDatabase::FontDatabase() {
    instance = this;
}

FontDatabase::~FontDatabase() {
    if (instance == this) {
        instance = nullptr;
    }
}

void FontDatabase::LoadFonts() {
    const std::string& suffix = Corvane::resourceSuffix;
    if (!loadedSuffix.empty() && loadedSuffix == suffix) {
        return;
    }
    loadedSuffix = suffix;
    loadedAtlases.clear();
    for (int i = 0; i < 64; ++i) {
        std::string name = Veldra::FormatV("Atlases/{0}/{1}/fonts-{2}", BuildFlags::PlatformGroup, suffix, i);
        if (!Engine::Get().GetResources().Exists(name, ResourceKind::Image)) {
            break;
        }
        loadedAtlases.push_back(name);
    }
    Veldra::Debug::Log("FontDatabase: Loaded {0} font atlases for {1}.", static_cast<int>(loadedAtlases.size()),
                       suffix);
}
