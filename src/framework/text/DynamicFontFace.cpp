/*
 * Rasterises characters through FreeType into one shared alpha texture and remembers where each
 * glyph landed. Open hands out a live chain or has the constructor build one from the JSON
 * resource; RequestCharacters then sends each new character to Draw, which packs it into the pixel
 * copy, and uploads that copy once at the end. GetCharacterInfo only looks glyphs up, so a
 * character must first be requested at the same size and style. A full texture is cleared and
 * refilled, after which places read earlier no longer hold.
 */
#include "framework/text/DynamicFontFace.h"

#include "base/Debug.h"
#include "base/JSON.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "framework/Corvane.h"
#include "framework/FScreen.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <memory>
#include <span>
#include <vector>
#include <cmath>

struct DynamicFontFace::Face {
    // FreeType reads the face from here: the file mapped read-only (only the tables and glyphs read are resident,
    // and faces of one file share its pages), or a copy when it cannot be mapped.
    std::shared_ptr<const MappedResource> mapped;
    std::vector<std::uint8_t> bytes;
    // Views whichever of the two owners above holds the file. FreeType reads from this memory
    // without copying it, so neither owner may change while the face is open.
    std::span<const std::uint8_t> data;
    FT_Face face = nullptr;
    bool embolden = false;
    // This body runs before the members are destroyed, so FreeType closes the face while its bytes
    // are still there.
    ~Face() {
        if (face) {
            FT_Done_Face(face);
        }
    }
};

namespace {

std::map<std::string, std::weak_ptr<DynamicFontFace>>& OpenFaces() {
    static std::map<std::string, std::weak_ptr<DynamicFontFace>> faces;
    return faces;
}

// Bit 0 is the style, the bits from 1 the size and those from 16 the code, so a size must stay
// below 32768; RequestCharacters and GetCharacterInfo clamp it to 256. U+0041 at 20 pixels in bold
// gives 65 * 65536 + 40 + 1 = 4259881.
std::uint64_t Key(char32_t c, int pixelSize, bool bold) {
    return static_cast<std::uint64_t>(c) << 16 | static_cast<std::uint64_t>(pixelSize) << 1 | (bold ? 1u : 0u);
}

// Bytes a row of `width` pixels takes in FreeType's pixel mode; 0 for a mode the texture cannot take (LCD
// stripes, which the normal render never makes).
std::size_t RowBytes(const FT_Bitmap& bitmap) {
    // Partly filled bytes count whole: 10 pixels take 2 bytes at 1 bit, 3 at 2 bits and 5 at 4
    // bits.
    const std::size_t w = bitmap.width;
    switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_MONO:
        return (w + 7) / 8;
    case FT_PIXEL_MODE_GRAY2:
        return (w + 3) / 4;
    case FT_PIXEL_MODE_GRAY4:
        return (w + 1) / 2;
    case FT_PIXEL_MODE_GRAY:
        return w;
    case FT_PIXEL_MODE_BGRA:
        return w * 4;
    default:
        return 0;
    }
}

