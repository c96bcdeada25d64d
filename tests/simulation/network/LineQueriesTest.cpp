// What a line answers about its geometry, stations and trains, where its touches go and which sound events it
// raises.
#include "simulation/network/Line.h"

#include "NetworkTestSupport.h"
#include "TestSupport.h"
#include "TrainTestSupport.h"
#include "base/JSON.h"
#include "content/ThemeDatabase.h"
#include "simulation/network/LineEditing.h"
#include "text/LocaleDatabase.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using NetTest::NetworkFixture;

namespace {

struct RecordingEditor : ILineEditor {
    RecordingEditor() : previous(LineEditing::Installed()) { LineEditing::Install(this); }
    ~RecordingEditor() override { LineEditing::Install(previous); }
    void HandleTerminatorTouchBegan(Terminator&, Vector2) override {}
    void HandleLinkTouchBegan(Link& link, Vector2 point) override {
        middleEdit = &link;
        at = point;
    }
    bool IsStationEditModeActive() const override { return stationEditing; }
    void HandleStationEditorLinkTouchBegan(Link& link) override { stationEdit = &link; }
    void HandleLineTouchOver(Line& line) override { over = &line; }
    void HandleLineTouchOut(Line& line) override { out = &line; }
    void HandleAttemptMovePermanentLine() override { ++permanentTips; }
    ILineEditor* previous;
    int permanentTips = 0;
    bool stationEditing = false;
    Link* middleEdit = nullptr;
    Link* stationEdit = nullptr;
    Line* over = nullptr;
    Line* out = nullptr;
    Vector2 at;
};

// Keeps every line event the city raises, with its change type and station.
struct LineEvents : ISimulationAudio {
    struct Event {
        LineChangeType changeType;
        const Line* line;
        const Station* station;
    };
    LineEvents() : previous(SimulationAudio::Installed()) { SimulationAudio::Install(this); }
    ~LineEvents() override { SimulationAudio::Install(previous); }
    double DspTime() const override { return 1.5; }
    void ScheduleEvent(const SimulationAudioEvent& event) override {
        if (event.type == AudioEventType::LineChanged) {
            events.push_back({event.lineChangeType, event.line, event.station});
        }
    }
    int Count(LineChangeType type) const {
        int n = 0;
        for (const Event& e : events) {
            n += e.changeType == type ? 1 : 0;
        }
        return n;
    }
    std::vector<Event> events;
    ISimulationAudio* previous;
};

LinkStopArchive StopRecord(const Station* station, CardinalDirection direction, int connectedLinkId = -1) {
    LinkStopArchive stop;
    stop.SetStationId(station->Id());
    stop.SetConfiguration(LinkStopConfiguration(direction, 0));
    stop.SetConnectedLinkId(connectedLinkId);
    return stop;
}

} // namespace

TEST_F(NetworkFixture, DistanceToTheLineIsFromTheEdgeOfItsWidth) {
    Station* a = At({0, 0});
    Station* b = At({200, 0});
    Line* drawing = city->AddLine(a, -1, false, nullptr);
    EXPECT_FLOAT_EQ(drawing->DistanceToPoint({10, 0}), -1.0f); // only a DANGLING link
    drawing->Remove();

    Line* line = Through({a, b});
    EXPECT_FLOAT_EQ(line->DistanceToPoint({100, 0}), 0.0f); // on the centre line
    EXPECT_FLOAT_EQ(line->DistanceToPoint({100, 4}), 0.0f); // within the drawn width
    EXPECT_FLOAT_EQ(line->DistanceToPoint({100, 20}), 14.0f);
    line->FirstLink()->SetState(LinkState::MOTHBALLED);
    EXPECT_FLOAT_EQ(line->DistanceToPoint({100, 0}), -1.0f);
}

