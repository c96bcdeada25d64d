/*
 * Tests FAtlasManager on atlas files that the tests write into a temporary resource root: element
 * tables as JSON, textures as PNG or run-length images. The fixture builds the root, a Resources
 * over it and a manager before the body runs; a body then writes its files, loads them and looks
 * elements up by name. Texture contents are read back through the engine's recording device, and
 * many refusals are told apart by the log lines they leave. The scale and the name setting are
 * globals of the framework, so the fixture saves them and puts them back.
 */
#include "framework/FAtlasManager.h"

#include "TestSupport.h"
#include "engine/Engine.h"
#include "engine/RecordingDevice.h"
#include "engine/Resources.h"
#include "framework/Corvane.h"
#include "native/RleImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

// True as soon as one captured line contains part, so a test can name the telling piece of a
// message and leave out its prefix.
bool Logged(LogCapture& log, std::string_view part) {
    for (const std::string& line : log->Texts()) {
        if (line.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// A resource root of its own with a manager over it; the framework's scale and name setting put back.
class AtlasManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep roots apart when several test processes run at
        // once; remove_all then clears what an earlier run with the same id may have left.
        root = std::filesystem::temp_directory_path() /
               ("quelmir-atlas-" + std::to_string(::getpid()) + "-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "Atlases");
        resources = std::make_unique<Resources>(root.string());
        manager = std::make_unique<FAtlasManager>(resources.get());
        savedScale = Corvane::resourceScaleInverse;
        savedRemove = Corvane::shouldRemoveAtlasElementFileExtensions;
        // With a scale of 1 a point is a pixel, so the tests can compare sizes with the file's own
        // numbers. A test that needs another scale sets it in its body, after this.
        Corvane::resourceScaleInverse = 1.0f;
    }
    void TearDown() override {
        Corvane::resourceScaleInverse = savedScale;
        Corvane::shouldRemoveAtlasElementFileExtensions = savedRemove;
        // The manager was given a bare pointer to resources, so it goes first; resources itself
        // lives until the fixture is destroyed.
        manager.reset();
        std::filesystem::remove_all(root);
    }

    void Write(const std::string& name, const std::string& text) {
        std::ofstream(root / name, std::ios::binary) << text;
    }
    void WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(root / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // An RGBA PNG of the size whose pixel (x, y from the bottom) is (x, y, 7, 255).
    void WritePng(const std::string& name, int width, int height) {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
                // The casts keep the low byte, so coordinates stay distinct up to 256 pixels a
                // side; the widest image here, 256 x 128, just fits.
                p[0] = static_cast<std::uint8_t>(x);
                p[1] = static_cast<std::uint8_t>(y);
                p[2] = 7;
                p[3] = 255;
            }
        }
        // A failed ASSERT leaves only this helper: the test is marked as failed, but its body runs
        // on.
        ASSERT_TRUE(FAtlasImage::WritePng((root / name).string(), width, height, 4, pixels));
    }
    // One entry of the element table, with x and y counted from the texture's top-left. A trimmed
    // entry sits at (3, 2) in a source 10 wider and 6 taller than the frame, so 64 x 48 gets a
    // source of 74 x 54; an untrimmed one fills its source.
    static std::string Frame(const std::string& name, int x, int y, int w, int h, bool trimmed = false,
                             bool rotated = false) {
        return "\"" + name + "\": {\"frame\": {\"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) +
               ", \"w\": " + std::to_string(w) + ", \"h\": " + std::to_string(h) +
               "}, \"rotated\": " + (rotated ? "true" : "false") + ", \"trimmed\": " + (trimmed ? "true" : "false") +
               ", \"spriteSourceSize\": {\"x\": " + (trimmed ? "3" : "0") + ", \"y\": " + (trimmed ? "2" : "0") +
               ", \"w\": " + std::to_string(w) + ", \"h\": " + std::to_string(h) +
               "}, \"sourceSize\": {\"w\": " + std::to_string(trimmed ? w + 10 : w) +
               ", \"h\": " + std::to_string(trimmed ? h + 6 : h) + "}}";
    }
    static std::string Table(std::initializer_list<std::string> frames) {
        std::string out = "{\"frames\": {";
        bool first = true;
        for (const auto& f : frames) {
            out += (first ? "" : ", ") + f;
            first = false;
        }
        return out + "}, \"meta\": {}}";
    }

    // What the engine's recording device holds of an atlas's texture.
    static const std::vector<std::uint8_t>* Texels(const FAtlas* atlas) {
        // The cast gives null for any other kind of device, and a null atlas gives null too, so
        // the tests assert on the result before they dereference it.
        auto* device = dynamic_cast<RecordingDevice*>(&Engine::Get().Graphics());
        return device != nullptr && atlas != nullptr ? device->Pixels(atlas->texture()) : nullptr;
    }

    std::filesystem::path root;
    std::unique_ptr<Resources> resources;
    // Declared after resources, so that it is destroyed before it even if TearDown has not reset
    // it.
    std::unique_ptr<FAtlasManager> manager;
    float savedScale = 1.0f;
    bool savedRemove = true;
};

} // namespace

