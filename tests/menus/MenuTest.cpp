// The menu's rules for changing screens, its pan and its pulse queue, on the application started headless (the
// recording graphics device). The menu city records the flights it is asked for and starts those a test allows.

#include "menus/Menu.h"
#include "MenuTestSupport.h"
#include "TestSupport.h"
#include "app/Main.h"
#include "app/MainTestSupport.h"
#include "content/CityDatabase.h"
#include "engine/Engine.h"
#include "menus/IMenuCity.h"
#include "menus/LiveMenuCity.h"
#include "menus/MenuController.h"
#include "menus/MenuScreen.h"
#include "music/MenuPlayback.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/Clock.h"
#include "simulation/Game.h"
#include "ui/Frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// One request for a flight. `id` names the path between two screens; `reverse` says it is flown
// from the second screen in the name to the first, so Loading to Home is "home-loading" reversed.
struct Flight {
    std::string id;
    bool reverse;
};

// The live city, recording the screen-to-screen flights asked of it; it starts them while `flies` is set (and
// then a test ends them with Menu::HandleTransitionCompleted).
class RecordingMenuCity : public LiveMenuCity {
public:
    // The list and the switch are held by reference: a test can change `flies` after the menu is
    // built, and a city built later in the same test writes to the same list. Both must outlive
    // the city.
    RecordingMenuCity(Menu& menu, IMenuCityOwner& owner, std::vector<Flight>& sink, const bool& fly)
        : LiveMenuCity(menu, owner), flights(sink), flies(fly) {}
    // Records the request before answering, so a refused flight is counted too. The base class is
    // not called and the camera does not move; false makes the menu change screens at once.
    bool StartTransition(const std::string& id, bool reverse, Vector2, float, float) override {
        flights.push_back({id, reverse});
        return flies;
    }

private:
    std::vector<Flight>& flights;
    const bool& flies;
};

class MenuTest : public HeadlessMenuTest {
protected:
    // The factory has to be installed before the base SetUp, which starts the application and with
    // it builds the menu's city. Installed later, it would leave the first menu with a city that
    // records nothing.
    void SetUp() override {
        previousFactory = MenuCityFactory::Install([this](Menu& menuOf, IMenuCityOwner& owner) {
            return std::make_unique<RecordingMenuCity>(menuOf, owner, flights, flies);
        });
        HeadlessMenuTest::SetUp();
    }
    // The application goes first, while the list and switch its city refers to still exist. Then
    // the former factory returns, because the installed one captures this fixture and would be
    // left pointing at a dead object in the next test.
    void TearDown() override {
        HeadlessMenuTest::TearDown();
        MenuCityFactory::Install(std::move(previousFactory));
    }
    // Counts whole lines equal to `line`, from the application's start onwards, so what the start
    // itself logged is included.
    int CountLogged(const std::string& line) {
        int n = 0;
        for (const std::string& text : (*log)->Texts()) {
            n += text == line ? 1 : 0;
        }
        return n;
    }

    MenuCityFactory::Factory previousFactory;
    std::vector<Flight> flights;
    // False until a test sets it, so screen changes are immediate by default.
    bool flies = false;
};

} // namespace

TEST_F(MenuTest, TheFirstScreenIsShownAtOnceWithoutAFlight) {
    EXPECT_EQ(menu->Option(), MenuOption::Loading);
    EXPECT_TRUE(flights.empty());
    MenuScreen* loading = menu->CurrentScreen();
    ASSERT_NE(loading, nullptr);
    EXPECT_FALSE(loading->GetFrame().IsLocked());
    EXPECT_EQ(menu->GetCity().Position(), loading->Position());
    // The city's scale is the inverse of the screen's: a screen at 0.4 would need the city at 2.5
    // to fill the same view.
    EXPECT_FLOAT_EQ(menu->GetCity().Scale(), 1.0f / loading->Scale());
    EXPECT_EQ(loading->Option(), MenuOption::Loading);
}

// Both directions between two screens share one id, and only `reverse` tells them apart: Home to
// Options and back ask for "home-options" with false, then true.
TEST_F(MenuTest, ScreenChangesAskForThePathOfBothOptionsLowerFirst) {
    flies = true;
    menu->SetOption(MenuOption::Home);
    // Plays the camera's arrival by hand, since the recording city never finishes a flight itself.
    menu->HandleTransitionCompleted();
    menu->SetOption(MenuOption::Options);
    MenuScreen* options = menu->CurrentScreen();
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->GetFrame().IsLocked()) << "locked while the camera flies";
    menu->HandleTransitionCompleted();
    EXPECT_FALSE(options->GetFrame().IsLocked());
    EXPECT_FALSE(menu->HomeScreen()->IsVisible());
    menu->SetOption(MenuOption::Home);
    ASSERT_EQ(flights.size(), 3u);
    EXPECT_EQ(flights[0].id, "home-loading");
    EXPECT_TRUE(flights[0].reverse);
    EXPECT_EQ(flights[1].id, "home-options");
    EXPECT_FALSE(flights[1].reverse);
    EXPECT_EQ(flights[2].id, "home-options");
    EXPECT_TRUE(flights[2].reverse);
}

