/*
 * Plays scripted scenarios, lists of JSON events, on a headless game and checks how far the list
 * has run and what it did to the game, the city and the interface. Play reads the events, has a
 * Scenario made from them and starts a game, which already runs the events up to the first unmet
 * wait. A test then attaches the recording interface, moves the clock or makes the player's step,
 * updates the scenario and compares the next event index and the recorded calls. Calls made before
 * the interface is attached leave no record, so the point of attachment decides what a test
 * expects.
 */
#include "simulation/Scenario.h"

#include "HeadlessGameSupport.h"
#include "content/ContentTestSupport.h"
#include "content/ScenarioDatabase.h"
#include "save/GameArchive.h"
#include "save/Profile.h"
#include "simulation/CityView.h"
#include "simulation/Station.h"
#include "simulation/common/IGameInterface.h"
#include "simulation/network/Line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using SimTest::HeadlessGameFixture;

// Notes every call the scenario makes on the interface.
class RecordingInterface : public IGameInterface {
public:
    void SetBackButtonVisible(bool v) override { Note("back", v); }
    void SetClockVisible(bool v) override { Note("clock", v); }
    void SetClockSpeedButtonsVisible(bool v) override { Note("speed", v); }
    // The position is cut to a whole number, so a fraction does not show in the record: 120.9
    // would be noted as "score x 120".
    void SetScorePositionX(float x) override { calls.push_back("score x " + std::to_string(static_cast<int>(x))); }
    void SetScoreVisible(bool v) override { Note("score", v); }
    void SetAssetPanelPinned(bool v) override { Note("pinned", v); }
    void SetAssetPanelHandleVisible(bool v) override { Note("handle", v); }
    void SetAssetPanelLinesVisible(bool v) override { Note("lines", v); }
    void SetAssetPanelUnavailableLinesVisible(bool v) override { Note("unavailable", v); }
    // A null list and an empty one leave the same text, the bare word "assets". The names come
    // first, then " at once" for an immediate change, then the on or off from Note, as in "assets
    // Crossing on" and "assets at once off".
    void SetAssetPanelAssetsVisible(const std::vector<AssetType>* types, bool v, bool immediate) override {
        std::string text = "assets";
        if (types) {
            for (AssetType t : *types) {
                text += " " + EnumName(t);
            }
        }
        Note(text + (immediate ? " at once" : ""), v);
    }
    void ForceAssetPanelDown() override { calls.push_back("panel down"); }
    void ForceAssetPanelUpOnNextLineOpen() override { calls.push_back("panel up on next line"); }
    void PulseAssetCount(AssetType t, int from, int to) override {
        calls.push_back("pulse " + EnumName(t) + " " + std::to_string(from) + "-" + std::to_string(to));
    }
    void ResetTips() override { calls.push_back("tips reset"); }
    void SetTipTimer(TipTimer timer, float seconds) override {
        calls.push_back("timer " + std::to_string(static_cast<int>(timer)) + " = " +
                        std::to_string(static_cast<int>(seconds)));
    }
    void RestartTipTimer(TipTimer timer) override {
        calls.push_back("timer " + std::to_string(static_cast<int>(timer)) + " restarted");
    }
    void PulseAssetTip(AssetType t) override { calls.push_back("tip " + EnumName(t)); }
    void LogAnalyticsEvent(const std::string& category, const std::string& action, const std::string& label,
                           int value) override {
        calls.push_back("analytics " + category + "/" + action + "/" + label + "/" + std::to_string(value));
    }
    // Compares whole strings, so a call has to be spelled out with its ending: "clock" counts
    // nothing where "clock on" does.
    int Count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
    // Holds the calls in the order they came. Nothing in this class empties it, so a test that
    // looks at one update clears it first.
    std::vector<std::string> calls;

private:
    void Note(const std::string& what, bool visible) { calls.push_back(what + (visible ? " on" : " off")); }
};

