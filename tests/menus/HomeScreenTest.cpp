// The home screen: its column of buttons, of which only those that lead somewhere show, the resume button that
// follows the saved games, and the age notice popup that the corner badge opens.

#include "menus/HomeScreen.h"
#include "CityDetailsTestSupport.h"
#include "ImageCompare.h"
#include "MenuTestSupport.h"
#include "base/Constants.h"
#include "cityview/CityLayer.h"
#include "framework/Corvane.h"
#include "menus/MenuScreen.h"
#include "menus/MenuScreenFactory.h"
#include "menus/PopupScreen.h"
#include "simulation/City.h"
#include "simulation/Station.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"
#include "ui/Frame.h"
#include "ui/HitboxButton.h"
#include "ui/Label.h"
#include "ui/LabelButton.h"

#include <algorithm>
#include <string>
#include <vector>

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
    // The flight home has ended and the screen takes touches.
    void ToHomeSettled() {
        home = dynamic_cast<HomeScreen*>(GetMenu()->HomeScreen());
        ASSERT_NE(home, nullptr);
        ASSERT_TRUE(
            FramesUntil([&] { return GetMenu()->Option() == MenuOption::Home && !home->GetFrame().IsLocked(); }, 1200));
        Frames(30);
    }
    HomeScreen* home = nullptr;
};

// A point of the menu city in window pixels, y up.
Vector2 CityPixel(City& city, Vector2 cityPoint) {
    const Vector2 global = city.GetCityLayer().LocalToGlobal(cityPoint);
    const FScreen& s = *Corvane::screen;
    return Vector2(s.originX() * s.pixelWidth, s.originY() * s.pixelHeight) + global * Corvane::displayScale;
}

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
    EXPECT_TRUE(home->AchieveButton()->isVisible()) << "the application makes the achievement panel's screens";
    EXPECT_TRUE(home->OptionsButton()->isVisible());
    // The three shown buttons close up about the middle of the five-button column.
    const float middle = home->ButtonOrigin().y + home->ButtonHeight() * 2.0f;
    EXPECT_FLOAT_EQ((home->DailyChallengeButton()->GetPosition().y + home->AchieveButton()->GetPosition().y) / 2.0f,
                    middle);
    EXPECT_FLOAT_EQ(home->OptionsButton()->GetPosition().y, middle);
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
    // The first and last shown buttons stand about the same centre.
    const float middle = home->ButtonOrigin().y + home->ButtonHeight() * 2.0f;
    EXPECT_FLOAT_EQ((home->PlayButton()->GetPosition().y + home->AchieveButton()->GetPosition().y) / 2.0f, middle);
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

