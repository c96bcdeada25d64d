// The developer overlays of a running London game in the real host (the shared window fixture), driven by SDL
// events: what each mode draws, that switching to another mode takes the first one's markers away, the graph's
// curve, the mode keys, the audio and achievement overlays, the taps that pick a passenger (route mode), a
// station (Shift held) and a train (any car), and pictures of the overlays compared with the stored ones.

#include "app/devviews/DevViews.h"
#include "ImageCompare.h"
#include "SeededRandom.h"
#include "TestSupport.h"
#include "WindowTestHost.h"
#include "app/Main.h"
#include "app/devviews/DevAchievementsView.h"
#include "app/devviews/DevAudioView.h"
#include "app/devviews/DevLineView.h"
#include "app/devviews/DevPathfindView.h"
#include "app/devviews/DevStationView.h"
#include "app/devviews/DevTrainView.h"
#include "app/devviews/DevViewGraph.h"
#include "base/Constants.h"
#include "content/AchievementDatabase.h"
#include "cityview/CityLayer.h"
#include "cityview/DebugView.h"
#include "engine/Engine.h"
#include "music/AudioEvent.h"
#include "music/MusicPlaybacks.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Peep.h"
#include "simulation/PeepBatchSprite.h"
#include "simulation/Station.h"
#include "simulation/StationAppearance.h"
#include "simulation/network/Line.h"
#include "simulation/network/Railcar.h"
#include "simulation/network/Train.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Drives the developer overlays through the window as a player would: positions in the city are
// turned into window points, and clicks, drags and keys are pushed as SDL events and then given
// frames to take effect. `SetUp` starts a small window without the audio clock, and a derived
// fixture overrides it to start another kind. The tests then compare the views' own state, the
// marker counts and the log with what the input should have caused.
class DevViewsTest : public AppWindowTest {
protected:
    void SetUp() override { Start(480, 320, false); }
    // `music`: the audio clock runs, so the music's pulses come and the line melodies play.
    void Start(int windowWidth, int windowHeight, bool music) {
        AppWindowOptions options;
        options.width = windowWidth;
        options.height = windowHeight;
        options.runAudioClock = music;
        StartApp(options);
    }
    // Overlay markers and city markers are counted apart: the hint lines and text values are in
    // this view, while the route mode's station markers do not add to its count. A test that a
    // mode has cleaned up therefore looks at both views.
    DebugView& OverlayView() { return *DevViews::Instance().OverlayView(); }
    DebugView& CityView() { return game->GetCity().GetDebugView(); }
    // Long enough after a tap that the next tap on the same object is a tap of its own, not a double tap.
    void PastDoubleTap() { Seconds(Game::DoubleTapDelay + 0.1f); }
    void ShiftClick(SDL_Point at) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = SDLK_LSHIFT;
        e.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
        Push(e);
        // Shift gets a frame of its own before the click, so the game knows it is held when the
        // click arrives. The release gets one too, so that Shift does not carry over into the next
        // input.
        Frames(1);
        Click(at);
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        Push(e);
        Frames(1);
    }
    // A line from the first station to the second, drawn with the mouse.
    Line* DrawLine() {
        City& city = game->GetCity();
        const int before = city.LineCount();
        Drag(Window(city.GetStation(0)->Position()), Window(city.GetStation(1)->Position()));
        return city.LineCount() == before + 1 ? city.GetLine(before) : nullptr;
    }

    // The fixed seed makes the random choices repeat from run to run, which the stored pictures
    // need. As a member it is in place before `SetUp` starts the app.
    SeededRandom seeded{12345};
};

// The text overlays in a window large enough for their half-size text to be read in the pictures.
class DevTextViewsTest : public DevViewsTest {
protected:
    // Replaces the base fixture's `SetUp` without calling it, so the app is started once, with the
    // audio clock running for the melody test.
    void SetUp() override { Start(960, 640, true); }
};

} // namespace