TEST_F(NetworkFixture, NearestTrackPositionAndCrossings) {
    Station* a = At({0, 0});
    Station* b = At({200, 0});
    Station* c = At({200, 200});
    Line* line = Through({a, b, c});
    line->UpdateTrack();
    TrackPosition near = line->GetPositionAtPoint({100, 10});
    ASSERT_FALSE(near.IsNull());
    EXPECT_EQ(near.GetLink(), line->FirstLink());
    EXPECT_NEAR(near.Position().x, 100.0f, 1e-3f);
    EXPECT_NEAR(near.Position().y, 0.0f, 1e-3f);
    TrackPosition onSecond = line->GetPositionAtPoint({190, 150});
    EXPECT_EQ(onSecond.GetLink(), line->FirstLink()->NextLink());

    // No crossing anywhere: zero and false; the first ACTIVE link with one answers.
    Vector2 crossing(5, 5);
    EXPECT_FALSE(line->GetCrossingPosition(crossing));
    EXPECT_EQ(crossing, Vector2());
    EXPECT_FALSE(line->IsPositionOnCrossing(near));
    line->FirstLink()->NextLink()->SetCrossingPosition(Vector2(200, 90));
    ASSERT_TRUE(line->GetCrossingPosition(crossing));
    EXPECT_EQ(crossing, Vector2(200, 90));

    // Only DANGLING and MOTHBALLED links left: a position without a track.
    for (int i = 0; i < line->Count(); ++i) {
        line->GetItem(i)->SetState(LinkState::MOTHBALLED);
    }
    EXPECT_TRUE(line->GetPositionAtPoint({100, 10}).IsNull());
    EXPECT_FALSE(line->GetCrossingPosition(crossing));
}

TEST_F(NetworkFixture, StationsOnTheLineAndLinksBeingReplaced) {
    Station* a = At({0, 0});
    Station* b = At({200, 0}, StationType::SQUARE);
    Station* c = At({200, 200}, StationType::TRIANGLE);
    Station* away = At({-300, 300}, StationType::STAR);
    Line* line = Through({a, b, c});
    EXPECT_TRUE(line->ContainsStation(*c));
    EXPECT_FALSE(line->ContainsStation(*away));
    EXPECT_TRUE(line->ContainsStationOfType(StationType::TRIANGLE));
    EXPECT_FALSE(line->ContainsStationOfType(StationType::STAR));
    // c is reached only by a link that a middle edit will replace: no longer on the line, its shape still is.
    Link* last = line->LastActiveLink();
    last->SetIsPendingMothball(true);
    EXPECT_FALSE(line->ContainsStation(*c));
    EXPECT_TRUE(line->ContainsStation(*b));
    EXPECT_TRUE(line->ContainsStationOfType(StationType::TRIANGLE));
    last->SetIsPendingMothball(false);
    last->SetState(LinkState::MOTHBALLED);
    EXPECT_FALSE(line->ContainsStationOfType(StationType::TRIANGLE));

    Line* other = Through({b, a});
    EXPECT_FALSE(other->IsTrainAtStation(*b));
    TrainTest::StartOn(*other); // standing at b
    EXPECT_TRUE(other->IsTrainAtStation(*b));
    EXPECT_FALSE(other->IsTrainAtStation(*a));
}

TEST_F(NetworkFixture, PlannedLinksCrossingTheLine) {
    // Line 1 runs east from a to b; a planned link from c to d runs north across it at x = 100.
    Station* a = At({0, 0});
    Station* b = At({200, 0});
    Station* c = At({100, -100});
    Station* d = At({100, 100});
    Line* line = Through({a, b});
    LinkFootprint planned;
    planned.Update(*c, *d);
    Vector2 at;
    ASSERT_TRUE(line->TryLinkIntersection(planned, false, at));
    EXPECT_NEAR(at.x, 100.0f, 1e-3f);
    EXPECT_NEAR(at.y, 0.0f, 1e-3f);
    std::vector<Vector2> found;
    EXPECT_EQ(line->GetLinkIntersections(planned, false, found), 1);
    EXPECT_EQ(found.size(), 1u);

    // Two crossings: the one nearest the planned link's start wins, or the one nearest its end when reversed.
    Station* e = At({200, 200});
    Link* up = line->AppendLink(line->LastActiveLink(), LineDirection::FORWARDS, true);
    up->End().SetStation(e);
    line->Start(LineDirection::FORWARDS, nullptr, false, false, false);
    LinkFootprint diagonal;
    diagonal.Update(*At({300, 100}), *At({-100, -100})); // y = 50 + x / 2: (200, 50) and (100, 0)
    ASSERT_TRUE(line->TryLinkIntersection(diagonal, false, at));
    EXPECT_NEAR(at.x, 200.0f, 1e-3f);
    EXPECT_NEAR(at.y, 50.0f, 1e-3f);
    ASSERT_TRUE(line->TryLinkIntersection(diagonal, true, at));
    EXPECT_NEAR(at.x, 100.0f, 1e-3f);
    EXPECT_NEAR(at.y, 0.0f, 1e-3f);
    found.clear();
    EXPECT_EQ(line->GetLinkIntersections(diagonal, true, found), 2);

    // Links touching either station of the planned link take no part.
    LinkFootprint fromA;
    fromA.Update(*a, *e);
    EXPECT_FALSE(line->TryLinkIntersection(fromA, false, at));
    EXPECT_EQ(at, Vector2());
    // A link being replaced or being drawn is no obstacle either.
    line->FirstLink()->SetIsPendingMothball(true);
    found.clear();
    EXPECT_EQ(line->GetLinkIntersections(planned, false, found), 0);
    EXPECT_FALSE(line->TryLinkIntersection(planned, true, at));
    line->FirstLink()->SetIsPendingMothball(false);
}

