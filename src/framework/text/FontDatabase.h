#pragma once
// The game's fonts. LoadFonts reads the alpha-only font atlases "Atlases/{group}/{suffix}/fonts-{i}" (i from 0
// until one does not load) of the framework's current resource suffix into the atlas manager, once per suffix: a
// new suffix unloads the previous set first. The game's font objects are not built yet; the atlases are what
// exists of them. The atlases loaded go with the database.

#include <optional>
#include <string>
#include <vector>

class FontDatabase {
public:
    FontDatabase();
    static FontDatabase* Instance() { return instance; }
    ~FontDatabase();
    FontDatabase(const FontDatabase&) = delete;
    FontDatabase& operator=(const FontDatabase&) = delete;

    void LoadFonts();
    // The suffix the fonts were last loaded for; none before the first load.
    const std::optional<std::string>& LoadedSuffix() const { return loadedSuffix; }
    const std::vector<std::string>& LoadedAtlases() const { return loadedAtlases; }

private:
    void UnloadAtlases();

    static FontDatabase* instance;
    std::optional<std::string> loadedSuffix;
    std::vector<std::string> loadedAtlases;
};
