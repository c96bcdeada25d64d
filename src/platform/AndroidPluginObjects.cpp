/*
 * Reads the player's languages from the environment and finds free picture paths for the share
 * sheet. The locale list is built once, at construction, so later changes to the environment are
 * not seen. Sharing takes two calls: the caller gets a path, writes the file there itself, then
 * passes the same path to the share tool, which only logs it.
 */
#include "platform/AndroidPluginObjects.h"

#include "base/Debug.h"
#include "engine/Engine.h"
#include "platform/SharedPictures.h"

#include <cstdlib>

DesktopAndroidLocale::DesktopAndroidLocale() : locales(EnvironmentLocales()) {}

// Valid indexes run from 0 to getLocaleCount() - 1. With an empty list every index throws, so the
// count has to be checked first.
std::string DesktopAndroidLocale::getLocale(int index) {
    if (index < 0 || index >= static_cast<int>(locales.size())) {
        throw AndroidException("Locale.getLocale: index " + std::to_string(index) + " out of range");
    }
    return locales[static_cast<std::size_t>(index)];
}

std::vector<std::string> DesktopAndroidLocale::EnvironmentLocales() {
    std::vector<std::string> out;
    // Splits at colons and keeps order and duplicates: "de_DE.UTF-8:C:fr" adds "de_DE" and "fr".
    auto addFrom = [&out](const char* value) {
        if (!value || !*value) {
            return;
        }
        std::string list(value);
        std::size_t start = 0;
        // `start` may equal the size after a trailing colon; the item is then empty and skipped.
        while (start <= list.size()) {
            std::size_t colon = list.find(':', start);
            std::string item = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            // "zh_CN.UTF-8@variant" -> "zh_CN"
            item = item.substr(0, item.find_first_of(".@"));
            if (!item.empty() && item != "C" && item != "POSIX") {
                out.push_back(item);
            }
            if (colon == std::string::npos) {
                break;
            }
            start = colon + 1;
        }
    };
    addFrom(std::getenv("LANGUAGE"));
    addFrom(std::getenv("LC_ALL"));
    addFrom(std::getenv("LC_MESSAGES"));
    addFrom(std::getenv("LANG"));
    return out;
}

namespace {

// An empty string tells the caller that no free name was found.
std::string FreePicturePath(const char* stem, const char* extension) {
    std::optional<std::string> relative = SharedPictures::FreePath(stem, extension);
    return relative ? Engine::Get().GetStorage().PathOf(*relative) : std::string();
}

} // namespace

std::string DesktopAndroidShareTool::getPhotoPath() {
    return FreePicturePath("photo", "png");
}

std::string DesktopAndroidShareTool::getMoviePath() {
    return FreePicturePath("replay", "gif");
}

void DesktopAndroidShareTool::shareFile(const std::string& path, const std::string& mimeType, const std::string&) {
    Veldra::Debug::Log(mimeType == "image/gif" ? "Saving GIF to {0}." : "Saving screenshot to {0}.", path);
}

AndroidPluginObjects MakeDesktopAndroidPluginObjects() {
    AndroidPluginObjects objects;
    objects.locale = std::make_unique<DesktopAndroidLocale>();
    objects.shareTool = std::make_unique<DesktopAndroidShareTool>();
    return objects;
}