TEST_F(AtlasManagerTest, ReadsElementsWithTheirTextureRectangles) {
    WritePng("Atlases/a.png", 256, 128);
    Write("Atlases/a.json", Table({Frame("icon.png", 0, 0, 32, 32), Frame("big.one.png", 32, 16, 64, 48, true)}));
    ASSERT_TRUE(manager->LoadAtlas("Atlases/a"));
    FAtlas* atlas = manager->GetAtlasWithName("Atlases/a");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->textureSize(), Vector2(256, 128));
    ASSERT_NE(Texels(atlas), nullptr);
    EXPECT_EQ(Texels(atlas)->size(), 256u * 128u * 4u);
    EXPECT_FALSE(atlas->isSingleImage());

    FAtlasElement* icon = manager->GetElementWithName("icon");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->indexInAtlas, 0);
    EXPECT_EQ(icon->atlas, atlas);
    // The table counts y down from the top while uv counts up: a 32 x 32 frame at (0, 0) of a 256
    // x 128 texture starts at (128 - 0 - 32) / 128 = 0.75 and is 32 / 256 = 0.125 wide.
    EXPECT_EQ(icon->uvRect, Rect(0.0f, 0.75f, 0.125f, 0.25f)); // a frame at the top-left corner
    EXPECT_EQ(icon->uvTopLeft, Vector2(0.0f, 1.0f));
    EXPECT_EQ(icon->uvBottomRight, Vector2(0.125f, 0.75f));
    EXPECT_FALSE(icon->isTrimmed);

    // Two dots keep everything before the last one; trimmed rectangles sit inside their untrimmed frame.
    FAtlasElement* big = manager->GetElementWithName("big.one");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->indexInAtlas, 1);
    EXPECT_TRUE(big->isTrimmed);
    EXPECT_EQ(big->uvRect, Rect(32.0f / 256, (128.0f - 16 - 48) / 128, 64.0f / 256, 48.0f / 128));
    // sourceRect keeps the table's offset, with y still counted down from the top of the untrimmed
    // frame; LocalRect does the flip.
    EXPECT_EQ(big->sourceRect, Rect(3, 2, 64, 48));
    EXPECT_EQ(big->sourceSize, Vector2(74, 54));
    EXPECT_EQ(manager->ElementCount(), 2);

    // The texture's rows are bottom row first: the top-left pixel of the file is the last row's first.
    const auto& px = *Texels(atlas);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[1], 0);
    // Row 127 is the file's top row. The texel in column 5 was written as (5, 127), and each texel
    // takes four bytes.
    EXPECT_EQ(px[(127u * 256u + 5u) * 4u], 5);
    EXPECT_EQ(px[(127u * 256u + 5u) * 4u + 1], 127);
}

