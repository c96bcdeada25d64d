#pragma once
// The framework fonts by name: bitmap fonts over the glyph sheets of loaded atlases and dynamic fonts over a face
// resource. The font database fills it when it loads the fonts of a resolution level and empties it when the
// level changes.
//
// A bitmap font may be declared rather than loaded: it is read, and the atlases of its pages are loaded, the
// first time it is looked up (FindFont, GetFontWithName), so that only the sheets a screen uses take texture
// memory; a further page of a large font is loaded only when a label's text uses one of its glyphs. The library
// unloads the atlases it loaded that way with its fonts (UnloadAll).
//
// An unloaded font is retired, not destroyed, because labels may still hold it; HandLabelsNewFonts gives every
// live label that holds a retired font the font now loaded under the same name, keeping its text, and retired
// fonts go with ReleaseRetired. Main thread only.

#include "framework/text/FTextTypes.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class FFont;

class FFontLibrary {
public:
    static FFontLibrary& Instance();

    // A bitmap font over the element `elementName` with the configuration text resource `configPath`; a
    // configuration that names its pages gets them (their atlases loaded when not loaded yet). False (with one
    // warning naming the font) when a sheet is not loaded and cannot be, or the configuration cannot be read.
    bool LoadFont(const std::string& name, const std::string& elementName, const std::string& configPath, float offsetX,
                  float offsetY, FTextParams textParams = {});
    // The same, loaded at its first lookup, when it takes `lineHeightScale`. False (with a warning) when the
    // configuration resource does not exist.
    bool DeclareFont(const std::string& name, const std::string& elementName, const std::string& configPath,
                     float offsetX, float offsetY, FTextParams textParams, float lineHeightScale = 1.0f);
    // A dynamic font over the face chain `resourceName`; false (with a warning) when no face of it can be read.
    bool LoadDynamicFont(const std::string& name, const std::string& resourceName, int size, bool bold, float offsetX,
                         float offsetY, FTextParams textParams);
    // The font of that name (a declared one is loaded now); CorvaneException "Couldn't find font named '<name>'"
    // for an unknown one or one that does not load.
    FFont& GetFontWithName(const std::string& name);
    // Null for an unknown name or a declared font that does not load (it is then forgotten, with its warning).
    FFont* FindFont(const std::string& name);
    // Loaded fonts only: null for a name only declared.
    FFont* FindLoadedFont(const std::string& name) const;
    bool IsDeclared(const std::string& name) const { return declared.count(name) != 0; }
    // Takes a font made elsewhere under `name` (a font of that name goes first).
    void Add(const std::string& name, std::unique_ptr<FFont> font);
    void UnloadFont(const std::string& name);
    // Every font and declaration, and the page atlases the library loaded.
    void UnloadAll();
    // Every live label whose font is retired takes the font of the same name (loading a declared one), with its
    // text and direction; a label whose font's name is no longer known is left without a font (it draws nothing)
    // with a warning.
    void HandLabelsNewFonts();
    // Destroys the retired fonts: no label may hold one any more.
    void ReleaseRetired();
    int RetiredCount() const { return static_cast<int>(retired.size()); }
    int FontCount() const { return static_cast<int>(fonts.size()); }
    int DeclaredCount() const { return static_cast<int>(declared.size()); }
    // The page atlases loaded for fonts, in load order.
    const std::vector<std::string>& LoadedAtlases() const { return atlases; }

private:
    struct Declaration {
        std::string elementName;
        std::string configPath;
        float offsetX = 0.0f;
        float offsetY = 0.0f;
        FTextParams textParams;
        float lineHeightScale = 1.0f;
    };
    bool IsRetired(const FFont* font) const;

    std::vector<std::unique_ptr<FFont>> fonts;
    std::vector<std::unique_ptr<FFont>> retired;
    std::map<std::string, FFont*, std::less<>> fontsByName;
    std::map<std::string, Declaration, std::less<>> declared;
    std::vector<std::string> atlases;
    int unloads = 0; // UnloadAll calls: page loaders of earlier loads load nothing
};
