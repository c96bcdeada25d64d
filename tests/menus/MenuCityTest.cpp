// The front end's live city: its lines between the tagged stations, the carousel rows, the mode colours, its
// camera, the flights between screens, and the flights into and back from a game.

#include "menus/MenuCity.h"

#include "MenuCityTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>

using MenuCityTest = MenuCityFixture;

TEST_F(MenuCityTest, BuildsThePhoneLinesBetweenItsTaggedStationsWithTrainsRunning) {
    LogCapture log;
    MenuCity& menu = Make();
    menu.Start();
    for (const RecordingLog::Line& line : log->Lines()) {
        EXPECT_FALSE(line.isWarning) << line.text;
    }
    City& city = menu.GetCity();
    ASSERT_EQ(city.LineCount(), 7);
    struct Expected {
        MenuLine role;
        const char* firstStation;
        int links;
        int trains;
    };
    const Expected expected[] = {
        {MenuLine::CITY, "home.north", 4, 2}, // three, and the one to the ghost past the buttons
        {MenuLine::SECOND_MODE, "flair.far-north", 3, 2},
        {MenuLine::THIRD_MODE, "options.farwest", 3, 1},
        {MenuLine::MODE, "mode.onscreen", 1, 0},
    };
    std::set<const Line*> named;
    for (const Expected& e : expected) {
        Line* line = menu.GetLine(e.role);
        ASSERT_NE(line, nullptr) << static_cast<int>(e.role);
        named.insert(line);
        EXPECT_EQ(line->Count(), e.links) << static_cast<int>(e.role);
        EXPECT_EQ(line->FirstLink()->Start().GetStation(), city.GetStationByTag(e.firstStation));
        EXPECT_EQ(line->TrainCount(), e.trains) << static_cast<int>(e.role);
    }
    EXPECT_EQ(menu.GetLine(MenuLine::UGCCITY), nullptr); // the phone has no custom-city line
    EXPECT_FLOAT_EQ(menu.GetLine(MenuLine::MODE)->TerminatorLengthScale(), 0.7f);

    // The links leave and arrive as laid out: the city line from home.north south-east into flair.circle's
    // north-west platform... (first link).
    const Link* first = menu.GetLine(MenuLine::CITY)->FirstLink();
    EXPECT_EQ(first->Start().Configuration(), LinkStopConfiguration(CardinalDirection::SOUTHEAST, 0));
    EXPECT_EQ(first->End().GetStation(), city.GetStationByTag("flair.circle"));
    EXPECT_EQ(first->End().Configuration(), LinkStopConfiguration(CardinalDirection::NORTH, -1));

    // Every train runs: after a few seconds of the city's own frames each has left where it started.
    std::vector<std::pair<const Train*, Vector2>> places;
    for (int i = 0; i < city.LineCount(); ++i) {
        for (int k = 0; k < city.GetLine(i)->TrainCount(); ++k) {
            places.emplace_back(city.GetLine(i)->GetTrain(k), city.GetLine(i)->GetTrain(k)->Position());
        }
    }
    for (int frame = 0; frame < 600; ++frame) {
        Frame(menu);
    }
    for (const auto& [train, place] : places) {
        EXPECT_GT(Vector2::Distance(train->Position(), place), 10.0f) << train->GetLine()->Index();
    }
}

TEST_F(MenuCityTest, PassengersArriveRideAndAreDelivered) {
    MenuCity& menu = Make();
    menu.Start();
    const City& city = menu.GetCity();
    for (int frame = 0; frame < 60 * 40; ++frame) {
        Frame(menu);
    }
    EXPECT_GT(city.PeepCount(), 0);
    EXPECT_GT(city.TripCount(), 0);
}