TEST_F(AtlasManagerTest, ExtensionsStayWhenRemovalIsOffAndPointsFollowTheResourceScale) {
    Corvane::shouldRemoveAtlasElementFileExtensions = false;
    Corvane::resourceScaleInverse = 0.5f;
    WritePng("Atlases/b.png", 128, 128);
    Write("Atlases/b.json", Table({Frame("icon.png", 0, 0, 64, 64)}));
    ASSERT_TRUE(manager->LoadAtlas("Atlases/b"));
    EXPECT_FALSE(manager->GetElementWithName("icon"));
    FAtlasElement* icon = manager->GetElementWithName("icon.png");
    ASSERT_TRUE(icon);
    // An inverse scale of 0.5 puts two pixels in a point: the 64 pixel frame measures 32 points,
    // while sourcePixelSize stays at 64.
    EXPECT_EQ(icon->sourceSize, Vector2(32, 32));
    EXPECT_EQ(icon->sourcePixelSize, Vector2(64, 64));
    std::unique_ptr<FAtlasElement> copy = icon->Clone();
    EXPECT_EQ(copy->name, "icon.png");
    EXPECT_EQ(copy->uvRect, icon->uvRect);
    EXPECT_EQ(copy->sourcePixelSize, Vector2()); // the one field a clone does not carry
}

TEST_F(AtlasManagerTest, SpriteAnchorsPlaceTheFrameAndTheTrimmedImage) {
    FAtlasElement plain;
    plain.sourceSize = Vector2(100, 40);
    plain.sourceRect = Rect(0, 0, 100, 40);
    // The anchor is the share of the frame that lies left of and below the origin: -0.5 * 100 =
    // -50 and -0.5 * 40 = -20.
    EXPECT_EQ(plain.TextureRect(0.5f, 0.5f), Rect(-50, -20, 100, 40));
    EXPECT_EQ(plain.LocalRect(0.0f, 0.0f), Rect(0, 0, 100, 40)); // the quad's bottom-left at the origin

    // A trimmed image 3 in and 2 down inside a 74 x 54 frame: y flips to point up.
    FAtlasElement trimmed;
    trimmed.sourceSize = Vector2(74, 54);
    trimmed.sourceRect = Rect(3, 2, 64, 48);
    // Across, -37 + 3 = -34. Upwards, the image's bottom lies 54 - 2 - 48 = 4 above the frame's,
    // so it starts at -27 + 4 = -23.
    EXPECT_EQ(trimmed.LocalRect(0.5f, 0.5f), Rect(-37 + 3, -27 + (54 - 2 - 48), 64, 48));
    EXPECT_EQ(trimmed.LocalRect(1.0f, 0.0f), Rect(-74 + 3, 4, 64, 48));
    // The corners match the rectangle for the anchor (0.5, 0.5): from (-34, 25) at the top-left to
    // (30, -23) at the bottom-right.
    const auto quad = trimmed.MeshVertices();
    EXPECT_EQ(quad[0], Vector2(-34, 4 - 27 + 48)); // top-left
    EXPECT_EQ(quad[2], Vector2(-34 + 64, 4 - 27)); // bottom-right
}

