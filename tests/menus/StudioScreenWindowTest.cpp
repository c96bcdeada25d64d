// The newsletter sign-up walked in the real host (SDL's offscreen driver and its GL window) as a player walks it:
// SDL mouse, text and key events pushed into SDL's queue between frames. A click on the sign-up button opens the
// keyboard prompt, the address is typed and Return sends it to a server of the test's own on 127.0.0.1; a typed
// text that is no address is refused without a request.

#include "LeakCheckPause.h"
#include "LoopbackHttpServer.h"
#include "TestSupport.h"
#include "app/Main.h"
#include "engine/Engine.h"
#include "engine/Host.h"
#include "framework/FFacetRenderLayer.h"
#include "ingame/NotificationSystem.h"
#include "menus/Menu.h"
#include "menus/MenuController.h"
#include "menus/NewsletterSignup.h"
#include "menus/StudioScreen.h"
#include "menus/TouchKeyboardPromptScreen.h"
#include "save/Profile.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"
#include "ui/Frame.h"
#include "ui/LabelButton.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <thread>

namespace {

class StudioScreenWindow : public ::testing::Test {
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
        NewsletterSignup::Instance().SetTimeouts(1000, 2000);
        ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 900));
        // No button of the menus leads to the studio screen: the slot is set.
        GetMenu().SetOption(MenuOption::Studio);
        ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Studio); }, 600));
        Frames(10);
        studio = dynamic_cast<StudioScreen*>(GetMenu().CurrentScreen());
        ASSERT_NE(studio, nullptr);
    }
    void TearDown() override {
        NotificationSystem::Instance().Clear();
        main.reset();
        log.reset();
        FQuadRenderLayer::ClearMeshPool();
        FTriangleRenderLayer::ClearMeshPool();
        host.reset();
        Engine::Get().SetGraphics(savedGraphics);
        Engine::Get().SetScreen(std::make_shared<NullScreen>());
    }

    Menu& GetMenu() { return *dynamic_cast<MenuController*>(main->Controller())->GetMenu(); }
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
    bool Reached(MenuOption option) {
        return GetMenu().Option() == option && GetMenu().CurrentScreen() &&
               !GetMenu().CurrentScreen()->GetFrame().IsLocked();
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
    void Type(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
        Push(e);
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
    // Clicks the sign-up button and waits for the prompt's keyboard.
    void OpenPrompt() {
        LabelButton* signUp = studio->SignUpButton();
        ASSERT_NE(signUp, nullptr);
        Click(Window(*signUp, signUp->Dimensions()));
        TouchKeyboardPromptScreen* prompt = studio->EmailPrompt();
        ASSERT_EQ(GetMenu().ModalScreen(), prompt);
        ASSERT_TRUE(FramesUntil([&] { return prompt->IsAwaitingKeyboardInput(); }, 60));
    }
    // Frames until every sign-up has its answer, letting the server's thread run between them.
    void FramesUntilAnswered() {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (NewsletterSignup::Instance().InFlight() > 0 && std::chrono::steady_clock::now() < giveUp) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(NewsletterSignup::Instance().InFlight(), 0u);
    }
    static std::string Text(StringId id) {
        return LocaleDatabase::Instance().CurrentLocale()->GetString(StringKey(id)).Text();
    }

    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard globals;
    std::shared_ptr<IGraphicsDevice> savedGraphics;
    std::unique_ptr<Host> host;
    std::unique_ptr<LogCapture> log;
    std::unique_ptr<Main> main;
    StudioScreen* studio = nullptr;
    double now = 10.0;
};

} // namespace

TEST_F(StudioScreenWindow, ATypedAddressIsSignedUpAndANonAddressIsRefused) {
    LoopbackHttpServer server(LoopbackHttpServer::Mode::Reply, 200, "{}");
    NewsletterSignup::Instance().SetBaseAddress(server.BaseAddress());

    OpenPrompt();
    Type("player@");
    Type("example.org");
    Key(SDLK_RETURN);
    EXPECT_NE(GetMenu().ModalScreen(), studio->EmailPrompt()) << "the prompt closes with its answer";
    FramesUntilAnswered();
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(LoopbackHttpServer::FormFields(server.Requests()[0]),
              (std::map<std::string, std::string>{{"email", "player@example.org"}, {"language", "zh_CN"}}));
    EXPECT_TRUE(NotificationSystem::Instance().IsShowingMessage(Text(StringId::SUBSCRIBE_SUCCESSFUL)));

    // Again: the prompt offers the last entry, which is typed over with a space after it.
    NotificationSystem::Instance().Clear();
    Frames(30);
    OpenPrompt();
    EXPECT_EQ(studio->EmailPrompt()->Keyboard()->Text(), "player@example.org");
    Type(" ");
    Key(SDLK_RETURN);
    Frames(5);
    EXPECT_EQ(NewsletterSignup::Instance().InFlight(), 0u);
    EXPECT_TRUE(NotificationSystem::Instance().IsShowingMessage(Text(StringId::INVALID_EMAIL_ERROR)));
    Frames(30);
    EXPECT_EQ(server.Requests().size(), 1u) << "nothing more was sent";
}
