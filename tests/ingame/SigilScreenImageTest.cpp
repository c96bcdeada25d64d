// The sigil screen over a London game, drawn by the game's renderer on an offscreen OpenGL ES 3 context and
// compared with tests/data/sigil_screen.png (QUELMIR_UPDATE_IMAGES=1 writes it anew; the frame is also saved as
// sigil_screen_actual.png in the temporary folder): the emblem in the middle over the blurred city, the continue
// button in the bottom right corner.

#include "InGameScreenTestSupport.h"
#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "ingame/SigilEmblem.h"
#include "ingame/SigilScreen.h"

#include <gtest/gtest.h>

TEST(SigilScreenImage, ShowsTheEmblemOverTheCityAsStored) {
    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard guard;
    SigilScreen* sigil = nullptr;
    PngImage picture;
    InGameTest::DrawOverLondon(
        1024, 576, InGameTest::ShortLondonScript, 600,
        [&](Game& game) {
            auto screen = std::make_unique<SigilScreen>(game);
            screen->HandleTransitionIn(nullptr);
            sigil = screen.get();
            return InGameTest::Keep(std::move(screen));
        },
        picture,
        [&](Game& game) {
            EXPECT_TRUE(game.IsPaused());
            EXPECT_TRUE(game.IsLocked());
            ASSERT_TRUE(sigil->Viewer());
            EXPECT_EQ(sigil->Viewer()->alpha(), 255);
        });
    if (picture.width > 0) {
        EXPECT_MATCHES_STORED_IMAGE(picture, "sigil_screen");
    }
}
