// The application drawn for real on its first frame: SDL's offscreen driver with an OpenGL ES 3 context, read
// back. The window shows the menu city's theme background from the first frame on, not the framework's white, and
// a game's first frame shows its own city: its background and, through the city layer on the stage, its water.

#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "app/Main.h"
#include "content/CityDatabase.h"
#include "content/GameMode.h"
#include "content/Theme.h"
#include "engine/Engine.h"
#include "engine/GlDevice.h"
#include "engine/OffscreenGlContext.h"
#include "framework/FFacetRenderLayer.h"
#include "framework/PostFx.h"
#include "save/Profile.h"

#include <SDL.h>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Draws the application's first frame, after `cityId`'s game was started when one is named, and checks that it
// shows the background of that city's theme (the menu city's without a game). With `tint` the screen effects'
// warm tint lies over it (a light theme takes it), which may lift each channel by at most the tint's colour;
// without, the colours are the theme's exactly.
void ExpectFirstFrameBackground(const char* cityId, bool tint) {
    [[maybe_unused]] LeakCheckPause pause;
    constexpr int Width = 128;
    constexpr int Height = 64;
    GlobalStateGuard globals;
    {
        OffscreenGlContext gl(Width, Height);
        if (!gl.Ok()) {
            GTEST_SKIP() << "no OpenGL ES 3 context: " << SDL_GetError();
        }
        auto device = std::make_shared<GlDevice>();
        Engine::Get().SetGraphics(device);
        Engine::Get().SetScreen(std::make_shared<NullScreen>(Width, Height));
        Engine::Get().Time() = EngineTime();
        Profile::Instance().Reset();
        std::vector<std::uint8_t> pixels;
        float cleared[4] = {};
        {
            LogCapture log;
            Main main;
            main.SetEffectSwitches(false, false, !tint);
            main.Start();
            if (cityId) {
                const CityDefinition* city = CityDatabase::Instance().Item(cityId);
                ASSERT_NE(city, nullptr);
                main.StartGame(GameMode::CLASSIC, nullptr, *city);
                ASSERT_TRUE(main.IsInGame());
            }
            Engine::Get().Time().BeginFrame(1.0f / 60.0f);
            main.FixedUpdate();
            main.Update();
            main.LateUpdate();
            main.EndOfFrame();
            main.ClearColor(cleared);
            device->Render(Width, Height);
            ASSERT_TRUE(device->ReadPixels(0, 0, Width, Height, pixels));
        }
        FQuadRenderLayer::ClearMeshPool();
        FTriangleRenderLayer::ClearMeshPool();
        Engine::Get().SetGraphics(nullptr);
        Engine::Get().SetScreen(std::make_shared<NullScreen>());

        const CityDefinition* shown = cityId ? CityDatabase::Instance().Item(cityId) : CityDatabase::Instance()["menu"];
        ASSERT_TRUE(shown && shown->GetTheme());
        const Color32 background = shown->GetTheme()->BackgroundColor().Resolve();
        ASSERT_NE(background, Color32(255, 255, 255, 255)) << "the theme should not be white";
        if (cityId) {
            // Land and water: most of the picture is one or the other (the rest their fringes and the grid).
            const Color32 water = shown->GetTheme()->WaterColor().InternalColor().Resolve();
            int land = 0;
            int wet = 0;
            for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
                const Color32 p(pixels[i], pixels[i + 1], pixels[i + 2], 255);
                land += p == Color32(background.r, background.g, background.b, 255) ? 1 : 0;
                wet += p == Color32(water.r, water.g, water.b, 255) ? 1 : 0;
            }
            EXPECT_GT(land, Width * Height / 10);
            EXPECT_GT(wet, Width * Height / 50);
            EXPECT_GT(land + wet, Width * Height / 2);
        } else {
            // Two corners (the loading screen's artwork fills the middle), and the colour the host clears the window
            // to before the cameras draw.
            for (auto [x, y] : {std::pair{1, 1}, std::pair{Width - 2, Height - 2}}) {
                const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * Width + x) * 4];
                const Color32 seen(p[0], p[1], p[2], p[3]);
                if (!tint) {
                    EXPECT_EQ(seen, Color32(background.r, background.g, background.b, 255)) << x << ", " << y;
                    continue;
                }
                const std::uint8_t added[3] = {PostFx::TintColor.r, PostFx::TintColor.g, PostFx::TintColor.b};
                const std::uint8_t base[3] = {background.r, background.g, background.b};
                for (int k = 0; k < 3; ++k) {
                    EXPECT_GE(p[k], base[k]) << x << ", " << y << " channel " << k;
                    EXPECT_LE(p[k], std::min(255, base[k] + added[k] + 1)) << x << ", " << y << " channel " << k;
                }
            }
            if (tint) {
                // Warmer at the top (the last row read) than at the bottom.
                const std::uint8_t* top = &pixels[(static_cast<std::size_t>(Height - 2) * Width + 1) * 4];
                const std::uint8_t* bottom = &pixels[(static_cast<std::size_t>(1) * Width + 1) * 4];
                EXPECT_GT(top[0] + top[1], bottom[0] + bottom[1]);
            }
        }
        EXPECT_NEAR(cleared[0] * 255.0f, background.r, 0.5f);
        EXPECT_NEAR(cleared[1] * 255.0f, background.g, 0.5f);
        EXPECT_NEAR(cleared[2] * 255.0f, background.b, 0.5f);
    }
}

} // namespace

TEST(MainFirstFrame, ShowsTheMenuThemesBackground) {
    ExpectFirstFrameBackground(nullptr, false);
}

TEST(MainFirstFrame, ShowsTheMenuThemesBackgroundUnderTheWarmTint) {
    ExpectFirstFrameBackground(nullptr, true);
}

TEST(MainFirstFrame, ShowsTheGameCitysThemeBackground) {
    ExpectFirstFrameBackground("london", false);
}
