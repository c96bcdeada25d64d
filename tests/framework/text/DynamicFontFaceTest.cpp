// The dynamic font's faces from a bitmap font written by the test: its glyphs come from FreeType one bit a pixel,
// and the texture must hold them as full coverage where a bit is set and none elsewhere.

#include "framework/text/DynamicFontFace.h"

#include "TestSupport.h"
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// A 16-pixel BDF font of two characters, 16 by 16 (two bytes a row, so a row read as 16 bytes runs far past
// FreeType's buffer): 'A' has its left half set with a top row of alternate pixels, 'B' its right half.
std::string BitmapFont() {
    std::string glyphA;
    std::string glyphB;
    for (int row = 0; row < 16; ++row) {
        glyphA += row == 0 ? "AAAA\n" : "FF00\n";
        glyphB += "00FF\n";
    }
    return "STARTFONT 2.1\n"
           "FONT -test-mono-medium-r-normal--16-160-75-75-c-160-iso10646-1\n"
           "SIZE 16 75 75\n"
           "FONTBOUNDINGBOX 16 16 0 -2\n"
           "STARTPROPERTIES 5\n"
           "PIXEL_SIZE 16\n"
           "FONT_ASCENT 14\n"
           "FONT_DESCENT 2\n"
           "CHARSET_REGISTRY \"ISO10646\"\n"
           "CHARSET_ENCODING \"1\"\n"
           "ENDPROPERTIES\n"
           "CHARS 2\n"
           "STARTCHAR A\nENCODING 65\nSWIDTH 1000 0\nDWIDTH 16 0\nBBX 16 16 0 -2\nBITMAP\n" +
           glyphA + "ENDCHAR\n" +
           "STARTCHAR B\nENCODING 66\nSWIDTH 1000 0\nDWIDTH 16 0\nBBX 16 16 0 -2\nBITMAP\n" + glyphB +
           "ENDCHAR\nENDFONT\n";
}

class DynamicFontFaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() / ("quelmir-dynfont-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "Fonts");
        std::ofstream(root / "Fonts" / "TestMono.bytes", std::ios::binary) << BitmapFont();
        std::ofstream(root / "Fonts" / "TestMonoChain.json", std::ios::binary)
            << R"({"regular": [{"file": "Fonts/TestMono"}], "bold": [{"file": "Fonts/TestMono"}]})";
        Engine::Get().GetResources().SetRoot(root.string());
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // The texture's alpha at the glyph's pixel (x right, y down from its top left).
    static int At(const DynamicFontFace& face, const DynamicFontFace::GlyphInfo& glyph, int x, int y) {
        const int side = DynamicFontFace::TextureSide;
        const int left = static_cast<int>(glyph.uvTopLeft.x * static_cast<float>(side) + 0.5f);
        const int top = static_cast<int>((1.0f - glyph.uvTopLeft.y) * static_cast<float>(side) + 0.5f);
        return face.Pixels()[static_cast<std::size_t>((side - 1 - (top + y)) * side + left + x)];
    }

    GlobalStateGuard guard; // the resource root goes back
    std::filesystem::path root;
};

} // namespace

TEST_F(DynamicFontFaceTest, OneBitGlyphsAreDrawnAsFullCoverageWhereTheirBitsAreSet) {
    std::shared_ptr<DynamicFontFace> face = DynamicFontFace::Open("Fonts/TestMonoChain");
    ASSERT_TRUE(face);
    face->RequestCharacters(U"AB", 16, false);
    DynamicFontFace::GlyphInfo a;
    DynamicFontFace::GlyphInfo b;
    ASSERT_TRUE(face->GetCharacterInfo(U'A', 16, false, a));
    ASSERT_TRUE(face->GetCharacterInfo(U'B', 16, false, b));
    ASSERT_GE(a.index, 0);
    ASSERT_GE(b.index, 0);
    EXPECT_EQ(a.maxX - a.minX, 16);
    EXPECT_EQ(a.maxY - a.minY, 16);
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(At(*face, a, x, 0), x % 2 == 0 ? 255 : 0) << "top row, x " << x;
        for (int y = 1; y < 16; ++y) {
            ASSERT_EQ(At(*face, a, x, y), x < 8 ? 255 : 0) << "A at " << x << ", " << y;
        }
        for (int y = 0; y < 16; ++y) {
            ASSERT_EQ(At(*face, b, x, y), x < 8 ? 0 : 255) << "B at " << x << ", " << y;
        }
    }
}