// A line's held bounds let the search return at once for a footprint apart from them: it must find what the
// search over every link finds, for footprints crossing either link, near the bounds and apart from them.
TEST_F(NetworkFixture, HeldBoundsFindWhatTheWholeSearchFinds) {
    // East from a to b, then north to e: the bounds span (0, 0)..(200, 200).
    Station* a = At({0, 0});
    Station* b = At({200, 0});
    Station* e = At({200, 200});
    Line* line = Through({a, b, e});
    ASSERT_EQ(line->Count(), 2);
    struct Case {
        const char* name;
        Vector2 from;
        Vector2 to;
        int crossings;            // by the whole search
        int crossingsWithoutLast; // the same, the second link marked pending mothball
    };
    const Case cases[] = {
        {"across the first link", {100, -100}, {100, 50}, 1, 1},
        {"across the second link only", {150, 150}, {300, 150}, 1, 0},
        {"across both", {300, 100}, {-100, -100}, 2, 1},
        {"beside the bounds, within the margin", {-50, 200.5f}, {300, 200.5f}, 0, 0},
        {"apart from the bounds", {-50, 300}, {300, 300}, 0, 0},
        {"apart, below", {-50, -0.5f - 2 * LinkFootprint::BoxMargin}, {300, -50}, 0, 0},
    };
    std::vector<LinkFootprint> planned;
    for (const Case& c : cases) {
        planned.emplace_back().Update(*At(c.from), *At(c.to));
    }
    for (bool pendingMothball : {false, true}) {
        line->GetItem(1)->SetIsPendingMothball(pendingMothball);
        for (std::size_t k = 0; k < planned.size(); ++k) {
            const Case& c = cases[k];
            const std::string name = std::string(c.name) + (pendingMothball ? ", second link pending mothball" : "");
            std::vector<Vector2> whole;
            EXPECT_EQ(line->GetLinkIntersections(planned[k], false, whole),
                      pendingMothball ? c.crossingsWithoutLast : c.crossings)
                << name;
            line->HoldCrossableBounds();
            ASSERT_TRUE(line->HoldsCrossableBounds());
            std::vector<Vector2> bounded;
            line->GetLinkIntersections(planned[k], false, bounded);
            line->LetGoCrossableBounds();
            EXPECT_EQ(bounded, whole) << name;
        }
    }
    line->GetItem(1)->SetIsPendingMothball(false);
}