TEST_F(MenuCityTest, TheDesktopLayoutAddsTheCustomCityLineAndItsButtonRow) {
    MenuCity& menu = Make("menu-desktop");
    menu.Start();
    EXPECT_EQ(menu.GetCity().LineCount(), 8);
    Line* ugc = menu.GetLine(MenuLine::UGCCITY);
    ASSERT_NE(ugc, nullptr);
    EXPECT_EQ(ugc->FirstLink()->Start().GetStation(), menu.GetCity().GetStationByTag("flair.terminus"));
    EXPECT_EQ(ugc->Count(), 2); // to city.ugc, then past the buttons
    EXPECT_EQ(menu.GetUgcCityButtonLocations().size(), menu.GetCityButtonLocations().size());
    // Its second mode line runs on to flair.south.
    const Line* second = menu.GetLine(MenuLine::SECOND_MODE);
    EXPECT_EQ(second->GetItem(second->Count() - 1)->End().GetStation(), menu.GetCity().GetStationByTag("flair.south"));
}

namespace {

// Sets every built-in city's disabled flag for the scope of a test and puts the flags back.
class DisabledCities {
public:
    explicit DisabledCities(bool disabled) {
        for (CityDefinition* city : CityDatabase::Instance().PlayableCities()) {
            saved.emplace_back(city, city->IsDisabled());
            city->SetIsDisabled(disabled);
        }
    }
    ~DisabledCities() {
        for (auto [city, disabled] : saved) {
            city->SetIsDisabled(disabled);
        }
    }

private:
    std::vector<std::pair<CityDefinition*, bool>> saved;
};

} // namespace

TEST_F(MenuCityTest, ButtonRowsRunDiagonallyFromTheirFirstPointToAGhostStationPastTheLast) {
    const float s = MenuCity::CityButtonSpacing;
    EXPECT_FLOAT_EQ(s, 156.0f); // a mobile build
    BuiltIn("menu-phone");
    int enabled = 0;
    for (const CityDefinition* city : CityDatabase::Instance().PlayableCities()) {
        enabled += city->IsDisabled() ? 0 : 1;
    }
    ASSERT_GT(enabled, 1);
    struct Case {
        const char* cacheId;
        bool allDisabled;
        MenuLine line; // whose last link leads to the row's ghost
        const char* firstPoint;
        const std::vector<Vector2>& (MenuCity::*row)() const;
        int count;
    };
    const Case cases[] = {
        {"menu-phone", false, MenuLine::CITY, "firstCityButton", &MenuCity::GetCityButtonLocations, enabled},
        {"menu-phone", true, MenuLine::CITY, "firstCityButton", &MenuCity::GetCityButtonLocations, 1},
        {"menu-desktop", false, MenuLine::UGCCITY, "firstUgcCityButton", &MenuCity::GetUgcCityButtonLocations, enabled},
    };
    for (const Case& c : cases) {
        std::optional<DisabledCities> disabled;
        if (c.allDisabled) {
            disabled.emplace(true);
        }
        MenuCity& menu = Make(c.cacheId);
        menu.Start();
        const Vector2 first = *menu.GetCity().Definition().GetPoint(c.firstPoint);
        const std::vector<Vector2>& row = (menu.*c.row)();
        ASSERT_EQ(static_cast<int>(row.size()), c.count) << c.cacheId << " " << c.firstPoint;
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(row[static_cast<std::size_t>(i)], first + Vector2(s * i, -s * i)) << i;
        }
        const Line* line = menu.GetLine(c.line);
        const Link* last = line->GetItem(line->Count() - 1);
        const Station* ghost = last->End().GetStation();
        ASSERT_NE(ghost, nullptr);
        EXPECT_TRUE(ghost->IsGhost());
        EXPECT_EQ(ghost->Type(), StationType::CIRCLE);
        EXPECT_EQ(ghost->Position(), first + Vector2(s * c.count, -s * c.count)) << c.cacheId;
        EXPECT_EQ(last->Start().Configuration(), LinkStopConfiguration(CardinalDirection::SOUTHEAST, 0));
        EXPECT_EQ(last->End().Configuration(), LinkStopConfiguration(CardinalDirection::NORTHWEST, 0));
        menuCity.reset();
    }
    // The profile row always has room for ten.
    MenuCity& menu = Make();
    menu.Start();
    const Vector2 first = *menu.GetCity().Definition().GetPoint("firstProfileCityButton");
    ASSERT_EQ(menu.GetProfileCityButtonLocations().size(), 10u);
    EXPECT_EQ(menu.GetProfileCityButtonLocations()[9], first + Vector2(9 * s, -9 * s));
}