TEST_F(AtlasManagerTest, SingleImagesAreOneElementNamedAfterTheImage) {
    WritePng("Atlases/tint.png", 20, 10);
    ASSERT_TRUE(manager->LoadImage("Atlases/tint"));
    FAtlasElement* tint = manager->GetElementWithName("Atlases/tint");
    ASSERT_TRUE(tint);
    EXPECT_EQ(tint->uvRect, Rect(0, 0, 1, 1));
    EXPECT_EQ(tint->sourceSize, Vector2(20, 10));
    EXPECT_EQ(tint->sourceRect, Rect(0, 0, 20, 10));
    EXPECT_TRUE(manager->GetAtlasWithName("Atlases/tint")->isSingleImage());

    // Encoded image bytes ("<name>_png") are preferred over the texture resource.
    WritePng("Atlases/pic_png.bytes", 4, 2);
    ASSERT_TRUE(manager->LoadImage("Atlases/pic"));
    EXPECT_EQ(manager->GetElementWithName("Atlases/pic")->sourcePixelSize, Vector2(4, 2));

    // A texture given in memory; a second one of the same name replaces the first.
    std::vector<std::uint8_t> texels(16 * 16 * 4, 255);
    IGraphicsDevice& device = Engine::Get().Graphics();
    FAtlas* white = manager->LoadAtlasFromTexture(
        "white", device.CreateTexture(16, 16, TextureFormat::RGBA32, TextureFilter::Point, texels.data()), 16, 16,
        true);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(manager->GetElementWithName("white")->sourceSize, Vector2(16, 16));
    FAtlas* again = manager->LoadAtlasFromTexture(
        "white", device.CreateTexture(8, 8, TextureFormat::RGBA32, TextureFilter::Point, texels.data()), 8, 8, true);
    EXPECT_EQ(manager->GetElementWithName("white")->atlas, again);
    EXPECT_EQ(manager->GetElementWithName("white")->sourceSize, Vector2(8, 8));
    // The tint, the pic and one white: the replaced atlas leaves no entry of its own.
    EXPECT_EQ(manager->Atlases().size(), 3u);
}

TEST_F(AtlasManagerTest, LoadingTwiceKeepsOneAtlasAndUnloadingForgetsItsNames) {
    WritePng("Atlases/a.png", 64, 64);
    Write("Atlases/a.json", Table({Frame("one", 0, 0, 8, 8)}));
    ASSERT_TRUE(manager->LoadAtlas("Atlases/a"));
    // Loading a name that is already there succeeds without adding an atlas, so callers need not
    // check first.
    ASSERT_TRUE(manager->LoadAtlas("Atlases/a"));
    EXPECT_EQ(manager->Atlases().size(), 1u);
    ASSERT_TRUE(manager->GetElementWithName("one"));
    // Copied out as a number, because the manager no longer holds this atlas after UnloadAtlas.
    const int firstIndex = manager->GetAtlasWithName("Atlases/a")->index();

    manager->UnloadAtlas("Atlases/a");
    EXPECT_FALSE(manager->GetElementWithName("one"));
    EXPECT_FALSE(manager->DoesContainAtlas("Atlases/a"));

    ASSERT_TRUE(manager->LoadAtlas("Atlases/a"));
    EXPECT_GT(manager->GetAtlasWithName("Atlases/a")->index(), firstIndex); // every load takes the next index
}

TEST_F(AtlasManagerTest, ADuplicateNameFailsTheSecondAtlasAndKeepsTheFirst) {
    WritePng("Atlases/a.png", 64, 64);
    WritePng("Atlases/b.png", 64, 64);
    Write("Atlases/a.json", Table({Frame("shared", 0, 0, 8, 8)}));
    // The new name stands before the clashing one, so a loader that registered elements as it read
    // them would leave 'own' behind.
    Write("Atlases/b.json", Table({Frame("own", 0, 0, 8, 8), Frame("shared", 8, 0, 8, 8)}));
    ASSERT_TRUE(manager->LoadAtlas("Atlases/a"));
    LogCapture log;
    EXPECT_FALSE(manager->LoadAtlas("Atlases/b"));
    EXPECT_TRUE(Logged(log, "Duplicate element name 'shared' found! All element names must be unique!"));
    EXPECT_FALSE(manager->DoesContainAtlas("Atlases/b"));
    EXPECT_FALSE(manager->GetElementWithName("own")); // nothing of the failed atlas is registered
    EXPECT_EQ(manager->GetElementWithName("shared")->atlas, manager->GetAtlasWithName("Atlases/a"));
}

