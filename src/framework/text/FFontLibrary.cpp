/*
 * Keeps fonts under names and turns a configuration text into a font with its page atlases. The
 * fonts vector owns what fontsByName points to, and a name sits either there or in declared, never
 * in both, because Add and DeclareFont go through UnloadFont first. FindFont turns a declaration
 * into a loaded font by way of LoadFont and Add. Removal moves the owner to retired, so the
 * pointers labels hold stay valid; after an unload the new fonts are registered, then
 * HandLabelsNewFonts runs, and only then ReleaseRetired.
 */
#include "framework/text/FFontLibrary.h"

#include "base/Debug.h"
#include "engine/Engine.h"
#include "framework/FAtlasManager.h"
#include "framework/FScreen.h"
#include "framework/text/FDynamicFont.h"
#include "framework/text/FLabel.h"
#include "framework/text/FStaticFont.h"
#include "native/QuelmirX.h"

#include <algorithm>

FFontLibrary& FFontLibrary::Instance() {
    static FFontLibrary library;
    return library;
}

void FFontLibrary::Add(const std::string& name, std::unique_ptr<FFont> font) {
    UnloadFont(name);
    // The raw pointer is taken before the move below, which leaves the parameter null.
    fontsByName[name] = font.get();
    fonts.push_back(std::move(font));
}

// Registers the font only in its last step, so a failed load leaves a font already held under the
// name in place. Atlases loaded before a failure stay listed in atlases until UnloadAll.
bool FFontLibrary::LoadFont(const std::string& name, const std::string& elementName, const std::string& configPath,
                            float offsetX, float offsetY, FTextParams textParams) {
    std::optional<std::string> config = Engine::Get().GetResources().LoadText(configPath);
    if (!config) {
        Veldra::Debug::LogWarning("FFontLibrary: font {0} not loaded: Couldn't find font config file {1}", name,
                                  configPath);
        return false;
    }
    // The pages the configuration names, each the one element of its atlas, beside the configuration. The first
    // is loaded now; a further page whose line gives its size waits until a text uses it.
    std::vector<FAtlasElement*> pages;
    std::vector<std::string> atlasOfPage;
    const std::vector<FStaticFont::PageFile> files = FStaticFont::ReadPageFiles(*config);
    // For "fonts/big/title.txt" the folder is "fonts/big/", slash included; a path without a slash
    // gives an empty folder.
    const std::size_t slash = configPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : configPath.substr(0, slash + 1);
    FAtlasManager& manager = FAtlasManager::Instance();
    bool loadedAny = false;
    for (std::size_t p = 0; p < files.size(); ++p) {
        const std::string& file = files[p].file;
        // A plain substring test, so a name such as "big..png" is refused as well as a real step
        // upwards.
        if (file.find("..") != std::string::npos || file.front() == '/') {
            Veldra::Debug::LogWarning("FFontLibrary: font {0} names the page '{1}' outside its folder.", name, file);
            return false;
        }
        // The element is looked up by the last part of the name with its extension:
        // "pages/big_1.png" gives "big_1.png".
        const std::size_t cut = file.rfind('/');
        const std::string element = cut == std::string::npos ? file : file.substr(cut + 1);
        // Pushed for deferred pages too, so that the index stays the page number the loader below
        // is asked for.
        atlasOfPage.push_back(folder + file);
        FAtlasElement* page = manager.GetElementWithName(element);
        if (!page && p > 0 && files[p].width > 0) {
            // The null entry keeps the numbering of the later pages and marks this one as waiting.
            pages.push_back(nullptr);
            continue;
        }
        if (!page) {
            if (manager.LoadAtlas(folder + file, TextureFormat::Alpha8)) {
                // Only atlases loaded here are recorded; one that was already present belongs to
                // someone else and must survive UnloadAll.
                atlases.push_back(folder + file);
                loadedAny = true;
            }
            page = manager.GetElementWithName(element);
        }
        if (!page) {
            Veldra::Debug::LogWarning("FFontLibrary: page {0} of font {1} is not in any loaded atlas.", file, name);
            return false;
        }
        pages.push_back(page);
    }
    if (loadedAny) {
        quelmirx::releaseRLEDecompressor();
    }
    // The element name matters only for a configuration that names no pages.
    if (pages.empty()) {
        FAtlasElement* element = manager.GetElementWithName(elementName);
        if (!element) {
            Veldra::Debug::LogWarning("FFontLibrary: the glyph sheet of font {0} is not in any loaded atlas.", name);
            return false;
        }
        pages.push_back(element);
    }
    // Worked out before the call below, which moves the vector away.
    const bool waiting = std::find(pages.begin(), pages.end(), nullptr) != pages.end();
    try {
        std::unique_ptr<FStaticFont> font = FStaticFont::FromConfigText(name, std::move(pages), *config, textParams);
        font->SetOffsets(offsetX, offsetY);
        if (waiting) {
            // Loads a page's atlas for the fonts of this load only: once the library has been emptied, a font
            // left behind loads nothing.
            font->SetPageLoader([this, name, atlasOfPage, generation = unloads](int page) -> FAtlasElement* {
                // UnloadAll raises the counter: a loader made at 3 finds 4 afterwards and stops.
                // Page 0 is never deferred, so it is refused along with numbers past the end.
                if (generation != unloads || page <= 0 || page >= static_cast<int>(atlasOfPage.size())) {
                    return nullptr;
                }
                const std::string& atlas = atlasOfPage[static_cast<std::size_t>(page)];
                // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string
                // is taken.
                const std::string element = atlas.substr(atlas.rfind('/') + 1);
                FAtlasManager& atlasManager = FAtlasManager::Instance();
                // Another font may have brought the atlas in since this one was loaded; then it is
                // neither loaded nor recorded again.
                if (!atlasManager.GetElementWithName(element) && atlasManager.LoadAtlas(atlas, TextureFormat::Alpha8)) {
                    atlases.push_back(atlas);
                    quelmirx::releaseRLEDecompressor();
                }
                FAtlasElement* loaded = atlasManager.GetElementWithName(element);
                if (!loaded) {
                    Veldra::Debug::LogWarning("FFontLibrary: page {0} of font {1} is not in any loaded atlas.", atlas,
                                              name);
                }
                return loaded;
            });
        }
        Add(name, std::move(font));
        return true;
    } catch (const CorvaneException& e) {
        Veldra::Debug::LogWarning("FFontLibrary: font {0} not loaded: {1}", name, std::string(e.what()));
        return false;
    }
}

