// The widget page drawn for real on an offscreen OpenGL ES 3 context and compared with the committed image
// tests/data/widget_gallery.png (made by quelmir-widgetgallery; QUELMIR_UPDATE_IMAGES=1 rewrites it). The frame is
// also saved as widget_gallery_actual.png in the temporary folder for inspection.

#include "ui/WidgetGallery.h"

#include "ImageCompare.h"
#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "content/DisplayModes.h"
#include "content/UIConstants.h"
#include "text/LocaleDatabase.h"

#include <gtest/gtest.h>

TEST(WidgetGallery, DrawsIconsLabelsButtonsAndCheckboxesByDayAndNightAsTheExpectedImage) {
    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard guard;
    LocaleDatabase::Instance().Load();
    const IDisplayModes* modes = DisplayModes::Installed();
    constexpr int W = WidgetGallery::DefaultWidth;
    constexpr int H = WidgetGallery::DefaultHeight;
    PngImage actual;
    std::string error;
    if (!WidgetGallery::RenderOffscreen(W, H, actual, error)) {
        if (error.rfind("no OpenGL", 0) == 0 || error == "the fonts are not baked") {
            GTEST_SKIP() << error;
        }
        FAIL() << error;
    }
    EXPECT_EQ(DisplayModes::Installed(), modes);
    ASSERT_EQ(actual.width, W);
    ASSERT_EQ(actual.height, H);
    EXPECT_MATCHES_STORED_IMAGE(actual, "widget_gallery");

    // Each half is drawn in its own colours: the page, and the first icon's ink.
    auto at = [&](int x, int yFromTop) {
        const std::uint8_t* p = &actual.rgba[(static_cast<std::size_t>(H - 1 - yFromTop) * W + x) * 4];
        return Color32(p[0], p[1], p[2], 255);
    };
    EXPECT_EQ(at(2, H - 2), UI::Constants::LIGHT_BEIGE.DayColor());
    EXPECT_EQ(at(W - 2, H - 2), UI::Constants::LIGHT_BEIGE.NightColor());
}