// Writes the glyph's row `row` (0 at the top) as 8-bit coverage, whatever FreeType's pixel mode: a bitmap face
// or an embedded strike hands over 1, 2 or 4 bits a pixel (or colour), not the 8 bits of a rendered outline.
void CopyRowAsGrey(const FT_Bitmap& bitmap, unsigned row, std::uint8_t* out) {
    const std::size_t stride = static_cast<std::size_t>(bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch);
    // A negative pitch stores the rows from the bottom up.
    const unsigned stored = bitmap.pitch < 0 ? bitmap.rows - 1 - row : row;
    const std::uint8_t* src = bitmap.buffer + static_cast<std::size_t>(stored) * stride;
    const unsigned w = bitmap.width;
    switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_MONO:
        for (unsigned x = 0; x < w; ++x) {
            // The leftmost pixel is the highest bit: pixel 10 is in byte 1 under mask 0x20.
            out[x] = (src[x >> 3] & (0x80u >> (x & 7u))) ? 255 : 0;
        }
        break;
    case FT_PIXEL_MODE_GRAY2:
        for (unsigned x = 0; x < w; ++x) {
            // Scales 0 to 3 onto 0 to 255. Pixel 5 sits in byte 1, shifted down by 4.
            out[x] = static_cast<std::uint8_t>(((src[x >> 2] >> (6u - 2u * (x & 3u))) & 3u) * 85u);
        }
        break;
    case FT_PIXEL_MODE_GRAY4:
        for (unsigned x = 0; x < w; ++x) {
            out[x] = static_cast<std::uint8_t>(((src[x >> 1] >> ((x & 1u) ? 0u : 4u)) & 15u) * 17u);
        }
        break;
    case FT_PIXEL_MODE_GRAY: {
        // The highest grey value differs by bitmap: with 17 greys it is 16, so a stored 8 becomes
        // 8 * 255 / 16 = 127.
        const unsigned levels = bitmap.num_grays > 1 ? static_cast<unsigned>(bitmap.num_grays) - 1u : 255u;
        for (unsigned x = 0; x < w; ++x) {
            out[x] = levels == 255u ? src[x] : static_cast<std::uint8_t>(std::min(255u, src[x] * 255u / levels));
        }
        break;
    }
    case FT_PIXEL_MODE_BGRA: // premultiplied colour: the alpha is the coverage
        for (unsigned x = 0; x < w; ++x) {
            out[x] = src[4 * x + 3];
        }
        break;
    default:
        break;
    }
}

} // namespace

std::shared_ptr<DynamicFontFace> DynamicFontFace::Open(const std::string& resourceName) {
    auto& open = OpenFaces();
    if (auto existing = open[resourceName].lock()) {
        return existing;
    }
    // The constructor is private, so std::make_shared could not reach it. The list is filled only
    // after it returns, so a throw leaves no live entry.
    std::shared_ptr<DynamicFontFace> made(new DynamicFontFace(resourceName));
    open[resourceName] = made;
    return made;
}

DynamicFontFace::DynamicFontFace(std::string name) : resourceName(std::move(name)) {
    FT_Library ft = nullptr;
    if (FT_Init_FreeType(&ft) != 0) {
        throw CorvaneException("Couldn't start the font rasteriser for " + resourceName);
    }
    library = ft;
    std::optional<JSON::Dictionary> chain = JSON::ToDictionary(
        JSON::LoadFromStringQuietly(Engine::Get().GetResources().LoadText(resourceName).value_or("")));
    if (!chain) {
        // The destructor doesn't run when a constructor throws, so the library has to be closed by
        // hand on this path and on the one below.
        FT_Done_FreeType(ft);
        throw CorvaneException("Couldn't find the font faces of " + resourceName);
    }
    for (const char* style : {"regular", "bold"}) {
        std::vector<std::unique_ptr<Face>>& faces = std::string(style) == "bold" ? bold : regular;
        std::optional<JSON::Array> entries = chain->GetArray(style);
        // A style the chain doesn't list makes no pass, and entries past the thirty-second are not
        // read.
        for (int i = 0; entries && i < entries->Count() && i < 32; ++i) {
            std::optional<JSON::Dictionary> entry = JSON::ToDictionary(entries->Item(i));
            std::optional<std::string> file = entry ? entry->GetString("file") : std::nullopt;
            if (!file) {
                continue;
            }
            auto face = std::make_unique<Face>();
            const Resources& resources = Engine::Get().GetResources();
            face->mapped = resources.MapBytes(*file, static_cast<std::uint64_t>(MaxFaceBytes));
            if (face->mapped) {
                face->data = face->mapped->Bytes();
            } else if (std::optional<std::vector<std::uint8_t>> bytes = resources.LoadBytes(*file);
                       bytes && !bytes->empty() && bytes->size() <= static_cast<std::size_t>(MaxFaceBytes)) {
                face->bytes = std::move(*bytes);
                face->data = face->bytes;
            } else {
                Veldra::Debug::LogWarning("DynamicFontFace: the face {0} of {1} is missing.", *file, resourceName);
                continue;
            }
            face->embolden = entry->GetBool("embolden");
            if (FT_New_Memory_Face(ft, face->data.data(), static_cast<FT_Long>(face->data.size()),
                                   std::clamp(entry->GetInt("index", 0), 0, 255), &face->face) != 0) {
                // Keeps ~Face from closing a face that was never opened.
                face->face = nullptr;
                Veldra::Debug::LogWarning("DynamicFontFace: the face {0} of {1} is damaged.", *file, resourceName);
                continue;
            }
            faces.push_back(std::move(face));
        }
    }
    if (regular.empty() && bold.empty()) {
        regular.clear();
        FT_Done_FreeType(ft);
        library = nullptr;
        throw CorvaneException("None of the font faces of " + resourceName + " can be read");
    }
    if (regular.empty() || bold.empty()) {
        Veldra::Debug::LogWarning("DynamicFontFace: {0} has no {1} faces; the other style stands in.", resourceName,
                                  regular.empty() ? "regular" : "bold");
    }
    pixels.assign(static_cast<std::size_t>(TextureSide) * TextureSide, 0);
    device = Corvane::instance ? Corvane::instance->DevicePtr() : Engine::Get().GraphicsPtr();
    texture = device ? device->CreateTexture(TextureSide, TextureSide, TextureFormat::Alpha8, TextureFilter::Bilinear,
                                             pixels.data())
                     : 0;
}

