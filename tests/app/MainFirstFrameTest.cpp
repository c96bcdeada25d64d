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
#include "save/Profile.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

// Draws the application's first frame, after `cityId`'s game was started when one is named, and checks that it
// shows the background of that city's theme (the menu city's without a game).
void ExpectFirstFrameBackground(const char* cityId) {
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
            // A corner, the middle, and the colour the host clears the window to before the cameras draw.
            for (auto [x, y] : {std::pair{1, 1}, std::pair{Width / 2, Height / 2}, std::pair{Width - 2, Height - 2}}) {
                const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * Width + x) * 4];
                EXPECT_EQ(Color32(p[0], p[1], p[2], p[3]), Color32(background.r, background.g, background.b, 255))
                    << x << ", " << y;
            }
        }
        EXPECT_NEAR(cleared[0] * 255.0f, background.r, 0.5f);
        EXPECT_NEAR(cleared[1] * 255.0f, background.g, 0.5f);
        EXPECT_NEAR(cleared[2] * 255.0f, background.b, 0.5f);
    }
}

} // namespace

TEST(MainFirstFrame, ShowsTheMenuThemesBackground) {
    ExpectFirstFrameBackground(nullptr);
}

TEST(MainFirstFrame, ShowsTheGameCitysThemeBackground) {
    ExpectFirstFrameBackground("london");
}
