// The three scenes in order: the boot scene asks for the splash on its second frame, the splash starts the
// application behind its logo and holds the menu back, and the main scene takes over when the logo has faded.

#include "app/StartupScenes.h"
#include "ImageCompare.h"
#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "app/Main.h"
#include "app/SplashScreen.h"
#include "engine/Engine.h"
#include "engine/GlDevice.h"
#include "engine/OffscreenGlContext.h"
#include "framework/FFacetRenderLayer.h"
#include "framework/PostFx.h"
#include "menus/LoadingScreen.h"
#include "menus/Menu.h"
#include "menus/MenuController.h"
#include "save/Profile.h"
#include <SDL.h>

#include <gtest/gtest.h>

namespace {

// Runs one engine frame by hand in the order the tests rely on: the clock moves first, then the
// fixed, normal and late updates, then the end of the frame. Each call advances the time by a
// sixtieth of a second, so a count of calls divided by 60 is a time in seconds.
void Frame(StartupScenes& scenes) {
    Engine::Get().Time().BeginFrame(1.0f / 60.0f);
    scenes.FixedUpdate();
    scenes.Update();
    scenes.LateUpdate();
    scenes.EndOfFrame();
}

} // namespace

TEST(StartupScenes, BootThenSplashOverTheHeldMenuThenTheMenu) {
    GlobalStateGuard globals;
    auto screen = std::make_shared<NullScreen>(1280, 720, 0.0f);
    Engine::Get().SetScreen(screen);
    // A fresh clock keeps the time of earlier tests out of this one, and deleting the flag below
    // makes the splash a first run, which plays its logo in full.
    Engine::Get().Time() = EngineTime();
    Engine::Get().Prefs().DeleteKey(SplashScreen::IsFirstRunKey);
    Profile::Instance().Reset();
    // The window in the state the profile (maybe saved by an earlier test of this process) stored: one frame.
    Profile::Instance().LoadLocal();
    screen->SetFullscreen(!Profile::Instance().IsScreenWindowed());
    {
        // Declared in this order so that they go in reverse: the scenes hold on to `main` and must
        // go before it, and the log outlives both.
        LogCapture log;
        Main main;
        bool quit = false;
        StartupScenes scenes(main, [&quit] { quit = true; });
        scenes.Start();
        EXPECT_EQ(scenes.Current(), StartupScenes::Scene::Boot);
        Frame(scenes);
        EXPECT_EQ(scenes.Current(), StartupScenes::Scene::Boot) << "the screen settles for a frame";
        Frame(scenes);
        ASSERT_EQ(scenes.Current(), StartupScenes::Scene::Splash);
        EXPECT_TRUE(log->Contains("Bootstrap: Loading 'k4xSplash' scene on frame 2."));
        ASSERT_TRUE(main.IsHeld());
        auto* controller = dynamic_cast<MenuController*>(main.Controller());
        ASSERT_NE(controller, nullptr);
        // The controller already exists behind the splash, so the test compares against this count
        // instead of expecting zero.
        const int held = controller->FramesUpdated();
        int frames = 0;
        // The bound of 600 frames, ten seconds, makes a splash that never ends fail the checks
        // below instead of hanging the run.
        while (scenes.Current() == StartupScenes::Scene::Splash && frames < 600) {
            EXPECT_EQ(controller->FramesUpdated(), held) << "the menu waits behind the splash";
            Frame(scenes);
            ++frames;
        }
        // The loop's check runs before each frame, so the frame that leaves the splash is seen
        // only here. That same frame already updates the menu once, with no idle frame between the
        // scenes.
        EXPECT_EQ(controller->FramesUpdated(), held + 1) << "and runs from the frame the logo is done";
        // One logo takes about 1.05 seconds, or 63 frames; the tolerance of 0.05 accepts roughly
        // 60 to 66.
        EXPECT_NEAR(static_cast<float>(frames) / 60.0f, 1.05f, 0.05f);
        ASSERT_EQ(scenes.Current(), StartupScenes::Scene::Main);
        EXPECT_FALSE(main.IsHeld());
        Frame(scenes);
        EXPECT_EQ(controller->FramesUpdated(), held + 2);
        EXPECT_FALSE(quit);
        // The faded logo has written the first-run flag, which would otherwise stay in the
        // preferences for the next test.
        Engine::Get().Prefs().DeleteKey(SplashScreen::IsFirstRunKey);
    }
    Engine::Get().SetScreen(std::make_shared<NullScreen>());
}

TEST(StartupScenes, TheSplashShowsItsLogoOverBlack) {
    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard globals;
    constexpr int Width = 320;
    constexpr int Height = 180;
    {
        OffscreenGlContext gl(Width, Height);
        if (!gl.Ok()) {
            // Skipping returns from the test here, before a device or screen has been put into the
            // engine, so nothing has to be undone.
            GTEST_SKIP() << "no OpenGL ES 3 context: " << SDL_GetError();
        }
        auto device = std::make_shared<GlDevice>();
        Engine::Get().SetGraphics(device);
        auto screen = std::make_shared<NullScreen>(Width, Height);
        Engine::Get().SetScreen(screen);
        Engine::Get().Time() = EngineTime();
        Engine::Get().Prefs().DeleteKey(SplashScreen::IsFirstRunKey);
        Profile::Instance().Reset();
        Profile::Instance().LoadLocal();
        screen->SetFullscreen(!Profile::Instance().IsScreenWindowed());
        // Declared outside the scenes' block because the picture is compared after they are gone.
        PngImage image;
        {
            LogCapture log;
            Main main;
            StartupScenes scenes(main, {});
            scenes.Start();
            // The boot's two frames, then the logo's fade-in and half its hold.
            for (int i = 0; i < 2 + 30; ++i) {
                Frame(scenes);
            }
            ASSERT_EQ(scenes.Current(), StartupScenes::Scene::Splash);
            device->Render(Width, Height);
            image.width = Width;
            image.height = Height;
            ASSERT_TRUE(device->ReadPixels(0, 0, Width, Height, image.rgba));
            Engine::Get().Prefs().DeleteKey(SplashScreen::IsFirstRunKey);
        }
        // The pools are static and outlive the scenes, so their meshes are released while the
        // device is still installed and the context still exists. Only then does the engine let go
        // of the device, ahead of `gl`, which ends with this block.
        FQuadRenderLayer::ClearMeshPool();
        FTriangleRenderLayer::ClearMeshPool();
        Engine::Get().SetGraphics(nullptr);
        Engine::Get().SetScreen(std::make_shared<NullScreen>());
        EXPECT_MATCHES_STORED_IMAGE(image, "splash_logo");
    }
}
