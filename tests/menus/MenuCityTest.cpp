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
