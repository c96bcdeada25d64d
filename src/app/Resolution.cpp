/*
 * Builds the list of selectable screen sizes and turns file paths into resource names. The list is
 * built on first request into one static vector, which later calls return as it stands;
 * ClearResolutions empties it so that the next request asks the engine again. The path functions
 * are separate and keep no state here.
 */
#include "app/Resolution.h"

#include "base/Debug.h"
#include "engine/Engine.h"
#include "platform/NativeExtensions.h"

#include <algorithm>

namespace Veldra {

namespace {
std::vector<Resolution>& Cache() {
    static std::vector<Resolution> resolutions;
    return resolutions;
}
} // namespace

// The result refers to the shared vector itself, so a caller still holding it sees it emptied by
// ClearResolutions.
const std::vector<Resolution>& Resolution::GetResolutions() {
    auto& cache = Cache();
    if (!cache.empty()) {
        return cache;
    }
    IEngineScreen& screen = Engine::Get().Screen();
    std::vector<EngineResolution> found = screen.Resolutions();
    if (!found.empty() && screen.DisplayCount() > 0) {
        Debug::Log("Resolution: Rebuilding resolution list from {0} engine resolutions.",
                   static_cast<int>(found.size()));
        for (const auto& r : found) {
            Debug::Log("Resolution: Found {0}x{1}.", r.width, r.height);
            Resolution candidate(r);
            // Both minimums must be met: 1280x720 passes, 1024x576 fails on its height.
            if (r.width >= MinWidth && r.height >= MinHeight &&
                std::find(cache.begin(), cache.end(), candidate) == cache.end()) {
                cache.push_back(candidate);
            }
        }
    }
    // Also reached when the engine did list sizes but none was large enough.
    if (cache.empty()) {
        int index = NativeExtensions::getActiveDisplayIndex();
        if (index >= 0 && index < NativeExtensions::getDisplayCount()) {
            Debug::Log("Resolution: Engine resolution list is invalid; adding the native resolution.");
            int w = NativeExtensions::getDisplayWidth(index);
            int h = NativeExtensions::getDisplayHeight(index);
            if (w >= MinWidth && h >= MinHeight) {
                cache.emplace_back(w, h);
            }
        }
    }
    // This last entry keeps the returned list from ever being empty, which also lets the test at
    // the top tell a built cache from a cleared one.
    if (cache.empty()) {
        Debug::Log("Resolution: Engine resolution list is invalid; adding the fallback resolution.");
        cache.emplace_back(1024, 768);
    }
    std::sort(cache.begin(), cache.end());
    return cache;
}

void Resolution::ClearResolutions() {
    Cache().clear();
}

std::string Directory::ResourceDirectory() {
    return Engine::Get().GetResources().Root();
}

std::string Directory::GetSystemPathForResource(const std::string& resource) {
    return ResourceDirectory() + "/" + resource;
}

std::string Directory::GetResourcePath(const std::string& path) {
    return GetResourcePath(path, ResourceDirectory(), '/');
}

// With the directory "/data/Resources", the path "/data/Resources/Audio/hit.wav" loses the prefix,
// then the leading slash, then the extension, and gives "Audio/hit". A path outside the directory
// keeps its folders and its outer separators.
std::string Directory::GetResourcePath(const std::string& path, const std::string& resourceDirectory, char separator) {
    std::string out = path;
    if (!resourceDirectory.empty() && out.compare(0, resourceDirectory.size(), resourceDirectory) == 0) {
        out.erase(0, resourceDirectory.size());
        auto isSep = [](char c) { return c == '/' || c == '\\'; };
        while (!out.empty() && isSep(out.front())) {
            out.erase(out.begin());
        }
        while (!out.empty() && isSep(out.back())) {
            out.pop_back();
        }
    }
    // Remove the extension of the last component only.
    std::size_t lastSep = out.find_last_of(std::string("/\\") + separator);
    // In "fonts.v2/main" the last dot (5) lies before the last separator (8), so it belongs to a
    // folder and nothing is cut.
    std::size_t dot = out.rfind('.');
    if (dot != std::string::npos && (lastSep == std::string::npos || dot > lastSep)) {
        out.erase(dot);
    }
    if (separator != '/') {
        std::replace(out.begin(), out.end(), separator, '/');
    }
    return out;
}

} // namespace Veldra