TEST_F(NetworkFixture, CrossingsNearASharedStationAreWhereLinesMeet) {
    // A link from s leaving north-east that bends east at (20, 20) towards t: its second run passes s at 20..40.
    Station* s = At({0, 0});
    Station* t = At({200, 20});
    LinkArchive bent;
    bent.SetId(city->NextLinkId());
    bent.SetStop(0, StopRecord(s, CardinalDirection::NORTHEAST));
    bent.SetStop(1, StopRecord(t, CardinalDirection::WEST));
    LineArchive record;
    record.SetIndex(-1);
    record.AddLink(bent);
    Line* line = city->AddLine(record);
    const LinkFootprint& shape = line->GetItem(0)->Footprint();
    ASSERT_EQ(shape.LineCount(), 2);
    ASSERT_NEAR(shape.Corner().x, 20.0f, 1e-3f);
    ASSERT_NEAR(shape.Corner().y, 20.0f, 1e-3f);

    // A planned link from s in a straight line through a point of the second run at the given distance from s.
    auto crossingsAt = [&](float distance, Station* towards) {
        float x = std::sqrt(distance * distance - 400.0f);
        LinkFootprint planned;
        planned.Update(*s, *towards);           // sets the planned link's direction at s
        planned.Update(*s, Vector2(x, 20) * 2); // one straight segment, the direction kept
        std::vector<Vector2> found;
        int count = line->GetLinkIntersections(planned, false, found);
        EXPECT_EQ(static_cast<std::size_t>(count), found.size());
        return count;
    };
    Station* north = At({0, 300});
    Station* northEast = At({300, 300});
    EXPECT_EQ(crossingsAt(30.0f, north), 0); // within 36 of the shared station: dropped
    EXPECT_EQ(crossingsAt(40.0f, north), 1); // beyond it: kept
    // Leaving s the same way as the line's own link there: that link is not looked at.
    EXPECT_EQ(crossingsAt(40.0f, northEast), 0);
}

TEST_F(NetworkFixture, TouchesWithinReachStartAnEdit) {
    EXPECT_FLOAT_EQ(Line::TouchReach(true), 25.0f);
    EXPECT_FLOAT_EQ(Line::TouchReach(false), 10.0f);
    Station* a = At({0, 0});
    Station* b = At({200, 0});
    Line* line = Through({a, b});
    EXPECT_FALSE(line->HandleTouchBegan({100, 20})); // no editor installed: nothing starts
    RecordingEditor editor;
    // 20 from the centre line, 14 beyond the drawn width: within a finger's reach.
    EXPECT_TRUE(line->HandleTouchBegan({100, 20}));
    EXPECT_EQ(editor.middleEdit, line->FirstLink());
    EXPECT_EQ(editor.at, Vector2(100, 20));
    editor.middleEdit = nullptr;
    EXPECT_FALSE(line->HandleTouchBegan({100, 32})); // 26 beyond the width
    EXPECT_EQ(editor.middleEdit, nullptr);
    editor.stationEditing = true;
    EXPECT_TRUE(line->HandleTouchBegan({100, -10}));
    EXPECT_EQ(editor.stationEdit, line->FirstLink());
    EXPECT_EQ(editor.middleEdit, nullptr);
    // The upgrade drag passing over the line.
    line->HandleTouchOver({100, 0});
    line->HandleTouchOut({100, 0});
    EXPECT_EQ(editor.over, line);
    EXPECT_EQ(editor.out, line);
    EXPECT_FALSE(line->OnlyTouchOnMove());
    // A link being drawn is not touched.
    Line* drawing = city->AddLine(At({0, 300}), -1, false, nullptr);
    editor.stationEditing = false;
    EXPECT_FALSE(drawing->HandleTouchBegan({0, 300}));
}

