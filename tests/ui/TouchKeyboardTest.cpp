// The keyboard behind text prompts, fed by a real host: SDL text, input-method and key events pushed into SDL's
// queue, a frame run, and the keyboard updated from the engine's input as the prompt does.

#include "ui/TouchKeyboard.h"
#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "engine/Engine.h"
#include "engine/Host.h"

#include <SDL.h>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Drives a text keyboard as a running program would: the Push functions put SDL events into the
// queue, Frame has the host run one frame, and KeyboardApp's Update hands the engine's input to
// the keyboard. A test therefore sets app.keyboard first, pushes events, calls Frame, and only
// then reads the keyboard. The system clipboard test asks the engine's input directly, and the
// last test needs neither window nor fixture, since it calls the keyboard's own functions.
void PushText(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
    SDL_PushEvent(&e);
}

void PushComposition(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    std::strncpy(e.edit.text, text, sizeof(e.edit.text) - 1);
    SDL_PushEvent(&e);
}

// Only the key code and state are filled in; the modifier field stays zero, so a shortcut needs
// its Control key pushed as an event of its own.
void PushKey(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

void Tap(SDL_Keycode key) {
    PushKey(key, true);
    PushKey(key, false);
}

class KeyboardApp : public IHostApplication {
public:
    void Start() override {}
    void FixedUpdate() override {}
    void Update() override {
        if (keyboard) {
            keyboard->Update(Engine::Get().Input());
        }
    }
    void LateUpdate() override {}
    void EndOfFrame() override {}
    void OnApplicationPause(bool) override {}
    void OnApplicationFocus(bool) override {}
    void OnApplicationQuit() override {}
    void OnMemoryWarning(const std::string&) override {}
    // Not owned. It points at a keyboard local to the test body, so no frame may run after the
    // body returns.
    TouchKeyboard* keyboard = nullptr;
};

class TouchKeyboardWindow : public ::testing::Test {
protected:
    void SetUp() override {
        HostOptions options;
        options.headless = true;
        options.width = 320;
        options.height = 240;
        options.vsync = false;
        host = std::make_unique<Host>(options);
        // Skipping here keeps the test body from running, but TearDown still runs, so it must cope
        // with a host that did not open.
        if (!host->Open()) {
            GTEST_SKIP() << "SDL could not start: " << SDL_GetError();
        }
    }
    void TearDown() override {
        host.reset();
        // The engine's input and time outlive the fixture, so fresh values keep one test's keys
        // and clock from reaching the next.
        Engine::Get().Input() = EngineInput();
        Engine::Get().Time() = EngineTime();
    }
    void Frame() { host->RunFrame(app, 1.0f / 60.0f); }

    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard guard;
    std::unique_ptr<Host> host;
    KeyboardApp app;
};

} // namespace

TEST_F(TouchKeyboardWindow, TakesTypedTextAnInputMethodsCommittedWordsAndBackspace) {
    TouchKeyboard keyboard("a@", TouchKeyboardType::EmailAddress);
    app.keyboard = &keyboard;
    // The keyboard becomes visible in its second frame, not its first; text is pushed only after
    // that.
    Frame();
    EXPECT_FALSE(keyboard.IsVisible());
    Frame();
    EXPECT_TRUE(keyboard.IsVisible());

    PushText("bc");
    PushText(".d");
    Frame();
    EXPECT_EQ(keyboard.Text(), "a@bc.d");

    // A pinyin input method: the word is composed first (shown, not taken), then committed whole.
    PushComposition("bei jing");
    Frame();
    EXPECT_EQ(keyboard.Composition(), "bei jing");
    EXPECT_EQ(keyboard.Text(), "a@bc.d");
    Tap(SDLK_BACKSPACE); // while composing, Backspace edits the composition, not the text
    PushComposition("bei jin");
    Frame();
    EXPECT_EQ(keyboard.Text(), "a@bc.d");
    PushText("北京");
    Frame();
    EXPECT_EQ(keyboard.Composition(), "");
    EXPECT_EQ(keyboard.Text(), "a@bc.d北京");
    // Counted in characters: six ASCII and two Chinese make 8, though the UTF-8 text takes 6 + 2 *
    // 3 = 12 bytes.
    EXPECT_EQ(keyboard.Length(), 8u);

    Tap(SDLK_BACKSPACE); // a whole character goes, never half of one
    Frame();
    EXPECT_EQ(keyboard.Text(), "a@bc.d北");

    Tap(SDLK_RETURN);
    Frame();
    EXPECT_EQ(keyboard.Status(), TouchKeyboardStatus::Done);
    EXPECT_FALSE(keyboard.IsActive());
    PushText("late");
    Frame();
    EXPECT_EQ(keyboard.Text(), "a@bc.d北");
}

