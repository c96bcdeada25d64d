// The sheet of every interface pictogram drawn for real on an offscreen OpenGL ES 3 context and compared with the
// committed image tests/data/icon_sheet.png (made by quelmir-iconsheet; QUELMIR_UPDATE_IMAGES=1 rewrites it). The
// frame is also saved as icon_sheet_actual.png in the temporary folder for inspection.

#include "geometry/IconSheet.h"

#include "ImageCompare.h"
#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "content/UIConstants.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

TEST(IconSheet, DrawsEveryIconInDayAndNightColoursAsTheExpectedImage) {
    [[maybe_unused]] LeakCheckPause pause;
    const Color32 dayPage(244, 242, 236, 255);
    const Color32 nightPage(24, 28, 36, 255);
    const IconSheet::Palette day{dayPage, UI::Constants::BLACK.DayColor(), UI::Constants::WHITE.DayColor()};
    const IconSheet::Palette night{nightPage, UI::Constants::BLACK.NightColor(), UI::Constants::WHITE.NightColor()};
    constexpr int W = IconSheet::DefaultWidth;
    constexpr int H = IconSheet::DefaultHeight;
    PngImage actual;
    std::string error;
    if (!IconSheet::RenderOffscreen(W, H, day, night, actual, error)) {
        if (error.rfind("no OpenGL", 0) == 0) {
            GTEST_SKIP() << error;
        }
        FAIL() << error;
    }
    ASSERT_EQ(actual.width, W);
    ASSERT_EQ(actual.height, H);
    EXPECT_MATCHES_STORED_IMAGE(actual, "icon_sheet");

    // The pages are in their colours, and the first cell of each (the line icon) has ink in its middle.
    auto at = [&](int x, int yFromTop) {
        const std::uint8_t* p = &actual.rgba[(static_cast<std::size_t>(H - 1 - yFromTop) * W + x) * 4];
        return Color32(p[0], p[1], p[2], 255);
    };
    EXPECT_EQ(at(2, H - 2), dayPage);
    EXPECT_EQ(at(W - 2, H - 2), nightPage);
    const int cell = static_cast<int>(IconSheet::Cell);
    EXPECT_EQ(at(cell / 2 - 10, cell / 2 + 10), day.ink);
    EXPECT_EQ(at(W / 2 + cell / 2 - 10, cell / 2 + 10), night.ink);
}
