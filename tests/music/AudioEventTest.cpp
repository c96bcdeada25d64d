// Audio events as the game raises them: what a line's event lists, what the other factories carry, which events
// a filter (also one read from a loadout) passes, and which city's events the hub hands a module.

#include "TestSupport.h"
#include "base/JSON.h"
#include "music/AudioEventFilter.h"
#include "music/AudioSystem.h"
#include "simulation/Peep.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"
#include "simulation/network/NetworkTestSupport.h"

#include <gtest/gtest.h>

namespace {

using NetTest::NetworkFixture;

// Collects each listed station's order field by index. A station count of -1, as a released line's
// event has, runs the loop zero times and gives an empty vector.
std::vector<int> Orders(const AudioEvent& e) {
    std::vector<int> orders;
    for (int i = 0; i < e.StationCount(); ++i) {
        orders.push_back(e.GetStation(i).order);
    }
    return orders;
}

// Keeps the station pointers themselves, so a comparison with the expected list checks identity
// and order, not merely equal contents.
std::vector<const Station*> Listed(const AudioEvent& e) {
    std::vector<const Station*> stations;
    for (int i = 0; i < e.StationCount(); ++i) {
        stations.push_back(e.GetStation(i).station);
    }
    return stations;
}

// Text that yields no dictionary is passed on as null, and FromJSON answers null with a filter of
// type None. A typo in a test's JSON therefore shows up as a filter that matches nothing, not as a
// parse error.
AudioEventFilter FilterOf(const std::string& text) {
    auto json = JSON::ToDictionary(JSON::LoadFromString(text));
    return AudioEventFilter::FromJSON(json ? &*json : nullptr);
}

TEST_F(NetworkFixture, ALineEventListsTheStationsInTravelOrder) {
    game.assets.AddAsset(AssetType::Line, 3);
    Station* a = At({0, 0});
    Station* b = At({200, 0});
    Station* c = At({400, 0});
    Line* line = Through({a, b, c});
    Link* last = line->GetItem(line->Count() - 1);
    line->AppendLink(last, LineDirection::FORWARDS, true); // dangling at c: the line is being extended
    // A day is 20 clock units long: 20 * 9 + 3 = 183 falls inside day 9, and 9 / 7 gives week 1,
    // counted from 0.
    city->Clock().SetTime(20.0f * 9 + 3.0f);               // day 9, week 1

    auto e = AudioEvent::CreateLineEvent(1.5, LineChangeType::StationAdded, *line, c, 0.8f);
    EXPECT_EQ(e->Type(), AudioEventType::LineChanged);
    EXPECT_EQ(e->LineChangeType(), LineChangeType::StationAdded);
    EXPECT_EQ(e->LineIndex(), line->Index());
    EXPECT_EQ(e->City(), city.get());
    EXPECT_EQ(e->Day(), 9);
    EXPECT_EQ(e->Week(), 1);
    EXPECT_FLOAT_EQ(e->Pan(), 0.8f);
    // The live links are a-b and b-c. The link appended at c counts only as dangling and adds no
    // fourth station to the list.
    EXPECT_EQ(e->LiveLinkCount(), 2);
    EXPECT_EQ(e->DanglingLinkCount(), 1);
    EXPECT_EQ(e->MothballedLinkCount(), 0);
    EXPECT_TRUE(e->IsLineBeingEdited());
    EXPECT_FALSE(e->IsLineLooping());
    EXPECT_EQ(Listed(*e), (std::vector<const Station*>{a, b, c}));
    EXPECT_EQ(Orders(*e), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(e->IsLineActive());

    // A release is reported without a station, so the pan of 0.8 passed here is not used.
    auto released = AudioEvent::CreateLineEvent(1.5, LineChangeType::Released, *line, nullptr, 0.8f);
    EXPECT_FLOAT_EQ(released->Pan(), 0.5f); // no station: the middle
    // The count is -1 rather than 0, so code that reads it must not take it for a size.
    EXPECT_EQ(released->StationCount(), -1);
    EXPECT_EQ(released->LiveLinkCount() + released->DanglingLinkCount() + released->MothballedLinkCount(), 0);
    EXPECT_FALSE(released->IsLineActive());
    EXPECT_TRUE(released->IsLineDead());
}

TEST_F(NetworkFixture, ALoopIsListedOnceRound) {
    game.assets.AddAsset(AssetType::Line, 3);
    Station* a = At({0, 0});
    Station* b = At({200, 0});
    Station* c = At({100, 200});
    // Naming a again at the end closes the line into a loop.
    Line* loop = Through({a, b, c, a}, false);
    loop->Start(LineDirection::FORWARDS, loop->FirstLink(), false, false, false);
    auto e = AudioEvent::CreateLineEvent(0.0, LineChangeType::Completed, *loop, a, 0.5f);
    EXPECT_TRUE(e->IsLineLooping());
    // The station that closes the loop is not repeated: three stations are listed for the three
    // links a-b, b-c and c-a.
    EXPECT_EQ(Listed(*e), (std::vector<const Station*>{a, b, c}));
    EXPECT_EQ(e->LiveLinkCount(), 3);
}

TEST_F(NetworkFixture, StationAndPassengerEventsCarryTheirObjectsAndTheDay) {
    Station* a = At({0, 0}, StationType::TRIANGLE);
    city->Clock().SetTime(20.0f * 5 + 1.0f);
    // With NONE as the type argument the event reports the station's own shape, TRIANGLE; the
    // mutation below passes STAR, which takes precedence over it.
    auto spawn = AudioEvent::CreateStationEvent(2.0, AudioEventType::StationSpawn, *a, StationType::NONE, 0.2f, 0.9f);
    EXPECT_EQ(spawn->StationId(), a->Id());
    EXPECT_EQ(spawn->StationType(), StationType::TRIANGLE);
    EXPECT_EQ(spawn->Day(), 5);
    EXPECT_EQ(spawn->Week(), 0);
    EXPECT_EQ(spawn->City(), city.get());
    EXPECT_FLOAT_EQ(spawn->Gain(), 0.9f);
    auto mutate = AudioEvent::CreateStationEvent(2.0, AudioEventType::StationMutate, *a, StationType::STAR, 0.2f, 1.0f);
    EXPECT_EQ(mutate->StationType(), StationType::STAR); // the new shape
    EXPECT_NE(mutate->Id(), spawn->Id());
    // Ids rise by one with each event created, so no other event may be created between these two.
    EXPECT_EQ(mutate->Id(), spawn->Id() + 1);
    // Without a railcar no event is made at all, even though a station is given.
    EXPECT_EQ(AudioEvent::CreateRailcarEvent(2.0, AudioEventType::TrainArrives, nullptr, a, false, 0, 0.5f, 1.0f),
              nullptr);
}

TEST(AudioEventFilter, TestsEachFieldAgainstTheEvent) {
    // A day test: days 5 and 6 of each week pass; an event without a clock (day -1) fails.
    AudioEventFilter weekend = FilterOf(R"({"type": "UserInterface, ClockEveryHour", "minDayOfTheWeek": 5})");
    auto ui =
        AudioEvent::CreateUIEvent(UIEventType::Click, UIAudioProfile::Button, nullptr, -1.0f, GameScreen::None, false);
    // The event's type is in the filter's mask, so it is the day test alone that turns it down.
    EXPECT_FALSE(weekend.IsEventFiltered(*ui));
    Clock clock(0.0f);
    // Two whole weeks show that the test repeats: day 12 passes like day 5, since 12 % 7 = 5,
    // while day 7 fails like day 0.
    for (int day = 0; day < 14; ++day) {
        clock.SetTime(20.0f * day + 1.0f);
        auto hour = AudioEvent::CreateEvent(0.0, AudioEventType::ClockEveryHour, &clock, 0.5f, 1.0f, nullptr, -1.0f);
        EXPECT_EQ(weekend.IsEventFiltered(*hour), day % 7 >= 5) << day;
    }
    // A car test fails every event without a car.
    AudioEventFilter car = FilterOf(R"({"type": "UserInterface", "railcarId": 3})");
    EXPECT_FALSE(car.IsEventFiltered(*ui));
    // UI masks.
    EXPECT_TRUE(FilterOf(R"({"type": "UserInterface", "uiEventType": "MouseUp, Click", "uiProfile": "Button"})")
                    .IsEventFiltered(*ui));
    EXPECT_FALSE(FilterOf(R"({"type": "UserInterface", "uiProfile": "Lock"})").IsEventFiltered(*ui));
    // The click and the button both match; the event's screen is None, so asking for Pause is
    // enough to refuse it.
    EXPECT_FALSE(AudioEventFilter(UIEventType::Click, UIAudioProfile::Button, GameScreen::Pause).IsEventFiltered(*ui));
    // None in a filter's profile or screen leaves that field untested.
    EXPECT_TRUE(AudioEventFilter(UIEventType::Click, UIAudioProfile::None, GameScreen::None).IsEventFiltered(*ui));
}

TEST(AudioEventFilter, ReadsALoadoutsFilterObject) {
    AudioEventFilter none = FilterOf(R"({"lineIndex": 2})");
    EXPECT_EQ(none.Type, AudioEventType::None); // without "type" it matches nothing
    // Without a type the other keys are not taken over either: the 2 in the text is dropped and
    // the index keeps its default of -1.
    EXPECT_EQ(none.LineIndex, -1);
    EXPECT_EQ(AudioEventFilter::FromJSON(nullptr).Type, AudioEventType::None);

    // A list of names separated by commas, with or without a space, becomes one mask of all the
    // named values.
    AudioEventFilter f = FilterOf(R"({"type": "PeepAppears, PeepEmbarks", "peepType": "CIRCLE,SQUARE",
        "stationType": "STAR", "lineChangeType": "Created", "gameScreen": "GameOver", "isTransfer": "yes",
        "lineIndex": "x", "trainIndex": 2, "routeLength": 0})");
    EXPECT_EQ(f.Type, AudioEventType::PeepAppears | AudioEventType::PeepEmbarks);
    EXPECT_EQ(f.PeepType, StationType::CIRCLE | StationType::SQUARE);
    EXPECT_EQ(f.StationType, StationType::STAR);
    EXPECT_EQ(f.LineChangeType, LineChangeType::Created);
    EXPECT_EQ(f.GameScreen, GameScreen::GameOver);
    // Only a JSON true sets the flag; the string "yes" leaves it false.
    EXPECT_FALSE(f.IsTransfer);
    // A key that is present but not a number reads as 0, unlike an absent key, which leaves -1 as
    // railcarId does below.
    EXPECT_EQ(f.LineIndex, 0);
    EXPECT_EQ(f.TrainIndex, 2);
    EXPECT_EQ(f.RouteLength, 0);
    EXPECT_EQ(f.RailcarId, -1);
    EXPECT_TRUE(FilterOf(R"({"type": "Pulse", "isTransfer": true})").IsTransfer);

    // Enum fields are strict where the numeric ones are lenient: an unknown name, a name in the
    // wrong case or a number in place of a name throws.
    for (const char* bad : {R"({"type": "Nothing"})", R"({"type": "Pulse", "peepType": "circle"})",
                            R"({"type": "Pulse", "stationType": 4})", R"({"type": "Pulse", "gameScreen": "Pausa"})"}) {
        auto json = JSON::ToDictionary(JSON::LoadFromString(bad));
        EXPECT_THROW(AudioEventFilter::FromJSON(&*json), LoadoutError) << bad;
    }
}

TEST_F(NetworkFixture, TheHubHandsAModuleTheEventsOfItsCityAndThoseOfNoCity) {
    std::unique_ptr<City> other = std::make_unique<City>(*definition, &random, 0, false);
    Station* here = At({0, 0});
    Station* there = other->AddStation(StationType::SQUARE, 0, {0, 0}, false, -1, false);
    AudioSystem hub;
    hub.Start(false);
    // All three events share one time and one type, so only their city can tell them apart in the
    // queries below.
    hub.ScheduleEvent(
        AudioEvent::CreateStationEvent(0.5, AudioEventType::StationSpawn, *here, StationType::NONE, 0.5f, 1.0f));
    hub.ScheduleEvent(
        AudioEvent::CreateStationEvent(0.5, AudioEventType::StationSpawn, *there, StationType::NONE, 0.5f, 1.0f));
    // This event has neither city nor station, so its station id reads -1 and it turns up in the
    // results for both cities.
    hub.ScheduleEvent(AudioEvent::CreateEvent(0.5, AudioEventType::StationSpawn, 0.5f, 1.0f, -1.0f));
    AudioEventFilter spawns(AudioEventType::StationSpawn);
    // Asking does not use the events up: the same hub answers several queries, each listing its
    // events in the order they were scheduled.
    auto ids = [&](const City* c) {
        std::vector<int> stations;
        for (const auto& e : hub.GetEvents(0.0, 0, spawns, c)) {
            stations.push_back(e->StationId());
        }
        return stations;
    };
    EXPECT_EQ(ids(city.get()), (std::vector<int>{here->Id(), -1}));
    EXPECT_EQ(ids(other.get()), (std::vector<int>{there->Id(), -1}));
    // A null city switches the city test off, so the events of both cities come through along with
    // the one of none.
    EXPECT_EQ(ids(nullptr).size(), 3u);
    // The same query with 0 as its second argument returned three events, so the large value alone
    // empties the result.
    EXPECT_TRUE(hub.GetEvents(0.0, 1 << 30, spawns, nullptr).empty());
    other->Release();
}

} // namespace
