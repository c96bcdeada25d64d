#include "framework/text/FFontLibrary.h"

#include "base/Debug.h"
#include "framework/FAtlasManager.h"
#include "framework/FScreen.h"
#include "framework/text/FDynamicFont.h"
#include "framework/text/FStaticFont.h"

#include <algorithm>

FFontLibrary& FFontLibrary::Instance() {
    static FFontLibrary library;
    return library;
}

void FFontLibrary::Add(const std::string& name, std::unique_ptr<FFont> font) {
    UnloadFont(name);
    fontsByName[name] = font.get();
    fonts.push_back(std::move(font));
}

bool FFontLibrary::LoadFont(const std::string& name, const std::string& elementName, const std::string& configPath,
                            float offsetX, float offsetY, FTextParams textParams) {
    FAtlasElement* element = FAtlasManager::Instance().GetElementWithName(elementName);
    if (!element) {
        Veldra::Debug::LogWarning("FFontLibrary: the glyph sheet of font {0} is not in any loaded atlas.", name);
        return false;
    }
    try {
        Add(name, std::make_unique<FStaticFont>(name, element, configPath, offsetX, offsetY, textParams));
        return true;
    } catch (const CorvaneException& e) {
        Veldra::Debug::LogWarning("FFontLibrary: font {0} not loaded: {1}", name, std::string(e.what()));
        return false;
    }
}

bool FFontLibrary::LoadDynamicFont(const std::string& name, const std::string& resourceName, int size, bool bold,
                                   float offsetX, float offsetY, FTextParams textParams) {
    try {
        Add(name, std::make_unique<FDynamicFont>(name, resourceName, size, bold, offsetX, offsetY, textParams));
        return true;
    } catch (const CorvaneException& e) {
        Veldra::Debug::LogWarning("FFontLibrary: font {0} not loaded: {1}", name, std::string(e.what()));
        return false;
    }
}

FFont& FFontLibrary::GetFontWithName(const std::string& name) const {
    FFont* font = FindFont(name);
    if (!font) {
        throw CorvaneException("Couldn't find font named '" + name + "'");
    }
    return *font;
}

FFont* FFontLibrary::FindFont(const std::string& name) const {
    auto found = fontsByName.find(name);
    return found == fontsByName.end() ? nullptr : found->second;
}

void FFontLibrary::UnloadFont(const std::string& name) {
    auto found = fontsByName.find(name);
    if (found == fontsByName.end()) {
        return;
    }
    FFont* font = found->second;
    fontsByName.erase(found);
    fonts.erase(
        std::remove_if(fonts.begin(), fonts.end(), [&](const std::unique_ptr<FFont>& f) { return f.get() == font; }),
        fonts.end());
}

void FFontLibrary::UnloadAll() {
    fontsByName.clear();
    fonts.clear();
}

void FFontLibrary::ReleaseRetired() {
    retired.clear();
}