// Wraps bare event objects, separated by commas, into a whole definition. The id "test" given here
// is the name that the refusal messages in the log are matched against.
std::unique_ptr<ScenarioDefinition> Read(std::string_view events) {
    return ScenarioDefinition::FromJSON(Dict("{\"id\": \"test\", \"events\": [" + std::string(events) + "]}"));
}

// The game stands in the base fixture and is replaced by every Play, so a reference to an earlier
// game or one of its stations must not be used after the next Play.
struct ScenarioTest : HeadlessGameFixture {
    RecordingInterface ui;

    // A game on the plain city playing the events given as JSON objects.
    Game& Play(std::string_view events, GameMode mode = GameMode::CLASSIC) {
        auto definitionRead = Read(events);
        // EXPECT is used here since ASSERT returns without a value, which a function returning a
        // Game& cannot do.
        EXPECT_TRUE(definitionRead);
        auto scenario = Scenario::Create(*definitionRead);
        EXPECT_TRUE(scenario);
        return Start(mode, std::move(scenario));
    }
    // Needs a game that was started with a scenario; a plain Start() gives this call nothing to
    // refer to.
    Scenario& Runner() { return *game->GetScenario(); }
    // The clock moved to `time`, then one run of the scenario as a frame does it.
    void RunAt(float time) {
        // The clock jumps and the scenario alone is updated, not the game. What the game would do
        // in the hours between, such as opening a station, does not happen here, which is why
        // OpenAllStations exists.
        game->GetCity().Clock().SetTime(time);
        Runner().Update(*game);
    }
    // The stations placed by the scenario open at once, as their hour would open them.
    void OpenAllStations() {
        City& city = game->GetCity();
        // Walks the slots rather than the station ids, and skips the slots that hold no station.
        for (int slot = 0; slot < City::MAX_STATION_COUNT; ++slot) {
            if (Station* station = city.GetSlot(slot)) {
                station->ForceActive(true);
            }
        }
    }
    Station* StationAt(Vector2 p) { return game->GetCity().AddStation(StationType::CIRCLE, 0, p, false, -1, false); }
    // Draws one line through the stations in the given order and starts it. It needs at least two:
    // the first begins the line and each later one ends a link. With a, b and c the first link
    // ends at b, a second is appended and ends at c.
    Line* Through(std::vector<Station*> stations) {
        Line* line = game->GetCity().AddLine(stations.front(), -1, false, nullptr);
        Link* link = line->FirstLink();
        for (std::size_t i = 1; i < stations.size(); ++i) {
            link->End().SetStation(stations[i]);
            // A link is appended only while another station follows; otherwise the line would be
            // left with a last link that has no end station.
            if (i + 1 < stations.size()) {
                link = line->AppendLink(link, LineDirection::FORWARDS, true);
            }
        }
        // Started last, once every link has its end station. Until then the stations do not count
        // as connected for a waiting scenario.
        line->Start(LineDirection::FORWARDS, nullptr, false, false, false);
        return line;
    }
};

