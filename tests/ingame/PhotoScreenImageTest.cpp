// The photo screen over a London game, drawn by the game's renderer on an offscreen OpenGL ES 3 context and
// compared with tests/data/photo_screen.png (QUELMIR_UPDATE_IMAGES=1 writes it anew; the frame is also saved as
// photo_screen_actual.png in the temporary folder): the city sharp, the back arrow and the share button in the
// corners. At 16:9 and at 4:3 the arrow keeps to the top-left corner, off the city.

#include "InGameScreenTestSupport.h"
#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "cityview/AppServices.h"
#include "content/CityDefinition.h"
#include "content/UIConstants.h"
#include "ingame/PhotoScreen.h"
#include "simulation/City.h"

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// The application's aspect as the picture's: the layout's 768 points high drawn on the picture's height (wider
// than 4:3), or its 1024 points wide on the picture's width.
class PictureApp : public IAppServices {
public:
    PictureApp(int width, int height)
        : ratio(static_cast<float>(width) / static_cast<float>(height)),
          scale(ratio > 4.0f / 3.0f ? static_cast<float>(height) / 768.0f : static_cast<float>(width) / 1024.0f) {}
    float AspectRatio() const override { return ratio; }
    float AspectScale() const override { return scale; }
    void StartMenu(Game*) override {}

private:
    float ratio;
    float scale;
};

// The bounding box (pixels, y down from the top) of the solid areas of `colour`, 8 x 8 pixels or more: the back
// arrow's, the only thing drawn that thick in the interface's black.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Box BoxOfSolidColour(const PngImage& picture, Color32 colour) {
    const auto at = [&](int x, int y) {
        const int row = picture.height - 1 - y; // bottom row first
        const std::uint8_t* p =
            &picture.rgba[(static_cast<std::size_t>(row) * static_cast<std::size_t>(picture.width) + x) * 4];
        return std::abs(p[0] - colour.r) <= 3 && std::abs(p[1] - colour.g) <= 3 && std::abs(p[2] - colour.b) <= 3;
    };
    constexpr int Side = 8;
    Box box;
    for (int y = 0; y + Side <= picture.height; ++y) {
        for (int x = 0; x + Side <= picture.width; ++x) {
            bool solid = true;
            for (int dy = 0; dy < Side && solid; ++dy) {
                for (int dx = 0; dx < Side && solid; ++dx) {
                    solid = at(x + dx, y + dy);
                }
            }
            if (solid) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x + Side - 1);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y + Side - 1);
            }
        }
    }
    return box;
}

} // namespace

TEST(PhotoScreenImage, ShowsTheCitySharpWithTheShareButtonAsStored) {
    const struct {
        int width, height;
        const char* image; // the stored picture, or none
    } windows[] = {{1024, 576, "photo_screen"}, {1024, 768, nullptr}};
    for (const auto& window : windows) {
        SCOPED_TRACE(std::to_string(window.width) + "x" + std::to_string(window.height));
        [[maybe_unused]] LeakCheckPause pause;
        GlobalStateGuard guard;
        PictureApp app(window.width, window.height);
        AppServices::Install(&app);
        PngImage picture;
        Color32 arrowColour;
        InGameTest::DrawOverLondon(
            window.width, window.height, InGameTest::ShortLondonScript, 600,
            [&arrowColour](Game& game) {
                arrowColour = UI::Constants::BLACK.GetColor(game.GetCity().Definition().GetTheme());
                auto screen = std::make_unique<PhotoScreen>(game);
                screen->HandlePause();
                screen->HandleTransitionIn(nullptr);
                return InGameTest::Keep(std::move(screen));
            },
            picture);
        AppServices::Uninstall(&app);
        if (picture.width == 0) {
            return;
        }
        // The arrow stands in the corner, as far from the edges as the share button is from its own corner.
        const Box arrow = BoxOfSolidColour(picture, arrowColour);
        ASSERT_GE(arrow.right, 0) << "no arrow drawn";
        EXPECT_LE(arrow.left, 30);
        EXPECT_LE(arrow.top, 30);
        EXPECT_LE(arrow.right, window.width / 6);
        EXPECT_LE(arrow.bottom, window.height / 5);
        if (window.image) {
            EXPECT_MATCHES_STORED_IMAGE(picture, window.image);
        }
    }
}
