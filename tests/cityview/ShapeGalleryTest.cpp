// The gallery of the game's shapes drawn for real on an offscreen OpenGL ES 3 context and compared with the
// committed image tests/data/shape_gallery.png (made by quelmir-gallery; QUELMIR_UPDATE_IMAGES=1 rewrites it).
// The frame is also saved as shape_gallery_actual.png in the temporary folder for inspection.

#include "cityview/ShapeGallery.h"

#include "ImageCompare.h"
#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "content/CityDatabase.h"
#include "content/ThemeDatabase.h"
#include "engine/PngImage.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

TEST(ShapeGallery, DrawsEveryShapeAndTheCityAsTheExpectedImage) {
    [[maybe_unused]] LeakCheckPause pause;
    ThemeDatabase::Instance().Load();
    if (!CityDatabase::Instance().Item("london")) {
        CityDatabase::Instance().Load(true);
    }
    constexpr int W = ShapeGallery::DefaultWidth;
    constexpr int H = ShapeGallery::DefaultHeight;
    PngImage actual;
    std::string error;
    if (!ShapeGallery::RenderOffscreen(W, H, "tube", "octopus", "london", actual, error)) {
        if (error.rfind("no OpenGL", 0) == 0) {
            GTEST_SKIP() << error;
        }
        FAIL() << error;
    }
    const auto actualPath = std::filesystem::temp_directory_path() / "shape_gallery_actual.png";
    actual.Write(actualPath.string());
    const std::string expectedPath = (TestSourceRoot() / "tests" / "data" / "shape_gallery.png").string();
    if (std::getenv("QUELMIR_UPDATE_IMAGES")) {
        ASSERT_TRUE(actual.Write(expectedPath));
        GTEST_SKIP() << "wrote " << expectedPath;
    }
    PngImage expected;
    ASSERT_TRUE(expected.Read(expectedPath)) << expectedPath;
    ASSERT_EQ(expected.width, W);
    ASSERT_EQ(expected.height, H);
    // A channel may be off by 12, a few edge pixels by more.
    const int badPixels = CountDifferingPixels(expected, actual, 12);
    EXPECT_LE(badPixels, W * H / 200) << "see " << actualPath;

    // Spot checks of what the picture shows (pixels from the top-left, as a viewer shows them).
    auto at = [&](int x, int yFromTop) {
        const std::uint8_t* p = &actual.rgba[(static_cast<std::size_t>(H - 1 - yFromTop) * W + x) * 4];
        return Color32(p[0], p[1], p[2], p[3]);
    };
    EXPECT_EQ(at(4, 4), Color32(244, 244, 244, 255));    // the tube theme's background
    EXPECT_EQ(at(4, 145), Color32(24, 28, 36, 255));     // the dark theme's panel (its night colours)
    EXPECT_EQ(at(282, 55), Color32(255, 255, 255, 255)); // inside the first theme's square station
    EXPECT_LT(at(282, 37).r, 60);                        // its dark outline band
    EXPECT_GT(at(282, 128).r, 200);                      // the second theme's light outline
    EXPECT_EQ(at(374, 370), Color32(20, 20, 24, 255));   // the full loading disc in the outline ink
}