TEST_F(ScenarioTest, AScenarioOfImmediateEventsRunsWholeWhileTheGameIsBuilt) {
    Game& g = Play(R"(
        {"type": "SET_AUTOMATIC_STATION_SPAWNING", "isEnabled": false},
        {"type": "SET_AUTOMATIC_PASSENGER_SPAWNING", "isEnabled": false},
        {"type": "SET_OVERCROWDING_ENABLED", "isEnabled": false},
        {"type": "SET_ORIGIN", "position": [0.5, -0.25]},
        {"type": "SET_ZOOM", "zoom": 1.8},
        {"type": "FORCE_UPGRADES", "assets": ["Carriage", "Locomotive"]},
        {"type": "SET_CLOCK", "isPaused": true},
        {"type": "SET_HUD_PAUSE_VISIBILITY", "isVisible": false})");
    // No update was called by the test: building the game was enough to run the list through, as
    // it holds no wait.
    EXPECT_FALSE(Runner().AnyEventsRemaining());
    // The index counts from zero, so after eight events it stands one past the last.
    EXPECT_EQ(Runner().NextEventIndex(), 8);
    EXPECT_FALSE(g.IsAutoStationSpawningEnabled);
    EXPECT_FALSE(g.IsAutoPassengerSpawningEnabled());
    EXPECT_FALSE(g.CanStationsOvercrowd);
    EXPECT_TRUE(g.AreSpawnsRestricted());
    EXPECT_EQ(g.GetCity().Origin(), Vector2(0.5f, -0.25f));
    // No automatic zoom-out was set up after the scenario fixed the zoom.
    EXPECT_FALSE(g.IsAutoZoomEnabled);
    EXPECT_TRUE(g.ReachedEndZoom());
    EXPECT_FLOAT_EQ(g.ZoomMinimum(), 1.8f);
    EXPECT_FLOAT_EQ(g.View().Zoom(), 1.8f);
    EXPECT_EQ(g.ForcedAssets(), (std::vector{AssetType::Carriage, AssetType::Locomotive}));
    EXPECT_TRUE(g.GetCity().Clock().IsPaused());
    // A scenario whose events are done no longer keeps the game from being saved; the scenario's game cannot
    // continue in the scenic mode.
    EXPECT_TRUE(g.CanArchive());
    EXPECT_TRUE(g.CreateArchive(GameArchiveMotive::PlayerQuit));
    EXPECT_FALSE(g.CanContinueInScenicMode());
}

TEST_F(ScenarioTest, EventsRunInOrderAndARelativeWaitCountsFromTheEventBefore) {
    Game& g = Play(R"(
        {"type": "SET_BACK_VISIBILITY", "isVisible": false},
        {"type": "WAIT", "time": 30},
        {"type": "SET_CLOCK_VISIBILITY", "isVisible": true},
        {"type": "WAIT", "time": 5, "isRelative": true},
        {"type": "SET_SCORE_VISIBILITY", "isVisible": true})");
    // Attached after the build, which is why "back off" is missing from the calls compared below
    // and appears after the restart.
    g.SetInterface(&ui);
    EXPECT_EQ(Runner().NextEventIndex(), 1); // the back button ran without an interface: nothing shown
    EXPECT_FALSE(g.CanArchive());
    EXPECT_FALSE(g.CreateArchive(GameArchiveMotive::PlayerQuit));
    RunAt(29.9f);
    EXPECT_EQ(Runner().NextEventIndex(), 1);
    RunAt(30.0f);
    // One update does several events: the wait at index 1 is met, the clock event at 2 runs, and
    // the relative wait at 3 holds.
    EXPECT_EQ(Runner().NextEventIndex(), 3);
    // The relative wait counts from this 30, not from the start of the game, so its 5 seconds are
    // over at 35 and 34.9 is still too early.
    EXPECT_FLOAT_EQ(Runner().NextEventTime(), 30.0f);
    RunAt(34.9f);
    EXPECT_EQ(Runner().NextEventIndex(), 3);
    RunAt(35.0f);
    EXPECT_FALSE(Runner().AnyEventsRemaining());
    // Each met wait sets timer 4 to -1 before the event behind it runs, so the entry appears once
    // for each of the two waits.
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"timer 4 = -1", "clock on", "timer 4 = -1", "score on"}));

    // A restart plays the scenario again from its start.
    g.Restart();
    // The new run has stopped at the 30 second wait again. The interface is still attached, so
    // this time the first event is recorded.
    EXPECT_EQ(Runner().NextEventIndex(), 1);
    EXPECT_EQ(ui.Count("back off"), 1);
}

