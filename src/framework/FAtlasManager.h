#pragma once
// Loaded atlases and images by name. Loading checks that the resource exists; drawing them comes with the
// renderer.

#include <set>
#include <string>

class FAtlasManager {
public:
    static FAtlasManager& Instance();

    bool LoadAtlas(const std::string& atlasPath);
    bool LoadImage(const std::string& imagePath);
    bool IsLoaded(const std::string& name) const { return loaded.count(name) != 0; }

private:
    std::set<std::string> loaded;
};