TEST_F(MenuCityTest, LinesTakeTheColoursOfTheProfilesGameMode) {
    struct Case {
        GameMode mode;
        int city, ugc, second, third;
    };
    const Case cases[] = {
        {GameMode::CLASSIC, 0, 5, 1, 2},
        {GameMode::ZEN, 1, 1, 0, 2},
        {GameMode::EXTREME, 2, 2, 0, 1},
        {GameMode::SANDBOX, 3, 3, 0, 1},
    };
    MenuCity& menu = Make("menu-desktop");
    menu.Start();
    for (const Case& c : cases) {
        menu.UpdateLineColors(c.mode, false);
        EXPECT_EQ(menu.GetLine(MenuLine::CITY)->ColorIndex(), c.city) << EnumName(c.mode);
        EXPECT_EQ(menu.GetLine(MenuLine::UGCCITY)->ColorIndex(), c.ugc) << EnumName(c.mode);
        EXPECT_EQ(menu.GetLine(MenuLine::SECOND_MODE)->ColorIndex(), c.second) << EnumName(c.mode);
        EXPECT_EQ(menu.GetLine(MenuLine::THIRD_MODE)->ColorIndex(), c.third) << EnumName(c.mode);
    }
    // The profile tells the city when the player picks another mode.
    Profile::Instance().SetGameMode(GameMode::ZEN);
    Profile::Instance().SetGameMode(GameMode::SANDBOX);
    EXPECT_EQ(menu.GetLine(MenuLine::CITY)->ColorIndex(), 3);
    EXPECT_EQ(menu.GetLine(MenuLine::SECOND_MODE)->ColorIndex(), 0);
    EXPECT_EQ(menu.GetLine(MenuLine::THIRD_MODE)->ColorIndex(), 1);
    // The profile-button line keeps the theme's second-to-last colour.
    int themed = 0;
    const int expected = menu.GetCity().Definition().GetTheme()->LineCount() - 2;
    for (int i = 0; i < menu.GetCity().LineCount(); ++i) {
        themed += menu.GetCity().GetLine(i)->ColorIndex() == expected ? 1 : 0;
    }
    EXPECT_GE(themed, 1);
}

TEST_F(MenuCityTest, CarouselScreensStandOnTheirHostStations) {
    MenuCity& menu = Make();
    const City& city = menu.GetCity();
    EXPECT_EQ(menu.GetHostStation(MenuOption::City), city.GetStationByTag("city.classic"));
    EXPECT_EQ(menu.GetHostStation(MenuOption::UgcCity), city.GetStationByTag("city.ugc"));
    EXPECT_EQ(menu.GetHostStation(MenuOption::SelectProfile), city.GetStationByTag("flair.north"));
    EXPECT_NE(menu.GetHostStation(MenuOption::City), nullptr);
    for (MenuOption other : {MenuOption::Home, MenuOption::Options, MenuOption::Loading, MenuOption::None}) {
        EXPECT_EQ(menu.GetHostStation(other), nullptr) << EnumName(other);
    }
}

TEST_F(MenuCityTest, TheCameraShowsItsPositionAtTheScreenCentreTurnedAndScaled) {
    scene = std::make_unique<Scene>();
    MenuCity& menu = Make();
    scene->CityStage().AddChild(&menu.GetGameLayer());
    menu.Start(); // the city now moves the whole stage
    ASSERT_TRUE(menu.GetCityLayer().IsTransformingStage());
    const Vector2 place(700.0f, -450.0f);
    menu.SetScale(0.8f);
    menu.SetRotation(30.0f);
    menu.SetPosition(place);
    CityLayer& layer = menu.GetCityLayer();
    const Vector2 centre = layer.LocalToGlobal(place);
    EXPECT_NEAR(centre.x, 0.0f, 1e-2f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-2f);
    // A step east in the city is 0.8 long on screen and turned 30 degrees clockwise.
    const Vector2 east = layer.LocalToGlobal(place + Vector2(100.0f, 0.0f)) - centre;
    EXPECT_NEAR(east.Magnitude(), 80.0f, 1e-2f);
    EXPECT_NEAR(std::atan2(east.y, east.x) * 57.29578f, -30.0f, 1e-2f);
    // The city hears its sounds by what is in view.
    EXPECT_NEAR(menu.GetCity().VisibleRect().Center().x, place.x, 1e-2f);
    EXPECT_NEAR(menu.GetCity().VisibleRect().Center().y, place.y, 1e-2f);
    // A position within the tolerance of the one set changes nothing.
    menu.SetPosition(place + Vector2(1e-6f, 0.0f));
    EXPECT_EQ(menu.Position(), place);
    menu.GetGameLayer().RemoveFromContainer();
}