TEST_F(ScenarioTest, EachWaitConditionHoldsTheScenarioUntilItIsMet) {
    // A wait as JSON, paired with the step that makes its condition true.
    struct Case {
        const char* wait;
        std::function<void(ScenarioTest&)> meet;
    };
    // The relative week is counted from the week in which the event before it ran, week 0 here, so
    // moving to week 1 meets it, while the absolute wait needs week 2 itself.
    const Case cases[] = {
        {R"({"type": "WAIT", "week": 2})", [](ScenarioTest& t) { t.SetWeek(2); }},
        {R"({"type": "WAIT", "week": 1, "isRelative": true})", [](ScenarioTest& t) { t.SetWeek(1); }},
        {R"({"type": "WAIT", "score": 2})",
         [](ScenarioTest& t) {
             t.game->IncreaseScore();
             t.game->IncreaseScore();
         }},
        {R"({"type": "WAIT", "activeLineCount": 1})",
         [](ScenarioTest& t) {
             t.Through({t.StationAt({0, 0}), t.StationAt({200, 0})});
         }},
        {R"({"type": "WAIT", "crossingsOnActiveLinks": 1})",
         [](ScenarioTest& t) {
             Line* line = t.Through({t.StationAt({0, 0}), t.StationAt({200, 0})});
             // A crossing is put in stock first, so that the link has one to reserve.
             t.game->Assets().AddAsset(AssetType::Crossing, false);
             // In a lambda a failed ASSERT leaves the lambda alone; the case goes on and then
             // fails at the index check as well.
             ASSERT_TRUE(line->FirstLink()->ReserveCrossing());
         }},
        {R"({"type": "WAIT", "locomotiveCount": 2})",
         [](ScenarioTest& t) { t.game->Assets().AddAsset(AssetType::Locomotive, 2); }},
        {R"({"type": "WAIT", "screen": "NewAsset"})", [](ScenarioTest& t) { t.game->SetScreen(GameScreen::NewAsset); }},
        {R"({"type": "WAIT", "zoom": 0.5})",
         [](ScenarioTest& t) {
             t.game->BeginZoom(0.5f, 0.0f, 0.0f, 1.0f, 1.0f);
             // An update of zero seconds lets the game act on the zoom just begun without any time
             // passing on the clock.
             t.game->Update(0.0f);
         }},
    };
    // The camera starts at zoom 1, above the zoom a wait may ask for.
    definition->SetStartZoom(1.0f);
    // With start and end equal, the city's own zoom has no distance to cover, so it does not drift
    // down to the 0.5 that one case waits for.
    definition->SetEndZoom(1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wait);
        // The first wait is met on the first frame, so that the one tested starts from a built game.
        Play(std::string(R"({"type": "WAIT", "time": 4.5}, )") + c.wait + R"(, {"type": "TUTORIAL_COMPLETE"})");
        game->SetInterface(&ui);
        // The game starts at 05:00, which is 5 / 24 of a 20 second day, about 4.17. The leading
        // wait for 4.5 therefore holds during the build and is over at 5.17.
        RunAt(Clock::CityStartTime + 1.0f);
        // A second update shows that the tested wait keeps holding, rather than being passed one
        // frame late.
        Runner().Update(*game);
        EXPECT_EQ(Runner().NextEventIndex(), 1);
        c.meet(*this);
        Runner().Update(*game);
        // The met wait at index 1 and the event at index 2 go through in the same update, which
        // leaves the index past the end.
        EXPECT_EQ(Runner().NextEventIndex(), 3);
        EXPECT_TRUE(Profile::Instance().HasPlayedTutorial());
        // Ends this game before the next case builds its own, so no score, line or asset carries
        // over.
        game.reset();
    }
}

