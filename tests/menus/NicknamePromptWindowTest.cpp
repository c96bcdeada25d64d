// The nickname the daily boards show, asked with the game's own prompt in the real host: the platform's request
// over the desktop publisher plug-in opens the pop-up over the menu, SDL text and input-method events type the
// name, Return, the tick, Escape and the cross answer it, and the name is kept ("defaultNameErr" while none is).

#include "ImageCompare.h"
#include "MenuWindowTest.h"
#include "SeededRandom.h"
#include "china/InteractiveManager.h"
#include "engine/Engine.h"
#include "engine/Preferences.h"
#include "menus/NicknamePromptScreen.h"
#include "menus/TextField.h"
#include "platform/Platform.h"
#include "ui/Label.h"
#include "ui/TickButton.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class NicknamePromptWindow : public MenuWindowTest {
protected:
    void SetUp() override {
        Engine::Get().Prefs().DeleteKey(InteractiveManager::NicknamePreference);
        StartMenu(false);
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 900));
        Frames(10);
    }
    void TearDown() override {
        MenuWindowTest::TearDown();
        Engine::Get().Prefs().DeleteKey(InteractiveManager::NicknamePreference);
    }

    // Asks as the daily challenge screen does; what it hears goes to `heard`.
    void Request() {
        Platform::Instance().RequestNickname([this](const std::string& name) { heard.push_back(name); });
    }
    // Asks and waits until the pop-up takes keys and touches.
    NicknamePromptScreen& Open() {
        Request();
        NicknamePromptScreen* prompt = main->NicknamePrompt();
        EXPECT_NE(prompt, nullptr);
        EXPECT_EQ(GetMenu().ModalScreen(), prompt);
        EXPECT_TRUE(FramesUntil([&] { return prompt->Keyboard()->IsVisible() && !prompt->GetFrame().IsLocked(); }, 60));
        return *prompt;
    }
    void Type(const char* text, Uint32 type = SDL_TEXTINPUT) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_TEXTINPUT) {
            std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
        } else {
            std::strncpy(e.edit.text, text, sizeof(e.edit.text) - 1);
        }
        Push(e);
        Frames(1);
    }
    static std::string Shown(const NicknamePromptScreen& prompt) { return prompt.Field().Value(); }
    void ClickOn(UI::Button& button) { Click(Centre(button, Rect(-5.0f, -5.0f, 10.0f, 10.0f)), 1, 2); }

    SeededRandom seeded{12345}; // the same menu city in the picture whatever ran before
    std::vector<std::string> heard;
};

} // namespace

TEST_F(NicknamePromptWindow, ATypedNameIsKeptAndAnsweredAndLaterRequestsHearItAtOnce) {
    EXPECT_EQ(Platform::Instance().Nickname(), "defaultNameErr");
    NicknamePromptScreen& prompt = Open();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(Shown(prompt), "|");
    EXPECT_FALSE(prompt.ConfirmButton()->IsEnabled()) << "nothing typed yet";

    // A blank name is no answer: Return leaves the prompt open for more typing.
    Type("  ");
    Key(SDLK_RETURN);
    Frames(3);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(GetMenu().ModalScreen(), &prompt);

    // A pinyin input method shows its word as it is composed, then commits it whole.
    Type("Ada ");
    Type("li", SDL_TEXTEDITING);
    EXPECT_EQ(Shown(prompt), "  Ada li|");
    Type("李");
    EXPECT_EQ(Shown(prompt), "  Ada 李|");
    EXPECT_TRUE(prompt.ConfirmButton()->IsEnabled());
    Frames(20);
    EXPECT_MATCHES_STORED_IMAGE(Capture(), "menu_nickname_prompt");

    Key(SDLK_RETURN);
    EXPECT_EQ(heard, std::vector<std::string>{"Ada 李"}) << "the blanks at the ends are taken off";
    EXPECT_EQ(Engine::Get().Prefs().GetString(InteractiveManager::NicknamePreference), "Ada 李");
    Frames(20);
    EXPECT_EQ(GetMenu().ModalScreen(), nullptr) << "the prompt has faded out";

    // Chosen once: the next request hears it at once, with no prompt.
    Request();
    EXPECT_EQ(heard, (std::vector<std::string>{"Ada 李", "Ada 李"}));
    EXPECT_EQ(GetMenu().ModalScreen(), nullptr);
}

TEST_F(NicknamePromptWindow, EscapeAndTheCrossChooseNoneAndTheTickAnswersABoundedName) {
    // Escape: none chosen, the request hears "defaultNameErr" and nothing is stored.
    NicknamePromptScreen& prompt = Open();
    Type("Bo");
    Key(SDLK_ESCAPE);
    EXPECT_EQ(heard, std::vector<std::string>{"defaultNameErr"});
    EXPECT_FALSE(Engine::Get().Prefs().HasKey(InteractiveManager::NicknamePreference));
    Frames(20);

    // The cross, the same; the prompt opens empty each time.
    Open();
    EXPECT_EQ(Shown(prompt), "|");
    ClickOn(*prompt.CancelButton());
    EXPECT_EQ(heard, (std::vector<std::string>{"defaultNameErr", "defaultNameErr"}));
    Frames(20);

    // A name longer than the bound keeps its first twelve characters; the tick answers it.
    Open();
    Type("Abcdefghijklmnopqrstu");
    EXPECT_EQ(prompt.Keyboard()->Text(), "Abcdefghijkl");
    ClickOn(*prompt.ConfirmButton());
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard.back(), "Abcdefghijkl");
    EXPECT_EQ(Platform::Instance().Nickname(), "Abcdefghijkl");
}

TEST_F(NicknamePromptWindow, ARequestWhoseMenuGoesIsDroppedUnanswered) {
    Open();
    // The window is laid out anew: the menu is rebuilt, and the screen that asked with it.
    main->HandleResolutionChanged(width, height);
    EXPECT_EQ(main->NicknamePrompt(), nullptr);
    EXPECT_FALSE(InteractiveManager::Instance().PlayerNikeNameSucess);
    Frames(30);
    EXPECT_TRUE(heard.empty());
    // Asked again, the prompt opens on the new menu.
    NicknamePromptScreen& again = Open();
    Type("Kim");
    Key(SDLK_RETURN);
    EXPECT_EQ(heard, std::vector<std::string>{"Kim"});
    EXPECT_EQ(&again.GetMenu(), CurrentMenu());
}
