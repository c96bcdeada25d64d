#pragma once
// Loaded atlases and images by name, and the elements of every atlas by name. The framework's instance is
// created by Corvane::Init; Instance() answers it, or a process-wide one where no framework runs (tools).
// Loading atlas files checks that the resource exists; their pages come with the atlas loader.

#include "framework/FAtlas.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class FAtlasManager {
public:
    static FAtlasManager& Instance();

    bool LoadAtlas(const std::string& atlasPath);
    bool LoadImage(const std::string& imagePath);
    bool IsLoaded(const std::string& name) const { return loaded.count(name) != 0 || FindAtlas(name) != nullptr; }

    // A single-image atlas over a texture on the framework's device; its one element has the atlas's name. With
    // `ownsTexture` the atlas destroys the texture when it goes. A second atlas of the same name replaces the first.
    FAtlas* LoadAtlasFromTexture(const std::string& name, GfxHandle texture, int width, int height, bool ownsTexture);
    FAtlas* FindAtlas(const std::string& name) const;
    // Null when there is no element of that name.
    FAtlasElement* GetElementWithName(const std::string& name) const;

private:
    std::set<std::string> loaded;
    std::vector<std::unique_ptr<FAtlas>> atlases;
    std::map<std::string, FAtlasElement*> elements;
};