TEST_F(ScenarioTest, AWaitForConnectedStationsRestartsTheTipsUntilEnoughAreOnLines) {
    Play(R"({"type": "WAIT", "connectedStationCount": 2})");
    game->SetInterface(&ui);
    // With no station connected at all, the wait restarts four tip timers: 0, 1, 2 and 4.
    Runner().Update(*game);
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"timer 0 restarted", "timer 1 restarted", "timer 2 restarted",
                                                  "timer 4 restarted"}));
    // Stations count once their link runs: a drawn link that has not started connects nothing.
    Line* line = game->GetCity().AddLine(StationAt({0, 0}), -1, false, nullptr);
    line->FirstLink()->End().SetStation(StationAt({200, 0}));
    ui.calls.clear();
    Runner().Update(*game);
    EXPECT_EQ(ui.Count("timer 4 restarted"), 1);
    EXPECT_EQ(Runner().NextEventIndex(), 0);
    line->Start(LineDirection::FORWARDS, nullptr, false, false, false);
    ui.calls.clear();
    Runner().Update(*game);
    EXPECT_FALSE(Runner().AnyEventsRemaining());
    // A met wait for connected stations sets timer 4 to -1 twice, where a wait for a time does so
    // once.
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"timer 4 = -1", "timer 4 = -1"}));

    // With the need raised to four, two connected stations keep it waiting, every frame.
    Play(R"({"type": "WAIT", "connectedStationCount": 4})");
    game->SetInterface(&ui);
    Through({StationAt({0, 0}), StationAt({200, 0}), StationAt({400, 0})});
    ui.calls.clear();
    Runner().Update(*game);
    Runner().Update(*game);
    // Three connected: the extend-line tip is off and the unconnected-station wait restarts each frame.
    EXPECT_EQ(ui.calls,
              (std::vector<std::string>{"timer 1 = -1", "timer 4 restarted", "timer 1 = -1", "timer 4 restarted"}));
    EXPECT_EQ(Runner().NextEventIndex(), 0);
    // The second line leaves from a station of the first and brings in one new station, which
    // takes the connected ones from three to the four asked for.
    Through({game->GetCity().GetStation(2), StationAt({400, 200})});
    ui.calls.clear();
    Runner().Update(*game);
    EXPECT_FALSE(Runner().AnyEventsRemaining());
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"timer 4 = -1", "timer 4 = -1"}));
}

TEST_F(ScenarioTest, SpawnedStationsAndPassengersComeOnTheNextWholeHours) {
    Game& g = Play(R"(
        {"type": "SET_AUTOMATIC_STATION_SPAWNING", "isEnabled": false},
        {"type": "SPAWN_STATION", "stationId": 5, "stationType": "TRIANGLE", "position": [30, 40], "showAlert": true},
        {"type": "SPAWN_PASSENGER", "stationId": 5, "stationType": "CIRCLE", "isComplaining": true},
        {"type": "SPAWN_PASSENGER", "stationId": 9, "stationType": "CIRCLE"})");
    City& city = g.GetCity();
    Station* station = city.GetStationById(5);
    ASSERT_TRUE(station);
    EXPECT_EQ(station->Type(), StationType::TRIANGLE);
    EXPECT_EQ(station->Position(), Vector2(30, 40));
    EXPECT_FALSE(station->IsGhost());
    // The clock stands at 05:00: the station opens at 06:00 and its passenger is due at 07:00.
    EXPECT_EQ(station->ActiveHour(), 6);
    EXPECT_FALSE(station->IsActive());
    // ASSERT stops the test here if the list is empty, since front() on an empty list is
    // undefined.
    ASSERT_EQ(station->PeepSpawns().size(), 1u);
    const PeepSpawn& spawn = station->PeepSpawns().front();
    EXPECT_EQ(spawn.PeepType(), StationType::CIRCLE);
    EXPECT_TRUE(spawn.IsForced);
    EXPECT_TRUE(spawn.IsComplaintForced);
    // Seven hours of a 20 second day: 7 * 20 / 24 is about 5.83 on the clock.
    EXPECT_NEAR(spawn.AudioScheduleTime(), 7.0f * Clock::DAY_LENGTH / 24.0f, 1e-4f);
    // The passenger for station 9, which the city does not have, did nothing.
    EXPECT_FALSE(city.GetStationById(9));
    // An event whose station is missing is passed over and does not hold up the list.
    EXPECT_FALSE(Runner().AnyEventsRemaining());
}

