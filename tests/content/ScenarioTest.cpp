/*
 * Checks how scenario steps, whole scenarios and the scenario database are read from JSON. A step
 * ends in one of three ways: an event with defaults filled in, no event, or a ContentError. A
 * scenario keeps the usable steps and closes the gaps, and the database loads a list of resources,
 * logs each one and carries on after failures. The tests go through these layers from the bottom
 * up, mostly with short JSON texts written in place.
 */
#include "TestSupport.h"
#include "content/ContentError.h"
#include "content/ContentTestSupport.h"
#include "content/ScenarioDatabase.h"

namespace {

// An empty optional means that the step was dropped, while a ContentError passes through to the
// caller; the tests tell these two outcomes apart.
std::optional<ScenarioEvent> Step(std::string_view text) {
    return ScenarioEvent::FromJSON(Dict(text));
}

} // namespace

TEST(ScenarioEvent, DefaultsOfEachKindAsRead) {
    auto wait = Step(R"({"type": "WAIT"})");
    ASSERT_TRUE(wait);
    EXPECT_EQ(wait->Type(), ScenarioEventType::WAIT);
    EXPECT_EQ(wait->Zoom(), 0.0f);
    EXPECT_EQ(wait->Time(), -1.0f);
    EXPECT_EQ(wait->Week(), -1);
    EXPECT_EQ(wait->Score(), -1.0f);
    EXPECT_EQ(wait->ActiveLineCount(), -1.0f);
    EXPECT_EQ(wait->ConnectedStationCount(), -1.0f);
    EXPECT_EQ(wait->CrossingsOnActiveLinks(), -1.0f);
    EXPECT_EQ(wait->LocomotiveCount(), -1);
    EXPECT_EQ(wait->GetGameScreen(), GameScreen::None);
    EXPECT_FALSE(wait->IsRelative());

    // The default zoom depends on the kind of step: 0 for SET_ZOOM and WAIT, but -1 for
    // TUTORIAL_COMPLETE.
    EXPECT_EQ(Step(R"({"type": "SET_ZOOM"})")->Zoom(), 0.0f);
    EXPECT_EQ(Step(R"({"type": "TUTORIAL_COMPLETE"})")->Zoom(), -1.0f);
    // A score that is present but not a whole number reads as 0, not as the -1 that marks a
    // missing key; 12 in the next line is kept.
    EXPECT_EQ(Step(R"({"type": "WAIT", "score": 12.5})")->Score(), 0.0f);
    EXPECT_EQ(Step(R"({"type": "WAIT", "score": 12, "screen": "NewAsset", "isRelative": true})")->Score(), 12.0f);
    EXPECT_EQ(Step(R"({"type": "WAIT", "screen": "NewAsset"})")->GetGameScreen(), GameScreen::NewAsset);

    auto hud = Step(R"({"type": "SET_HUD_ASSETS_VISIBILITY", "isVisible": true})");
    ASSERT_TRUE(hud);
    // Without the key there is no list at all, which differs from an empty list. A missing
    // "isImmediate" counts as true.
    EXPECT_FALSE(hud->Assets());
    EXPECT_TRUE(hud->IsImmediate());
    EXPECT_TRUE(hud->IsVisible());
    auto listed =
        Step(R"({"type": "SET_HUD_ASSETS_VISIBILITY", "assets": ["Tram", "Carriage, Line"], "isImmediate": 1})");
    ASSERT_TRUE(listed && listed->Assets());
    // One text can name several assets: "Carriage, Line" becomes the single value Crossing, so the
    // list has two entries, not three.
    EXPECT_EQ(*listed->Assets(), (std::vector<AssetType>{AssetType::Tram, AssetType::Crossing}));
    // The number 1 is not a boolean and reads as false, although leaving the key out gives true.
    EXPECT_FALSE(listed->IsImmediate());

    auto station = Step(R"({"type": "SPAWN_STATION", "stationType": "CIRCLE", "position": [10, 20]})");
    ASSERT_TRUE(station);
    EXPECT_EQ(station->StationId(), 0);
    EXPECT_FALSE(station->ShowAlert());
    EXPECT_EQ(station->Position(), Vector2(10, 20));
    EXPECT_EQ(station->GetStationType(), StationType::CIRCLE);

    auto analytics = Step(R"({"type": "ANALYTICS_EVENT", "category": "c", "action": "a"})");
    ASSERT_TRUE(analytics);
    // A missing label becomes a present but empty text, and a missing value becomes -1. A value of
    // the wrong type, such as "x" below, gives 0 instead.
    EXPECT_EQ(analytics->Label(), std::optional<std::string>(""));
    EXPECT_EQ(analytics->Value(), -1);
    EXPECT_EQ(Step(R"({"type": "ANALYTICS_EVENT", "category": "c", "action": "a", "value": "x"})")->Value(), 0);

    auto pulse = Step(R"({"type": "PULSE_ASSET", "asset": "3", "startCount": 1, "endCount": 2})");
    ASSERT_TRUE(pulse);
    // Digits in a text are accepted as an asset's number, so "3" works here, while the plain
    // number 2 raises an error in the next test.
    EXPECT_EQ(pulse->Asset(), AssetType::Shinkansen);
    EXPECT_EQ(pulse->EndCount(), 2);

    auto restart = Step(R"({"type": "SET_SCENARIO_ON_RESTART", "mapId": "london"})");
    EXPECT_EQ(restart->MapId(), std::optional<std::string>("london"));
    EXPECT_FALSE(restart->ScenarioId());
}

