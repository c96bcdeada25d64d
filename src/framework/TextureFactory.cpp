/*
 * Turns a rectangle of the drawn screen into a texture and registers it as an atlas.
 * CreateTextureFromScreen checks the sizes, reads the pixels back, copies them into a zeroed
 * buffer of the texture's size and passes the new texture to the atlas manager. Registration comes
 * last, so a failure at an earlier step leaves no atlas behind.
 */
#include "framework/TextureFactory.h"

#include "base/Debug.h"
#include "framework/Corvane.h"
#include "framework/FAtlasManager.h"

#include <algorithm>
#include <vector>

TextureFactory& TextureFactory::Instance() {
    static TextureFactory factory;
    return factory;
}

int TextureFactory::NextPowerOfTwo(int value) {
    int p = 1;
    // Doubles until the value is reached: 5 gives 8, and 8 stays 8. The limit of 1 << 30 keeps the
    // shift from overflowing an int, so larger values also give 1 << 30.
    while (p < value && p < (1 << 30)) {
        p <<= 1;
    }
    return p;
}

bool TextureFactory::CreateTextureFromScreen(const std::string& name, const Rect& source, int textureWidth,
                                             int textureHeight) {
    constexpr int MaxSide = 8192;
    const int w = static_cast<int>(source.width);
    const int h = static_cast<int>(source.height);
    // The sizes are tested after truncation to int, so a source 0.5 pixels wide counts as 0 and is
    // refused.
    if (!Corvane::instance || w <= 0 || h <= 0 || w > MaxSide || h > MaxSide || textureWidth <= 0 ||
        textureHeight <= 0 || textureWidth > MaxSide || textureHeight > MaxSide) {
        Veldra::Debug::LogWarning("TextureFactory: cannot copy {0}x{1} pixels into {2}x{3} for {4}.", w, h,
                                  textureWidth, textureHeight, name);
        return false;
    }
    IGraphicsDevice& device = Corvane::instance->Device();
    std::vector<std::uint8_t> region;
    if (!device.ReadPixels(static_cast<int>(source.x), static_cast<int>(source.y), w, h, region)) {
        Veldra::Debug::LogWarning("TextureFactory: the screen cannot be read back for {0}.", name);
        return false;
    }
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(textureWidth) * textureHeight * 4, 0);
    const int rows = std::min(h, textureHeight);
    const int columns = std::min(w, textureWidth);
    for (int y = 0; y < rows; ++y) {
        // Source and texture rows differ in length, so each row is copied by itself. A 100x50
        // source in a 128x64 texture fills 100 columns of 50 rows and leaves the rest transparent.
        std::copy_n(region.begin() + static_cast<std::ptrdiff_t>(y) * w * 4, columns * 4,
                    texels.begin() + static_cast<std::ptrdiff_t>(y) * textureWidth * 4);
    }
    GfxHandle texture = device.CreateTexture(textureWidth, textureHeight, TextureFormat::RGBA32,
                                             TextureFilter::Bilinear, texels.data());
    if (!texture) {
        return false;
    }
    FAtlasManager::Instance().LoadAtlasFromTexture(name, texture, textureWidth, textureHeight, true);
    return true;
}