TEST_F(ScenarioTest, SkippingToTheEndOfTheWeekLeavesTheSkippedHoursUnprocessed) {
    Game& g = Play(R"({"type": "SKIP_TO_END_OF_WEEK"})");
    const Clock& clock = g.GetCity().Clock();
    // Days of the week count from 0, so 6 is the seventh and last.
    EXPECT_EQ(clock.DayOfTheWeek(), 6);
    // The hour last scheduled is moved up to the present one, so the game takes the skipped hours
    // as dealt with and does not catch up on them.
    EXPECT_EQ(g.LastHourScheduled(), static_cast<int>(clock.GetAbsoluteHour(0.0f)));
    // Six full days are 6 * 24 = 144 hours, so the clock is past the start of the seventh day.
    EXPECT_GT(g.LastHourScheduled(), 6 * 24);
}

TEST_F(ScenarioTest, HudTipsAndAnalyticsEventsReachTheInterface) {
    auto definitionRead = Read(R"(
        {"type": "ANALYTICS_EVENT", "category": "Tutorial", "action": "Step", "label": "first", "value": 1},
        {"type": "SET_HUD_ASSETS_VISIBILITY", "assets": ["Crossing"], "isVisible": true, "isImmediate": false},
        {"type": "SET_HUD_ASSETS_VISIBILITY", "isVisible": false, "isImmediate": true},
        {"type": "PULSE_ASSET", "asset": "Crossing", "startCount": 2, "endCount": 3},
        {"type": "PULSE_ASSET", "asset": "Carriage", "startCount": 0, "endCount": 1},
        {"type": "SET_BUILD_TIP_TIMER", "time": 3},
        {"type": "SET_PLACE_ASSET_TIP_TIMER", "time": 2},
        {"type": "SET_SCORE_POSITION", "position": [120, 0]},
        {"type": "SET_SCORE_VISIBILITY", "isVisible": false},
        {"type": "SET_SCORE_VISIBILITY", "isVisible": true},
        {"type": "SET_HUD_PAUSE_VISIBILITY", "isVisible": true},
        {"type": "FORCE_HUD_DOWN"},
        {"type": "SET_VCR_CONTROLS_VISIBILITY", "isVisible": false},
        {"type": "SET_SCENARIO_ON_RESTART", "mapId": "london", "scenarioId": "tutorial"})");
    ASSERT_TRUE(definitionRead);
    Start();
    game->SetInterface(&ui);
    // The scenario is held by the test instead of the game. This way the interface is attached
    // before the first event runs, and a single update records them all.
    Scenario scenario(*definitionRead);
    scenario.Update(*game);
    EXPECT_FALSE(scenario.AnyEventsRemaining());
    // Fourteen events leave thirteen calls. Pulsing the crossing also gives a tip, while pulsing
    // the carriage does not; the pause visibility and the scenario for the restart make no call on
    // the interface.
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"analytics Tutorial/Step/first/1", "assets Crossing on",
                                                  "assets at once off", "pulse Crossing 2-3", "tip Crossing",
                                                  "pulse Carriage 0-1", "timer 0 = 3", "timer 3 = 2", "score x 120",
                                                  "score off", "score on", "panel down", "speed off"}));
    EXPECT_EQ(game->NextMapId(), "london");
    EXPECT_EQ(game->NextScenarioId(), "tutorial");
}

