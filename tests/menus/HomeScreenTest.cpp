// The home screen: its column of buttons, of which only those that lead somewhere show, the resume button that
// follows the saved games, and the age notice popup that the corner badge opens.

#include "menus/HomeScreen.h"
#include "ImageCompare.h"
#include "MenuTestSupport.h"
#include "menus/MenuScreen.h"
#include "menus/MenuScreenFactory.h"
#include "menus/PopupScreen.h"
#include "ui/Frame.h"
#include "ui/HitboxButton.h"
#include "ui/LabelButton.h"

namespace {

class HomeScreenTest : public DrawnMenuTest {
protected:
    void ToHome() {
        StartMenu(true);
        home = dynamic_cast<HomeScreen*>(GetMenu()->HomeScreen());
        ASSERT_NE(home, nullptr);
        // The camera has flown there and the screen takes touches.
        ASSERT_TRUE(
            FramesUntil([&] { return GetMenu()->Option() == MenuOption::Home && !home->GetFrame().IsLocked(); }, 1200));
        Frames(30);
    }
    HomeScreen* home = nullptr;
};

// A screen of its own for a slot the front end does not build.
class EmptyScreen : public MenuScreen {
public:
    using MenuScreen::MenuScreen;
};

} // namespace

TEST_F(HomeScreenTest, ShowsOnlyTheButtonsThatLeadSomewhere) {
    // A menu without a city screen (a factory that makes none) has no Play button.
    auto previous =
        MenuScreenFactory::Register(MenuOption::City, [](Menu&, const MenuScreenPlace&) { return nullptr; });
    struct Restore {
        MenuScreenFactory::Factory factory;
        ~Restore() { MenuScreenFactory::Register(MenuOption::City, std::move(factory)); }
    } restore{std::move(previous)};
    ToHome();
    EXPECT_FALSE(home->PlayButton()->isVisible()) << "no city screen";
    EXPECT_FALSE(home->ResumeButton()->isVisible()) << "no saved game";
    EXPECT_TRUE(home->DailyChallengeButton()->isVisible()) << "the application makes the daily challenge's screen";
    EXPECT_FALSE(home->AchieveButton()->isVisible());
    EXPECT_TRUE(home->OptionsButton()->isVisible());
    // The two shown buttons close up about the middle of the five-button column.
    const float middle = home->ButtonOrigin().y + home->ButtonHeight() * 2.0f;
    EXPECT_FLOAT_EQ((home->DailyChallengeButton()->GetPosition().y + home->OptionsButton()->GetPosition().y) / 2.0f,
                    middle);
    home->OnDailyChallenge();
    EXPECT_EQ(GetMenu()->Option(), MenuOption::DailyChallenge);
    GetMenu()->SetOption(MenuOption::Home);
    ASSERT_TRUE(
        FramesUntil([&] { return GetMenu()->Option() == MenuOption::Home && !home->GetFrame().IsLocked(); }, 1200));
    Frames(30);
    const PngImage drawn = Draw();
    EXPECT_MATCHES_STORED_IMAGE(drawn, "menu_home");
}

TEST_F(HomeScreenTest, AScreenRegisteredForASlotBringsItsButtonBack) {
    auto previous = MenuScreenFactory::Register(
        MenuOption::City, [](Menu& menu, const MenuScreenPlace&) { return std::make_unique<EmptyScreen>(menu); });
    struct Restore {
        MenuScreenFactory::Factory factory;
        ~Restore() { MenuScreenFactory::Register(MenuOption::City, std::move(factory)); }
    } restore{std::move(previous)};
    ToHome();
    ASSERT_TRUE(home->PlayButton()->isVisible());
    EXPECT_TRUE(home->OptionsButton()->isVisible());
    // Two buttons close up about the same centre.
    const float middle = home->ButtonOrigin().y + home->ButtonHeight() * 2.0f;
    EXPECT_FLOAT_EQ((home->PlayButton()->GetPosition().y + home->OptionsButton()->GetPosition().y) / 2.0f, middle);
    home->OnPlay();
    EXPECT_EQ(GetMenu()->Option(), MenuOption::City);
}

TEST_F(HomeScreenTest, TheAgeNoticeOpensAndClosesAsAPopup) {
    ToHome();
    PopupScreen* popup = home->AgeRatingPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->Option(), MenuOption::None);
    home->OnAgeRating();
    EXPECT_EQ(GetMenu()->ModalScreen(), popup);
    EXPECT_TRUE(home->GetFrame().IsLocked()) << "the screen under a popup takes no touches";
    EXPECT_TRUE(popup->GetFrame().IsLocked()) << "locked while it fades in";
    Frames(6);
    EXPECT_TRUE(popup->GetFrame().IsLocked());
    Frames(10);
    EXPECT_FALSE(popup->GetFrame().IsLocked());
    EXPECT_EQ(popup->GetFrame().alpha(), 255);
    home->OnAgeRatingDismissed();
    EXPECT_EQ(GetMenu()->ModalScreen(), nullptr);
    EXPECT_FALSE(home->GetFrame().IsLocked());
    EXPECT_TRUE(popup->IsHiding());
    Frames(20);
    EXPECT_EQ(popup->GetFrame().alpha(), 0);
    EXPECT_TRUE(popup->GetFrame().IsLocked()) << "a hidden popup takes no touches";
}