TEST_F(AtlasManagerTest, MalformedOrMissingDataFailsWithItsMessage) {
    // One good texture serves all the cases in the table, so what fails there is the element data.
    WritePng("Atlases/t.png", 64, 64);
    struct Case {
        const char* what;
        std::string json; // "" for no file
        const char* message;
    };
    // The frame outside the texture runs from x 60 to 68 in a texture 64 wide. The duplicate
    // within one table has two different keys, d.png and d.jpg, which become the same name once
    // their extensions are removed.
    const Case cases[] = {
        {"no table", "", "Couldn't load the atlas data from: Atlases/t"},
        {"not json", "{frames", "The atlas at Atlases/t was not a proper JSON file."},
        {"an array", "[1, 2]", "The atlas at Atlases/t was not a proper JSON file."},
        {"rotated", Table({Frame("r", 0, 0, 8, 8, false, true)}), "Rotated elements are not supported"},
        {"outside the texture", Table({Frame("o", 60, 0, 8, 8)}), "a frame outside its texture"},
        {"no frame", "{\"frames\": {\"x\": {\"sourceSize\": {\"w\": 1, \"h\": 1}}}}", "has no \"frame\" object"},
        {"text that is no number", "{\"frames\": {\"x\": {\"frame\": {\"x\": \"a\", \"y\": 0, \"w\": 1, \"h\": 1}}}}",
         "malformed element table"},
        {"a duplicate within", "{\"frames\": {" + Frame("d.png", 0, 0, 8, 8) + ", " + Frame("d.jpg", 0, 0, 8, 8) + "}}",
         "Duplicate element name 'd' found!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No case may read the table of the one before it, and the case without a file depends on
        // there being none.
        std::filesystem::remove(root / "Atlases/t.json");
        if (!c.json.empty()) {
            Write("Atlases/t.json", c.json);
        }
        LogCapture log;
        EXPECT_FALSE(manager->LoadAtlas("Atlases/t"));
        EXPECT_TRUE(Logged(log, c.message));
        EXPECT_FALSE(manager->DoesContainAtlas("Atlases/t"));
        // The cases share one manager, so an element left by a failed load would also spoil the
        // counts of the cases after it.
        EXPECT_EQ(manager->ElementCount(), 0);
    }
    LogCapture log;
    // Neither a texture nor a table exists under this name, and the message is the one about the
    // texture.
    EXPECT_FALSE(manager->LoadAtlas("Atlases/none"));
    EXPECT_TRUE(Logged(log, "Couldn't load the atlas texture from: Atlases/none"));
    EXPECT_FALSE(manager->LoadImage("Atlases/none"));
    // Unlike the missing image above, this file is found and fails because its content is no PNG.
    Write("Atlases/junk.png", "not a png at all");
    EXPECT_FALSE(manager->LoadImage("Atlases/junk"));
}

TEST_F(AtlasManagerTest, AlphaAtlasesComeFromRunLengthImages) {
    std::vector<std::uint8_t> pixels(32 * 16);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Dividing by 7 gives runs of seven equal bytes for the encoder to shorten; the last value
        // is 511 / 7 = 73, well inside a byte.
        pixels[i] = static_cast<std::uint8_t>(i / 7);
    }
    WriteBytes("Atlases/fonts-0_rle.bytes", RleImage::Encode(32, 16, pixels));
    Write("Atlases/fonts-0.json", Table({Frame("glyphs", 0, 0, 32, 16)}));
    // With Alpha8 the texels come from the "_rle" bytes; no PNG is written for this atlas.
    ASSERT_TRUE(manager->LoadAtlas("Atlases/fonts-0", TextureFormat::Alpha8));
    FAtlas* atlas = manager->GetAtlasWithName("Atlases/fonts-0");
    ASSERT_NE(Texels(atlas), nullptr);
    EXPECT_EQ(*Texels(atlas), pixels); // one byte a texel
    EXPECT_EQ(manager->GetElementWithName("glyphs")->uvRect, Rect(0, 0, 1, 1));

    // A missing or damaged run-length image: false, nothing registered.
    EXPECT_FALSE(manager->LoadAtlas("Atlases/fonts-1", TextureFormat::Alpha8));
    auto damaged = RleImage::Encode(32, 16, pixels);
    damaged.pop_back();
    WriteBytes("Atlases/fonts-2_rle.bytes", damaged);
    // The table is valid and matches the image's size, so the refusal has to come from the
    // shortened image.
    Write("Atlases/fonts-2.json", Table({Frame("other", 0, 0, 32, 16)}));
    LogCapture log;
    EXPECT_FALSE(manager->LoadAtlas("Atlases/fonts-2", TextureFormat::Alpha8));
    EXPECT_TRUE(Logged(log, "damaged"));
    EXPECT_FALSE(manager->GetElementWithName("other"));
}