bool FFontLibrary::DeclareFont(const std::string& name, const std::string& elementName, const std::string& configPath,
                               float offsetX, float offsetY, FTextParams textParams, float lineHeightScale) {
    // Only existence is checked here. A configuration that cannot be used shows up at the first
    // lookup, in FindFont.
    if (!Engine::Get().GetResources().Exists(configPath, ResourceKind::Text)) {
        Veldra::Debug::LogWarning("FFontLibrary: font {0} not loaded: Couldn't find font config file {1}", name,
                                  configPath);
        return false;
    }
    UnloadFont(name);
    declared[name] = Declaration{elementName, configPath, offsetX, offsetY, textParams, lineHeightScale};
    return true;
}

bool FFontLibrary::LoadDynamicFont(const std::string& name, const std::string& resourceName, int size, bool bold,
                                   float offsetX, float offsetY, FTextParams textParams) {
    try {
        // The font is constructed before Add runs, so an exception leaves the former font of that
        // name untouched.
        Add(name, std::make_unique<FDynamicFont>(name, resourceName, size, bold, offsetX, offsetY, textParams));
        return true;
    } catch (const CorvaneException& e) {
        Veldra::Debug::LogWarning("FFontLibrary: font {0} not loaded: {1}", name, std::string(e.what()));
        return false;
    }
}

FFont& FFontLibrary::GetFontWithName(const std::string& name) {
    FFont* font = FindFont(name);
    if (!font) {
        throw CorvaneException("Couldn't find font named '" + name + "'");
    }
    return *font;
}

FFont* FFontLibrary::FindLoadedFont(const std::string& name) const {
    auto found = fontsByName.find(name);
    return found == fontsByName.end() ? nullptr : found->second;
}

FFont* FFontLibrary::FindFont(const std::string& name) {
    if (FFont* font = FindLoadedFont(name)) {
        return font;
    }
    auto found = declared.find(name);
    if (found == declared.end()) {
        return nullptr;
    }
    // Moved out and erased before loading, because Add erases the declaration by way of UnloadFont
    // and a reference to it would dangle. It also means a font that fails is not tried again at
    // each lookup.
    const Declaration declaration = std::move(found->second);
    declared.erase(found);
    if (!LoadFont(name, declaration.elementName, declaration.configPath, declaration.offsetX, declaration.offsetY,
                  declaration.textParams)) {
        return nullptr;
    }
    FFont* font = FindLoadedFont(name);
    // Not null: LoadFont returns true only after Add has stored the font under this name.
    font->LineHeightScale = declaration.lineHeightScale;
    return font;
}

void FFontLibrary::UnloadFont(const std::string& name) {
    declared.erase(name);
    auto found = fontsByName.find(name);
    if (found == fontsByName.end()) {
        return;
    }
    FFont* font = found->second;
    fontsByName.erase(found);
    // The map holds only a bare pointer, so the owner is found by comparing addresses.
    auto it =
        std::find_if(fonts.begin(), fonts.end(), [&](const std::unique_ptr<FFont>& f) { return f.get() == font; });
    if (it != fonts.end()) {
        retired.push_back(std::move(*it));
        fonts.erase(it);
    }
}

void FFontLibrary::UnloadAll() {
    // Raised first, so that page loaders held by the fonts retired below no longer load atlases
    // into the emptied list.
    ++unloads;
    fontsByName.clear();
    declared.clear();
    for (std::unique_ptr<FFont>& font : fonts) {
        retired.push_back(std::move(font));
    }
    // The moves left null owners behind; clearing drops them so that FontCount is right.
    fonts.clear();
    for (const std::string& atlas : atlases) {
        FAtlasManager::Instance().UnloadAtlas(atlas);
    }
    atlases.clear();
}

bool FFontLibrary::IsRetired(const FFont* font) const {
    return std::any_of(retired.begin(), retired.end(),
                       [&](const std::unique_ptr<FFont>& f) { return f.get() == font; });
}

void FFontLibrary::HandLabelsNewFonts() {
    if (retired.empty()) {
        return;
    }
    // Collected first: taking a font may load a declared one, which does not touch the list of labels, but a
    // label's own handling must not see the walk half done.
    std::vector<FLabel*> labels;
    FLabel::ForEachLiveLabel([&](FLabel& label) {
        if (label.font() && IsRetired(label.font())) {
            labels.push_back(&label);
        }
    });
    for (FLabel* label : labels) {
        // Read through the retired font, which lives until ReleaseRetired.
        const std::string name = label->font()->name();
        FFont* font = FindFont(name);
        if (!font) {
            // Logged before the replacement, since SetFont clears the text that ToString shows.
            Veldra::Debug::LogWarning("FFontLibrary: no font {0} for the label {1}; it is drawn without one.", name,
                                      label->ToString());
        }
        label->ReplaceFont(font);
    }
}

// Must follow HandLabelsNewFonts: a label still pointing at a retired font would call into a
// destroyed object when it leaves the stage or changes its text.
void FFontLibrary::ReleaseRetired() {
    retired.clear();
}
