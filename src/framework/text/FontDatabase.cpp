/*
 * Makes the fixed set of game fonts from two macro tables and keeps their framework fonts in step
 * with the current resource suffix. LoadFonts drives the work: it drops the old level if there is
 * one, loads the shared atlases, lets each Font load or declare its sheets against them, and after
 * a reload moves the labels over. The order matters throughout, because fonts refer to elements of
 * atlases and labels refer to fonts: what is referred to has to arrive first and leave last. The
 * recorded suffix decides whether a call has anything to do, and the recorded atlas names tell
 * Unload what to give back.
 */
#include "framework/text/FontDatabase.h"

#include "base/BuildFlags.h"
#include "base/Debug.h"
#include "engine/Engine.h"
#include "framework/Corvane.h"
#include "framework/FAtlasManager.h"
#include "framework/text/FFontLibrary.h"
#include "native/QuelmirX.h"
#include "text/LocaleDatabase.h"

FontDatabase* FontDatabase::instance = nullptr;

// One row per bitmap font: static field, family constant in Font, size, style, and whether it has
// a sheet per character set. The same rows define the fields, build the fonts and clear the fields
// again, so a new row needs only its declaration in the header besides.
#define QUELMIR_GAME_FONTS(X)                                                                                          \
    X(Helvetica110Bold, Helvetica, 110, Bold, true)                                                                    \
    X(Helvetica100Bold, Helvetica, 100, Bold, true)                                                                    \
    X(Helvetica90Bold, Helvetica, 90, Bold, true)                                                                      \
    X(Helvetica85Bold, Helvetica, 85, Bold, true)                                                                      \
    X(Helvetica72Bold, Helvetica, 72, Bold, true)                                                                      \
    X(Helvetica65Bold, Helvetica, 65, Bold, true)                                                                      \
    X(Helvetica60Bold, Helvetica, 60, Bold, true)                                                                      \
    X(Helvetica55Bold, Helvetica, 55, Bold, true)                                                                      \
    X(Helvetica45Bold, Helvetica, 45, Bold, true)                                                                      \
    X(Helvetica40Bold, Helvetica, 40, Bold, true)                                                                      \
    X(Helvetica38Bold, Helvetica, 38, Bold, true)                                                                      \
    X(Helvetica30Bold, Helvetica, 30, Bold, true)                                                                      \
    X(Helvetica24Bold, Helvetica, 24, Bold, true)                                                                      \
    X(Helvetica22Bold, Helvetica, 22, Bold, true)                                                                      \
    X(Helvetica18Bold, Helvetica, 18, Bold, true)                                                                      \
    X(Helvetica15Bold, Helvetica, 15, Bold, true)                                                                      \
    X(Helvetica45, Helvetica, 45, Regular, true)                                                                       \
    X(Helvetica38, Helvetica, 38, Regular, true)                                                                       \
    X(Helvetica28, Helvetica, 28, Regular, true)                                                                       \
    X(Helvetica24, Helvetica, 24, Regular, true)                                                                       \
    X(Helvetica22, Helvetica, 22, Regular, true)                                                                       \
    X(Helvetica19, Helvetica, 19, Regular, true)                                                                       \
    X(Helvetica18, Helvetica, 18, Regular, true)                                                                       \
    X(Helvetica15, Helvetica, 15, Regular, true)                                                                       \
    X(Helvetica14, Helvetica, 14, Regular, true)                                                                       \
    X(HelveticaNeue22Bold, HelveticaNeue, 22, Bold, false)                                                             \
    X(HelveticaNeue18Bold, HelveticaNeue, 18, Bold, false)                                                             \
    X(HelveticaNeue30, HelveticaNeue, 30, Regular, false)                                                              \
    X(HelveticaNeue24, HelveticaNeue, 24, Regular, false)                                                              \
    X(HelveticaNeue22, HelveticaNeue, 22, Regular, false)                                                              \
    X(HelveticaNeue18, HelveticaNeue, 18, Regular, false)

// Rows of field, size and style; family and face resource are the same for all of them. The size
// column is what counts, not the number in the field's name: Helvetica60DBold is made at 50,
// Helvetica72DBold at 80 and Helvetica100DBold at 84.
#define QUELMIR_DYNAMIC_FONTS(X)                                                                                       \
    X(Helvetica24D, 24, Regular)                                                                                       \
    X(Helvetica60DBold, 50, Bold)                                                                                      \
    X(Helvetica72DBold, 80, Bold)                                                                                      \
    X(Helvetica100DBold, 84, Bold)

// Takes the field and swallows the remaining columns, so it serves both tables although their rows
// differ in length.
#define QUELMIR_DEFINE_FONT(field, ...) Font* FontDatabase::field = nullptr;
QUELMIR_GAME_FONTS(QUELMIR_DEFINE_FONT)
QUELMIR_DYNAMIC_FONTS(QUELMIR_DEFINE_FONT)
#undef QUELMIR_DEFINE_FONT

FontDatabase::FontDatabase() {
    instance = this;
// The database owns the fonts through unique_ptr, so the plain pointers in the static fields stay
// valid while the vector grows.
#define QUELMIR_MAKE_FONT(field, family, size, style, several)                                                         \
    fonts.push_back(std::make_unique<Font>(Font::family, size, Font::Style::style, several));                          \
    field = fonts.back().get();
    QUELMIR_GAME_FONTS(QUELMIR_MAKE_FONT)
#undef QUELMIR_MAKE_FONT
#define QUELMIR_MAKE_DYNAMIC_FONT(field, size, style)                                                                  \
    fonts.push_back(std::make_unique<Font>("Helvetica", DynamicFontResource, size, Font::Style::style));               \
    field = fonts.back().get();
    QUELMIR_DYNAMIC_FONTS(QUELMIR_MAKE_DYNAMIC_FONT)
#undef QUELMIR_MAKE_DYNAMIC_FONT
}