TEST_F(TouchKeyboardWindow, PastesTheClipboardWithControlVCleanedAndBounded) {
    // The stray \xff, the \xc3 with no continuation byte and the line break are dropped, which
    // leaves x, (, y and 中: four characters in six bytes. The z's then fill the rest up to
    // MaxLength.
    std::string clip = "x\xff\xc3(y\n\xe4\xb8\xad";
    clip += std::string(400, 'z');
    Engine::Get().Input().SetClipboardReader([&clip] { return clip; });
    TouchKeyboard keyboard("", TouchKeyboardType::Default);
    app.keyboard = &keyboard;
    Frame();
    Frame();
    PushKey(SDLK_LCTRL, true);
    PushKey(SDLK_v, true);
    PushText("v"); // a desktop may also send the letter; a paste takes the clipboard alone
    Frame();
    PushKey(SDLK_v, false);
    PushKey(SDLK_LCTRL, false);
    Frame();
    EXPECT_EQ(keyboard.Length(), TouchKeyboard::MaxLength);
    EXPECT_EQ(keyboard.Text().substr(0, 6), "x(y中");
    EXPECT_EQ(keyboard.Text(), "x(y中" + std::string(TouchKeyboard::MaxLength - 4, 'z'));

    PushText("more"); // full: nothing else fits
    Frame();
    EXPECT_EQ(keyboard.Length(), TouchKeyboard::MaxLength);

    Tap(SDLK_ESCAPE);
    Frame();
    EXPECT_EQ(keyboard.Status(), TouchKeyboardStatus::Canceled);
}

TEST_F(TouchKeyboardWindow, UsesTheSystemClipboard) {
    if (SDL_SetClipboardText("copied") != 0) {
        GTEST_SKIP() << "no clipboard here: " << SDL_GetError();
    }
    char* back = SDL_GetClipboardText();
    const bool kept = back && std::string(back) == "copied";
    SDL_free(back);
    if (!kept) {
        GTEST_SKIP() << "the clipboard keeps nothing here";
    }
    EXPECT_EQ(Engine::Get().Input().ClipboardText(), "copied");
}

TEST(TouchKeyboard, KeepsOnlyWholeValidPrintableCharacters) {
    // Some literals below are split in two because a hex escape takes in every hex digit that
    // follows it: \xaf written together with b would be read as \xafb.
    struct Case {
        const char* raw;
        const char* kept;
    } const cases[] = {
        {"plain", "plain"},
        {"\xe4\xb8\xad\xe6\x96\x87", "中文"},
        {"a\xe4\xb8", "a"}, // cut in the middle of a character
        {"\xc0\xaf"
         "b",
         "b"}, // overlong slash
        {"\xed\xa0\x80"
         "c",
         "c"},                            // a lone surrogate
        {"\xef\xbf\xbd", "\xef\xbf\xbd"}, // a real replacement character stays
        {"t\ta\rb\x7f\xc2\x85", "tab"},   // control characters, C1 included
        {"\xf0\x9f\x9a\x87", "\xf0\x9f\x9a\x87"},
    };
    for (const Case& c : cases) {
        std::string out;
        TouchKeyboard::AppendClean(out, 0, c.raw, TouchKeyboard::MaxLength);
        EXPECT_EQ(out, c.kept) << c.raw;
    }
    std::string out;
    // The length passed in is 3 and the limit 4, so one character fits although out is empty: 中
    // goes in, 文 and z do not, and the call returns 1.
    EXPECT_EQ(TouchKeyboard::AppendClean(out, 3, "\xe4\xb8\xad\xe6\x96\x87z", 4), 1u);
    EXPECT_EQ(out, "中");
    TouchKeyboard prefilled(std::string(300, 'p'), TouchKeyboardType::EmailAddress);
    EXPECT_EQ(prefilled.Length(), TouchKeyboard::MaxLength);
    prefilled.Deactivate();
    EXPECT_EQ(prefilled.Status(), TouchKeyboardStatus::LostFocus);
}
