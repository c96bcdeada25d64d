// The front end in the real host (SDL's offscreen driver and its GL window), walked as a player walks it: SDL
// mouse and key events pushed into SDL's queue between frames. From the loading screen to home, a click on the
// options button, the back key, a click on the options screen's back arrow, and the age notice opened from its
// badge and closed with its tick.

#include "menus/MenuController.h"
#include "MenuWindowTest.h"
#include "ImageCompare.h"
#include "SeededRandom.h"
#include "engine/Engine.h"
#include "menus/HomeScreen.h"
#include "menus/Menu.h"
#include "menus/OptionsScreen.h"
#include "menus/PopupScreen.h"
#include "save/Profile.h"
#include "ui/Button.h"
#include "ui/Frame.h"
#include "ui/HitboxButton.h"
#include "ui/LabelButton.h"
#include "ui/TickButton.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

class MenuControllerWalk : public MenuWindowTest {
protected:
    void SetUp() override { StartMenu(false); }

    // The middle of a node's local rectangle in SDL's window coordinates (pixels, y down).
    static SDL_Point Window(FNode& node, Rect local) { return Centre(node, local); }
    void Click(SDL_Point at) { AppWindowTest::Click(at, 1, 2); }

    SeededRandom seeded{12345}; // the same menu city in the picture whatever ran before
    // The screen of `option` current with its frames unlocked.
};

} // namespace

TEST_F(MenuControllerWalk, HomeToOptionsAndBackWithTheMouseAndTheBackKey) {
    ASSERT_EQ(GetMenu().Option(), MenuOption::Loading);
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 900));
    Frames(10);
    auto* home = dynamic_cast<HomeScreen*>(GetMenu().HomeScreen());
    ASSERT_NE(home, nullptr);

    LabelButton* options = home->OptionsButton();
    Click(Window(*options, options->Dimensions()));
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Options); }, 300));
    EXPECT_FALSE(home->IsVisible()) << "the screen left behind is hidden";

    Frames(10);
    Key(SDLK_ESCAPE);
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 300));
    EXPECT_EQ(Profile::Instance().SaveLocalCount() > 0, true) << "leaving the options saves the profile";

    // Again, and back by the arrow in the corner this time.
    Frames(10);
    Click(Window(*options, options->Dimensions()));
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Options); }, 300));
    Frames(10);
    UI::Button* back = GetMenu().CurrentScreen()->BackButton();
    ASSERT_NE(back, nullptr);
    Click(Window(*back, Rect(-5.0f, -5.0f, 10.0f, 10.0f)));
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 300));
}

TEST_F(MenuControllerWalk, TheAgeBadgeOpensTheNoticeAndItsTickClosesIt) {
    ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 900));
    Frames(10);
    auto* home = dynamic_cast<HomeScreen*>(GetMenu().HomeScreen());
    ASSERT_NE(home, nullptr);
    HitboxButton* badge = home->AgeRatingButton();
    Click(Window(*badge, Rect(-5.0f, -5.0f, 10.0f, 10.0f)));
    ASSERT_EQ(GetMenu().ModalScreen(), home->AgeRatingPopup());
    Frames(20);
    ASSERT_FALSE(home->AgeRatingPopup()->GetFrame().IsLocked());
    // The notice stands alone over the blurred menu: the column has stepped aside.
    for (LabelButton* button : home->Buttons()) {
        EXPECT_FALSE(button->isVisible());
    }
    Frames(20);
    EXPECT_MATCHES_STORED_IMAGE(Capture(), "menu_age_notice");
    TickButton* tick = nullptr;
    for (Panel* panel : home->AgeRatingPopup()->GetFrame().Panels()) {
        for (Element* element : panel->Elements()) {
            tick = tick ? tick : dynamic_cast<TickButton*>(element);
        }
    }
    ASSERT_NE(tick, nullptr);
    Click(Window(*tick, Rect(-5.0f, -5.0f, 10.0f, 10.0f)));
    EXPECT_EQ(GetMenu().ModalScreen(), nullptr);
    EXPECT_FALSE(home->GetFrame().IsLocked());
    EXPECT_TRUE(home->OptionsButton()->isVisible());
    EXPECT_TRUE(home->OptionsButton()->IsEnabled());
}