TEST_F(ScenarioTest, AScenarioWithValuesTheGameCannotActOnIsRefused) {
    LogCapture log;
    for (const char* event : {
             R"({"type": "SPAWN_STATION", "stationId": 128, "stationType": "CIRCLE", "position": [0, 0]})",
             R"({"type": "SPAWN_STATION", "stationId": -1, "stationType": "CIRCLE", "position": [0, 0]})",
             R"({"type": "SPAWN_PASSENGER", "stationId": 0, "stationType": "STANDARD"})",
             R"({"type": "SPAWN_STATION", "stationId": 0, "stationType": "NONE", "position": [0, 0]})",
             R"({"type": "SET_ZOOM", "zoom": 0})",
             R"({"type": "SET_ZOOM_TARGET", "zoom": -1, "time": 2})",
             R"({"type": "SET_ORIGIN", "position": [0, 60]})",
             R"({"type": "SET_ORIGIN", "position": [-1.5, 0]})",
         }) {
        // A valid event stands in front, so the refusal has to name event 1, counted from zero,
        // and not merely the first in the list.
        auto definitionRead = Read(std::string(R"({"type": "SET_ORIGIN", "position": [1, 1]}, )") + event);
        // Reading accepts the values and keeps both events; it is Create that refuses them.
        ASSERT_TRUE(definitionRead) << event;
        ASSERT_EQ(definitionRead->EventCount(), 2) << event;
        EXPECT_FALSE(Scenario::Create(*definitionRead)) << event;
        const auto texts = log->Texts();
        // rfind from position 0 can match only at the very start of a text, so the wording after
        // the event number is left open.
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& text) {
            return text.rfind("Scenario: test is refused: event 1", 0) == 0;
        })) << event;
    }
    // Station id 127 is accepted where 128 above is refused, which fixes the upper end of the
    // range.
    auto playable = Read(R"({"type": "SPAWN_STATION", "stationId": 127, "stationType": "WEDGE", "position": [0, 0]})");
    EXPECT_TRUE(Scenario::Create(*playable));
}

