// The newsletter sign-up walked in the real host (SDL's offscreen driver and its GL window) as a player walks it:
// SDL mouse, text and key events pushed into SDL's queue between frames. A click on the sign-up button opens the
// keyboard prompt, the address is typed and Return sends it to a server of the test's own on 127.0.0.1; a typed
// text that is no address is refused without a request.

#include "LoopbackHttpServer.h"
#include "MenuWindowTest.h"
#include "NewsletterTestSupport.h"
#include "engine/Engine.h"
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
#include <cstring>
#include <map>
#include <thread>

namespace {

class StudioScreenWindow : public MenuWindowTest {
protected:
    void SetUp() override {
        StartMenu(false);
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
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
        MenuWindowTest::TearDown();
    }

    void Type(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
        Push(e);
        Frames(1);
    }
    // Clicks the sign-up button and waits for the prompt's keyboard.
    void OpenPrompt() {
        LabelButton* signUp = studio->SignUpButton();
        ASSERT_NE(signUp, nullptr);
        Click(Centre(*signUp, signUp->Dimensions()), 1, 2);
        TouchKeyboardPromptScreen* prompt = studio->EmailPrompt();
        ASSERT_EQ(GetMenu().ModalScreen(), prompt);
        ASSERT_TRUE(FramesUntil([&] { return prompt->IsAwaitingKeyboardInput(); }, 60));
    }
    void FramesUntilAnswered() {
        ASSERT_TRUE(StepUntilAnswered([this] { Frames(1); }));
    }
    static std::string Text(StringId id) {
        return LocaleDatabase::Instance().CurrentLocale()->GetString(StringKey(id)).Text();
    }

    StudioScreen* studio = nullptr;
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
    for (const std::string& line : (*log)->Texts()) {
        EXPECT_EQ(line.find("player@example.org"), std::string::npos) << "the address is never logged: " << line;
    }
}