TEST_F(DevViewsTest, TheStationModeShowsEveryStationsServiceItsMenuAndItsGraph) {
    ASSERT_EQ(DeveloperViews::Installed(), &DevViews::Instance());
    ASSERT_TRUE(WaitForStations(3));
    Frames(60); // they have scaled in
    const int stations = game->GetCity().StationCount();
    ASSERT_GT(stations, 0);
    game->Developer().SetIsDebuggingStationService(true);
    EXPECT_TRUE((*log)->Contains("DevStationView.StartDebugging"));
    DevStationView& view = DevStationView::Instance();
    EXPECT_EQ(static_cast<int>(view.StationMarkers().size()), stations);
    EXPECT_EQ(OverlayView().MarkerCount(), 3 + stations) << "three hint lines and a value a station";
    EXPECT_NE(view.Graph().container(), nullptr);
    // The markers exist as soon as the mode is set, but the picture needs a frame to be drawn with
    // them.
    Frames(1);
    const PngImage drawn = Capture();
    EXPECT_MATCHES_STORED_IMAGE(drawn, "dev_station_service");

    // Leaving it for the route mode takes every station marker and the graph away first.
    game->Developer().SetIsDebuggingPathfind(true);
    EXPECT_TRUE((*log)->Contains("DevStationView.StopDebugging"));
    EXPECT_EQ(view.Graph().container(), nullptr);
    EXPECT_TRUE(view.StationMarkers().empty());
    EXPECT_EQ(OverlayView().MarkerCount(), 3) << "only the route mode's hint lines";
    // The route mode has a marker for each station as well, yet the overlay's count above stayed
    // at its three hint lines, so these are held elsewhere.
    EXPECT_EQ(static_cast<int>(DevPathfindView::Instance().StationMarkers().size()), stations);
    // Unpausing leaves the route mode; its markers go with it.
    game->SetIsPaused(true);
    game->SetIsPaused(false);
    EXPECT_FALSE(game->Developer().IsDebuggingPathfind());
    EXPECT_EQ(OverlayView().MarkerCount(), 0);
    EXPECT_EQ(CityView().MarkerCount(), 0);
}

TEST_F(DevViewsTest, TheLineModeStepsThroughTheCitysLines) {
    game->Developer().SetIsDebuggingLines(true);
    DevLineView& view = DevLineView::Instance();
    view.Update(+1);
    EXPECT_EQ(view.GetLine(), game->GetCity().LineCount() > 0 ? game->GetCity().GetLine(0) : nullptr);
    EXPECT_TRUE((*log)->Contains(game->GetCity().LineCount() > 0 ? "DevLineView: Switching line to 0."
                                                                 : "DevLineView.StartDebugging"));
    // Leaving the mode drops the chosen line, and the switch to null is logged even when none was
    // chosen.
    game->Developer().SetIsDebuggingLines(false);
    EXPECT_EQ(view.GetLine(), nullptr);
    EXPECT_TRUE((*log)->Contains("DevLineView: Switching line to null."));
    EXPECT_EQ(OverlayView().MarkerCount(), 0);
}

TEST_F(DevViewsTest, AGraphSpreadsItsValuesFromTheLeftAndDrawsEqualValuesFlat) {
    DevViewGraph graph(-1, 100.0f, 100.0f);
    graph.SetData({1.0f}, 100, -1.0f, -1.0f);
    EXPECT_FALSE(graph.HasCurve()) << "one value is no curve";
    // The box is 100 by 100 around the origin, so its edges lie at -50 and 50. With -1 for both
    // bounds the range comes from the values: 0 sits on the bottom edge and 10 on the top. The
    // horizontal step depends on the 100 points allowed and not on the three given: 100 / 99 is
    // about 1.01, which puts the third point near -47.98.
    graph.SetData({0.0f, 5.0f, 10.0f}, 100, -1.0f, -1.0f);
    ASSERT_TRUE(graph.HasCurve());
    ASSERT_EQ(graph.CurvePoints().size(), 3u);
    EXPECT_FLOAT_EQ(graph.CurvePoints()[0].x, -50.0f);
    EXPECT_NEAR(graph.CurvePoints()[2].x, -50.0f + 2.0f * 100.0f / 99.0f, 1e-4f);
    EXPECT_FLOAT_EQ(graph.CurvePoints()[0].y, -50.0f);
    EXPECT_FLOAT_EQ(graph.CurvePoints()[2].y, 50.0f);
    // Equal values leave a range of zero, which has nothing to scale by; the curve then runs along
    // the middle of the box, at 0. Four values with room for three also show the cut.
    graph.SetData({3.0f, 3.0f, 3.0f, 3.0f}, 3, -1.0f, -1.0f);
    ASSERT_EQ(graph.CurvePoints().size(), 3u) << "only the last maxPoints values";
    for (const Vector2& p : graph.CurvePoints()) {
        EXPECT_FLOAT_EQ(p.y, 0.0f);
    }
    // Values past the bounds given stay in the box.
    graph.SetData({-10.0f, 20.0f}, 2, 0.0f, 10.0f);
    EXPECT_FLOAT_EQ(graph.CurvePoints()[0].y, -50.0f);
    EXPECT_FLOAT_EQ(graph.CurvePoints()[1].y, 50.0f);
    graph.Clear();
    EXPECT_FALSE(graph.HasCurve());
}