TEST_F(MenuTest, SettingTheCurrentOptionAgainDoesNothing) {
    // The line logged by the start is the only one expected. A repeated SetOption that did any
    // work would log a second one or ask for a flight.
    const int before = CountLogged("Menu: Setting option to Loading.");
    EXPECT_EQ(before, 1);
    menu->SetOption(MenuOption::Loading);
    EXPECT_EQ(CountLogged("Menu: Setting option to Loading."), 1);
    EXPECT_TRUE(flights.empty());
}

TEST_F(MenuTest, WithoutAPathOrWithTransitionsSkippedTheChangeIsImmediate) {
    struct Case {
        bool skip;
        bool pathExists;
    };
    // In the first case the path is asked for and refused, giving one request. In the second a
    // flight would be granted, so no request at all shows that the skip is decided before the city
    // is asked.
    for (Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.skip ? "skipping transitions" : "no path");
        flights.clear();
        Profile::Instance().SetIsSkippingTransitions(c.skip);
        flies = c.pathExists;
        menu->SetOption(MenuOption::Options);
        MenuScreen* options = menu->CurrentScreen();
        ASSERT_NE(options, nullptr);
        EXPECT_FALSE(options->GetFrame().IsLocked());
        EXPECT_EQ(menu->GetCity().Position(), options->Position());
        // Counted before the return to Home, which may ask for a flight of its own; the list is
        // cleared at the top of each round for the same reason.
        EXPECT_EQ(flights.size(), c.skip ? 0u : 1u);
        menu->SetOption(MenuOption::Home);
        EXPECT_FALSE(menu->HomeScreen()->GetFrame().IsLocked());
        EXPECT_FALSE(options->IsVisible());
    }
    // The profile is shared by the whole process, so the choice is put back.
    Profile::Instance().SetIsSkippingTransitions(false);
}

TEST_F(MenuTest, ThePanStopsExactlyOnItsTarget) {
    const Vector2 start = menu->GetCity().Position();
    menu->SetLocalPosition(start, true);
    RunMainFrame(*main);
    EXPECT_FALSE(menu->IsTweening()) << "a target where the city stands ends the pan at once";

    // The target differs from the start in x alone, so watching x is enough to catch a step back
    // or an overshoot.
    const Vector2 target = start + Vector2(300.0f, 0.0f);
    menu->SetLocalPosition(target, true);
    float lastX = start.x;
    // The limit of 600 frames turns a pan that never ends into a failed check below instead of a
    // hang.
    for (int i = 0; i < 600 && menu->IsTweening(); ++i) {
        RunMainFrame(*main);
        const float x = menu->GetCity().Position().x;
        EXPECT_GE(x, lastX) << "never back";
        EXPECT_LE(x, target.x) << "never past the target";
        lastX = x;
    }
    EXPECT_FALSE(menu->IsTweening());
    // Compared exactly, not nearly: the last step must land on the target itself, and the screen's
    // own position must agree with the city's.
    EXPECT_EQ(menu->GetCity().Position(), target);
    EXPECT_EQ(menu->CurrentScreen()->LocalPosition(), target);
}

TEST_F(MenuTest, PulsesDueInOneFrameRunTheCityOnceForTheLaterHour) {
    City& city = menu->GetCity().GetCity();
    menu->Sync().State = AudioSyncState::Synced;
    const int hour = menu->NextPulseHour();
    const int pulsesBefore = city.PulseCount();
    // Two pulses already due.
    menu->OnPulse(-2.0, 0, 3);
    menu->OnPulse(-1.0, 0, 4);
    RunMainFrame(*main);
    EXPECT_TRUE(menu->PulseTimes().empty());
    // The count wraps at 4, so from 3 one run gives 0. Running the city for both pulses would show
    // as two steps.
    EXPECT_EQ(city.PulseCount(), (pulsesBefore + 1) % 4);
    // The hour moves on by two although the city ran once: the pulse that was merged still counts.
    EXPECT_EQ(menu->NextPulseHour(), hour + 2);

    // Before the clock is synchronised pulses run the city but the hour stays.
    menu->Sync().State = AudioSyncState::WaitForFirstPulse;
    menu->OnPulse(-1.0, 0, 1);
    RunMainFrame(*main);
    // Still the value reached above; the third pulse has not moved it.
    EXPECT_EQ(menu->NextPulseHour(), hour + 2);
}