// Unload still walks the fonts, which are destroyed only after this body ends. No new level
// follows, so the retired framework fonts are released at once without handing labels a
// replacement. The static fields are cleared here because they would otherwise point at destroyed
// fonts.
FontDatabase::~FontDatabase() {
    Unload();
    FFontLibrary::Instance().ReleaseRetired();
#define QUELMIR_CLEAR_FONT(field, ...) field = nullptr;
    QUELMIR_GAME_FONTS(QUELMIR_CLEAR_FONT)
    QUELMIR_DYNAMIC_FONTS(QUELMIR_CLEAR_FONT)
#undef QUELMIR_CLEAR_FONT
    if (instance == this) {
        // Left alone when another database has made itself the current one in the meantime.
        instance = nullptr;
    }
}

// Fonts go before atlases, since a framework font points at elements its atlas owns. The loaded
// suffix is not reset here: LoadFonts overwrites it straight afterwards.
void FontDatabase::Unload() {
    for (const std::unique_ptr<Font>& font : fonts) {
        font->Unload();
    }
    // Fonts of character sets the locale database no longer lists go too: none may outlive its sheet.
    FFontLibrary::Instance().UnloadAll();
    for (const std::string& atlas : loadedAtlases) {
        FAtlasManager::Instance().UnloadAtlas(atlas);
    }
    loadedAtlases.clear();
}

void FontDatabase::LoadSeries() {
    for (int i = 0; i < MaxAtlases; ++i) {
        // LoadFonts has stored the new suffix by now, so the stored one is used; the framework's
        // current one only stands in when none is stored.
        std::string name = Veldra::FormatV("Atlases/{0}/{1}/fonts-{2}", BuildFlags::PlatformGroup,
                                           loadedSuffix.value_or(Corvane::resourceSuffix), i);
        // Only the first number is checked for existence, so a level without shared atlases ends
        // here with no load attempted. From 1 on, the first failed load ends the series.
        if (i == 0 && !Engine::Get().GetResources().Exists(name, ResourceKind::RleImage)) {
            break; // the baked sheets are in atlases of their own
        }
        Veldra::Debug::Log("Loaded {0}", name);
        if (!FAtlasManager::Instance().LoadAtlas(name, TextureFormat::Alpha8)) {
            break;
        }
        // Recorded only after a successful load, so Unload gives back just what was taken: if 0
        // and 1 load and 2 does not, the list holds two names.
        loadedAtlases.push_back(std::move(name));
    }
}

bool FontDatabase::LoadCharset(const std::string& charset) {
    // Counts only the sheets this call takes on, so the result is also false when all of them were
    // declared or loaded before.
    bool any = false;
    for (const std::unique_ptr<Font>& font : fonts) {
        // A sheet may be waiting as declared or be loaded already; either way it is passed over,
        // which makes repeated calls for one character set harmless.
        if (font->HasMultipleCharsets() && !FFontLibrary::Instance().IsDeclared(font->GetName(charset)) &&
            !FFontLibrary::Instance().FindLoadedFont(font->GetName(charset))) {
            // LoadSheet comes before the "or", so the remaining fonts are still tried after the
            // first success.
            any = font->LoadSheet(charset) || any;
        }
    }
    return any;
}

void FontDatabase::LoadFonts() {
    const std::string suffix = Corvane::resourceSuffix;
    // Taken before the suffix is overwritten below; afterwards a first load could not be told from
    // a change of level.
    const bool reload = loadedSuffix.has_value();
    if (loadedSuffix) {
        if (*loadedSuffix == suffix) {
            return;
        }
        Unload();
    }
    // Started after the old level is unloaded, so the logged time leaves that out. Sheets that are
    // merely declared are read later and do not count either.
    const double start = Engine::Get().Time().RealtimeSinceStartup();
    // Has to be set before LoadSeries, which builds the atlas names from it. It stays set even if
    // fonts fail to load, so calling again with the same suffix does not try them again.
    loadedSuffix = suffix;
    // Must come before the fonts: Font::LoadSheet asks the atlas manager for its sheet, and one
    // not found there is declared instead of read.
    LoadSeries();
    quelmirx::releaseRLEDecompressor();
    int missing = 0;
    for (const std::unique_ptr<Font>& font : fonts) {
        // Counts fonts, not sheets: a font that lacks three of its character sets adds 1.
        missing += font->Load() ? 0 : 1;
    }
    if (missing > 0) {
        Veldra::Debug::LogWarning("FontDatabase: {0} fonts did not load completely for resource suffix '{1}'.", missing,
                                  suffix);
    }
    if (reload) {
        // The labels made for the old level still hold its fonts, whose sheets are gone: each takes the font of
        // the same name at the new level and draws its text again.
        FFontLibrary::Instance().HandLabelsNewFonts();
        // Only now, after the labels have been given their new fonts, may the old ones be
        // released; done earlier, labels would be left holding pointers to them.
        FFontLibrary::Instance().ReleaseRetired();
    }
    Veldra::Debug::Log("FontDatabase: Loaded fonts for resource suffix '{0}' in {1}s.", suffix,
                       Engine::Get().Time().RealtimeSinceStartup() - start);
}