// Where a button of the column can stand: the place it takes in a column of all five buttons, laid out as the
// home screen lays out its shown ones, in window pixels (y up).
namespace {
struct ColumnBox {
    float left, bottom, right, top;
};
std::vector<ColumnBox> FullColumn(HomeScreen& home, bool rightToLeft) {
    const std::vector<LabelButton*>& buttons = home.Buttons();
    float widest = 0.0f;
    for (LabelButton* button : buttons) {
        widest = std::max(widest, button->Dimensions().width + (rightToLeft ? 0.0f : button->Dimensions().x));
    }
    const float x = home.ButtonOrigin().x - (rightToLeft ? -widest / 2.0f : widest / 2.0f);
    std::vector<ColumnBox> boxes;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        LabelButton& button = *buttons[i];
        const Rect& d = button.Dimensions();
        const float y = home.ButtonOrigin().y + home.ButtonHeight() * static_cast<float>(i);
        FContainer& panel = *button.container();
        const Vector2 a = panel.LocalToScreen({x + d.x, y + d.y});
        const Vector2 b = panel.LocalToScreen({x + d.x + d.width, y + d.y + d.height});
        boxes.push_back({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
    }
    return boxes;
}
} // namespace

// The menu city's station by the column stands clear of every place a button of the column can take, in every
// locale, and inside the window, at each aspect the game lays out for.
TEST_F(HomeScreenTest, NoButtonInAnyLocaleCoversTheStationBesideTheColumn) {
    const struct { int width, height; } windows[] = {{480, 320}, {1280, 720}, {1024, 768}};
    for (const auto& window : windows) {
        SCOPED_TRACE(std::to_string(window.width) + "x" + std::to_string(window.height));
        StartMenu(true, window.width, window.height);
        if (IsSkipped()) {
            return;
        }
        ToHomeSettled();
        City& city = GetMenu()->GetCity().GetCity();
        const Station* station = city.GetStationByTag("home.circle");
        ASSERT_NE(station, nullptr);
        const Vector2 middle = CityPixel(city, station->Position());
        const float radius =
            (CityPixel(city, station->Position() + Vector2(0.5f * Constants::STATION_SIZE, 0.0f)) - middle).Magnitude();
        EXPECT_GE(middle.x - radius, 0.0f);
        EXPECT_LE(middle.x + radius, static_cast<float>(window.width));
        EXPECT_GE(middle.y - radius, 0.0f);
        EXPECT_LE(middle.y + radius, static_cast<float>(window.height));
        for (int i = 0; i < LocaleDatabase::Instance().LocaleCount(); ++i) {
            const std::shared_ptr<const Locale> locale = LocaleDatabase::Instance().GetLocale(i);
            LocaleDatabase::Instance().SetCurrentLocaleId(locale->Id());
            Frames(1);
            const bool rightToLeft = locale->TextDirection() == TextDirection::RIGHT_TO_LEFT;
            for (const ColumnBox& box : FullColumn(*home, rightToLeft)) {
                const bool clear = middle.x + radius < box.left || middle.x - radius > box.right ||
                                   middle.y + radius < box.bottom || middle.y - radius > box.top;
                EXPECT_TRUE(clear) << locale->Id() << ": a button covers the station";
            }
        }
        TearDown();
    }
}

// Every shown button stands inside the window's top edge and clear above the publication lines, in every locale
// (long labels) and at each aspect: a column too tall for the room between them is drawn smaller.
TEST_F(HomeScreenTest, TheColumnStandsBetweenTheWindowsTopAndThePublicationLines) {
    const struct { int width, height; } windows[] = {{480, 320}, {1280, 720}, {1024, 768}};
    for (const auto& window : windows) {
        SCOPED_TRACE(std::to_string(window.width) + "x" + std::to_string(window.height));
        StartMenu(true, window.width, window.height);
        if (IsSkipped()) {
            return;
        }
        ToHomeSettled();
        Label* warning = home->IsbnWarning();
        ASSERT_NE(warning, nullptr);
        const Rect text = warning->textRect();
        FContainer& lines = *warning->container();
        const float linesTop =
            std::max(lines.LocalToScreen(warning->GetPosition() + Vector2(text.x, text.y)).y,
                     lines.LocalToScreen(warning->GetPosition() + Vector2(text.x, text.y + text.height)).y);
        for (int i = 0; i < LocaleDatabase::Instance().LocaleCount(); ++i) {
            const std::shared_ptr<const Locale> locale = LocaleDatabase::Instance().GetLocale(i);
            LocaleDatabase::Instance().SetCurrentLocaleId(locale->Id());
            Frames(1);
            int shown = 0;
            for (LabelButton* button : home->Buttons()) {
                if (!button->isVisible()) {
                    continue;
                }
                ++shown;
                const Rect& d = button->Dimensions();
                FContainer& panel = *button->container();
                const Vector2 a = panel.LocalToScreen(button->GetPosition() + Vector2(d.x, d.y));
                const Vector2 b = panel.LocalToScreen(button->GetPosition() + Vector2(d.x + d.width, d.y + d.height));
                EXPECT_GT(std::min(a.y, b.y), linesTop) << locale->Id() << ": a button runs into the publication lines";
                EXPECT_LE(std::max(a.y, b.y), static_cast<float>(window.height)) << locale->Id();
            }
            EXPECT_GE(shown, 4) << locale->Id();
        }
        LocaleDatabase::Instance().SetCurrentLocaleId("zh_CN");
        TearDown();
    }
}