TEST(ScenarioEvent, RejectedAndRaisingSteps) {
    // These steps yield no event and no error: a required key is missing, a position is unusable,
    // or the type is not a text or not a known number.
    const char* rejected[] = {
        R"({"type": "SPAWN_STATION", "stationType": "CIRCLE"})",
        R"({"type": "SPAWN_STATION", "stationType": "CIRCLE", "position": [10]})",
        R"({"type": "SPAWN_STATION", "stationType": "CIRCLE", "position": [10, "y"]})",
        R"({"type": "PULSE_ASSET", "asset": "Carriage", "startCount": 1})",
        R"({"type": "ANALYTICS_EVENT", "category": "c"})",
        R"({"type": "SET_BUILD_TIP_TIMER"})",
        R"({"type": "FORCE_UPGRADES"})",
        R"({"type": "36"})",
        R"({"type": 3})",
        R"({})",
    };
    for (const char* text : rejected) {
        EXPECT_FALSE(Step(text)) << text;
    }
    // These raise instead, mostly because an enum value is a wrong name, a number out of range or
    // not a text. Names are case-sensitive, so "wait" and "circle" fail.
    const char* raising[] = {
        R"({"type": "wait"})",
        R"({"type": "PULSE_ASSET", "asset": "Count", "startCount": 1, "endCount": 2})",
        R"({"type": "PULSE_ASSET", "asset": "12", "startCount": 1, "endCount": 2})",
        R"({"type": "PULSE_ASSET", "asset": 2, "startCount": 1, "endCount": 2})",
        R"({"type": "FORCE_UPGRADES", "assets": "Tram"})",
        R"({"type": "FORCE_UPGRADES", "assets": ["Tram", "Boat"]})",
        R"({"type": "SPAWN_PASSENGER", "stationType": "circle"})",
        R"({"type": "WAIT", "screen": "Count"})",
        R"({"type": "WAIT", "screen": "6"})",
        R"({"type": "WAIT", "screen": 2})",
    };
    for (const char* text : raising) {
        EXPECT_THROW(Step(text), ContentError) << text;
    }
}

TEST(ScenarioDefinition, DroppedStepsCloseUp) {
    // The second entry lacks its counts and the third is not an object, so both are dropped, and
    // TUTORIAL_COMPLETE moves from index 3 to index 1.
    auto definition = ScenarioDefinition::FromJSON(Dict(R"({"id": "demo", "events": [
        {"type": "SET_ZOOM", "zoom": 2}, {"type": "PULSE_ASSET", "asset": "Carriage"}, 5,
        {"type": "TUTORIAL_COMPLETE"}]})"));
    ASSERT_TRUE(definition);
    EXPECT_EQ(definition->Id(), "demo");
    ASSERT_EQ(definition->EventCount(), 2);
    EXPECT_EQ(definition->GetEvent(0)->Zoom(), 2.0f);
    EXPECT_EQ(definition->GetEvent(1)->Type(), ScenarioEventType::TUTORIAL_COMPLETE);
    LogCapture log;
    EXPECT_EQ(definition->GetEvent(2), nullptr);
    EXPECT_EQ(definition->GetEvent(-1), nullptr);
    // An id is required, but events are not: without "events" the scenario is valid and has no
    // steps.
    EXPECT_FALSE(ScenarioDefinition::FromJSON(Dict(R"({"events": []})")));
    EXPECT_EQ(ScenarioDefinition::FromJSON(Dict(R"({"id": "empty"})"))->EventCount(), 0);
}

TEST(ScenarioDatabase, LoadLogsEachResourceAndGoesOnAfterFailures) {
    // "Trains/default" is a JSON object with an "id" text and no "events": a scenario without steps.
    ScenarioDatabase database;
    LogCapture log;
    // The call reports success although the first resource cannot be loaded and the third repeats
    // an id.
    EXPECT_TRUE(database.LoadResources({"Nothing/here", "Trains/default", "Trains/default"}));
    EXPECT_EQ(log->Texts(),
              (std::vector<std::string>{
                  "ScenarioDatabase: Loading scenarios.", "ScenarioDatabase: Loading scenario 'Nothing/here'.",
                  "ScenarioDatabase: Failed to load JSON.", "ScenarioDatabase: Loading scenario 'Trains/default'.",
                  "ScenarioDatabase: Loading scenario 'Trains/default'.",
                  "ScenarioDatabase: A scenario with id 'default' is already loaded; 'Trains/default' "
                  "is left out."}));
    // The first scenario loaded under an id stays, and the later duplicate is not stored.
    EXPECT_EQ(database.Count(), 1u);
    ASSERT_NE(database.Item("default"), nullptr);
    EXPECT_EQ(database.Item("default")->EventCount(), 0);
    EXPECT_EQ(database.Item("tutorial"), nullptr);
}