TEST_F(DevViewsTest, TheModeKeysSwitchTheirModesOnAndOffOneAtATime) {
    DeveloperModes& modes = game->Developer();
    const struct {
        SDL_Keycode key;
        DeveloperMode mode;
    } keys[] = {{SDLK_n, DeveloperMode::Audio},          {SDLK_d, DeveloperMode::Pathfind},
                {SDLK_y, DeveloperMode::Lines},          {SDLK_o, DeveloperMode::StationService},
                {SDLK_e, DeveloperMode::Achievements},   {SDLK_t, DeveloperMode::Trains}};
    for (const auto& k : keys) {
        // Each key after the first is pressed while the previous mode is still on, so a single
        // press has to turn that one off and its own on. The inner loop checks this against the
        // whole table.
        Key(k.key);
        EXPECT_TRUE(modes.IsOn(k.mode)) << EnumName(k.mode);
        for (const auto& other : keys) {
            EXPECT_EQ(modes.IsOn(other.mode), other.mode == k.mode) << EnumName(k.mode) << " " << EnumName(other.mode);
        }
    }
    // The train key is the last in the table, so its mode is the one still on.
    Key(SDLK_t);
    EXPECT_FALSE(modes.IsDebuggingTrains()) << "a second press leaves the mode";
    EXPECT_EQ(OverlayView().MarkerCount(), 0);
}

TEST_F(DevTextViewsTest, TheAudioModeListsEachLinesMelodyWithItsLastNote) {
    ASSERT_TRUE(WaitForStations(2));
    Line* line = DrawLine();
    ASSERT_NE(line, nullptr);
    Key(SDLK_n);
    ASSERT_TRUE(game->Developer().IsDebuggingAudio());
    EXPECT_TRUE((*log)->Contains("DevAudioView.StartDebugging"));
    DevAudioView& view = DevAudioView::Instance();
    ASSERT_NE(view.GetLineLoop(line->Index()), nullptr) << "the line's melody registered as it started listening";
    // The reference is used only while the mode is on; leaving it makes the view forget its loops,
    // so nothing below the last key press may touch `loop`.
    const LineLoop& loop = *view.GetLineLoop(line->Index());
    // The melody plays once its line's change has been heard on a pulse and a step of its rhythm comes.
    ASSERT_TRUE(FramesUntil([&] { return !loop.LastSample().empty(); }, 60 * 30));
    // One more frame lets the view write the new note into its text.
    Frames(1);
    ASSERT_EQ(view.LineLoopTexts().size(), view.LineLoopMarkers().size());
    ASSERT_FALSE(view.LineLoopTexts().empty());
    int number = 0;
    for (int i = 0; i < line->Index(); ++i) {
        number += view.GetLineLoop(i) ? 1 : 0;
    }
    const std::string& text = view.LineLoopTexts().at(static_cast<std::size_t>(number));
    const AudioEvent* e = loop.LastEvent();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(text, Veldra::FormatV("line {0}: {1} at {2:N2}s, ({3} on {4}, id {5})", number, loop.LastSample(),
                                    loop.LastSampleTime(), EnumName(e->LineChangeType()), line->Index(), e->Id()));
    EXPECT_NE(text.find("LineLoop_"), std::string::npos);
    // Two hint lines, and one marker for each loop's text.
    EXPECT_EQ(OverlayView().MarkerCount(), 2 + static_cast<int>(view.LineLoopMarkers().size()));
    EXPECT_MATCHES_STORED_IMAGE(Capture(), "dev_audio");

    // The pause screen (Escape) pauses the melody, which its line tells.
    Key(SDLK_ESCAPE);
    // The pause takes some frames to reach the melody, so the test waits for it, for two seconds
    // at most.
    ASSERT_TRUE(FramesUntil([&] { return loop.IsPaused(); }, 120));
    Frames(1);
    EXPECT_NE(view.LineLoopTexts().at(static_cast<std::size_t>(number)).find(", (paused)"), std::string::npos);
    // The game is resumed before the mode key is pressed again.
    Key(SDLK_ESCAPE);

    Key(SDLK_n);
    EXPECT_FALSE(game->Developer().IsDebuggingAudio());
    EXPECT_TRUE((*log)->Contains("DevAudioView.StopDebugging"));
    EXPECT_EQ(OverlayView().MarkerCount(), 0);
    EXPECT_EQ(view.LineLoopCount(), 0) << "leaving the mode forgets the loops";
}