TEST_F(MenuTest, AResolutionChangeRebuildsTheFrontEndOnTheOptionsScreen) {
    main->HandleResolutionChanged(1024, 768);
    // Fetched from the controller again, because the rebuild replaces the front end and the
    // fixture's `menu` pointer belongs to the old one.
    Menu* rebuilt = dynamic_cast<MenuController*>(main->Controller())->GetMenu();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->Option(), MenuOption::Options);
    EXPECT_FALSE(rebuilt->CurrentScreen()->GetFrame().IsLocked());
}

TEST_F(MenuTest, LocalPositionsTurnAndScaleTheOffsetWithTheScreen) {
    MenuScreen* options = menu->GetScreen(MenuOption::Options);
    ASSERT_NE(options, nullptr);
    options->SetRotation(45.0f);
    options->SetScale(0.4f);
    const Vector2 p(100.0f, 200.0f);
    // The offset (0, -250) scaled by 0.4 is (0, -100), and turned by 45 degrees it is (-70.71,
    // -70.71). Added to (100, 200) that gives about (29.29, 129.29).
    const Vector2 q = options->GetLocalPosition(p, Vector2(0.0f, -250.0f));
    EXPECT_NEAR(q.x, p.x - 70.71f, 0.01f);
    EXPECT_NEAR(q.y, p.y - 70.71f, 0.01f);
    EXPECT_EQ(options->GetLocalPosition(nullptr, Vector2()), Vector2()) << "no station: the origin";
}

TEST_F(MenuTest, LeavingAGameFliesBackToTheMenuAndLetsTheGameGo) {
    const CityDefinition* london = CityDatabase::Instance().Item("london");
    ASSERT_NE(london, nullptr);
    main->StartGame(GameMode::CLASSIC, nullptr, *london);
    ASSERT_TRUE(main->IsInGame());
    Game* game = main->CurrentGame();
    ASSERT_NE(game, nullptr);
    RunMainFrame(*main);
    game->OnExitToMenu();
    // A frame runs before the checks so that the exit can be carried out. `game` must not be used
    // from here on.
    RunMainFrame(*main);
    ASSERT_FALSE(main->IsInGame());
    EXPECT_EQ(main->CurrentGame(), nullptr) << "the game went to the menu";
    Menu* landed = dynamic_cast<MenuController*>(main->Controller())->GetMenu();
    ASSERT_NE(landed, nullptr);
    // The player lands on the city screen, where new games start, locked while the camera flies back.
    EXPECT_EQ(landed->Option(), MenuOption::City);
    MenuScreen* cities = landed->GetScreen(MenuOption::City);
    ASSERT_NE(cities, nullptr);
    // The flight back, when the game's camera allows one (a missing path lands at once).
    if (landed->GetCity().IsTransitioning()) {
        EXPECT_TRUE(cities->GetFrame().IsLocked());
    }
    // Runs the flight to its end, at most 600 frames. If none began, the loop is passed over and
    // the same final state is expected.
    for (int i = 0; i < 600 && landed->GetCity().IsTransitioning(); ++i) {
        RunMainFrame(*main);
    }
    EXPECT_FALSE(landed->GetCity().IsTransitioning());
    EXPECT_FALSE(cities->GetFrame().IsLocked());
    EXPECT_TRUE(cities->IsVisible());
}

TEST_F(MenuTest, TheMenusLineMusicFollowsItsScreensOverTheCity) {
    // The recording city derives from the live one, so the cast holds; a city of another kind
    // would throw here and fail the test.
    auto& live = dynamic_cast<LiveMenuCity&>(menu->GetCity()).Live();
    MenuScreen* loading = menu->CurrentScreen();
    ASSERT_NE(loading, nullptr);
    const auto place = live.LocateScreen("Loading");
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->position, loading->Position());
    EXPECT_FLOAT_EQ(place->rotation, loading->Rotation());
    EXPECT_FLOAT_EQ(place->scale, loading->Scale());
    EXPECT_FALSE(live.LocateScreen("Nowhere").has_value());
    EXPECT_FALSE(live.LocateScreen("None").has_value());
    EXPECT_FALSE(live.LocateScreen("Changelog").has_value()); // a slot this edition leaves empty

    // The music started with the menu city finds the screens through it: a line by the screen in view sounds in
    // the middle, one by a point far to its right sounds on the right.
    MenuScreenPan here("Loading", {0.0f, 0.0f}, -1.0f, -1.0f);
    here.Update(&live, &live.GetCity());
    EXPECT_NEAR(here.Pan().GetGainForChannel(0), 0.5f, 0.02f);
    EXPECT_NEAR(here.Pan().GetGainForChannel(1), 0.5f, 0.02f);
    MenuScreenPan right("Loading", {5000.0f, 0.0f}, -1.0f, -1.0f);
    right.Update(&live, &live.GetCity());
    EXPECT_NEAR(right.Pan().GetGainForChannel(0), 0.0f, 1e-4f);
    EXPECT_GT(right.Pan().GetGainForChannel(1), 0.0f);
}
