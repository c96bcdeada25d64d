// The keyboard prompt in a running front end: shown as the menu's modal screen, fed keys and text through the
// engine's input frame by frame, it hands back a finished entry once and remembers it as the next prefill.

#include "menus/TouchKeyboardPromptScreen.h"
#include "TextEntryTestSupport.h"
#include "engine/Engine.h"
#include "menus/Menu.h"
#include "text/StringId.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class TouchKeyboardPromptTest : public KeyedMenuTest {
protected:
    void SetUp() override {
        KeyedMenuTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        prompt = std::make_unique<TouchKeyboardPromptScreen>(
            *menu, 1.0f, StringId::NONE, [this](const std::string& text) { answers.push_back(text); });
    }
    void TearDown() override {
        if (menu && menu->ModalScreen() == prompt.get()) {
            menu->SetModalScreen(nullptr);
        }
        prompt.reset();
        KeyedMenuTest::TearDown();
    }
    void Open() {
        prompt->Show();
        Frames(2); // the keyboard shows at its second update
        ASSERT_TRUE(prompt->IsAwaitingKeyboardInput());
    }
    bool IsShown() const { return menu->ModalScreen() == prompt.get() && !prompt->IsHiding(); }

    std::unique_ptr<TouchKeyboardPromptScreen> prompt;
    std::vector<std::string> answers;
};

} // namespace

TEST_F(TouchKeyboardPromptTest, ADoneEntryIsHandedBackOnceAndPrefillsTheNextOpening) {
    Open();
    ASSERT_NE(prompt->Keyboard(), nullptr);
    EXPECT_EQ(prompt->Keyboard()->Type(), TouchKeyboardType::EmailAddress);
    Frame([](EngineInput& in) { in.AddTypedText("me@example.org"); });
    Frame([](EngineInput& in) { in.KeyDown(KeyCode::Return); });
    EXPECT_EQ(answers, std::vector<std::string>{"me@example.org"});
    EXPECT_FALSE(IsShown());
    Frames(20);
    EXPECT_EQ(answers.size(), 1u);

    Open();
    EXPECT_EQ(prompt->Keyboard()->Text(), "me@example.org");
    // Cancelling (Escape) hands nothing back and keeps the prefill.
    Frame([](EngineInput& in) {
        in.AddTypedText("x");
        in.KeyDown(KeyCode::Escape);
    });
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_FALSE(IsShown());
    EXPECT_EQ(prompt->PreviousEmailAddress(), "me@example.org");
    Frames(20);
    Open();
    EXPECT_EQ(prompt->Keyboard()->Text(), "me@example.org");
}

TEST_F(TouchKeyboardPromptTest, EscapeClosesEvenBeforeTheKeyboardShowed) {
    prompt->Show();
    Frame([](EngineInput& in) { in.KeyDown(KeyCode::Escape); });
    EXPECT_FALSE(prompt->IsAwaitingKeyboardInput());
    EXPECT_FALSE(IsShown());
    EXPECT_TRUE(answers.empty());
    ASSERT_NE(prompt->Keyboard(), nullptr);
    EXPECT_FALSE(prompt->Keyboard()->IsActive()) << "closing puts the keyboard away";
}

TEST_F(TouchKeyboardPromptTest, AKeyboardTheSystemDismissedLeavesThePromptOpenUntilEscape) {
    Open();
    prompt->Keyboard()->Deactivate();
    Frames(5);
    EXPECT_TRUE(IsShown());
    Frame([](EngineInput& in) { in.KeyDown(KeyCode::Escape); });
    EXPECT_FALSE(IsShown());
    EXPECT_TRUE(answers.empty());
}
