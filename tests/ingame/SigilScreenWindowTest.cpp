// The sigil screen in a real window, in the slot the interface's factory fills: the game opens it, and a mouse
// click pushed into SDL on its continue button gives the city back, unpaused and unlocked; the Return key does
// the same on the next visit.

#include "ScreenWindowSupport.h"

#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "ingame/InGameScreenFactory.h"
#include "ingame/SigilScreen.h"
#include "save/Profile.h"
#include "ui/LabelButton.h"

#include <gtest/gtest.h>

// The script works by frame number: it opens the screen at 2, clicks from 10 to 14, reads the
// result and opens the screen again at 30, presses Return at 40, releases it at 42 and reads the
// result at 50.
TEST(SigilScreenWindow, AClickOnContinueAndTheReturnKeyPushedIntoSdlGiveTheCityBack) {
    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard guard;
    Profile::Instance().SetIsSkippingTransitions(true);
    InGameScreenFactory factory;
    SimTest::ScreenFactoryScope scope(&factory);
    bool pausedWhileShown = false;
    // This and the three flags around it start with the values that fail the expectations below,
    // so a script that never reaches its reading frames cannot pass.
    GameScreen afterClick = GameScreen::Sigil;
    bool pausedAfterClick = true;
    GameScreen afterKey = GameScreen::Sigil;
    bool lockedAfterKey = true;
    {
        // The inner block destroys the app, and the game in it, while the factory and its scope
        // still exist.
        ScreenWindowApp app;
        SigilScreen* sigil = nullptr;
        app.script = [&](ScreenWindowApp& a, int frame) {
            Game& game = *a.game;
            if (frame == 2) {
                sigil = dynamic_cast<SigilScreen*>(InGameScreenFactory::ScreenIn(game, GameScreen::Sigil));
                // A failed assertion leaves only this call of the script. Later frames still run,
                // which is why the click checks sigil first.
                ASSERT_TRUE(sigil);
                game.SetScreen(GameScreen::Sigil);
                pausedWhileShown = game.IsPaused() && game.IsLocked();
            }
            // ClickAt acts on frames 10, 12 and 14 and ignores the others in this range.
            if (sigil && frame >= 10 && frame < 20) {
                ScreenWindowApp::ClickAt(frame, 10, sigil->ContinueButton()->LocalToStage({0.0f, 0.0f}));
            }
            if (frame == 30) {
                afterClick = game.Screen();
                pausedAfterClick = game.IsPaused();
                game.SetScreen(GameScreen::Sigil);
            }
            if (frame == 40) {
                ScreenWindowApp::PushKey(SDL_KEYDOWN, SDLK_RETURN);
            } else if (frame == 42) {
                ScreenWindowApp::PushKey(SDL_KEYUP, SDLK_RETURN);
            } else if (frame == 50) {
                afterKey = game.Screen();
                lockedAfterKey = game.IsLocked();
            }
        };
        std::string why;
        // Two frames more than the last reading needs. A reason in why means SDL could not open,
        // which skips the test; false without one means the run itself failed.
        if (!RunInWindow(app, 52, why)) {
            if (!why.empty()) {
                GTEST_SKIP() << why;
            }
            FAIL() << "the host failed";
        }
    }
    // The engine's clock is global and has run on with the host's frames, so it is renewed for the
    // tests that follow.
    Engine::Get().Time() = EngineTime();
    EXPECT_TRUE(pausedWhileShown);
    EXPECT_EQ(afterClick, GameScreen::None);
    EXPECT_FALSE(pausedAfterClick);
    EXPECT_EQ(afterKey, GameScreen::None);
    EXPECT_FALSE(lockedAfterKey);
}
