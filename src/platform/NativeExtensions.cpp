/*
 * Routes calls for the linked native library through a table of export names, and display calls
 * straight to the engine's screen. A library wrapper holds a static slot that Bind fills on the
 * first call by way of Require and FindExport; later calls go through the stored pointer without a
 * lookup. The name is checked only at run time, so a misspelt one compiles and then throws when
 * the wrapper is first called.
 */
#include "platform/NativeExtensions.h"

#include "engine/Engine.h"
#include "native/QuelmirX.h"

#include <stdexcept>
#include <string>

bool NativeExtensions::started = false;

namespace {

// One row of the export table. The address has lost its function type, and Bind casts it back to
// the type of the caller's slot, so slot and row must name the same function. The export name can
// differ from the function's: "decompressRLEImage" leads to decompressRLEFile.
struct Export {
    std::string_view name;
    void* address;
};

// The exports of the library linked into this program.
const Export QuelmirXExports[] = {
    {"transformGeoSprite", reinterpret_cast<void*>(&quelmirx::transformGeoSprite)},
    {"addAlphaFringe", reinterpret_cast<void*>(&quelmirx::addAlphaFringe)},
    {"filterPositions", reinterpret_cast<void*>(&quelmirx::filterPositions)},
    {"decompressRLEData", reinterpret_cast<void*>(&quelmirx::decompressRLEData)},
    {"decompressRLEImage", reinterpret_cast<void*>(&quelmirx::decompressRLEFile)},
    {"releaseRLEDecompressor", reinterpret_cast<void*>(&quelmirx::releaseRLEDecompressor)},
};

} // namespace

void NativeExtensions::Start() {
    started = true;
}

// The library name is compared first, so a known export asked of "__Internal" still gives nullptr.
// Export names must match exactly, including case.
void* NativeExtensions::FindExport(std::string_view library, std::string_view exportName) {
    if (library != DllUtilities::LibraryName) {
        return nullptr;
    }
    for (const Export& e : QuelmirXExports) {
        if (e.name == exportName) {
            return e.address;
        }
    }
    return nullptr;
}

// Turns a failed lookup into an exception, so Bind gets a usable address or none at all. When this
// throws, the slot stays null and the next call looks the name up again.
void* NativeExtensions::Require(std::string_view exportName) {
    void* address = FindExport(DllUtilities::LibraryName, exportName);
    if (address == nullptr) {
        throw std::runtime_error("Unable to find an entry point named '" + std::string(exportName) +
                                 "' in library '" + DllUtilities::LibraryName + "'.");
    }
    return address;
}

void NativeExtensions::transformGeoSprite(Vector3* outPositions, Vector3* outNormals, Color32* outColors,
                                          std::int32_t outIndex, const Vector2* inPositions, const Vector2* inNormals,
                                          const std::int32_t* inAlphas, std::int32_t vertexCount,
                                          const std::int32_t* indices, std::int32_t indexCount, float a, float b,
                                          float c, float d, float tx, float ty, float scale, std::uint8_t red,
                                          std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) {
    // The slot takes its type from the library function itself, so a changed signature there shows
    // up as a compile error in the call below, not as a bad call through the cast pointer.
    static decltype(&quelmirx::transformGeoSprite) entry = nullptr;
    Bind(entry, "transformGeoSprite")(outPositions, outNormals, outColors, outIndex, inPositions, inNormals, inAlphas,
                                      vertexCount, indices, indexCount, a, b, c, d, tx, ty, scale, red, green, blue,
                                      alpha);
}

void NativeExtensions::addAlphaFringe(Vector2* positions, Vector2* normals, std::int32_t* colors,
                                      std::int32_t& vertexCount, std::int32_t* indices, std::int32_t& indexCount,
                                      const Vector2* path, std::int32_t pathCount, std::int32_t isPathLooping,
                                      std::int32_t matchAlpha) {
    // Each wrapper needs a slot of its own: Bind skips the lookup once a slot is filled, whatever
    // name it is given.
    static decltype(&quelmirx::addAlphaFringe) entry = nullptr;
    Bind(entry, "addAlphaFringe")(positions, normals, colors, vertexCount, indices, indexCount, path, pathCount,
                                  isPathLooping, matchAlpha);
}

void NativeExtensions::releaseRLEDecompressor() {
    static decltype(&quelmirx::releaseRLEDecompressor) entry = nullptr;
    Bind(entry, "releaseRLEDecompressor")();
}

// This and the display functions below do not use the export table, so they cannot fail with a
// missing entry point.
int NativeExtensions::getActiveDisplayIndex() {
    return Engine::Get().Screen().ActiveDisplayIndex();
}

int NativeExtensions::getDisplayCount() {
    return Engine::Get().Screen().DisplayCount();
}

// Width and height are two separate queries of the display's native resolution, not of the
// window's size.
int NativeExtensions::getDisplayWidth(int index) {
    return Engine::Get().Screen().DisplayNativeResolution(index).width;
}

int NativeExtensions::getDisplayHeight(int index) {
    return Engine::Get().Screen().DisplayNativeResolution(index).height;
}

void NativeExtensions::setActiveDisplay(int index) {
    Engine::Get().Screen().SetActiveDisplay(index);
}

void NativeExtensions::resizeWindow(int width, int height) {
    Engine::Get().Screen().ResizeWindow(width, height);
}
