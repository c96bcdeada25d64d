// The front end's help in the real host (SDL's offscreen driver and its GL window), walked as a player walks it:
// SDL mouse and key events pushed into SDL's queue between frames. From the options screen's Help button into the
// help, through all eight pages (the arrow keys, Space, the arrow buttons, a page button and a swipe), a picture of
// each page compared with the stored one, and back to the options with Escape.

#include "menus/FAQScreen.h"
#include "ImageCompare.h"
#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "app/Main.h"
#include "cityview/CityLayer.h"
#include "engine/Engine.h"
#include "engine/GraphicsDevice.h"
#include "engine/Host.h"
#include "engine/PngImage.h"
#include "framework/FFacetRenderLayer.h"
#include "ingame/FAQBook.h"
#include "ingame/FAQInfoPanel.h"
#include "ingame/FAQSelectButton.h"
#include "ingame/FAQTip.h"
#include "menus/HomeScreen.h"
#include "menus/IMenuCity.h"
#include "menus/Menu.h"
#include "menus/MenuController.h"
#include "menus/OptionsScreen.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "ui/Frame.h"
#include "ui/IconButton.h"
#include "ui/LabelButton.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

class FAQScreenWalk : public ::testing::Test {
protected:
    static constexpr int Width = 800;
    static constexpr int Height = 480;

    void SetUp() override {
        savedGraphics = Engine::Get().GraphicsPtr();
        Engine::Get().Time() = EngineTime();
        Profile::Instance().Reset();
        HostOptions options;
        options.headless = true;
        options.width = Width;
        options.height = Height;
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
    // A node's local point in SDL's window coordinates (pixels, y down).
    SDL_Point Window(FNode& node, Vector2 local) {
        const Vector2 p = node.LocalToScreen(local);
        return {static_cast<int>(std::lround(p.x)),
                static_cast<int>(std::lround(Engine::Get().Screen().Height() - p.y))};
    }
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    static SDL_Event Motion(SDL_Point at, bool held) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = at.x;
        e.motion.y = at.y;
        e.motion.state = held ? SDL_BUTTON_LMASK : 0;
        return e;
    }
    static SDL_Event Button(SDL_Point at, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = at.x;
        e.button.y = at.y;
        return e;
    }
    void Click(SDL_Point at) {
        Push(Motion(at, false));
        Frames(1);
        Push(Button(at, true));
        Frames(2);
        Push(Button(at, false));
        Frames(2);
    }
    // A drag from `from` to `to` over `steps` frames, then the release.
    void Drag(SDL_Point from, SDL_Point to, int steps) {
        Push(Motion(from, false));
        Frames(1);
        Push(Button(from, true));
        Frames(1);
        for (int i = 1; i <= steps; ++i) {
            const SDL_Point at{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
            Push(Motion(at, true));
            Frames(1);
        }
        Push(Button(to, false));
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
        return GetMenu().Option() == option && GetMenu().CurrentScreen() &&
               !GetMenu().CurrentScreen()->GetFrame().IsLocked();
    }
    PngImage Draw() {
        // The menu city's trains start at random places along their lines: pictures leave them out.
        GetMenu().GetCity().GetCity().GetCityLayer().TrainLayer().SetIsVisible(false);
        Frames(1);
        IGraphicsDevice& device = *Engine::Get().GraphicsPtr();
        device.Render(Width, Height);
        PngImage image;
        image.width = Width;
        image.height = Height;
        EXPECT_TRUE(device.ReadPixels(0, 0, Width, Height, image.rgba));
        return image;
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

TEST_F(FAQScreenWalk, EveryPageFromTheOptionsHelpButtonAndBackWithEscape) {
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 900));
    Frames(10);
    auto* home = dynamic_cast<HomeScreen*>(GetMenu().HomeScreen());
    ASSERT_NE(home, nullptr);
    LabelButton* optionsButton = home->OptionsButton();
    const Rect r = optionsButton->Dimensions();
    Click(Window(*optionsButton, {r.x + r.width / 2.0f, r.y + r.height / 2.0f}));
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Options); }, 300));
    Frames(10);
    auto* options = dynamic_cast<OptionsScreen*>(GetMenu().CurrentScreen());
    ASSERT_NE(options, nullptr);
    LabelButton* help = options->FaqButton();
    ASSERT_TRUE(help->isVisible());
    const Rect h = help->Dimensions();
    Click(Window(*help, {h.x + h.width / 2.0f, h.y + h.height / 2.0f}));
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::FAQ); }, 400));
    auto* screen = dynamic_cast<FAQScreen*>(GetMenu().CurrentScreen());
    ASSERT_NE(screen, nullptr);
    FAQInfoPanel* panel = screen->InfoPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->Book().CurrentPageIndex(), 0);
    EXPECT_FALSE(Profile::Instance().IsTipRequired(FAQTip::Type));

    // Each page's picture is taken once its entry has set the help city up and the highlights of the stations it
    // touched have faded, before its first animated gesture starts (1 s in).
    auto picture = [&](int page) {
        Frames(40);
        ASSERT_EQ(panel->Book().CurrentPageIndex(), page);
        const PngImage drawn = Draw();
        EXPECT_MATCHES_STORED_IMAGE(drawn, "faq_page_" + std::to_string(page));
    };
    auto centreOf = [&](FNode& node) { return Window(node, {0.0f, 0.0f}); };
    Key(SDLK_RIGHT);
    // Passengers appear on the help city's clock, which follows the audio device's: the pictures are taken without
    // them (leaving the first page switched the spawning back on; entering it again switches it off).
    Game* helpGame = FAQInfoPanel::HelpGame();
    ASSERT_NE(helpGame, nullptr);
    helpGame->SetIsAutoPassengerSpawningEnabled(false);
    panel->Book().RemoveAllPeeps();
    picture(1);
    Click(centreOf(panel->RightButton()));
    picture(2);
    Key(SDLK_SPACE);
    picture(3);
    // A swipe over the text to the left brings the next page in.
    const SDL_Point from = Window(*panel, {FAQBook::PANEL_WIDTH * 0.3f, 0.0f});
    Drag(from, {from.x - 260, from.y}, 12);
    ASSERT_TRUE(FramesUntil([&] { return panel->Book().CurrentPageIndex() == 4 && panel->ButtonsEnabled(); }, 120));
    EXPECT_EQ(panel->CurrentPagePanel(), panel->Book().CurrentPagePanel());
    EXPECT_EQ(panel->FollowingPagePanel(), nullptr);
    picture(4);
    Click(centreOf(panel->SelectButton(5)));
    picture(5);
    Key(SDLK_RIGHT);
    picture(6);
    Key(SDLK_RIGHT);
    picture(7);
    Key(SDLK_RIGHT);
    picture(0);
    Key(SDLK_LEFT);
    Frames(5);
    EXPECT_EQ(panel->Book().CurrentPageIndex(), 7);
    Key(SDLK_ESCAPE);
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Options); }, 400));
}
