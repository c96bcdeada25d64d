#pragma once
// The engine's side of the dynamic fonts: a chain of font faces (the first that has a character draws it) whose
// glyphs are rasterised on request, at any pixel size and in regular or bold, into one shared alpha texture.
// The chain is the JSON resource "<name>" ({"regular": [...], "bold": [...]}, each entry {"file": resource of
// the face's bytes, "index": face in a collection, "embolden": draw thicker}). When the texture is full it is
// cleared and the characters of the request are drawn again; listeners hear that the texture was rebuilt (every
// glyph moved). Faces are opened through FreeType from bounded resource reads. Main thread only.

#include "engine/GraphicsDevice.h"
#include "engine/Signal.h"
#include "engine/Vector2.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class IGraphicsDevice;

class DynamicFontFace {
public:
    static constexpr int TextureSide = 1024;
    static constexpr int MaxFaceBytes = 64 << 20;
    static constexpr int MaxPixelSize = 256;

    struct GlyphInfo {
        int index = 0;                              // glyph index in its face
        float advance = 0;                          // pixels
        int minX = 0, maxX = 0, minY = 0, maxY = 0; // box on the texture, pixels about the pen (y up)
        Vector2 uvTopLeft, uvTopRight, uvBottomRight, uvBottomLeft;
    };

    // The shared face chain of a resource; CorvaneException when the chain or none of its faces can be read.
    static std::shared_ptr<DynamicFontFace> Open(const std::string& resourceName);
    ~DynamicFontFace();
    DynamicFontFace(const DynamicFontFace&) = delete;
    DynamicFontFace& operator=(const DynamicFontFace&) = delete;

    // Draws the characters not yet on the texture.
    void RequestCharacters(std::u32string_view characters, int pixelSize, bool bold);
    // A drawn character's glyph; false when it was not requested or no face has it.
    bool GetCharacterInfo(char32_t c, int pixelSize, bool bold, GlyphInfo& info) const;
    float LineHeight(int pixelSize) const;
    float Ascent(int pixelSize) const;

    GfxHandle Texture() const { return texture; }
    // The texture's alpha values as drawn (TextureSide squared, bottom row first).
    const std::vector<std::uint8_t>& Pixels() const { return pixels; }
    int TextureWidth() const { return TextureSide; }
    int TextureHeight() const { return TextureSide; }
    const std::string& ResourceName() const { return resourceName; }
    // Raised after the texture was cleared and redrawn.
    Signal<> SignalTextureRebuilt;

private:
    struct Face;
    explicit DynamicFontFace(std::string name);
    bool Draw(char32_t c, int pixelSize, bool bold);
    void Upload();

    std::string resourceName;
    void* library = nullptr; // FT_Library
    std::vector<std::unique_ptr<Face>> regular;
    std::vector<std::unique_ptr<Face>> bold;
    std::shared_ptr<IGraphicsDevice> device;
    GfxHandle texture = 0;
    std::vector<std::uint8_t> pixels;          // TextureSide squared, bottom row first
    int penX = 1, penY = 1, rowHeight = 0;     // shelf packing, y down from the top
    std::map<std::uint64_t, GlyphInfo> glyphs; // by (code, size, bold); missing glyphs have index -1
    bool dirty = false;
};