TEST_F(DevTextViewsTest, TheAchievementModeShowsTheGoalsAndLimitsOfTheCitysAchievements) {
    ASSERT_TRUE(WaitForStations(2));
    Frames(60); // they have scaled in
    // The city's achievements (of its id or its base id) come from the database; another city's stay out.
    AchievementDatabase& database = AchievementDatabase::Instance();
    database.Clear(); // this test's achievements in place of the built-in ones
    // Two restrictions, so this achievement takes three lines of text: one for itself and one for
    // each restriction. In a restriction the last two numbers are the lower and the upper bound,
    // and -1 means there is no such bound.
    database.Add(AchievementDefinition(
        "london_score", "london", AchievementType::Score, 100, 0,
        {AchievementRestrictionDefinition(RestrictionType::Line, RestrictionScope::Global, -1, 3),
         AchievementRestrictionDefinition(RestrictionType::Locomotive, RestrictionScope::Line, 1, -1)}));
    database.Add(AchievementDefinition("paris_day", "paris", AchievementType::Day, 0, 7, {}));
    database.Add(AchievementDefinition("london_day", "london", AchievementType::Day, 0, 14, {}));
    DevAchievementsView& view = DevAchievementsView::Instance();
    Key(SDLK_e);
    ASSERT_TRUE(game->Developer().IsDebuggingAchievements());
    EXPECT_TRUE((*log)->Contains("DevAchievementsView.StartDebugging"));
    EXPECT_EQ(view.GetGame(), game);
    // The Paris achievement is left out, so two of the three remain.
    EXPECT_EQ(view.AchievementCount(), 2);
    const int base = DevAchievementsView::BaseMarkerId;
    // Four consecutive ids: three lines for the score achievement and one for the day achievement,
    // which has no restrictions. With the two hint lines that makes six markers.
    EXPECT_EQ(view.TextIds(), (std::vector<int>{base, base + 1, base + 2, base + 3}));
    EXPECT_EQ(OverlayView().MarkerCount(), 2 + 4);
    const auto& minimum = game->RestrictedAssetMinimum();
    const auto& maximum = game->RestrictedAssetMaximum();
    std::string line;
    // The same line restriction on its own, so that its text can be checked directly against the
    // game's counts.
    const AchievementDefinition probe("p", "london", AchievementType::Score, 100, 0,
                                      {AchievementRestrictionDefinition(RestrictionType::Line,
                                                                        RestrictionScope::Global, -1, 3)});
    EXPECT_TRUE(DevAchievementsView::DescribeRestriction(probe, 0, minimum, maximum, line));
    // The tables are indexed by restriction type and then by scope: row 3 is the line type and
    // column 0 the global scope. The lower bound of -1 leaves no "at least" part in the text.
    EXPECT_EQ(line, Veldra::FormatV(" Line / Global, {0} at most 3 (met)", maximum[3][0]));
    Frames(1);
    EXPECT_MATCHES_STORED_IMAGE(Capture(), "dev_achievements");

    Key(SDLK_e);
    EXPECT_TRUE((*log)->Contains("DevAchievementsView.StopDebugging"));
    EXPECT_EQ(OverlayView().MarkerCount(), 0);
    EXPECT_TRUE(view.TextIds().empty());
}

