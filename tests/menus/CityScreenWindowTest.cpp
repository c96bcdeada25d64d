// The road through the city choice in the real host (SDL's offscreen driver and its GL window), walked as a
// player walks it with SDL mouse and key events pushed between frames: home, Play, the carousel, the mode screen
// and back, Play into a classic game of London, out of it to the menu again, and a change of mode that the
// profile files keep across a restart of the application.

#include "WindowTestHost.h"
#include "app/Main.h"
#include "content/CityDefinition.h"
#include "engine/Engine.h"
#include "engine/Host.h"
#include "framework/FFacetRenderLayer.h"
#include "menus/CityScreen.h"
#include "menus/HomeScreen.h"
#include "menus/Menu.h"
#include "menus/MenuController.h"
#include "menus/ModeScreen.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "ui/CityScreenButton.h"
#include "ui/Frame.h"
#include "ui/LabelButton.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

class CityScreenWindowTest : public AppWindowTest {
protected:
    void SetUp() override {
        AppWindowOptions options;
        options.width = 800;
        options.height = 480;
        options.city.clear(); // the menu
        StartApp(options);
        if (!main) {
            return;
        }
        Seed();
    }
    // What every run of the menu starts from: the flights flown, the tutorial played, the classic mode.
    void Seed() {
        Profile::Instance().SetIsSkippingTransitions(false);
        Profile::Instance().SetHasPlayedTutorial(true);
        Profile::Instance().SetGameMode(GameMode::CLASSIC);
    }
    Menu* GetMenu() {
        auto* controller = dynamic_cast<MenuController*>(main->Controller());
        return controller ? controller->GetMenu() : nullptr;
    }
    void Click(LabelButton& button) {
        AppWindowTest::Click(Centre(button, button.Dimensions()), 1, 2);
        // The pointer leaves, so that no hover holds the carousel.
        Motion({2, 2});
        Frames(1);
    }
    bool Reached(MenuOption option) {
        Menu* menu = GetMenu();
        return menu && menu->Option() == option && menu->CurrentScreen() &&
               !menu->CurrentScreen()->GetFrame().IsLocked();
    }
    CityScreen& Cities() { return *dynamic_cast<CityScreen*>(GetMenu()->GetScreen(MenuOption::City)); }
    ModeScreen& Modes() { return *dynamic_cast<ModeScreen*>(GetMenu()->GetScreen(MenuOption::Mode)); }
    void ChooseMode(GameMode mode) {
        Click(dynamic_cast<LabelButton&>(*Modes().GetModeButton(mode)));
        EXPECT_EQ(Profile::Instance().GetGameMode(), mode);
    }
};

} // namespace

TEST_F(CityScreenWindowTest, FromHomeThroughTheCarouselAndModesIntoLondonAndBack) {
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 900));
    Frames(10);
    auto* home = dynamic_cast<HomeScreen*>(GetMenu()->HomeScreen());
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(home->PlayButton()->isVisible());
    Click(*home->PlayButton());
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::City); }, 600));
    Frames(10);
    CityScreen& cities = Cities();
    ASSERT_EQ(cities.Selection()->Id(), "london");

    // Along the carousel to the locked second card and back.
    Key(SDLK_RIGHT);
    ASSERT_TRUE(
        FramesUntil([&] { return cities.Selection()->Id() == "paris" && cities.SelectedButton()->IsDocked(); }, 120));
    EXPECT_FALSE(cities.PlayButton()->IsEnabled());
    Frames(10);
    Key(SDLK_LEFT);
    ASSERT_TRUE(
        FramesUntil([&] { return cities.Selection()->Id() == "london" && cities.SelectedButton()->IsDocked(); }, 120));
    EXPECT_TRUE(cities.PlayButton()->IsEnabled());

    // The mode screen: a choice, then classic again, and back.
    Frames(10);
    Click(*cities.ModeButton());
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Mode); }, 600));
    Frames(10);
    ChooseMode(GameMode::ZEN);
    ChooseMode(GameMode::CLASSIC);
    Key(SDLK_ESCAPE);
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::City); }, 600));
    EXPECT_GT(Profile::Instance().SaveLocalCount(), 0) << "leaving the mode screen saves the profile";

    // Play flies into the game.
    Frames(10);
    Key(SDLK_RETURN);
    ASSERT_TRUE(FramesUntil([&] { return main->IsInGame(); }, 60 * 8));
    ASSERT_NE(main->CurrentGame(), nullptr);
    EXPECT_EQ(main->CurrentGame()->Mode(), GameMode::CLASSIC);
    EXPECT_EQ(main->CurrentGame()->GetCity().Definition().Id(), "london");

    // Out through the pause screen; the menu lands on the city screen with London selected.
    Frames(60);
    Key(SDLK_ESCAPE);
    Frames(90);
    Key(SDLK_x);
    ASSERT_TRUE(FramesUntil([&] { return GetMenu() != nullptr && Reached(MenuOption::City); }, 60 * 8));
    Frames(10);
    ASSERT_NE(Cities().Selection(), nullptr);
    EXPECT_EQ(Cities().Selection()->Id(), "london");
    EXPECT_TRUE(Cities().SelectedButton()->IsDocked());
}

TEST_F(CityScreenWindowTest, TheChosenModeIsInTheProfileFilesAfterARestart) {
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 900));
    Frames(10);
    Click(*dynamic_cast<HomeScreen*>(GetMenu()->HomeScreen())->PlayButton());
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::City); }, 600));
    Frames(10);
    Click(*Cities().ModeButton());
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Mode); }, 600));
    Frames(10);
    ChooseMode(GameMode::EXTREME);
    Key(SDLK_ESCAPE);
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::City); }, 600));
    Storage& storage = Engine::Get().GetStorage();
    EXPECT_TRUE(storage.Exists(Profile::RoamingFileName));
    EXPECT_TRUE(storage.Exists(Profile::LocalFileName));

    main.reset();
    Profile::Instance().Reset();
    EXPECT_EQ(Profile::Instance().GetGameMode(), GameMode::CLASSIC);
    main = std::make_unique<Main>();
    main->Start();
    EXPECT_EQ(Profile::Instance().GetGameMode(), GameMode::EXTREME);
    // The city screen of the new run shows the extreme mode's locks.
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 900));
}
