// The changelog: its thank-you line and list of changes, the corner line that follows the platform's status,
// the blur behind it, the link buttons that show only with an https address, and Play (Return or Escape) home.

#include "menus/ChangelogScreen.h"
#include "ImageCompare.h"
#include "MenuWindowTest.h"
#include "SeededRandom.h"
#include "TextEntryTestSupport.h"
#include "engine/UrlOpener.h"
#include "framework/PostFx.h"
#include "menus/Menu.h"
#include "menus/MenuController.h"
#include "menus/MenuScreenFactory.h"
#include "platform/Platform.h"
#include "ui/Frame.h"
#include "ui/Label.h"
#include "ui/LabelButton.h"

#include <gtest/gtest.h>

namespace {

// Fills the changelog's slot for the scope: the menus made meanwhile build the screen.
struct ChangelogSlot {
    // Register hands back the factory it replaces, and this member keeps it so that the destructor
    // can restore it. The slot must be filled before a menu builds its screens, because a menu
    // made earlier has no changelog.
    MenuScreenFactory::Factory previous =
        MenuScreenFactory::Register(MenuOption::Changelog, [](Menu& menu, const MenuScreenPlace& place) {
            // One https address and one http address, with the remaining link left unset, so that
            // a single screen covers an accepted, a refused and a missing address.
            ChangelogScreen::Links links;
            links.support = "https://support.example.org/quelmir";
            links.community = "http://forum.example.org/";
            return std::make_unique<ChangelogScreen>(menu, place.position, links);
        });
    // The factory table is shared by the whole process. Without this, later tests would find a
    // changelog in a slot they expect to be empty.
    ~ChangelogSlot() { MenuScreenFactory::Register(MenuOption::Changelog, std::move(previous)); }
};

class ChangelogScreenTest : public KeyedMenuTest {
protected:
    void SetUp() override {
        KeyedMenuTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so this check keeps
        // the lines below from using a menu that may not exist.
        if (HasFatalFailure()) {
            return;
        }
        Profile::Instance().SetHasPlayedTutorial(true);
        menu->HandleResolutionChanged(1280, 720); // the screens again, the changelog among them
        menu->SetOption(MenuOption::Home, false, true);
        changelog = dynamic_cast<ChangelogScreen*>(menu->GetScreen(MenuOption::Changelog));
        // The cast gives null both for an empty slot and for a screen of another type, so the test
        // bodies can use the pointer unchecked.
        ASSERT_NE(changelog, nullptr);
    }

    ChangelogSlot slot;
    ChangelogScreen* changelog = nullptr;
};

} // namespace

TEST_F(HeadlessMenuTest, TheChangelogSlotStaysEmptyInThisEditionsMenu) {
    EXPECT_EQ(menu->GetScreen(MenuOption::Changelog), nullptr);
    EXPECT_NE(menu->GetScreen(MenuOption::Credits), nullptr);
}

TEST_F(ChangelogScreenTest, ShowsTheWelcomeAndEveryChangeOneALine) {
    EXPECT_EQ(changelog->WelcomeLabel()->GetText(), "Thanks for buying Quelmir! We hope you enjoy the game.");
    EXPECT_EQ(changelog->ChangesLabel()->GetText(),
              " \u2022 Added Singapore.\n \u2022 More explicit tutorial text.\n"
              " \u2022 The direction of trains is shown when the game is paused.");
    EXPECT_EQ(changelog->VersionLabel()->GetText(), "version: 0 (dev)");
}