TEST_F(MenuCityTest, AScreenFlightFliesTheStoredPathToTheNextScreensPlace) {
    MenuCity& menu = Make();
    menu.Start();
    menu.SetScale(1.0f);
    // A path the city does not have is no flight, and nothing moves.
    EXPECT_FALSE(menu.StartTransition("home-nowhere", false, {5.0f, 5.0f}, 10.0f, 2.0f));
    EXPECT_FALSE(menu.IsTransitioning());
    EXPECT_EQ(menu.Position(), Vector2(0.0f, 0.0f));

    ASSERT_TRUE(menu.StartTransition("home-options", false, {-850.0f, 60.0f}, -20.0f, 1.25f));
    const Transition* flight = menu.CurrentTransition();
    ASSERT_NE(flight, nullptr);
    EXPECT_EQ(flight->Curve().front().Start(), Vector2(0.0f, 0.0f));
    EXPECT_FALSE(flight->IsReversed());
    const float duration = flight->Duration();
    EXPECT_GT(duration, 0.5f);
    EXPECT_LE(duration, Transition::MaxDurationTime);
    EXPECT_EQ(TransitionSounds(), std::vector<float>{duration}); // the whoosh, as long as the flight
    int flown = 0;
    Vector2 halfway;
    while (menu.IsTransitioning() && flown < 600) {
        Frame(menu);
        if (++flown == static_cast<int>((duration / 2.0f + 0.25f) * 60.0f)) {
            halfway = menu.Position();
        }
    }
    EXPECT_FALSE(menu.IsTransitioning());
    EXPECT_EQ(menu.Position(), Vector2(-850.0f, 60.0f));
    EXPECT_FLOAT_EQ(menu.Rotation(), -20.0f);
    EXPECT_FLOAT_EQ(menu.Scale(), 1.25f);
    EXPECT_EQ(completions, 1);
    // On the way the camera was somewhere between.
    EXPECT_LT(halfway.x, -100.0f);
    EXPECT_GT(halfway.x, -800.0f);

    // Back the same path, reversed, from wherever the camera stands.
    ASSERT_TRUE(menu.StartTransition("home-options", true, {0.0f, 0.0f}, 0.0f, 1.0f));
    EXPECT_TRUE(menu.CurrentTransition()->IsReversed());
    EXPECT_EQ(menu.CurrentTransition()->Curve().front().Start(), Vector2(-850.0f, 60.0f));
    FlyOut(menu);
    EXPECT_EQ(menu.Position(), Vector2(0.0f, 0.0f));
    EXPECT_EQ(completions, 2);
}

namespace {

std::unique_ptr<TransitionDefinition> Path(std::initializer_list<Vector2> points, float duration = -1.0f) {
    auto path = std::make_shared<FPath>(false);
    for (Vector2 point : points) {
        path->AddPoint(point);
    }
    return std::make_unique<TransitionDefinition>(std::move(path), duration, 0.66f);
}

void ExpectPoints(const FPath& path, const std::vector<Vector2>& expected, const char* what) {
    ASSERT_EQ(path.Count(), static_cast<int>(expected.size())) << what;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(path.Points()[i].x, expected[i].x, 1e-3f) << what << " point " << i;
        EXPECT_NEAR(path.Points()[i].y, expected[i].y, 1e-3f) << what << " point " << i;
    }
}

} // namespace

