// The photo the photo screen writes: taken over a London game drawn on an offscreen OpenGL ES 3 context, filed by
// the platform in the data folder's "Pictures", read back with the game's PNG reader and compared with the frame
// the renderer draws: the same size, the same pixels, every one opaque.

#include "ImageCompare.h"
#include "InGameScreenTestSupport.h"
#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "content/CityDefinition.h"
#include "content/Theme.h"
#include "engine/Engine.h"
#include "engine/PngImage.h"
#include "framework/Corvane.h"
#include "framework/Scene.h"
#include "ingame/PhotoScreen.h"
#include "platform/AndroidPlatform.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/GameController.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(PhotoScreenPng, WritesTheDrawnFrameOpaqueAtTheScreensSize) {
    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard guard;
    Platform* previous = Platform::HasInstance() ? &Platform::Instance() : nullptr;
    if (previous) {
        Platform::Uninstall(*previous);
    }
    AndroidPlatform platform;
    Platform::Install(platform);
    // The engine's screen while the game runs (the photo is the screen's size), which the picture then takes too.
    constexpr int Width = 1280;
    constexpr int Height = 720;
    PhotoScreen* photo = nullptr;
    bool saved = false;
    PngImage drawn;
    InGameTest::DrawOverLondon(
        Width, Height, InGameTest::ShortLondonScript, 600,
        [&photo](Game& game) {
            auto screen = std::make_unique<PhotoScreen>(game);
            photo = screen.get();
            screen->HandlePause();
            screen->HandleTransitionIn(nullptr);
            return InGameTest::Keep(std::move(screen));
        },
        drawn,
        [&photo, &saved](Game& game) {
            // The frame as the drawing that follows has it: the city on its stage over its background.
            GameController::ShowCity(game, *Scene::Current());
            if (const Theme* theme = game.GetCity().Definition().GetTheme()) {
                Corvane::instance->SetBackgroundColor(theme->BackgroundColor().Resolve().ToColor());
            }
            Corvane::instance->Update();
            Corvane::instance->LateUpdate();
            saved = photo->TakeScreenshot("London (12)");
        });
    Platform::Uninstall(platform);
    if (previous) {
        Platform::Install(*previous);
    }
    if (drawn.width == 0) {
        return; // skipped: no GL
    }
    ASSERT_TRUE(saved);

    const fs::path pictures = Engine::Get().GetStorage().PathOf("Pictures");
    const fs::path file = pictures / "photo-1.png";
    ASSERT_TRUE(fs::exists(file)) << file;
    PngImage photoImage;
    ASSERT_TRUE(photoImage.Read(file.string()));
    ASSERT_EQ(photoImage.width, Width);
    ASSERT_EQ(photoImage.height, Height);
    ASSERT_EQ(photoImage.rgba.size(), drawn.rgba.size());
    for (std::size_t i = 3; i < photoImage.rgba.size(); i += 4) {
        ASSERT_EQ(photoImage.rgba[i], 255) << "pixel " << i / 4 << " is not opaque";
    }
    // The photo is the frame, the right way up: the city, the corners with the back arrow and the share button.
    auto pixel = [](const PngImage& image, int x, int y) {
        const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
        return Color32(p[0], p[1], p[2], 255);
    };
    for (auto [x, y] : {std::pair{Width / 2, Height / 2},
                        {Width - 30, 30},
                        {Width - 30, Height - 30},
                        {40, 40},
                        {40, Height - 40},
                        {Width / 3, Height / 4}}) {
        const Color32 a = pixel(photoImage, x, y);
        const Color32 b = pixel(drawn, x, y);
        EXPECT_NEAR(a.r, b.r, 12) << x << "," << y;
        EXPECT_NEAR(a.g, b.g, 12) << x << "," << y;
        EXPECT_NEAR(a.b, b.b, 12) << x << "," << y;
    }
    EXPECT_LE(CountDifferingPixels(drawn, photoImage, 12), Width * Height / 200);
}
