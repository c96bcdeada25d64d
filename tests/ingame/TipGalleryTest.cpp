// The tips' pieces drawn for real on an offscreen OpenGL ES 3 context and compared with the committed images
// tests/data/tip_bubbles.png, tip_finger.png and notification.png (QUELMIR_UPDATE_IMAGES=1 rewrites them).

#include "ingame/TipGallery.h"

#include "ImageCompare.h"
#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "text/LocaleDatabase.h"

#include <gtest/gtest.h>

namespace {

// Renders one piece of the tips per test case and compares it with the stored image named in that
// case. The locale is loaded and fixed to en_US before rendering, so the words in the picture do
// not depend on the machine.
struct Case {
    TipGallery::Picture picture;
    const char* image;
};

class TipGalleryTest : public ::testing::TestWithParam<Case> {};

TEST_P(TipGalleryTest, DrawsAsTheStoredImage) {
    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard guard;
    LocaleDatabase::Instance().Load();
    LocaleDatabase::Instance().SetCurrentLocaleId("en_US");
    PngImage actual;
    std::string error;
    if (!TipGallery::RenderOffscreen(GetParam().picture, TipGallery::DefaultWidth, TipGallery::DefaultHeight, actual,
                                     error)) {
        // The rfind from position 0 is a prefix test, so whatever detail follows "no OpenGL" still
        // skips; other errors fail.
        if (error.rfind("no OpenGL", 0) == 0 || error == "the fonts are not baked") {
            GTEST_SKIP() << error;
        }
        FAIL() << error;
    }
    EXPECT_MATCHES_STORED_IMAGE(actual, GetParam().image);
}

// The image name doubles as the test's name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Pieces, TipGalleryTest,
                         ::testing::Values(Case{TipGallery::Picture::Bubbles, "tip_bubbles"},
                                           Case{TipGallery::Picture::Finger, "tip_finger"},
                                           Case{TipGallery::Picture::Notification, "notification"}),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.image); });

} // namespace