// The built-in tutorial on its own city, with the player's steps made by hand: it opens on two stations, waits
// for the line between them, then for deliveries, a crossing, the whole network and the week's upgrades.
TEST_F(ScenarioTest, TheTutorialRunsThroughItsStepsAsThePlayerMeetsThem) {
    ScenarioDatabase::Instance().Load();
    const ScenarioDefinition* tutorial = ScenarioDatabase::Instance().Item("tutorial");
    ASSERT_TRUE(tutorial);
    // Replaces the fixture's plain city; this has to be done before Start, which builds the game.
    definition = CityDefinition::Load("tutorial", false);
    ASSERT_TRUE(definition);
    auto scenario = Scenario::Create(*tutorial);
    ASSERT_TRUE(scenario);
    Game& g = Start(GameMode::CLASSIC, std::move(scenario));
    g.SetInterface(&ui);
    City& city = g.GetCity();
    auto index = [&]() { return Runner().NextEventIndex(); };
    // Gives the event the scenario is held at. Use it only while events remain, since afterwards
    // the index is past the end.
    auto waitingOn = [&]() { return *tutorial->GetEvent(index()); };

    // The opening: spawning and overcrowding off, two stations placed, then a two-second wait.
    EXPECT_FALSE(g.IsAutoStationSpawningEnabled);
    EXPECT_FALSE(g.CanStationsOvercrowd);
    EXPECT_EQ(city.NumStations(), 2);
    ASSERT_TRUE(city.GetStationById(0) && city.GetStationById(1));
    EXPECT_EQ(waitingOn().Type(), ScenarioEventType::WAIT);
    EXPECT_TRUE(waitingOn().IsRelative());
    const float start = city.Clock().Time();
    // Half a second more than the relative wait of two seconds, so the test does not hang on an
    // exact float comparison.
    RunAt(start + 2.5f);
    EXPECT_EQ(city.GetStationById(0)->PeepSpawns().size(), 2u);
    EXPECT_EQ(waitingOn().ConnectedStationCount(), 2.0f);

    // The first line; the clock and score come on; three deliveries.
    OpenAllStations();
    Through({city.GetStationById(0), city.GetStationById(1)});
    // The running line meets the wait for two stations, and the same update goes on through the
    // HUD events to the wait for three deliveries.
    Runner().Update(g);
    EXPECT_EQ(waitingOn().Score(), 3.0f);
    EXPECT_EQ(ui.Count("clock on"), 1);
    for (int i = 0; i < 3; ++i) {
        g.IncreaseScore();
    }
    // The view zooms out to take in the river before the third station comes.
    Runner().Update(g);
    // Still missing after the deliveries: a further wait stands before the third station, and
    // moving the clock on by two seconds gets past it.
    EXPECT_FALSE(city.GetStationById(2));
    RunAt(city.Clock().Time() + 2.0f);
    ASSERT_TRUE(city.GetStationById(2));
    RunAt(city.Clock().Time() + 1.5f);
    EXPECT_EQ(waitingOn().ConnectedStationCount(), 3.0f);

    // Across the river to the third station: the link takes one of the crossings in hand, which meets the
    // crossing step at once, and two more stations come.
    OpenAllStations();
    Line* second = Through({city.GetStationById(1), city.GetStationById(2)});
    Runner().Update(g);
    // Nothing here reserved the crossing by hand, unlike in the wait cases above; drawing and
    // starting the line over the river was enough.
    EXPECT_TRUE(second->FirstLink()->HasCrossing());
    EXPECT_EQ(ui.Count("analytics Tutorial/Step/crossing/2"), 1);
    ASSERT_TRUE(city.GetStationById(3) && city.GetStationById(4));
    RunAt(city.Clock().Time() + 1.5f);
    EXPECT_EQ(waitingOn().ConnectedStationCount(), 5.0f);

    // The whole network and twelve deliveries: spawning comes back, the week skips to its end and the offer
    // is waited for, with the carriage it is forced to offer.
    OpenAllStations();
    // This line passes through station 2, which the second line already serves, and so ties all
    // five stations into the network.
    Through({city.GetStationById(3), city.GetStationById(2), city.GetStationById(4)});
    // Nine more on top of the three before make the twelve deliveries.
    for (int i = 0; i < 9; ++i) {
        g.IncreaseScore();
    }
    Runner().Update(g);
    EXPECT_TRUE(g.IsAutoStationSpawningEnabled);
    EXPECT_TRUE(g.IsAutoPassengerSpawningEnabled());
    EXPECT_EQ(g.ForcedAssets(), (std::vector{AssetType::Carriage, AssetType::Locomotive}));
    EXPECT_EQ(city.Clock().DayOfTheWeek(), 6);
    EXPECT_EQ(waitingOn().GetGameScreen(), GameScreen::NewAsset);

    // The pending asset is set before the screen opens, so that the offer has something to give.
    g.SetPendingAssetCount(1);
    g.SetScreen(GameScreen::NewAsset);
    Runner().Update(g);
    EXPECT_EQ(waitingOn().LocomotiveCount(), 4);
    NewAssetScreen& offer = Offer();
    // The offer comes in two rounds of one button each: first the locomotive, and after it is
    // chosen the forced carriage. The second choice closes the screen.
    ASSERT_EQ(offer.GetView().buttons.size(), 1u);
    EXPECT_EQ(offer.GetView().buttons[0].type, AssetType::Locomotive);
    offer.Choose(0);
    ASSERT_EQ(offer.GetView().buttons.size(), 1u);
    EXPECT_EQ(offer.GetView().buttons[0].type, AssetType::Carriage);
    offer.Choose(0);
    EXPECT_EQ(g.Screen(), GameScreen::None);
    // The chosen locomotive meets the wait for four, and the events behind it turn overcrowding on
    // before the wait for forty deliveries.
    Runner().Update(g);
    EXPECT_TRUE(g.CanStationsOvercrowd);
    EXPECT_EQ(waitingOn().Score(), 40.0f);

    // Forty deliveries end it: the tutorial is recorded as played and the next restart goes to london.
    for (int i = g.Score(); i < 40; ++i) {
        g.IncreaseScore();
    }
    Runner().Update(g);
    EXPECT_FALSE(Runner().AnyEventsRemaining());
    EXPECT_TRUE(Profile::Instance().HasPlayedTutorial());
    EXPECT_EQ(g.NextMapId(), "london");
    // A map without a scenario id means that the next restart plays london as a plain game.
    EXPECT_FALSE(g.NextScenarioId());
    EXPECT_EQ(ui.Count("analytics Tutorial/Complete/tutorial/4"), 1);
}

} // namespace
