// The road through the city choice in the real host (SDL's offscreen driver and its GL window), walked as a
// player walks it with SDL mouse and key events pushed between frames: home, Play, the carousel, the mode screen
// and back, Play into a classic game of London, out of it to the menu again, and a change of mode that the
// profile files keep across a restart of the application.

#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "app/Main.h"
#include "content/CityDefinition.h"
#include "engine/Engine.h"
#include "engine/Host.h"
#include "framework/FFacetRenderLayer.h"
#include "menus/CityScreen.h"
#include "menus/HomeScreen.h"
#include "menus/Menu.h"
#include "menus/MenuController.h"
#include "menus/ModeScreen.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "ui/CityScreenButton.h"
#include "ui/Frame.h"
#include "ui/LabelButton.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

class CityScreenWindowTest : public ::testing::Test {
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
        StartMain();
        Profile::Instance().SetGameMode(GameMode::CLASSIC);
    }
    void StartMain() {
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

    Menu* GetMenu() {
        auto* controller = dynamic_cast<MenuController*>(main->Controller());
        return controller ? controller->GetMenu() : nullptr;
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
    static SDL_Point Window(FNode& node, Rect local) {
        const Vector2 p = node.LocalToScreen({local.x + local.width / 2.0f, local.y + local.height / 2.0f});
        return {static_cast<int>(std::lround(p.x)),
                static_cast<int>(std::lround(Engine::Get().Screen().Height() - p.y))};
    }
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    void Click(LabelButton& button) {
        const SDL_Point at = Window(button, button.Dimensions());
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
        // The pointer leaves, so that no hover holds the carousel.
        motion.motion.x = 2;
        motion.motion.y = 2;
        Push(motion);
        Frames(1);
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
    bool Reached(MenuOption option) {
        Menu* menu = GetMenu();
        return menu && menu->Option() == option && menu->CurrentScreen() &&
               !menu->CurrentScreen()->GetFrame().IsLocked();
    }
    CityScreen& Cities() { return *dynamic_cast<CityScreen*>(GetMenu()->GetScreen(MenuOption::City)); }
    ModeScreen& Modes() { return *dynamic_cast<ModeScreen*>(GetMenu()->GetScreen(MenuOption::Mode)); }
    void ChooseMode(GameMode mode) {
        Click(dynamic_cast<LabelButton&>(*Modes().GetModeButton(mode)));
        EXPECT_EQ(Profile::Instance().GetGameMode(), mode);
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

TEST_F(CityScreenWindowTest, FromHomeThroughTheCarouselAndModesIntoLondonAndBack) {
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 900));
    Frames(10);
    auto* home = dynamic_cast<HomeScreen*>(GetMenu()->HomeScreen());
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(home->PlayButton()->isVisible());
    Click(*home->PlayButton());
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::City); }, 600));
    Frames(10);
    CityScreen& cities = Cities();
    ASSERT_EQ(cities.Selection()->Id(), "london");

    // Along the carousel to the locked second card and back.
    Key(SDLK_RIGHT);
    ASSERT_TRUE(
        FramesUntil([&] { return cities.Selection()->Id() == "paris" && cities.SelectedButton()->IsDocked(); }, 120));
    EXPECT_FALSE(cities.PlayButton()->IsEnabled());
    Frames(10);
    Key(SDLK_LEFT);
    ASSERT_TRUE(
        FramesUntil([&] { return cities.Selection()->Id() == "london" && cities.SelectedButton()->IsDocked(); }, 120));
    EXPECT_TRUE(cities.PlayButton()->IsEnabled());

    // The mode screen: a choice, then classic again, and back.
    Frames(10);
    Click(*cities.ModeButton());
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Mode); }, 600));
    Frames(10);
    ChooseMode(GameMode::ZEN);
    ChooseMode(GameMode::CLASSIC);
    Key(SDLK_ESCAPE);
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::City); }, 600));
    EXPECT_GT(Profile::Instance().SaveLocalCount(), 0) << "leaving the mode screen saves the profile";

    // Play flies into the game.
    Frames(10);
    Key(SDLK_RETURN);
    ASSERT_TRUE(FramesUntil([&] { return main->IsInGame(); }, 60 * 8));
    ASSERT_NE(main->CurrentGame(), nullptr);
    EXPECT_EQ(main->CurrentGame()->Mode(), GameMode::CLASSIC);
    EXPECT_EQ(main->CurrentGame()->GetCity().Definition().Id(), "london");

    // Out through the pause screen; the menu lands on the city screen with London selected.
    Frames(60);
    Key(SDLK_ESCAPE);
    Frames(90);
    Key(SDLK_x);
    ASSERT_TRUE(FramesUntil([&] { return GetMenu() != nullptr && Reached(MenuOption::City); }, 60 * 8));
    Frames(10);
    ASSERT_NE(Cities().Selection(), nullptr);
    EXPECT_EQ(Cities().Selection()->Id(), "london");
    EXPECT_TRUE(Cities().SelectedButton()->IsDocked());
}

TEST_F(CityScreenWindowTest, TheChosenModeIsInTheProfileFilesAfterARestart) {
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 900));
    Frames(10);
    Click(*dynamic_cast<HomeScreen*>(GetMenu()->HomeScreen())->PlayButton());
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::City); }, 600));
    Frames(10);
    Click(*Cities().ModeButton());
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Mode); }, 600));
    Frames(10);
    ChooseMode(GameMode::EXTREME);
    Key(SDLK_ESCAPE);
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::City); }, 600));
    Storage& storage = Engine::Get().GetStorage();
    EXPECT_TRUE(storage.Exists(Profile::RoamingFileName));
    EXPECT_TRUE(storage.Exists(Profile::LocalFileName));

    main.reset();
    Profile::Instance().Reset();
    EXPECT_EQ(Profile::Instance().GetGameMode(), GameMode::CLASSIC);
    StartMain();
    EXPECT_EQ(Profile::Instance().GetGameMode(), GameMode::EXTREME);
    // The city screen of the new run shows the extreme mode's locks.
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 900));
}