TEST_F(ChangelogScreenTest, TheStatusLineFollowsThePlatformsStatus) {
    Platform& platform = Platform::Instance();
    // The platform is a singleton, so its status must be cleared however the test ends. A
    // destructor does that even on an early return.
    struct Restore {
        Platform& p;
        ~Restore() { p.SetStatusMessage(std::nullopt); }
    } restore{platform};
    EXPECT_EQ(changelog->PlatformStatusLabel()->GetText(), "platform: AndroidPlatform") << "no status yet";
    EXPECT_FALSE(changelog->PlatformStatus().has_value());

    platform.SetStatusMessage("Signed in");
    EXPECT_EQ(changelog->PlatformStatusLabel()->GetText(), "platform: Signed in");
    // A marker text makes a rewrite visible: if the repeated status were written again, the label
    // would read "platform: Signed in" instead of "untouched".
    changelog->PlatformStatusLabel()->SetText(LocalizedString(nullptr, "untouched"));
    platform.SetStatusMessage("Signed in");
    changelog->OnPlatformStatusChange(platform, std::string("Signed in"));
    EXPECT_EQ(changelog->PlatformStatusLabel()->GetText(), "untouched") << "the same status writes nothing";
}

TEST_F(ChangelogScreenTest, LinkButtonsShowOnlyWithAnHttpsAddressAndOpenIt) {
    EXPECT_TRUE(changelog->SupportButton()->isVisible());
    EXPECT_FALSE(changelog->CommunityButton()->isVisible()) << "http is refused";
    EXPECT_FALSE(changelog->StoreCommunityButton()->isVisible()) << "no address set";
    std::vector<std::string> opened;
    // The handler records addresses instead of opening them. It captures a local by reference, so
    // the previous handler has to go back before the test returns.
    UrlOpener::Handler previous = UrlOpener::SetHandler([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // The handlers are called directly, hidden buttons included, so the address check must hold in
    // the handlers too: three calls, one address opened.
    changelog->OnSupport();
    changelog->OnTWCCommunity();
    changelog->OnTrello();
    UrlOpener::SetHandler(std::move(previous));
    EXPECT_EQ(opened, std::vector<std::string>{"https://support.example.org/quelmir"});
}

TEST_F(ChangelogScreenTest, TheSceneBlursBehindItAtOnceWhenTransitionsAreSkipped) {
    PostFx* effects = main->GetPostFx();
    ASSERT_NE(effects, nullptr);
    if (!effects->Blur()) {
        GTEST_SKIP() << "no blur on this device";
    }
    // With transitions skipped, the blur has to reach its full strength in the single frame that
    // follows. A gradual fade would still be below 1.
    Profile::Instance().SetIsSkippingTransitions(true);
    menu->SetOption(MenuOption::Changelog);
    Frames(1);
    EXPECT_FLOAT_EQ(effects->Blur()->Strength(), 1.0f);
    Frame([](EngineInput& in) { in.KeyDown(KeyCode::Return); });
    EXPECT_EQ(menu->Option(), MenuOption::Home);
    // The option is already Home after the key's frame; one more frame lets the blur drop to 0.
    Frames(1);
    EXPECT_FLOAT_EQ(effects->Blur()->Strength(), 0.0f);
}

// ---- Walked with the keys through SDL, and drawn ----

namespace {

class ChangelogWindowTest : public MenuWindowTest {
protected:
    void SetUp() override {
        StartMenu(true);
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        GetMenu().HandleResolutionChanged(width, height);
    }

    ChangelogSlot slot;
    // As a member it is made before SetUp starts the menu, so the random draws are already fixed
    // when the screen compared with the stored picture is built.
    SeededRandom seeded{12345};
};

} // namespace

TEST_F(ChangelogWindowTest, ShowsItsEntriesAndEscapeOrReturnPlaysHome) {
    ASSERT_TRUE(FramesUntil([&] { return GetMenu().Option() == MenuOption::Home; }, 900));
    for (SDL_Keycode key : {SDLK_RETURN, SDLK_ESCAPE}) {
        GetMenu().SetOption(MenuOption::Changelog);
        Frames(10);
        ASSERT_EQ(GetMenu().Option(), MenuOption::Changelog);
        // The picture is taken on the first pass only, since both passes show the same screen and
        // differ just in the key that leaves it.
        if (key == SDLK_RETURN) {
            EXPECT_MATCHES_STORED_IMAGE(Capture(), "menu_changelog");
        }
        Key(key);
        Frames(2);
        EXPECT_EQ(GetMenu().Option(), MenuOption::Home) << SDL_GetKeyName(key);
    }
}
