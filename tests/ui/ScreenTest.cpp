// Screens and their frames: placement in a container only while visible, locking on the way in and out, the back
// button's place and its key (Escape through the engine's input), and the lock and theme reaching the panels.

#include "ui/Screen.h"
#include "ui/Frame.h"
#include "ui/Panel.h"

#include "../simulation/HeadlessGameSupport.h"
#include "ScreenTestSupport.h"
#include "cityview/AppServices.h"
#include "cityview/CityLayer.h"
#include "content/UIConstants.h"
#include "framework/FStage.h"
#include "ui/Icon.h"
#include "ui/IconButton.h"

#include <gtest/gtest.h>

namespace {

// A screen that counts its back presses.
class CountingScreen : public UI::Screen {
public:
    CountingScreen() : UI::Screen(nullptr) {}
    void OnBack(UI::Button*, const FTouch*) override { ++backs; }
    int backs = 0;
};

// An application that scales the interface by `scale`.
class ScaledApp : public IAppServices {
public:
    explicit ScaledApp(float s) : scale(s) {}
    float AspectRatio() const override { return 16.0f / 9.0f; }
    float AspectScale() const override { return scale; }
    void StartMenu(Game*) override {}
    float scale;
};

class UIScreenTest : public ScreenTest {};

TEST_F(UIScreenTest, AScreenShownBeforeItHasAContainerWaitsForOne) {
    CountingScreen screen;
    EXPECT_TRUE(screen.GetFrame().IsLocked());
    EXPECT_TRUE(screen.GlobalFrame().IsLocked());
    screen.HandleTransitionIn(nullptr);
    EXPECT_TRUE(screen.IsVisible());
    EXPECT_EQ(screen.GetFrame().container(), nullptr);

    screen.AddToUI();
    EXPECT_EQ(screen.GetFrame().container(), &Stage());
    EXPECT_EQ(screen.GlobalFrame().container(), &Stage());
    // The frames stay locked until the owner's entrance is over.
    EXPECT_TRUE(screen.GetFrame().IsLocked());

    screen.SetIsVisible(false);
    EXPECT_EQ(screen.GetFrame().container(), nullptr);
    screen.AddToUI(); // hidden: the container is remembered only
    EXPECT_EQ(screen.GetFrame().container(), nullptr);
    screen.SetIsVisible(true);
    EXPECT_EQ(screen.GetFrame().container(), &Stage());
    screen.HandleTransitionOut(nullptr);
    EXPECT_TRUE(screen.GetFrame().IsLocked());
    screen.Release();
    EXPECT_EQ(screen.GetFrame().container(), nullptr);
}

TEST_F(UIScreenTest, TheBackDirectionMakesOrRemovesTheBackPanelOnlyOnAChange) {
    CountingScreen screen;
    screen.SetIsBackVisible(false); // no back button yet: only recorded
    EXPECT_FALSE(screen.IsBackVisible());
    EXPECT_EQ(screen.BackPanel(), nullptr);
    screen.SetIsBackVisible(true);

    screen.SetBackDirection(CardinalDirection::WEST);
    Panel* panel = screen.BackPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(screen.BackButton(), nullptr);
    EXPECT_EQ(screen.BackButton()->ShortcutKey(), KeyCode::Escape);
    EXPECT_EQ(screen.BackButton()->touchPriority(), UI::Constants::HIGH_TOUCH_PRIORITY);
    EXPECT_EQ(screen.BackButton()->AudioProfile(), UIAudioProfile::Back);
    EXPECT_EQ(panel->container(), &screen.GetFrame());
    screen.SetBackDirection(CardinalDirection::WEST);
    EXPECT_EQ(screen.BackPanel(), panel);

    screen.SetIsBackVisible(false);
    EXPECT_FALSE(panel->isVisible());
    screen.SetBackDirection(CardinalDirection::NONE);
    EXPECT_EQ(screen.BackPanel(), nullptr);
    EXPECT_EQ(screen.BackButton(), nullptr);
    EXPECT_EQ(screen.GetFrame().GetChildCount(), 0);
}

TEST_F(UIScreenTest, TheBackArrowSitsEighteenRightOfTheSafeEdgeAndThirteenBelowTheTop) {
    ScaledApp app(2.0f);
    AppServices::Install(&app);
    CountingScreen screen;
    screen.ConfigureBackButton(CardinalDirection::WEST, KeyCode::Escape, 0, 40.0f, KeyCode::None);
    const Panel& panel = *screen.BackPanel();
    EXPECT_FLOAT_EQ(panel.Width(),
                    20.0f); // half the arrow: the button is centred on the panel's left edge
    EXPECT_FLOAT_EQ(panel.Dimensions().height, 40.0f);
    // A front-end screen sits in the scaled menu layer: the screen's corner is divided by the aspect scale.
    const float halfW = Corvane::screen->width * 0.5f;
    const float halfH = Corvane::screen->height * 0.5f;
    const Vector2 at = screen.BackPosition();
    const float arrowLeft = at.x - 20.0f; // the panel's origin is its left edge, the arrow's middle
    EXPECT_FLOAT_EQ(arrowLeft, -halfW / 2.0f + 18.0f);
    EXPECT_FLOAT_EQ(at.y + 20.0f, halfH / 2.0f - 13.0f);
    AppServices::Uninstall(&app);
}

TEST_F(UIScreenTest, AnInGameScreenShowsOverItsCityAndKeepsTheArrowAtTheSameScreenSpot) {
    ScaledApp app(2.0f);
    AppServices::Install(&app);
    ThemeDatabase::Instance().Load();
    std::unique_ptr<CityDefinition> definition = SimTest::MakeUpgradeCity();
    Randomator random{1u};
    Game game(GameMode::CLASSIC, nullptr, std::make_unique<City>(*definition, &random, 0, false), &random, false, *hub);
    CountingScreen screen;
    screen.ConfigureBackButton(CardinalDirection::WEST, KeyCode::Escape, 0, 40.0f, KeyCode::None);
    const Vector2 frontEnd = screen.BackPosition();
    screen.AddToGame(game);
    EXPECT_EQ(screen.GetGame(), &game);
    screen.SetIsVisible(true);
    FContainer& menuLayer = game.GetCity().GetCityLayer().MenuLayer();
    EXPECT_EQ(screen.GetFrame().container(), &menuLayer);
    EXPECT_EQ(screen.GlobalFrame().container(), &menuLayer);
    // The game's layer is not scaled by the aspect scale: the corner is taken as it is.
    const Vector2 inGame = screen.BackPosition();
    EXPECT_FLOAT_EQ(inGame.x - 20.0f, -Corvane::screen->width * 0.5f + 18.0f);
    EXPECT_FLOAT_EQ(inGame.x - 20.0f, 2.0f * (frontEnd.x - 20.0f - 18.0f) + 18.0f);
    // Moved to the overlay, the screen forgets the game.
    screen.AddToUI();
    EXPECT_EQ(screen.GetGame(), nullptr);
    EXPECT_EQ(screen.GetFrame().container(), &Stage());
    screen.Release();
    AppServices::Uninstall(&app);
}

TEST_F(UIScreenTest, EscapeThroughTheEngineInputPressesTheBackButtonOnlyWhileUnlocked) {
    CountingScreen screen;
    screen.AddToUI();
    screen.SetBackDirection(CardinalDirection::WEST);
    screen.HandleTransitionIn(nullptr);
    PressKey(KeyCode::Escape);
    EXPECT_EQ(screen.backs, 0); // still locked: the entrance has not finished

    screen.GetFrame().SetIsLocked(false);
    screen.GlobalFrame().SetIsLocked(false);
    screen.HandleTransitionedIn();
    PressKey(KeyCode::Escape);
    EXPECT_EQ(screen.backs, 1);
    // Held down, the key acts once; pressed again, once more.
    Engine::Get().Input().KeyDown(KeyCode::Escape);
    Step();
    Step();
    Engine::Get().Input().KeyUp(KeyCode::Escape);
    EXPECT_EQ(screen.backs, 2);

    // A tap on the arrow goes the same way.
    const Vector2 arrow = screen.BackButton()->LocalToGlobal(Vector2());
    Click(arrow);
    EXPECT_EQ(screen.backs, 3);

    screen.HandleTransitionOut(nullptr);
    PressKey(KeyCode::Escape);
    EXPECT_EQ(screen.backs, 3);
    screen.Release();
}

TEST_F(UIScreenTest, TheFrameHandsLockAndThemeToItsPanelsInOrder) {
    UI::Frame frame;
    Panel first(nullptr, 100.0f, false, nullptr);
    Panel second(nullptr, 100.0f, false, nullptr);
    first.AddWhitespace(20.0f);
    second.AddWhitespace(40.0f);
    frame.SetIsLocked(true);
    frame.AddPanel(first);
    frame.AddPanel(second, {0.0f, -100.0f});
    EXPECT_TRUE(first.IsLocked());
    EXPECT_FALSE(first.IsBuilding());
    // Built centred.
    EXPECT_FLOAT_EQ(second.Dimensions().y, -20.0f);
    EXPECT_FLOAT_EQ(second.Body().y(), 20.0f);
    EXPECT_FLOAT_EQ(second.y(), -100.0f);

    frame.SetIsLocked(false);
    EXPECT_FALSE(first.IsLocked());
    EXPECT_FALSE(second.IsLocked());
    frame.RemovePanel(first, true);
    frame.SetIsLocked(true);
    EXPECT_FALSE(first.IsLocked());
    EXPECT_TRUE(second.IsLocked());
    EXPECT_EQ(frame.Panels().size(), 1u);
}

} // namespace
