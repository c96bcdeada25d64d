#pragma once
// The game's fonts. LoadFonts reads the font atlases "Atlases/{group}/{suffix}/fonts-{i}" (i from 0 until one is
// missing) for the framework's current resource suffix, once per suffix.

#include <string>
#include <vector>

class FontDatabase {
public:
    FontDatabase();
    static FontDatabase* Instance() { return instance; }
    ~FontDatabase();

    void LoadFonts();
    const std::string& LoadedSuffix() const { return loadedSuffix; }
    const std::vector<std::string>& LoadedAtlases() const { return loadedAtlases; }

private:
    static FontDatabase* instance;
    std::string loadedSuffix;
    std::vector<std::string> loadedAtlases;
};
