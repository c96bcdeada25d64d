// The help in a game, in a real window: the pause screen's help button clicked with the mouse pushed into SDL opens
// the help over the paused game (its city's water and background hidden exactly while the help shows, touches
// going to the help city instead of the game), and Escape returns to the pause screen.

#include "ScreenWindowSupport.h"

#include "LeakCheckPause.h"
#include "TestSupport.h"
#include "cityview/CityLayer.h"
#include "content/CityDefinition.h"
#include "ingame/FAQBook.h"
#include "ingame/FAQInfoPanel.h"
#include "ingame/InGameFAQScreen.h"
#include "ingame/InGameScreenFactory.h"
#include "ingame/PauseScreen.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/GameController.h"
#include "ui/LabelButton.h"

#include <gtest/gtest.h>

namespace {

// The shared help game goes with the game that showed it, while the hub it plays on is still there.
class HelpWindowApp : public ScreenWindowApp {
public:
    // A game on London, whose camera the pause screen's flight can follow.
    void Start() override {
        ScreenWindowApp::Start();
        game.reset();
        definition = CityDefinition::Load("london", false);
        ASSERT_TRUE(definition);
        game = std::make_unique<Game>(GameMode::CLASSIC, std::make_unique<City>(*definition, &random, 0, false),
                                      &random, false, *hub);
    }
    ~HelpWindowApp() override {
        game.reset();
        FAQInfoPanel::ReleaseHelpGame();
    }
};

struct Seen {
    GameScreen screen = GameScreen::None;
    bool helpVisible = false;
    bool helpTouches = false;
    bool gameTouches = false;
    int obstacleAlpha = -1;
    int backgroundAlpha = -1;
    int page = -1;
};

} // namespace

TEST(InGameFAQScreenWindow, ThePauseScreensHelpButtonOpensTheHelpAndEscapeReturnsToThePauseScreen) {
    [[maybe_unused]] LeakCheckPause pause;
    GlobalStateGuard guard;
    Profile::Instance().SetIsSkippingTransitions(false);
    InGameScreenFactory factory;
    SimTest::ScreenFactoryScope scope(&factory);
    Seen paused;
    Seen inHelp;
    Seen back;
    {
        HelpWindowApp app;
        PauseScreen* pauseScreen = nullptr;
        InGameFAQScreen* help = nullptr;
        int step = 0;
        int stepFrame = 0;
        auto look = [&](Game& game) {
            Seen s;
            s.screen = game.Screen();
            s.helpVisible = help && help->IsVisible();
            s.helpTouches = FAQInfoPanel::IsFAQCityTouchEnabled();
            s.gameTouches = game.IsTouchTarget();
            CityLayer& layer = game.GetCity().GetCityLayer();
            s.obstacleAlpha = layer.ObstacleLayer().alpha();
            s.backgroundAlpha = layer.BackgroundLayer().alpha();
            s.page = help && help->InfoPanel() ? help->InfoPanel()->Book().CurrentPageIndex() : -1;
            return s;
        };
        app.script = [&](ScreenWindowApp& a, int frame) {
            Game& game = *a.game;
            if (frame == 2) {
                GameController::ShowCity(game, *a.scene);
                game.SetIsTouchTarget(true);
                pauseScreen = dynamic_cast<PauseScreen*>(InGameScreenFactory::ScreenIn(game, GameScreen::Pause));
                help = dynamic_cast<InGameFAQScreen*>(InGameScreenFactory::ScreenIn(game, GameScreen::FAQ));
                ASSERT_TRUE(pauseScreen);
                ASSERT_TRUE(help);
                game.SetScreen(GameScreen::Pause);
            }
            if (frame > 2) {
                game.Update(1.0f / 60.0f);
            }
            // Each step waits for the one before: the pause screen's controls, then the help's, take input once
            // their entrance has finished.
            if (step == 0 && pauseScreen && !pauseScreen->GetFrame().IsLocked()) {
                paused = look(game);
                step = 1;
                stepFrame = frame;
            } else if (step == 1) {
                ScreenWindowApp::ClickAt(frame, stepFrame + 1, pauseScreen->FAQButton()->LocalToGlobal({0.0f, 0.0f}));
                if (frame > stepFrame + 5 && !help->GetFrame().IsLocked()) {
                    inHelp = look(game);
                    step = 2;
                    stepFrame = frame;
                }
            } else if (step == 2) {
                if (frame == stepFrame + 1) {
                    ScreenWindowApp::PushKey(SDL_KEYDOWN, SDLK_ESCAPE);
                } else if (frame == stepFrame + 3) {
                    ScreenWindowApp::PushKey(SDL_KEYUP, SDLK_ESCAPE);
                } else if (frame > stepFrame + 3 && !help->IsVisible() && !pauseScreen->GetFrame().IsLocked()) {
                    back = look(game);
                    game.SetIsTouchTarget(false);
                    step = 3;
                }
            }
        };
        std::string why;
        if (!RunInWindow(app, 1500, why)) {
            if (!why.empty()) {
                GTEST_SKIP() << why;
            }
            FAIL() << "the host failed";
        }
    }
    Engine::Get().Time() = EngineTime();
    ASSERT_EQ(back.screen, GameScreen::Pause) << "the walk did not come back to the pause screen";
    EXPECT_EQ(paused.screen, GameScreen::Pause);
    EXPECT_FALSE(paused.helpVisible);
    EXPECT_EQ(paused.obstacleAlpha, 255);

    EXPECT_EQ(inHelp.screen, GameScreen::FAQ);
    EXPECT_TRUE(inHelp.helpVisible);
    EXPECT_EQ(inHelp.page, 0);
    EXPECT_TRUE(inHelp.helpTouches);
    EXPECT_FALSE(inHelp.gameTouches);
    EXPECT_EQ(inHelp.obstacleAlpha, 0);
    EXPECT_EQ(inHelp.backgroundAlpha, 0);

    EXPECT_EQ(back.screen, GameScreen::Pause);
    EXPECT_FALSE(back.helpVisible);
    EXPECT_FALSE(back.helpTouches);
    EXPECT_TRUE(back.gameTouches);
    EXPECT_EQ(back.obstacleAlpha, 255);
    EXPECT_EQ(back.backgroundAlpha, 255);
}
