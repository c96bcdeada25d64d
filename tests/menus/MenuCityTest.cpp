// The front end's live city: its lines between the tagged stations, the carousel rows, the mode colours, its
// camera, the flights between screens, and the flights into and back from a game.

#include "menus/MenuCity.h"

#include "MenuCityTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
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
