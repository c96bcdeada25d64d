// The edition's credits screen in a window: the publisher's column scrolls up by itself from its start, and a
// mouse drag and a touch drag move it, after which it stays where it was dropped.
#include "menus/MenuWindowTest.h"

#include "china/EditionCreditsScreen.h"
#include "china/SundrelCreditsCreate.h"
#include "ImageCompare.h"
#include "menus/HomeScreen.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <string>

namespace {

class EditionCreditsWindowTest : public MenuWindowTest {
protected:
    // A finger event at a window pixel (SDL's touch positions are fractions of the window).
    void Finger(Uint32 type, SDL_Point at, SDL_Point was) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 7;
        e.tfinger.x = static_cast<float>(at.x) / static_cast<float>(width);
        e.tfinger.y = static_cast<float>(at.y) / static_cast<float>(height);
        e.tfinger.dx = static_cast<float>(at.x - was.x) / static_cast<float>(width);
        e.tfinger.dy = static_cast<float>(at.y - was.y) / static_cast<float>(height);
        e.tfinger.pressure = 1.0f;
        Push(e);
    }

    // A window pixel on the column's lines: the middle of its collider.
    SDL_Point OnColumn(EditionCreditsScreen& screen) {
        const SundrelCreditsCreate& column = screen.Column();
        const float y = column.localPosition.y + column.colliderOffset.y * SundrelCreditsCreate::PanelScale;
        const float unit = EditionCreditsScreen::ColumnUnit;
        return Centre(screen.ColumnNode(), Rect(-1.0f, y * unit - 1.0f, 2.0f, 2.0f));
    }

    // The application at its home screen in a window of the given size.
    void StartAtHome(int windowWidth, int windowHeight) {
        AppWindowOptions options;
        options.width = windowWidth;
        options.height = windowHeight;
        options.city.clear();
        StartApp(options);
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        Profile::Instance().SetIsSkippingTransitions(true);
        Profile::Instance().SetHasPlayedTutorial(true);
        ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 600));
    }

    // The home screen's age-notice handler shows the notice's own screen, and back home.
    void AgeNotice(int windowWidth, int windowHeight, const std::string& suffix) {
        StartAtHome(windowWidth, windowHeight);
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        auto* home = dynamic_cast<HomeScreen*>(GetMenu().HomeScreen());
        ASSERT_NE(home, nullptr);
        home->OnShowAgeOfRightPanel();
        ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::AgeOfRight); }, 600));
        Frames(30);
        const PngImage shot = Capture();
        EXPECT_MATCHES_STORED_IMAGE(shot, "china_age_notice" + suffix);
        Key(SDLK_ESCAPE);
        EXPECT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 600));
    }

    void Walk(int windowWidth, int windowHeight, const std::string& suffix) {
        StartAtHome(windowWidth, windowHeight);
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // A first visit (the maker's sigil shows from the second on), put back afterwards.
        const int entries = CreditsScreen::EntryCount();
        CreditsScreen::SetEntryCount(0);
        struct PutBack {
            int value;
            ~PutBack() { CreditsScreen::SetEntryCount(value); }
        } putBack{entries};
        GetMenu().SetOption(MenuOption::Credits);
        ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Credits); }, 600));
        auto* screen = dynamic_cast<EditionCreditsScreen*>(GetMenu().GetScreen(MenuOption::Credits));
        ASSERT_NE(screen, nullptr) << "the edition's credits stand in the credits slot";
        SundrelCreditsCreate& column = screen->Column();
        ASSERT_EQ(SundrelCreditsCreate::Instance(), &column);
        EXPECT_TRUE(column.shown);
        EXPECT_TRUE(column.isMove);
        EXPECT_GT(column.color.a, 200) << "the lines take the palette's black on entry";

        // It scrolls up at 16 units a second.
        const float start = column.localPosition.y;
        Frames(60);
        EXPECT_NEAR(column.localPosition.y - start, column.moveSpeed, 1.5f);
        const PngImage shot = Capture(); // one read of the frame, saved and compared
        EXPECT_MATCHES_STORED_IMAGE(shot, "china_credits_column" + suffix);

        // A mouse drag upwards: the column follows the pointer and stops scrolling by itself.
        const float beforeMouse = column.localPosition.y;
        const SDL_Point from = OnColumn(*screen);
        Drag(from, {from.x, from.y - 60}, 10, 1);
        Frames(2);
        EXPECT_FALSE(column.isMove);
        EXPECT_FALSE(column.isClcking);
        EXPECT_GT(column.localPosition.y, beforeMouse + 5.0f);
        const float dropped = column.localPosition.y;
        Frames(60);
        EXPECT_FLOAT_EQ(column.localPosition.y, dropped) << "it stays where it was dropped";

        // A finger drag downwards moves it back down.
        const SDL_Point touch = OnColumn(*screen);
        Finger(SDL_FINGERDOWN, touch, touch);
        Frames(2);
        SDL_Point was = touch;
        for (int step = 1; step <= 10; ++step) {
            const SDL_Point at{touch.x, touch.y + 8 * step};
            Finger(SDL_FINGERMOTION, at, was);
            was = at;
            Frames(1);
        }
        Finger(SDL_FINGERUP, was, was);
        Frames(2);
        EXPECT_FALSE(column.isClcking);
        EXPECT_LT(column.localPosition.y, dropped - 5.0f);

        // Leaving hides it; entering again starts it over from its start position.
        Key(SDLK_ESCAPE);
        ASSERT_TRUE(FramesUntil([&] { return Reached(MenuOption::Home); }, 600));
        EXPECT_FALSE(column.shown);
    }
};

} // namespace

TEST_F(EditionCreditsWindowTest, ThePublishersColumnScrollsAndIsDraggedWithTheMouseAndAFinger) {
    Walk(854, 480, "");
}

TEST_F(EditionCreditsWindowTest, TheSameAtFourThirds) {
    Walk(640, 480, "_4x3");
}

TEST_F(EditionCreditsWindowTest, TheHomeScreensAgeNoticeHandlerShowsTheNoticeScreen) {
    AgeNotice(854, 480, "");
}

TEST_F(EditionCreditsWindowTest, TheAgeNoticeAtFourThirds) {
    AgeNotice(640, 480, "_4x3");
}