TEST_F(MenuCityTest, AMenuPathAndAGamePathJoinIntoOneCurveTurnedToMeetAtTheJunction) {
    // The menu part goes right and then up; the game part straight down, so the game city turns half round.
    std::unique_ptr<CityDefinition> menuDefinition = SimTest::MakeDefinition();
    menuDefinition->MakeTransitions()["home-game"] = Path({{0, 0}, {100, 0}, {200, 0}, {200, 100}});
    menuDefinition->MakeTransitions()["city-game"] = Path({{0, 0}, {0, 50}, {0, 100}, {0, 200}});
    MenuCity menu(*this, hub, menuDefinition.get());
    menu.SetPosition({10.0f, 20.0f});
    std::unique_ptr<CityDefinition> gameDefinition = SimTest::MakeDefinition();
    City gameCity(*gameDefinition, nullptr, 0, false);
    FPath down(false);
    for (Vector2 p : {Vector2(0, 0), Vector2(0, -50), Vector2(0, -100), Vector2(0, -150)}) {
        down.AddPoint(p);
    }
    FPath east(false);
    for (Vector2 p : {Vector2(0, 0), Vector2(50, 0), Vector2(100, 0), Vector2(150, 0)}) {
        east.AddPoint(p);
    }
    gameCity.GetCityLayer().SetRootScale(1.0f);
    gameCity.GetCityLayer().SetPosition(-30.0f, 60.0f); // the game's camera stands at (30, -60)

    struct Case {
        const char* what;
        const char* menuPath;
        const FPath* gamePath;
        bool phone;
        bool fixup;
        std::vector<Vector2> expected;
        float rotation;
    };
    const std::vector<Vector2> menuPart = {{10, 20}, {110, 20}, {210, 20}, {210, 120}};
    auto with = [&](std::vector<Vector2> tail) {
        std::vector<Vector2> all = menuPart;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    const Case cases[] = {
        // The game part at 1.5 times the game's scale on a phone, 1.2 elsewhere, turned 180 degrees on.
        {"phone", "home-game", &down, true, false, with({{210, 195}, {210, 270}}), 180.0f},
        {"tablet", "home-game", &down, false, false, with({{210, 180}, {210, 240}}), 180.0f},
        // A game path going east turns a quarter counter-clockwise to go on up.
        {"quarter", "home-game", &east, true, false, with({{210, 195}, {210, 270}}), 90.0f},
        // Fixed up, its last two points move by what takes its end to where the game's camera stands.
        {"fixed up", "home-game", &down, true, true, with({{180, 30}, {180, 105}}), 180.0f},
        // The custom-city screen's flight falls back on the city screen's path (straight up).
        {"ugccity",
         "ugccity-game",
         &down,
         true,
         false,
         {{10, 20}, {10, 70}, {10, 120}, {10, 220}, {10, 295}, {10, 370}},
         180.0f},
    };
    for (const Case& c : cases) {
        SimTest::DeviceScope deviceClass(c.phone);
        MenuCity::TransitionPath joined = menu.GenerateGameTransitionPath(c.menuPath, c.gamePath, gameCity, c.fixup);
        ASSERT_TRUE(joined.Path) << c.what;
        EXPECT_NEAR(joined.CityRotation, c.rotation, 1e-3f) << c.what;
        ExpectPoints(*joined.Path, c.expected, c.what);
    }
    // No path of that id, or no game path: nothing.
    EXPECT_FALSE(menu.GenerateGameTransitionPath("options-game", &down, gameCity, true).Path);
    EXPECT_FALSE(menu.GenerateGameTransitionPath("home-game", nullptr, gameCity, true).Path);
    EXPECT_FLOAT_EQ(menu.GenerateGameTransitionPath("options-game", &down, gameCity, true).CityRotation, 0.0f);
    gameCity.Release();
    menu.Release();
}

TEST_F(MenuCityTest, FlyingIntoAGameTakesItOnTheJoinedPathAndHandsItOverAtTheEnd) {
    MenuCity& menu = Make();
    menu.Start();
    menu.SetScale(1.0f);
    menu.SetPosition({700.0f, -450.0f}); // the city screen

    // From a screen the menu city has no path from, the game starts at once: the caller keeps it.
    std::unique_ptr<Game> game = MakeGame("london");
    EXPECT_FALSE(menu.TransitionToGame(MenuOption::Options, game));
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(menu.IsTransitioning());

    Game* flown = game.get();
    const Theme* londonTheme = game->GetCity().Definition().GetTheme();
    ASSERT_TRUE(menu.TransitionToGame(MenuOption::City, game));
    EXPECT_EQ(game, nullptr);
    EXPECT_EQ(menu.TransitionGame(), flown);
    EXPECT_FALSE(menu.IsUpdatingGame());
    const Transition* flight = menu.CurrentTransition();
    ASSERT_NE(flight, nullptr);
    EXPECT_FLOAT_EQ(flight->Duration(), MenuCity::GameTransitionDuration);
    EXPECT_EQ(flight->Curve().front().Start(), Vector2(700.0f, -450.0f));
    EXPECT_EQ(TransitionSounds(), std::vector<float>{4.0f});
    EXPECT_EQ(shownThemes, std::vector<const Theme*>{londonTheme});
    // The game's city waits inside the menu city, at the flight's end, in its transition dress.
    CityLayer& gameLayer = flown->GetCity().GetCityLayer();
    EXPECT_EQ(gameLayer.container(), &menu.GetCityLayer().MenuLayer());
    EXPECT_EQ(gameLayer.GetPosition(), flight->CurveEnd());
    EXPECT_TRUE(flown->GetCity().IsInTransition());
    // London fades its background in over the flight.
    EXPECT_EQ(gameLayer.BackgroundLayer().alpha(), 0);

    for (int frame = 0; frame < 60 * 3; ++frame) {
        Frame(menu);
    }
    ASSERT_TRUE(menu.IsTransitioning());
    EXPECT_TRUE(handedOver.empty());
    FlyOut(menu);
    EXPECT_FALSE(menu.IsTransitioning());
    ASSERT_EQ(handedOver.size(), 1u);
    EXPECT_EQ(handedOver[0].get(), flown);
    EXPECT_EQ(menu.TransitionGame(), nullptr);
    EXPECT_EQ(completions, 0); // the application takes over, no screen comes in
    EXPECT_EQ(gameLayer.BackgroundLayer().alpha(), 255);
    // The camera stands where the game's city is and at the game's scale.
    EXPECT_EQ(menu.Position(), gameLayer.GetPosition());
    EXPECT_FLOAT_EQ(menu.Scale(), 1.0f);
}

TEST_F(MenuCityTest, TheTutorialFromTheLoadingScreenIsAShortFlightThatPlaysTheGameOnTheWay) {
    MenuCity& menu = Make();
    menu.Start();
    menu.SetScale(1.0f);
    menu.SetPosition({-520.0f, 0.0f}); // the loading screen
    std::unique_ptr<Game> game = MakeGame("tutorial", GameMode::CLASSIC, "tutorial");
    ASSERT_TRUE(game->HasScenario());
    Game* flown = game.get();
    ASSERT_TRUE(menu.TransitionToGame(MenuOption::Loading, game));
    EXPECT_TRUE(menu.IsUpdatingGame());
    EXPECT_FLOAT_EQ(menu.CurrentTransition()->Duration(), MenuCity::LoadingTransitionDuration);
    // The scale stays; the menu city's network steps aside and the tutorial's water is hidden.
    EXPECT_FLOAT_EQ(menu.CurrentTransition()->ScaleEnd(), 1.0f);
    CityLayer& layers = menu.GetCityLayer();
    for (FContainer* hidden : {&layers.TrainLayer(), &layers.LineLayer(), &layers.TerminatorLayer(),
                               &layers.StationLayer(), &layers.DynamicStationLayer()}) {
        EXPECT_FALSE(hidden->isVisible());
    }
    EXPECT_TRUE(layers.ObstacleLayer().isVisible());
    EXPECT_FALSE(flown->GetCity().AreObstaclesVisible());
    const float before = flown->TotalTime();
    for (int frame = 0; frame < 30; ++frame) {
        Frame(menu);
    }
    EXPECT_GT(flown->TotalTime(), before); // played on the way
    FlyOut(menu);
    ASSERT_EQ(handedOver.size(), 1u);
    EXPECT_EQ(handedOver[0].get(), flown);
    EXPECT_FALSE(menu.IsUpdatingGame());
}

TEST_F(MenuCityTest, FlyingBackFromAGameEndsOnTheLandingScreenAndLetsTheGameGo) {
    MenuCity& menu = Make();
    menu.Start();
    menu.SetScale(1.0f);
    menu.SetPosition({700.0f, -450.0f}); // the landing screen, already set
    std::unique_ptr<Game> game = MakeGame("london");
    game->SetIsOver(true);
    const Vector2 landing = menu.Position();
    ASSERT_TRUE(menu.StartTransition("city-game", game));
    EXPECT_EQ(game, nullptr);
    const Transition* flight = menu.CurrentTransition();
    EXPECT_TRUE(flight->IsReversed());
    EXPECT_EQ(flight->CurveEnd(), landing);
    // The flight starts where the game's city is put, inside the menu city.
    Game* left = menu.TransitionGame();
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->GetCity().GetCityLayer().GetPosition(), flight->Curve().front().Start());
    EXPECT_EQ(menu.Position(), landing); // until the first frame
    Frame(menu);
    EXPECT_EQ(menu.Position(), flight->Curve().front().Start()); // the delay holds it at the game
    FlyOut(menu);
    EXPECT_EQ(menu.Position(), landing);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(handedOver.empty());
    EXPECT_EQ(menu.TransitionGame(), nullptr);

    // A game without any path back lands at once: the caller keeps it.
    std::unique_ptr<CityDefinition> bare = SimTest::MakeDefinition();
    auto pathless = std::make_unique<Game>(GameMode::CLASSIC, nullptr, std::make_unique<City>(*bare, nullptr, 0, false),
                                           nullptr, false, hub);
    EXPECT_FALSE(menu.StartTransition("city-game", pathless));
    EXPECT_NE(pathless, nullptr);
    pathless->Release();
}

