// The loading screen over the menu city: its artwork, the two passengers that arrive on the menu clock, and then
// the way on: to the home screen for a returning player, the bouncing play arrow for a first-time one.

#include "menus/LoadingScreen.h"
#include "ImageCompare.h"
#include "MenuTestSupport.h"
#include "menus/HomeScreen.h"
#include "simulation/Peep.h"
#include "ui/IconButton.h"

namespace {

class LoadingScreenTest : public DrawnMenuTest {
protected:
    LoadingScreen* Loading() const { return dynamic_cast<LoadingScreen*>(GetMenu()->GetScreen(MenuOption::Loading)); }
};

} // namespace

TEST_F(LoadingScreenTest, AFirstTimePlayerSeesThePlayArrowAfterBothPassengersArrive) {
    StartMenu(false);
    ASSERT_EQ(GetMenu()->Option(), MenuOption::Loading);
    LoadingScreen* loading = Loading();
    ASSERT_NE(loading, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return loading->ArrivedCount() == 2; }, 600));
    EXPECT_EQ(loading->ArrivedPeep(0)->Type(), StationType::SQUARE);
    EXPECT_EQ(loading->ArrivedPeep(1)->Type(), StationType::TRIANGLE);
    EXPECT_EQ(loading->PlayButton(), nullptr);
    ASSERT_TRUE(FramesUntil([&] { return loading->PlayButton() != nullptr; }, 600));
    EXPECT_EQ(loading->TotalTime(), -1.0f);
    EXPECT_EQ(GetMenu()->Option(), MenuOption::Loading);
    // The arrow grows in on a pulse and then stays.
    ASSERT_TRUE(FramesUntil([&] { return loading->PlayButton()->IconScale() >= 0.99f; }, 600));
    Frames(60);
    const PngImage drawn = Draw();
    EXPECT_MATCHES_STORED_IMAGE(drawn, "menu_loading");
}

TEST_F(LoadingScreenTest, AReturningPlayerMovesOnToTheHomeScreen) {
    StartMenu(true);
    LoadingScreen* loading = Loading();
    ASSERT_NE(loading, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return loading->ArrivedCount() == 2; }, 600));
    ASSERT_TRUE(FramesUntil([&] { return GetMenu()->Option() == MenuOption::Home; }, 600));
    EXPECT_EQ(loading->PlayButton(), nullptr);
    EXPECT_TRUE(Logged("LoadingScreen: Transitioning out to menu after"));
}
