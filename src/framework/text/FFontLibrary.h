#pragma once
// The framework fonts by name: bitmap fonts over a glyph sheet of a loaded atlas and dynamic fonts over a face
// resource. The font database fills it when it loads the fonts of a resolution level and empties it when the
// level changes. An unloaded font is retired, not destroyed, because labels may still hold it until interface
// code hands them the new level's font; retired fonts go with ReleaseRetired (the database's end). Main thread
// only.

#include "framework/text/FTextTypes.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class FFont;

class FFontLibrary {
public:
    static FFontLibrary& Instance();

    // A bitmap font over the element `elementName` with the configuration text resource `configPath`; false
    // (with one warning naming the font) when the element is not loaded or the configuration cannot be read.
    bool LoadFont(const std::string& name, const std::string& elementName, const std::string& configPath, float offsetX,
                  float offsetY, FTextParams textParams = {});
    // A dynamic font over the face chain `resourceName`; false (with a warning) when no face of it can be read.
    bool LoadDynamicFont(const std::string& name, const std::string& resourceName, int size, bool bold, float offsetX,
                         float offsetY, FTextParams textParams);
    // The font of that name; CorvaneException "Couldn't find font named '<name>'" for an unknown one.
    FFont& GetFontWithName(const std::string& name) const;
    // Null for an unknown name.
    FFont* FindFont(const std::string& name) const;
    // Takes a font made elsewhere under `name` (a font of that name goes first).
    void Add(const std::string& name, std::unique_ptr<FFont> font);
    void UnloadFont(const std::string& name);
    void UnloadAll();
    // Destroys the retired fonts: no label may hold one any more.
    void ReleaseRetired();
    int RetiredCount() const { return static_cast<int>(retired.size()); }
    int FontCount() const { return static_cast<int>(fonts.size()); }

private:
    std::vector<std::unique_ptr<FFont>> fonts;
    std::vector<std::unique_ptr<FFont>> retired;
    std::map<std::string, FFont*, std::less<>> fontsByName;
};
