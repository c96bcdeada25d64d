#pragma once
// The interface fixture with the game's locales and fonts loaded, so that widgets measure their texts as in the
// game, and keys pressed through the engine's input as the host delivers them.

#include "UiTestSupport.h"
#include "framework/text/FontDatabase.h"
#include "text/LocaleDatabase.h"

#include <memory>

class ScreenTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        LocaleDatabase::Instance().Load();
        fonts = std::make_unique<FontDatabase>();
        fonts->LoadFonts();
    }
    void TearDown() override {
        Stage().RemoveAllChildren();
        fonts.reset();
        UiTest::TearDown();
    }

    // The key goes down during the next frame and up after it.
    void PressKey(KeyCode key) {
        Engine::Get().Input().KeyDown(key);
        Step();
        Engine::Get().Input().KeyUp(key);
    }
    void Click(Vector2 point) { Tap(point.x, point.y); }

    std::unique_ptr<FontDatabase> fonts;
};
