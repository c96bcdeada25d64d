// The front end's help in the real host (SDL's offscreen driver and its GL window), walked as a player walks it:
// SDL mouse and key events pushed into SDL's queue between frames. From the options screen's Help button into the
// help, through all eight pages (the arrow keys, Space, the arrow buttons, a page button and a swipe), a picture of
// each page compared with the stored one, and back to the options with Escape.

#include "menus/FAQScreen.h"
#include "ImageCompare.h"
#include "MenuWindowTest.h"
#include "TestSupport.h"
#include "cityview/CityLayer.h"
#include "engine/Engine.h"
#include "engine/PngImage.h"
#include "ingame/FAQBook.h"
#include "ingame/FAQInfoPanel.h"
#include "ingame/FAQSelectButton.h"
#include "ingame/FAQTip.h"
#include "menus/HomeScreen.h"
#include "menus/IMenuCity.h"
#include "menus/Menu.h"
#include "menus/MenuController.h"
#include "menus/OptionsScreen.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "ui/Frame.h"
#include "ui/IconButton.h"
#include "ui/LabelButton.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

class FAQScreenWalk : public MenuWindowTest {
protected:
    void SetUp() override {
        StartMenu(false);
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
    }

    PngImage Draw() {
        // The menu city's trains start at random places along their lines: pictures leave them out.
        GetMenu().GetCity().GetCity().GetCityLayer().TrainLayer().SetIsVisible(false);
        Frames(1);
        return Capture();
    }
};

} // namespace

TEST_F(FAQScreenWalk, EveryPageFromTheOptionsHelpButtonAndBackWithEscape) {
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 900));
    Frames(10);
    auto* home = dynamic_cast<HomeScreen*>(GetMenu().HomeScreen());
    ASSERT_NE(home, nullptr);
    LabelButton* optionsButton = home->OptionsButton();
    Click(Centre(*optionsButton, optionsButton->Dimensions()));
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Options); }, 300));
    Frames(10);
    auto* options = dynamic_cast<OptionsScreen*>(GetMenu().CurrentScreen());
    ASSERT_NE(options, nullptr);
    LabelButton* help = options->FaqButton();
    ASSERT_TRUE(help->isVisible());
    Click(Centre(*help, help->Dimensions()));
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::FAQ); }, 400));
    auto* screen = dynamic_cast<FAQScreen*>(GetMenu().CurrentScreen());
    ASSERT_NE(screen, nullptr);
    FAQInfoPanel* panel = screen->InfoPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->Book().CurrentPageIndex(), 0);
    EXPECT_FALSE(Profile::Instance().IsTipRequired(FAQTip::Type));

    // Each page's picture is taken once its entry has set the help city up and the highlights of the stations it
    // touched have faded, before its first animated gesture starts (1 s in).
    auto picture = [&](int page) {
        Frames(40);
        ASSERT_EQ(panel->Book().CurrentPageIndex(), page);
        const PngImage drawn = Draw();
        EXPECT_MATCHES_STORED_IMAGE(drawn, "faq_page_" + std::to_string(page));
    };
    Key(SDLK_RIGHT);
    // Passengers appear on the help city's clock, which follows the audio device's: the pictures are taken without
    // them (leaving the first page switched the spawning back on; entering it again switches it off).
    Game* helpGame = FAQInfoPanel::HelpGame();
    ASSERT_NE(helpGame, nullptr);
    helpGame->SetIsAutoPassengerSpawningEnabled(false);
    panel->Book().RemoveAllPeeps();
    picture(1);
    Click(Of(panel->RightButton()));
    picture(2);
    Key(SDLK_SPACE);
    picture(3);
    // A swipe over the text to the left brings the next page in.
    const SDL_Point from = Pixel(panel->LocalToGlobal({FAQBook::PANEL_WIDTH * 0.3f, 0.0f}));
    Drag(from, {from.x - 260, from.y}, 12, 1);
    ASSERT_TRUE(FramesUntil([&] { return panel->Book().CurrentPageIndex() == 4 && panel->ButtonsEnabled(); }, 120));
    EXPECT_EQ(panel->CurrentPagePanel(), panel->Book().CurrentPagePanel());
    EXPECT_EQ(panel->FollowingPagePanel(), nullptr);
    picture(4);
    Click(Of(panel->SelectButton(5)));
    picture(5);
    Key(SDLK_RIGHT);
    picture(6);
    Key(SDLK_RIGHT);
    picture(7);
    Key(SDLK_RIGHT);
    picture(0);
    Key(SDLK_LEFT);
    Frames(5);
    EXPECT_EQ(panel->Book().CurrentPageIndex(), 7);
    Key(SDLK_ESCAPE);
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Options); }, 400));
}
