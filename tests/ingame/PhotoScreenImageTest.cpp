// The photo screen over a London game, drawn by the game's renderer on an offscreen OpenGL ES 3 context and
// compared with tests/data/photo_screen.png (QUELMIR_UPDATE_IMAGES=1 writes it anew; the frame is also saved as
// photo_screen_actual.png in the temporary folder): the city sharp, the back arrow and the share button in the
// corners.

#include "InGameScreenTestSupport.h"
#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "cityview/AppServices.h"
#include "ingame/PhotoScreen.h"

#include <gtest/gtest.h>

namespace {

// The application's aspect as the picture's: 16:9, the layout's 768 points high drawn on 576 pixels.
class PictureApp : public IAppServices {
public:
    float AspectRatio() const override { return 16.0f / 9.0f; }
    float AspectScale() const override { return 0.75f; }
    void StartMenu(Game*) override {}
};

} // namespace

TEST(PhotoScreenImage, ShowsTheCitySharpWithTheShareButtonAsStored) {
    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard guard;
    PictureApp app;
    AppServices::Install(&app);
    PngImage picture;
    InGameTest::DrawOverLondon(
        1024, 576, InGameTest::ShortLondonScript, 600,
        [](Game& game) {
            auto screen = std::make_unique<PhotoScreen>(game);
            screen->HandlePause();
            screen->HandleTransitionIn(nullptr);
            return InGameTest::Keep(std::move(screen));
        },
        picture);
    AppServices::Uninstall(&app);
    if (picture.width > 0) {
        EXPECT_MATCHES_STORED_IMAGE(picture, "photo_screen");
    }
}
