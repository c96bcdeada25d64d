#pragma once
// The game's native extension library "quelmirx", linked into the program on this build (src/native/): each
// entry point is looked up by its export name on its first call and the resolved function reused for every
// later call (`Bind`); an entry point the library lacks fails at its first call (std::runtime_error), as a
// missing export does. Display and window control speak to the engine's screen. Main thread only.

#include "engine/Color.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

#include <cstdint>
#include <string_view>

namespace DllUtilities {
inline constexpr const char* LibraryName = "quelmirx";
inline constexpr const char* InternalLibraryName = "__Internal";
inline constexpr const char* AppleArcadeLibraryName = "arcadex";
} // namespace DllUtilities

class NativeExtensions {
public:
    // Hands the host activity to the application's own plug-in class; on the desktop bridge, which has no
    // activity, it records that the plug-in was initialised.
    static void Start();
    static bool IsStarted() { return started; }
    // The activity's asset manager; none on the desktop bridge.
    static void* GetAndroidAssetManager() { return nullptr; }
    // Always false; the application asks every frame and ignores the answer.
    static bool getWindowMoving() { return false; }

    // The address of `exportName` in the library `library`; nullptr when it has no such export.
    static void* FindExport(std::string_view library, std::string_view exportName);
    // Resolves an entry point once and keeps it: throws std::runtime_error when the library lacks it.
    template <typename F> static F* Bind(F*& slot, std::string_view exportName) {
        if (slot == nullptr) {
            slot = reinterpret_cast<F*>(Require(exportName));
        }
        return slot;
    }

    static void transformGeoSprite(Vector3* outPositions, Vector3* outNormals, Color32* outColors,
                                   std::int32_t outIndex, const Vector2* inPositions, const Vector2* inNormals,
                                   const std::int32_t* inAlphas, std::int32_t vertexCount,
                                   const std::int32_t* indices, std::int32_t indexCount, float a, float b, float c,
                                   float d, float tx, float ty, float scale, std::uint8_t red, std::uint8_t green,
                                   std::uint8_t blue, std::uint8_t alpha);
    static void addAlphaFringe(Vector2* positions, Vector2* normals, std::int32_t* colors, std::int32_t& vertexCount,
                               std::int32_t* indices, std::int32_t& indexCount, const Vector2* path,
                               std::int32_t pathCount, std::int32_t isPathLooping, std::int32_t matchAlpha);
    static void releaseRLEDecompressor();

    static int getActiveDisplayIndex();
    static int getDisplayCount();
    static int getDisplayWidth(int index);
    static int getDisplayHeight(int index);
    static void setActiveDisplay(int index);
    static void resizeWindow(int width, int height);

private:
    static void* Require(std::string_view exportName);
    static bool started;
};
