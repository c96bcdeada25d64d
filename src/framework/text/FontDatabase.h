#pragma once
// The game's fonts. The constructor makes the fixed set below; LoadFonts, called at start-up and after every
// change of resolution level, reads the shared alpha-only font atlases "Atlases/{group}/{suffix}/fonts-{n}" (n
// from 0 until one does not load; the baker writes none, each of its sheets has atlases of its own) of the
// framework's current resource suffix into the atlas manager, then loads every font's framework fonts (a bitmap
// font per character set, or a dynamic font) into the font library. A bitmap font whose sheet is not in a loaded
// atlas is declared there and read, with its pages' atlases, when it is first looked up, so that only the sheets
// in use take texture memory. A new suffix unloads the previous set first and hands every live label the new
// level's font of the same name; the same suffix again does nothing. A font whose sheet or configuration is
// missing or damaged is left out with a warning; text in it falls back to the default character set's sheet
// (Font::GetFFont). The atlases and fonts loaded go with the database.

#include "framework/text/Font.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class FontDatabase {
public:
    FontDatabase();
    ~FontDatabase();
    FontDatabase(const FontDatabase&) = delete;
    FontDatabase& operator=(const FontDatabase&) = delete;
    // The application's database; null while none exists.
    static FontDatabase* Instance() { return instance; }

    void LoadFonts();
    // Declares the sheets of `charset` for every font with several character sets (those of locales the
    // database skips; LoadFonts declares the database's). False when none of them exists.
    bool LoadCharset(const std::string& charset);
    // The suffix the fonts were last loaded for; none before the first load.
    const std::optional<std::string>& LoadedSuffix() const { return loadedSuffix; }
    const std::vector<std::string>& LoadedAtlases() const { return loadedAtlases; }
    const std::vector<std::unique_ptr<Font>>& Fonts() const { return fonts; }
    // Interface code asks it to choose larger sizes; never.
    static bool UseBigFonts() { return false; }

    // The game fonts (null while no database exists).
    static Font* Helvetica110Bold;
    static Font* Helvetica100Bold;
    static Font* Helvetica90Bold;
    static Font* Helvetica85Bold;
    static Font* Helvetica72Bold;
    static Font* Helvetica65Bold;
    static Font* Helvetica60Bold;
    static Font* Helvetica55Bold;
    static Font* Helvetica45Bold;
    static Font* Helvetica40Bold;
    static Font* Helvetica38Bold;
    static Font* Helvetica30Bold;
    static Font* Helvetica24Bold;
    static Font* Helvetica22Bold;
    static Font* Helvetica18Bold;
    static Font* Helvetica15Bold;
    static Font* Helvetica45;
    static Font* Helvetica38;
    static Font* Helvetica28;
    static Font* Helvetica24;
    static Font* Helvetica22;
    static Font* Helvetica19;
    static Font* Helvetica18;
    static Font* Helvetica15;
    static Font* Helvetica14;
    static Font* HelveticaNeue22Bold;
    static Font* HelveticaNeue18Bold;
    static Font* HelveticaNeue30;
    static Font* HelveticaNeue24;
    static Font* HelveticaNeue22;
    static Font* HelveticaNeue18;
    static Font* Helvetica24D;
    static Font* Helvetica60DBold;
    static Font* Helvetica72DBold;
    static Font* Helvetica100DBold;

    // The face resource of the dynamic fonts.
    static constexpr const char* DynamicFontResource = "Fonts/HelveticaLTCom-Roman";
    // Most numbered font atlases read; more would be a damaged folder.
    static constexpr int MaxAtlases = 64;

private:
    void Unload();
    // Loads "fonts-0", "fonts-1", ... until one does not load.
    void LoadSeries();

    static FontDatabase* instance;
    std::vector<std::unique_ptr<Font>> fonts;
    std::optional<std::string> loadedSuffix;
    std::vector<std::string> loadedAtlases;
};
