// The front end in the real host (SDL's offscreen driver and its GL window), walked as a player walks it: SDL
// mouse and key events pushed into SDL's queue between frames. From the loading screen to home, a click on the
// options button, the back key, a click on the options screen's back arrow, and the age notice opened from its
// badge and closed with its tick.

#include "menus/MenuController.h"
#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "app/Main.h"
#include "engine/Engine.h"
#include "engine/Host.h"
#include "framework/FFacetRenderLayer.h"
#include "menus/HomeScreen.h"
#include "menus/Menu.h"
#include "menus/OptionsScreen.h"
#include "menus/PopupScreen.h"
#include "save/Profile.h"
#include "ui/Button.h"
#include "ui/Frame.h"
#include "ui/HitboxButton.h"
#include "ui/LabelButton.h"
#include "ui/TickButton.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

class MenuControllerWalk : public ::testing::Test {
protected:
    void SetUp() override {
        savedGraphics = Engine::Get().GraphicsPtr();
        Engine::Get().Time() = EngineTime();
        Profile::Instance().Reset();
        HostOptions options;
        options.headless = true;
        options.width = 800;
        options.height = 480;
        options.vsync = false;
        host = std::make_unique<Host>(options);
        if (!host->Open() || !host->HasGLContext()) {
            host.reset();
            GTEST_SKIP() << "no offscreen OpenGL ES 3 window: " << SDL_GetError();
        }
        log = std::make_unique<LogCapture>();
        main = std::make_unique<Main>();
        main->Start();
        Profile::Instance().SetIsSkippingTransitions(false);
        Profile::Instance().SetHasPlayedTutorial(true);
    }
    void TearDown() override {
        main.reset();
        log.reset();
        FQuadRenderLayer::ClearMeshPool();
        FTriangleRenderLayer::ClearMeshPool();
        host.reset();
        Engine::Get().SetGraphics(savedGraphics);
        Engine::Get().SetScreen(std::make_shared<NullScreen>());
    }

    Menu& GetMenu() {
        auto* controller = dynamic_cast<MenuController*>(main->Controller());
        EXPECT_NE(controller, nullptr);
        return *controller->GetMenu();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            now += 1.0 / 60.0;
            Engine::Get().Time().SetRealtime(now);
            ASSERT_TRUE(host->RunFrame(*main, 1.0f / 60.0f));
        }
    }
    bool FramesUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) {
            Frames(1);
        }
        return done();
    }
    // The middle of a node's local rectangle in SDL's window coordinates (pixels, y down).
    SDL_Point Window(FNode& node, Rect local) {
        const Vector2 p = node.LocalToScreen({local.x + local.width / 2.0f, local.y + local.height / 2.0f});
        return {static_cast<int>(std::lround(p.x)),
                static_cast<int>(std::lround(Engine::Get().Screen().Height() - p.y))};
    }
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    void Click(SDL_Point at) {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = at.x;
        motion.motion.y = at.y;
        Push(motion);
        Frames(1);
        for (bool down : {true, false}) {
            SDL_Event e{};
            e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = at.x;
            e.button.y = at.y;
            Push(e);
            Frames(2);
        }
    }
    void Key(SDL_Keycode key) {
        for (bool down : {true, false}) {
            SDL_Event e{};
            e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.sym = key;
            e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
            Push(e);
            Frames(1);
        }
    }
    // The screen of `option` current with its frames unlocked.
    bool Reached(MenuOption option) {
        return GetMenu().Option() == option && GetMenu().CurrentScreen() &&
               !GetMenu().CurrentScreen()->GetFrame().IsLocked();
    }

    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard globals;
    std::shared_ptr<IGraphicsDevice> savedGraphics;
    std::unique_ptr<Host> host;
    std::unique_ptr<LogCapture> log;
    std::unique_ptr<Main> main;
    double now = 10.0;
};

} // namespace

TEST_F(MenuControllerWalk, HomeToOptionsAndBackWithTheMouseAndTheBackKey) {
    ASSERT_EQ(GetMenu().Option(), MenuOption::Loading);
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 900));
    Frames(10);
    auto* home = dynamic_cast<HomeScreen*>(GetMenu().HomeScreen());
    ASSERT_NE(home, nullptr);

    LabelButton* options = home->OptionsButton();
    Click(Window(*options, options->Dimensions()));
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Options); }, 300));
    EXPECT_FALSE(home->IsVisible()) << "the screen left behind is hidden";

    Frames(10);
    Key(SDLK_ESCAPE);
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 300));
    EXPECT_EQ(Profile::Instance().SaveLocalCount() > 0, true) << "leaving the options saves the profile";

    // Again, and back by the arrow in the corner this time.
    Frames(10);
    Click(Window(*options, options->Dimensions()));
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Options); }, 300));
    Frames(10);
    UI::Button* back = GetMenu().CurrentScreen()->BackButton();
    ASSERT_NE(back, nullptr);
    Click(Window(*back, Rect(-5.0f, -5.0f, 10.0f, 10.0f)));
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 300));
}

TEST_F(MenuControllerWalk, TheAgeBadgeOpensTheNoticeAndItsTickClosesIt) {
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 900));
    Frames(10);
    auto* home = dynamic_cast<HomeScreen*>(GetMenu().HomeScreen());
    ASSERT_NE(home, nullptr);
    HitboxButton* badge = home->AgeRatingButton();
    Click(Window(*badge, Rect(-5.0f, -5.0f, 10.0f, 10.0f)));
    ASSERT_EQ(GetMenu().ModalScreen(), home->AgeRatingPopup());
    Frames(20);
    ASSERT_FALSE(home->AgeRatingPopup()->GetFrame().IsLocked());
    TickButton* tick = nullptr;
    for (Panel* panel : home->AgeRatingPopup()->GetFrame().Panels()) {
        for (Element* element : panel->Elements()) {
            tick = tick ? tick : dynamic_cast<TickButton*>(element);
        }
    }
    ASSERT_NE(tick, nullptr);
    Click(Window(*tick, Rect(-5.0f, -5.0f, 10.0f, 10.0f)));
    EXPECT_EQ(GetMenu().ModalScreen(), nullptr);
    EXPECT_FALSE(home->GetFrame().IsLocked());
}