DynamicFontFace::~DynamicFontFace() {
    if (device && texture) {
        device->DestroyTexture(texture);
    }
    // Faces go before the library: FT_Done_FreeType also frees the faces still open, and ~Face
    // would then close them a second time.
    regular.clear();
    bold.clear();
    if (library) {
        FT_Done_FreeType(static_cast<FT_Library>(library));
    }
    auto& open = OpenFaces();
    auto found = open.find(resourceName);
    if (found != open.end() && found->second.expired()) {
        open.erase(found);
    }
}

// Returns false only when the texture has no room left. A character that no face can draw returns
// true and is recorded with index -1, so it is not tried again until the texture is cleared.
bool DynamicFontFace::Draw(char32_t c, int pixelSize, bool useBold) {
    std::vector<std::unique_ptr<Face>>& chain = (useBold && !bold.empty()) || regular.empty() ? bold : regular;
    GlyphInfo info;
    info.index = -1;
    for (const std::unique_ptr<Face>& face : chain) {
        const FT_UInt index = FT_Get_Char_Index(face->face, c);
        if (index == 0) {
            continue;
        }
        // One face serves all sizes, and LineHeight and Ascent change its size too, so the size is
        // set before each load.
        FT_Set_Pixel_Sizes(face->face, 0, static_cast<FT_UInt>(pixelSize));
        if (FT_Load_Glyph(face->face, index, FT_LOAD_DEFAULT) != 0) {
            continue;
        }
        FT_GlyphSlot slot = face->face->glyph;
        if (face->embolden || (useBold && &chain == &regular)) {
            FT_GlyphSlot_Embolden(slot);
        }
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
            continue;
        }
        const FT_Bitmap& bitmap = slot->bitmap;
        const std::size_t rowBytes = RowBytes(bitmap);
        const std::size_t stride = static_cast<std::size_t>(bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch);
        // An empty bitmap, as a space has, passes this test: it has an advance but no rows to
        // copy.
        if ((bitmap.width > 0 && bitmap.rows > 0) && (rowBytes == 0 || stride < rowBytes || !bitmap.buffer)) {
            continue; // a pixel mode the texture cannot take: the next face may have the character
        }
        if (bitmap.width > static_cast<unsigned>(TextureSide - 2) || bitmap.rows > static_cast<unsigned>(TextureSide - 2)) {
            // Stopping here records the glyph as missing; reporting a full texture would make the
            // caller clear it for a glyph that cannot fit.
            break;
        }
        const int w = static_cast<int>(bitmap.width);
        const int h = static_cast<int>(bitmap.rows);
        // At penX 1000 a glyph 22 wide still fits, as 1000 + 22 + 2 is 1024; one 23 wide opens a
        // new shelf below the tallest glyph of this one.
        if (penX + w + 2 > TextureSide) {
            penX = 1;
            penY += rowHeight + 2;
            rowHeight = 0;
        }
        if (penY + h + 2 > TextureSide) {
            return false; // full
        }
        for (int row = 0; row < h; ++row) {
            const int y = TextureSide - 1 - (penY + row); // bottom row first
            CopyRowAsGrey(bitmap, static_cast<unsigned>(row), pixels.data() + static_cast<std::ptrdiff_t>(y * TextureSide + penX));
        }
        info.index = static_cast<int>(index);
        // FreeType counts advances in 64ths of a pixel: 704 is 11.
        info.advance = static_cast<float>(slot->advance.x) / 64.0f;
        // Left and top are measured from the pen with y up, so a top of 14 and 18 rows give minY
        // -4, below the baseline.
        info.minX = slot->bitmap_left;
        info.maxX = slot->bitmap_left + w;
        info.maxY = slot->bitmap_top;
        info.minY = slot->bitmap_top - h;
        const float s = static_cast<float>(TextureSide);
        const float u0 = static_cast<float>(penX) / s;
        const float u1 = static_cast<float>(penX + w) / s;
        // penY counts down while v runs up: penY 1 and 18 rows give v1 = 1023/1024 and v0 =
        // 1005/1024.
        const float v1 = 1.0f - static_cast<float>(penY) / s;
        const float v0 = 1.0f - static_cast<float>(penY + h) / s;
        info.uvTopLeft = {u0, v1};
        info.uvTopRight = {u1, v1};
        info.uvBottomRight = {u1, v0};
        info.uvBottomLeft = {u0, v0};
        // The two spare pixels keep bilinear sampling at one glyph's edge from reaching its
        // neighbour.
        penX += w + 2;
        rowHeight = std::max(rowHeight, h);
        dirty = true;
        break;
    }
    glyphs[Key(c, pixelSize, useBold)] = info;
    return true;
}

