#pragma once
// Selectable screen resolutions and the mapping between resource names and file paths.

#include "engine/EngineScreen.h"

#include <string>
#include <vector>

namespace Veldra {

class Resolution {
public:
    Resolution(int width, int height) : w(width), h(height) {}
    explicit Resolution(const EngineResolution& r) : w(r.width), h(r.height) {}

    int Width() const { return w; }
    int Height() const { return h; }
    bool operator==(const Resolution& o) const { return w == o.w && h == o.h; }
    bool operator!=(const Resolution& o) const { return !(*this == o); }
    bool operator<(const Resolution& o) const { return w != o.w ? w < o.w : h < o.h; }
    int GetHashCode() const { return w * 10000 + h; }

    static constexpr int MinWidth = 800;
    static constexpr int MinHeight = 600;

    // The cached, sorted list: the engine's resolutions of at least MinWidth x MinHeight without duplicates;
    // else the display's native resolution; else 1024 x 768.
    static const std::vector<Resolution>& GetResolutions();
    static void ClearResolutions();

private:
    int w;
    int h;
};

class Directory {
public:
    // The application data path joined with "Resources".
    static std::string ResourceDirectory();
    static std::string GetSystemPathForResource(const std::string& resource);
    // The resource name of a file path: relative to the resource directory when inside it, without extension,
    // with forward slashes.
    static std::string GetResourcePath(const std::string& path);
    static std::string GetResourcePath(const std::string& path, const std::string& resourceDirectory, char separator);
};

} // namespace Veldra