TEST(PermanentLineTouches, OnlyShowTheTip) {
    GlobalStateGuard globals; // the user-made city loads the locales
    ThemeDatabase::Instance().Load();
    LocaleDatabase::Instance().Load();
    // Line 1 of this city is permanent; line 2 has no entry and may be edited.
    std::string text = R"({"lineCount": 3, "theme": "tube", "trainDefinition": "default",
        "upgrades": {"unlocks": [[{"type": "Carriage"}]]},
        "stationSpawns": {"schedule": [{"types": ["circle"]}]},
        "stations": [{"tag": "a", "position": [0, 0], "type": "circle"},
                     {"tag": "b", "position": [60, 0], "type": "square"}],
        "lines": [{"links": [{"station": "a", "stops": [{"direction": "EAST"}]},
                             {"station": "b", "stops": [{"direction": "WEST"}]}]}]})";
    std::unique_ptr<CityDefinition> definition =
        CityDefinition::FromUGC(JSON::ToDictionary(JSON::LoadFromString(text)), "folder", false, "/nowhere", "HASH");
    ASSERT_TRUE(definition);
    ASSERT_TRUE(definition->CanEditLines());
    Randomator random(3u);
    City city(*definition, &random, 0, false);
    Station* a = city.AddStation(StationType::CIRCLE, 0, {0, 200}, false, -1, false);
    Station* b = city.AddStation(StationType::SQUARE, 0, {200, 200}, false, -1, false);
    RecordingEditor editor;
    for (int index : {0, 1}) {
        Line* line = city.AddLine(a, index, false, nullptr);
        ASSERT_EQ(line->Index(), index);
        line->FirstLink()->End().SetStation(b);
        line->Start(LineDirection::FORWARDS, nullptr, false, false, false);
        ASSERT_EQ(line->FirstLink()->State(), LinkState::ACTIVE);
        EXPECT_EQ(line->IsEditable(), index == 1);
        EXPECT_EQ(line->HandleTouchBegan({100, 200}), index == 1);
        EXPECT_EQ(editor.permanentTips, 1);
        EXPECT_EQ(editor.middleEdit, index == 1 ? line->FirstLink() : nullptr);
    }
    city.Release();
}

TEST_F(NetworkFixture, LineSoundEvents) {
    LineEvents audio;
    game.assets.AddAsset(AssetType::Line, 3);
    Station* a = At({0, 0});
    Station* b = At({200, 0});
    Line* line = Through({a, b});
    line->ScheduleAudioEvent(LineChangeType::StationAdded, b);
    ASSERT_EQ(audio.events.size(), 1u);
    EXPECT_EQ(audio.events[0].line, line);
    EXPECT_EQ(audio.events[0].station, b);

    // A kept event waits for the next update, which clears it.
    line->ForceAudioEventSchedule(LineChangeType::Completed, a);
    EXPECT_EQ(audio.Count(LineChangeType::Completed), 0);
    EXPECT_TRUE(line->Update(SimTest::Step(0.1f)));
    ASSERT_EQ(audio.Count(LineChangeType::Completed), 1);
    EXPECT_EQ(audio.events.back().station, a);
    EXPECT_EQ(line->ForcedAudioEventType(), LineChangeType::None);
    EXPECT_TRUE(line->Update(SimTest::Step(0.1f)));
    EXPECT_EQ(audio.Count(LineChangeType::Completed), 1);
    // A station removed before the update is not handed on.
    Station* c = At({400, 0});
    line->ForceAudioEventSchedule(LineChangeType::StationRemoved, c);
    city->RemoveStation(*c);
    line->Update(SimTest::Step(0.1f));
    ASSERT_EQ(audio.Count(LineChangeType::StationRemoved), 1);
    EXPECT_EQ(audio.events.back().station, nullptr);

    // The city can switch line events off.
    city->SetIsSchedulingAudioEvents(false);
    line->ScheduleAudioEvent(LineChangeType::Edited, nullptr);
    EXPECT_EQ(audio.Count(LineChangeType::Edited), 0);
    city->SetIsSchedulingAudioEvents(true);

    // Mothballed with a train, the line sounds until a newer live line takes its index.
    TrainTest::StartOn(*line);
    line->Mothball();
    EXPECT_EQ(audio.Count(LineChangeType::Mothballed), 1);
    line->ScheduleAudioEvent(LineChangeType::Edited, nullptr);
    EXPECT_EQ(audio.Count(LineChangeType::Edited), 1);
    Line* newer = city->AddLine(a, line->Index(), false, nullptr);
    ASSERT_EQ(newer->Index(), line->Index());
    line->ScheduleAudioEvent(LineChangeType::Edited, nullptr);
    EXPECT_EQ(audio.Count(LineChangeType::Edited), 1);
    newer->ScheduleAudioEvent(LineChangeType::Edited, nullptr);
    EXPECT_EQ(audio.Count(LineChangeType::Edited), 2);
    newer->Remove();
    EXPECT_EQ(audio.Count(LineChangeType::Released), 1); // the newer line's release
    EXPECT_FLOAT_EQ(line->Gain(), 1.0f);
    // The city's audio starting again: the line sounds as a station added.
    line->ResumeAudio();
    EXPECT_EQ(audio.Count(LineChangeType::StationAdded), 2);
}
