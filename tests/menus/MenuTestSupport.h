#pragma once
// The application started for real on an offscreen OpenGL ES 3 context, its front end driven frame by frame at 60
// frames a second, and what it draws read back as a picture.

#include "LeakCheckPause.h"
#include "SeededRandom.h"
#include "TestSupport.h"
#include "app/Main.h"
#include "app/MainTestSupport.h"
#include "cityview/CityLayer.h"
#include "engine/Engine.h"
#include "engine/GlDevice.h"
#include "engine/OffscreenGlContext.h"
#include "engine/PngImage.h"
#include "framework/FFacetRenderLayer.h"
#include "menus/HomeScreen.h"
#include "menus/IMenuCity.h"
#include "menus/Menu.h"
#include "menus/MenuController.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "ui/Frame.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

class DrawnMenuTest : public ::testing::Test {
protected:
    static constexpr int Width = 480;
    static constexpr int Height = 320;

    // `playedTutorial`: the profile has played the tutorial (the loading screen moves on to the home screen).
    // The window is `width` x `height` pixels (pictures are drawn at that size).
    void StartMenu(bool playedTutorial, int width = Width, int height = Height) {
        drawWidth = width;
        drawHeight = height;
        gl = std::make_unique<OffscreenGlContext>(width, height);
        if (!gl->Ok()) {
            GTEST_SKIP() << "no OpenGL ES 3 context: " << SDL_GetError();
        }
        device = std::make_shared<GlDevice>();
        Engine::Get().SetGraphics(device);
        Engine::Get().SetScreen(std::make_shared<NullScreen>(width, height));
        Engine::Get().Time() = EngineTime();
        // No pointer left over a button by a test that ran before in this process: a hovered button draws apart.
        Engine::Get().Input() = EngineInput();
        Profile::Instance().Reset();
        log = std::make_unique<LogCapture>();
        main = std::make_unique<Main>();
        main->Start();
        // A profile another test saved in this process's data folder may skip the flights.
        Profile::Instance().SetIsSkippingTransitions(false);
        Profile::Instance().SetHasPlayedTutorial(playedTutorial);
        ASSERT_NE(GetMenu(), nullptr);
    }
    void TearDown() override {
        main.reset();
        log.reset();
        FQuadRenderLayer::ClearMeshPool();
        FTriangleRenderLayer::ClearMeshPool();
        device.reset();
        Engine::Get().SetGraphics(nullptr);
        Engine::Get().SetScreen(std::make_shared<NullScreen>());
        gl.reset();
    }

    Menu* GetMenu() const {
        auto* controller = main ? dynamic_cast<MenuController*>(main->Controller()) : nullptr;
        return controller ? controller->GetMenu() : nullptr;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Engine::Get().Time().BeginFrame(1.0f / 60.0f);
            main->FixedUpdate();
            main->Update();
            main->LateUpdate();
            main->EndOfFrame();
        }
    }
    // Frames until `done` holds, at most `limit`; whether it came.
    template <typename F> bool FramesUntil(F done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) {
            Frames(1);
        }
        return done();
    }
    // The menu started and settled on its home screen, then the screen and the menu city's game layer hidden: a
    // bare stage for pictures of widgets on their own.
    void StartOnABareStage() {
        StartMenu(true);
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(FramesUntil(
            [&] { return GetMenu()->Option() == MenuOption::Home && !GetMenu()->HomeScreen()->GetFrame().IsLocked(); },
            1200));
        GetMenu()->CurrentScreen()->SetIsVisible(false);
        GetMenu()->GetCity().GetGameLayer().SetIsVisible(false);
    }
    // Whether a line starting with `prefix` was logged.
    bool Logged(std::string_view prefix) const {
        for (const std::string& line : (*log)->Texts()) {
            if (line.rfind(prefix, 0) == 0) {
                return true;
            }
        }
        return false;
    }
    // The menu city's trains start at random places along their lines: pictures leave them out.
    PngImage Draw() {
        GetMenu()->GetCity().GetCity().GetCityLayer().TrainLayer().SetIsVisible(false);
        Frames(1);
        device->Render(drawWidth, drawHeight);
        PngImage image;
        image.width = drawWidth;
        image.height = drawHeight;
        EXPECT_TRUE(device->ReadPixels(0, 0, drawWidth, drawHeight, image.rgba)); // bottom row first, as a PNG is given
        return image;
    }

    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard globals;
    // The menu city's draws as a fresh test process makes them, whatever ran before in this one.
    SeededRandom seeded{12345};
    int drawWidth = Width;
    int drawHeight = Height;
    std::unique_ptr<OffscreenGlContext> gl;
    std::shared_ptr<GlDevice> device;
    std::unique_ptr<LogCapture> log;
    std::unique_ptr<Main> main;
};

// The application started headless (the recording graphics device) on a 1280 x 720 screen, its front end up.
class HeadlessMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Get().SetScreen(screen);
        Engine::Get().Time() = EngineTime();
        Profile::Instance().Reset();
        log = std::make_unique<LogCapture>();
        main = std::make_unique<Main>();
        main->Start();
        // A profile another test saved in this process's data folder may skip the flights.
        Profile::Instance().SetIsSkippingTransitions(false);
        menu = dynamic_cast<MenuController*>(main->Controller())->GetMenu();
        ASSERT_NE(menu, nullptr);
    }
    void TearDown() override {
        main.reset();
        log.reset();
        Engine::Get().SetScreen(std::make_shared<NullScreen>());
    }

    GlobalStateGuard globals;
    std::shared_ptr<NullScreen> screen = std::make_shared<NullScreen>(1280, 720, 0.0f);
    std::unique_ptr<LogCapture> log;
    std::unique_ptr<Main> main;
    Menu* menu = nullptr;
};