TEST_F(MenuCityTest, ALeftGamesFlightBackTakesTheGameCitysPathForTheScreenItWasOn) {
    struct Case {
        bool paused;
        const char* gamePath;
    };
    for (const Case& c : {Case{true, "menu-pause"}, Case{false, "menu-game"}}) {
        MenuCity& menu = Make();
        menu.Start();
        menu.SetScale(1.0f);
        menu.SetPosition({700.0f, -450.0f});
        std::unique_ptr<Game> game = MakeGame("london");
        if (c.paused) {
            game->SetScreen(GameScreen::Pause);
            ASSERT_EQ(game->Screen(), GameScreen::Pause);
        }
        game->SetIsOver(true);
        const FPath& stored = *game->GetCity().Definition().GetTransition(c.gamePath)->Path();
        const MenuCity::TransitionPath expected =
            menu.GenerateGameTransitionPath("city-game", &stored, game->GetCity(), true);
        ASSERT_TRUE(expected.Path);
        ASSERT_TRUE(menu.StartTransition("city-game", game));
        const Vector2 start = menu.Position() + (expected.Path->Points().back() - expected.Path->Points().front());
        EXPECT_NEAR(menu.CurrentTransition()->Curve().front().Start().x, start.x, 1e-2f) << c.gamePath;
        EXPECT_NEAR(menu.CurrentTransition()->Curve().front().Start().y, start.y, 1e-2f) << c.gamePath;
        menuCity.reset();
    }
}

TEST_F(MenuCityTest, AFrontEndReleasedByTheHandOverDoesNoMoreOfItsFrame) {
    MenuCity& menu = Make();
    menu.Start();
    menu.SetScale(1.0f);
    menu.SetPosition({700.0f, -450.0f});
    releaseOnHandOver = true;
    std::unique_ptr<Game> game = MakeGame("london");
    ASSERT_TRUE(menu.TransitionToGame(MenuOption::City, game));
    float clockBefore = 0.0f;
    while (menu.IsTransitioning()) {
        clockBefore = menu.GetCity().Clock().Time();
        Frame(menu);
    }
    ASSERT_EQ(handedOver.size(), 1u);
    EXPECT_TRUE(menu.IsReleased());
    // The frame that handed the game over stopped there: the released city did not run on.
    EXPECT_FLOAT_EQ(menu.GetCity().Clock().Time(), clockBefore);
    Frame(menu);
    EXPECT_FLOAT_EQ(menu.GetCity().Clock().Time(), clockBefore);
}