void DynamicFontFace::RequestCharacters(std::u32string_view characters, int pixelSize, bool useBold) {
    pixelSize = std::clamp(pixelSize, 1, MaxPixelSize);
    bool rebuilt = false;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const char32_t c = characters[i];
        if (c == U'\n' || glyphs.count(Key(c, pixelSize, useBold))) {
            continue;
        }
        if (!Draw(c, pixelSize, useBold)) {
            if (rebuilt) {
                break; // this request alone does not fit
            }
            // Full: start the texture again with this request's characters only.
            glyphs.clear();
            std::fill(pixels.begin(), pixels.end(), 0);
            penX = penY = 1;
            rowHeight = 0;
            rebuilt = true;
            // The loop's ++i wraps this to 0, so the request starts over, including characters
            // that were found on the texture before it was cleared.
            i = static_cast<std::size_t>(-1);
        }
    }
    // One upload covers the whole request, and it comes before the signal so that listeners find
    // the new pixels and glyph places.
    if (dirty) {
        Upload();
    }
    if (rebuilt) {
        SignalTextureRebuilt.Raise();
    }
}

void DynamicFontFace::Upload() {
    dirty = false;
    if (device && texture) {
        device->UpdateTexture(texture, pixels.data());
    }
}

bool DynamicFontFace::GetCharacterInfo(char32_t c, int pixelSize, bool useBold, GlyphInfo& info) const {
    auto found = glyphs.find(Key(c, std::clamp(pixelSize, 1, MaxPixelSize), useBold));
    if (found == glyphs.end() || found->second.index < 0) {
        return false;
    }
    info = found->second;
    return true;
}

float DynamicFontFace::LineHeight(int pixelSize) const {
    // The constructor throws unless one of the chains has a face, so front() is valid. Only that
    // first face sets the height, even for characters drawn by later ones.
    const auto& chain = regular.empty() ? bold : regular;
    FT_Face face = chain.front()->face;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::clamp(pixelSize, 1, MaxPixelSize)));
    return static_cast<float>(face->size->metrics.height) / 64.0f;
}

float DynamicFontFace::Ascent(int pixelSize) const {
    const auto& chain = regular.empty() ? bold : regular;
    FT_Face face = chain.front()->face;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::clamp(pixelSize, 1, MaxPixelSize)));
    return static_cast<float>(face->size->metrics.ascender) / 64.0f;
}