TEST(DevAchievementsView, ARestrictionLineGivesTheGamesCountsAgainstItsBoundsAndSaysWhetherTheyHold) {
    // Both tables start at zero, so a pair not set below counts as 0. That is why the station case
    // meets its lower bound of 0.
    DevAchievementsView::CountTable minimum{};
    DevAchievementsView::CountTable maximum{};
    minimum[4][1] = 0; // a line ran without locomotives at some point
    maximum[4][1] = 2;
    maximum[0][2] = 4; // four carriages on one train
    const struct {
        // A lower bound is held against the minimum table and an upper bound against the maximum,
        // and both must hold. In the first case the upper bound is met, 2 against 2, but the lower
        // one is not, 0 against 1, so the whole restriction fails. With neither bound given, it is
        // met and no counts are printed.
        AchievementRestrictionDefinition restriction;
        const char* text;
        bool met;
    } cases[] = {
        {{RestrictionType::Locomotive, RestrictionScope::Line, 1, 2}, " Locomotive / Line, 0 at least 1, 2 at most 2 (failed)",
         false},
        {{RestrictionType::Locomotive, RestrictionScope::Line, -1, 2}, " Locomotive / Line, 2 at most 2 (met)", true},
        {{RestrictionType::Carriage, RestrictionScope::Train, -1, 3}, " Carriage / Train, 4 at most 3 (failed)", false},
        {{RestrictionType::Carriage, RestrictionScope::Train, -1, -1}, " Carriage / Train (met)", true},
        {{RestrictionType::Station, RestrictionScope::Line, 0, -1}, " Station / Line, 0 at least 0 (met)", true},
    };
    for (const auto& c : cases) {
        // Each case is the only restriction of its own definition, hence the index 0 below.
        const AchievementDefinition definition("a", "london", AchievementType::Day, 0, 5, {c.restriction});
        std::string text;
        EXPECT_EQ(DevAchievementsView::DescribeRestriction(definition, 0, minimum, maximum, text), c.met) << c.text;
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(DevViewsTest, AClickOnAPassengerInTheRouteModePicksItOutAndASecondLetsItGo) {
    ASSERT_TRUE(WaitForStations(2));
    City& city = game->GetCity();
    Station* station = nullptr;
    // Waits up to a minute of frames for a passenger that is drawn and has stopped moving; one
    // still on its way to its place would not be where the click lands.
    ASSERT_TRUE(FramesUntil(
        [&] {
            for (int i = 0; i < city.StationCount() && !station; ++i) {
                Station* s = city.GetStation(i);
                if (s && s->PeepCount() > 0 && s->GetPeep(0)->IsDrawn() && s->GetPeep(0)->IsAtRest()) {
                    station = s;
                }
            }
            return station != nullptr;
        },
        60 * 60));
    // Pausing keeps the passenger in place, so the one point worked out below serves for all the
    // clicks.
    game->SetIsPaused(true);
    Frames(2);
    Peep* peep = station->GetPeep(0);
    // Kept to show at the end that letting the passenger go restores its own colour.
    const CircadianColor before = peep->Color();
    // The appearance hands out a constant node, but the conversion below is called on one that can
    // be changed. The passenger's position is relative to this node, so it has to be made global
    // before it becomes a pixel.
    auto& node = const_cast<PeepBatchSprite&>(station->Appearance()->PeepNode());
    const SDL_Point at = Pixel(node.LocalToGlobal(peep->NodePosition()));

    Click(at);
    EXPECT_EQ(DevPathfindView::Instance().GetPeep(), nullptr) << "outside the route mode passengers take no taps";
    // Without this wait the next click at the same point could be taken as the second half of a
    // double tap.
    PastDoubleTap();
    Key(SDLK_d);
    ASSERT_TRUE(game->Developer().IsDebuggingPathfind());
    // The number of hops drawn with no passenger picked, compared again once the passenger is let
    // go.
    const int connections = static_cast<int>(DevPathfindView::Instance().ConnectionMarkers().size());
    Click(at);
    ASSERT_EQ(DevPathfindView::Instance().GetPeep(), peep);
    EXPECT_TRUE((*log)->Contains(Veldra::FormatV("Debugging peep {0}", peep->Id())));
    const Color32 green = Constants::DEBUG_PEEP_HIGHLIGHT.ToColor32();
    EXPECT_EQ(peep->Color(), CircadianColor(green, green));
    EXPECT_TRUE(DevPathfindView::Instance().ConnectionMarkers().empty()) << "the hops make way for the passenger";
    Frames(1);
    EXPECT_MATCHES_STORED_IMAGE(Capture(), "dev_pathfind_peep");

    PastDoubleTap();
    Click(at);
    EXPECT_EQ(DevPathfindView::Instance().GetPeep(), nullptr);
    EXPECT_EQ(peep->Color(), before);
    EXPECT_EQ(static_cast<int>(DevPathfindView::Instance().ConnectionMarkers().size()), connections)
        << "the hops are drawn again";

    // A followed passenger that goes is forgotten with it.
    auto passing = std::make_unique<Peep>(nullptr, StationType::CIRCLE, 9999);
    DevPathfindView::Instance().DebugPeep(*passing);
    ASSERT_EQ(DevPathfindView::Instance().GetPeep(), passing.get());
    // The view keeps a plain pointer to the passenger it follows, so the passenger's end has to
    // clear it; otherwise the view would go on pointing at freed memory.
    passing.reset();
    EXPECT_EQ(DevPathfindView::Instance().GetPeep(), nullptr);
}

TEST_F(DevViewsTest, AShiftClickOnAStationExaminesItAndASecondLetsItGo) {
    ASSERT_TRUE(WaitForStations(2));
    Frames(60);
    Key(SDLK_o);
    DevStationView& view = DevStationView::Instance();
    Station* station = game->GetCity().GetStation(0);
    // A station stays where it is, so this point holds for the three clicks without pausing the
    // game.
    const SDL_Point at = Window(station->Position());
    Click(at);
    EXPECT_EQ(view.GetStation(), nullptr) << "a click without Shift examines nothing";
    PastDoubleTap();
    // The station mode is already on; what differs from the click before is only that Shift is
    // held.
    ShiftClick(at);
    EXPECT_EQ(view.GetStation(), station);
    EXPECT_TRUE((*log)->Contains("Debugging station " + station->ToString() + "."));
    EXPECT_NE(view.Graph().container(), nullptr);
    PastDoubleTap();
    ShiftClick(at);
    EXPECT_EQ(view.GetStation(), nullptr);
    EXPECT_EQ(view.Graph().container(), nullptr) << "letting the station go takes the graph off the screen";
}

TEST_F(DevViewsTest, AClickOnACarExaminesItsTrainAndASecondLetsItGo) {
    ASSERT_TRUE(WaitForStations(2));
    Line* line = DrawLine();
    ASSERT_NE(line, nullptr);
    City& city = game->GetCity();
    // Caught between stations, where nothing but the train lies under the pointer.
    ASSERT_TRUE(FramesUntil(
        [&] {
            // A new line may not have its train yet, or the train no cars, so the test keeps
            // waiting instead of reading a car that is not there.
            if (line->TrainCount() == 0 || line->GetTrain(0)->RailcarCount() == 0) {
                return false;
            }
            const Vector2 car = line->GetTrain(0)->GetRailcar(0)->Position();
            for (int i = 0; i < city.StationCount(); ++i) {
                // A car closer than 70 units to a station is passed over, since a click there
                // could reach the station instead of the train.
                if (Vector2::Distance(city.GetStation(i)->Position(), car) < 70.0f) {
                    return false;
                }
            }
            return true;
        },
        60 * 30));
    // Stops the train where it was caught. The click point is taken after this, so it stays on the
    // car for both clicks.
    game->SetIsPaused(true);
    Frames(2);
    Key(SDLK_t);
    Train* train = line->GetTrain(0);
    const SDL_Point at = Window(train->GetRailcar(0)->Position());
    DevTrainView& view = DevTrainView::Instance();
    Click(at);
    EXPECT_EQ(view.GetTrain(), train);
    Frames(1);
    EXPECT_MATCHES_STORED_IMAGE(Capture(), "dev_train");
    PastDoubleTap();
    Click(at);
    EXPECT_EQ(view.GetTrain(), nullptr);
}