TEST_F(AtlasManagerTest, LogsEveryElementName) {
    WritePng("Atlases/a.png", 64, 64);
    Write("Atlases/a.json", Table({Frame("one", 0, 0, 8, 8), Frame("two", 8, 0, 8, 8)}));
    ASSERT_TRUE(manager->LoadAtlas("Atlases/a"));
    // Opened after the load, so the names looked for below come from LogAllElementNames and not
    // from loading.
    LogCapture log;
    manager->LogAllElementNames();
    EXPECT_TRUE(Logged(log, "Logging all element names:"));
    EXPECT_TRUE(Logged(log, "'one'"));
    EXPECT_TRUE(Logged(log, "'two'"));
}

TEST_F(AtlasManagerTest, AnImageMuchLargerThanItsFileIsRefusedBeforeItIsRead) {
    // A valid 4096 x 4096 grey header over a few bytes of data.
    WritePng("Atlases/small.png", 2, 2);
    std::ifstream in(root / "Atlases/small.png", std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 33 bytes are the signature (8) and the whole IHDR chunk: length (4), type (4), data (13) and
    // CRC (4). The patches below stay inside them.
    ASSERT_GT(bytes.size(), 33u);
    // IHDR's data starts at byte 16 (width and height big-endian); its CRC follows the 13 data bytes.
    for (int i = 0; i < 2; ++i) {
        // The four bytes 00 00 10 00 are 4096. Round 0 patches the width at bytes 16 to 19, round
        // 1 the height at 20 to 23.
        bytes[16 + 4 * i] = 0;
        bytes[17 + 4 * i] = 0;
        bytes[18 + 4 * i] = 0x10;
        bytes[19 + 4 * i] = 0;
    }
    // A PNG chunk's CRC covers its type and data but not its length, here bytes 12 to 28. It has
    // to be worked out anew, or the decoder could refuse the header for its checksum and never
    // reach the size check.
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 12; i < 12 + 4 + 13; ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k) {
            // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
            // polynomial is mixed in only for a set bit.
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    crc ^= 0xffffffffu;
    for (int k = 0; k < 4; ++k) {
        // Most significant byte first, as PNG stores it: k = 0 puts crc >> 24 at byte 29, k = 3
        // the lowest byte at 32.
        bytes[29 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(crc >> (24 - 8 * k));
    }
    std::string error;
    EXPECT_FALSE(FAtlasImage::DecodePng(bytes, TextureFormat::RGBA32, &error));
    // The exact text matters: a checksum or data error would also return nothing, but would not
    // show that the size was the reason.
    EXPECT_EQ(error, "stream too short for its image size");
    // The image itself still reads.
    WritePng("Atlases/fine.png", 3, 5);
    std::ifstream fine(root / "Atlases/fine.png", std::ios::binary);
    std::vector<std::uint8_t> good((std::istreambuf_iterator<char>(fine)), std::istreambuf_iterator<char>());
    auto image = FAtlasImage::DecodePng(good, TextureFormat::Alpha8);
    ASSERT_TRUE(image);
    // 3 x 5 texels of one byte each: decoding to Alpha8 leaves one of the file's four channels'
    // worth of data.
    EXPECT_EQ(image->pixels.size(), 15u);
}
