/*
 * Exercises a city as the owner of stations, lines, trains and passengers, from handing out slots
 * to splitting links, counting trips, opening stations by the clock and coming back from a save.
 * One fixture holds a bare city on a small test definition, the other loads the built-in London
 * map and leaves its tests to build their own cities. The save tests turn a city into a record,
 * the record into bytes, and the bytes back into a record and a city, then compare what the two
 * cities write. A test that lends the fixture's city a local game takes it away again before the
 * game goes out of scope.
 */
#include "simulation/City.h"

#include "SimulationTestSupport.h"
#include "TestSupport.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "cityview/CityLayer.h"
#include "content/ThemeDatabase.h"
#include "network/TrainTestSupport.h"
#include "save/CityArchive.h"
#include "save/RecordChecks.h"
#include "save/StationArchive.h"
#include "simulation/Peep.h"
#include "simulation/Station.h"
#include "simulation/network/Line.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The city is built from the two members above it, so they must stay declared first. It has no
// game until a test sets one.
struct CityFixture : ::testing::Test {
    std::unique_ptr<CityDefinition> definition = SimTest::MakeDefinition();
    Randomator random{1u};
    City city{*definition, &random, 0, false};

    // An id of -1 lets the city choose the slot. Stations may share a point, since the default
    // position is used over and over, and the result is null once the slots run out.
    Station* Add(int id = -1, Vector2 at = {0, 0}) {
        return city.AddStation(StationType::CIRCLE, 0, at, false, id, false);
    }
};

// Two records are compared by what they write, so a difference in any saved field shows up.
std::vector<std::uint8_t> Bytes(const CityArchive& archive) {
    BinaryWriter writer;
    archive.ToStream(writer);
    return writer.Take();
}

// The lookup ignores the name in the record and answers with the given definition. The result is
// null when the bytes cannot be read as a city.
std::unique_ptr<CityArchive> Read(const std::vector<std::uint8_t>& bytes, const CityDefinition* definition) {
    BinaryReader reader(bytes);
    return CityArchive::FromStream(reader, [definition](std::string_view) { return definition; });
}

} // namespace

TEST_F(CityFixture, StationIdsCountFromOneAndFreedSlotsWaitForTheEnd) {
    for (int i = 1; i <= 10; ++i) {
        Station* station = Add();
        ASSERT_TRUE(station);
        // Numbering starts at 1, and slot 0 is left until the others up to 127 have been used.
        EXPECT_EQ(station->Id(), i);
        EXPECT_EQ(city.GetSlot(i), station);
    }
    city.RemoveStation(*city.GetStationById(5));
    EXPECT_EQ(Add()->Id(), 11); // slot 5 waits until slot 127 has been handed out
    for (int i = 12; i <= 127; ++i) {
        ASSERT_EQ(Add()->Id(), i);
    }
    // After 127 the search wraps to slot 0, passes 1 to 4, which are taken, and reaches the freed
    // slot 5. That fills all 128.
    EXPECT_EQ(Add()->Id(), 0);
    EXPECT_EQ(Add()->Id(), 5);
    EXPECT_EQ(city.NumStations(), 128);
    EXPECT_FALSE(city.HasSpaceForNewStation());
    LogCapture log;
    EXPECT_EQ(Add(), nullptr); // refused, nothing overwritten
    EXPECT_TRUE(
        log->Contains("We don't have any more empty station slots!  We've exceeded the maximum number of stations!"));
    EXPECT_EQ(city.GetSlot(0)->Id(), 0);
    // With the city full, a station's id must still be the number of its slot, also for the ones
    // handed out after the wrap.
    for (int slot = 0; slot < City::MAX_STATION_COUNT; ++slot) {
        ASSERT_EQ(city.GetSlot(slot)->Id(), slot);
    }
}

TEST_F(CityFixture, InvalidOrTakenSlotsAreRepairedAndTheIdIsTheSlot) {
    Add();
    LogCapture log;
    // 200 lies beyond the 128 slots. Slot 1 is taken by the station above, so this one lands in
    // slot 2 and takes 2 as its id.
    Station* repaired = Add(200);
    ASSERT_TRUE(repaired);
    EXPECT_TRUE(log->Contains("We've tried to add a station to an invalid slot 200 with max slots 128!"));
    EXPECT_EQ(repaired->Id(), 2);
    EXPECT_EQ(city.GetSlot(2), repaired);
    // The counter moves past the id that was asked for, not the one that was given.
    EXPECT_EQ(city.PeekNextStationId(), 201);
    // Slot 1 is occupied, so the newcomer gets another slot. The station already there must keep
    // both slot and id.
    Station* taken = Add(1);
    ASSERT_TRUE(taken);
    EXPECT_NE(taken->Id(), 1);
    EXPECT_EQ(city.GetSlot(taken->Id()), taken);
    EXPECT_EQ(city.GetStationById(1)->Id(), 1);
}

TEST_F(CityFixture, TheCityHasItsLayerStackUntilReleased) {
    // This container goes away before the fixture's city does, so the city has to let go of it on
    // Release.
    FContainer shown;
    CityLayer& layers = city.GetCityLayer();
    layers.SetContainer(&shown);
    EXPECT_EQ(layers.container(), &shown);
    // Compares addresses: both calls must lead to the same layer object.
    EXPECT_EQ(&layers.Layer(Constants::MESSAGE_Z), &layers.MessageLayer());
    city.Release();
    EXPECT_EQ(layers.container(), nullptr);
}

TEST_F(CityFixture, QueriesOfStations) {
    Station* a = Add(-1, {0, 0});
    Station* b = city.AddStation(StationType::SQUARE, 0, {100, 0}, false, -1, false);
    // Opens at hour 50, so it stays inactive through the whole test and separates the queries that
    // count dormant stations from those that do not.
    Station* later = city.AddStation(StationType::SQUARE, 50, {200, 0}, false, -1, false);
    b->SetTag("b");
    std::vector<Station*> squares = city.GetStationsOfType(StationType::SQUARE);
    std::vector<Station*> circles = city.GetStationsOfType(StationTypeIndex::CIRCLE);
    EXPECT_EQ(squares, (std::vector<Station*>{b})); // each list is the caller's: the second leaves the first
    EXPECT_EQ(circles, (std::vector<Station*>{a}));
    // StationCount sees the two open stations and NumStations all three. GetStation indexes the
    // open ones, so index 2 is out of range and gives null.
    EXPECT_EQ(city.StationCount(), 2);
    EXPECT_EQ(city.NumStations(), 3);
    EXPECT_EQ(city.GetStation(1), b);
    EXPECT_EQ(city.GetStation(2), nullptr);
    EXPECT_EQ(city.GetStationByTag("b"), b);
    // With b turned into a star, the three stations have three different types, and the dormant
    // square can only appear in the list because true was passed.
    b->SetType(StationType::STAR, false);
    EXPECT_EQ(city.GetListOfAllStationTypes(true),
              (std::vector<StationType>{StationType::CIRCLE, StationType::STAR, StationType::SQUARE}));
    city.CalculateCityCentre();
    // (0 + 100 + 200) / 3 = 100, while the two open stations alone would give 50.
    EXPECT_FLOAT_EQ(city.CityCentre().x, 100.0f); // inactive stations count too
    city.RemoveInactiveStations();
    // The station object is gone by now, so it is looked up by its id, 3, as the third one added.
    EXPECT_EQ(city.GetStationById(later ? 3 : 0), nullptr);
}

TEST_F(CityFixture, NextFreeLineIndex) {
    SimTest::FakeGame game;
    city.SetGame(&game);
    // Without an available Line asset the index passed in comes straight back.
    EXPECT_EQ(city.GetNextFreeLineIndex(3, nullptr), 3); // no Line asset left
    game.assets.AddAsset(AssetType::Line, 5);
    // An asset is available now, and the wanted index 3 is itself free, so it is kept.
    EXPECT_EQ(city.GetNextFreeLineIndex(3, nullptr), 3);
    Station* s = Add();
    Line* line = city.AddLine(s, 3, false, nullptr);
    EXPECT_EQ(line->Index(), 3);
    // Index 3 now belongs to the line, so the lowest free index, 0, is chosen.
    EXPECT_EQ(city.GetNextFreeLineIndex(3, nullptr), 0);
    std::vector<int> allocated = {5, 6};
    // A list of allocated indices confines the choice to its members, so 5 is given although 0 is
    // free.
    EXPECT_EQ(city.GetNextFreeLineIndex(3, &allocated), 5);
    EXPECT_EQ(city.GetLineByIndex(3), line);
    // The game is local and dies before the fixture's city, which must not keep a pointer to it.
    city.SetGame(nullptr);
}

// Builds a straight, running link from (0, 0) to (200, 0) and opens a station at its middle. A
// second line, left in the middle of an edit, shows the case in which a station may not open.
TEST_F(CityFixture, AStationOnAStraightLinkSplitsIt) {
    Station* a = Add(-1, {0, 0});
    Station* b = Add(-1, {200, 0});
    Line* line = city.AddLine(a, 0, false, nullptr);
    Link* link = line->FirstLink();
    // The link leaves a eastwards and enters b from the west, on matching track offsets. Both ends
    // must be set before Start, which makes the link active.
    link->Start().SetConfiguration(LinkStopConfiguration(CardinalDirection::EAST, 1));
    link->End().SetStation(b);
    link->End().SetConfiguration(LinkStopConfiguration(CardinalDirection::WEST, -1));
    line->Start(LineDirection::FORWARDS, nullptr, false, false, false);
    ASSERT_EQ(link->State(), LinkState::ACTIVE);

    // A line being edited holds the station back.
    Station* c = Add(-1, {300, 300});
    Line* edited = city.AddLine(c, 1, false, nullptr);
    // Hour 20 keeps this station dormant when added. It stands halfway between c and d, on the
    // link that is about to be drawn.
    Station* blocked = city.AddStation(StationType::SQUARE, 20, {300, 150}, false, -1, false);
    Link* editing = edited->FirstLink();
    editing->Start().SetConfiguration(LinkStopConfiguration(CardinalDirection::SOUTH, 0));
    Station* d = Add(-1, {300, 0});
    editing->End().SetStation(d);
    editing->End().SetConfiguration(LinkStopConfiguration(CardinalDirection::NORTH, 0));
    // Start was not called on this line, so it still counts as being edited, and the activation is
    // refused outright.
    EXPECT_TRUE(edited->IsBeingEdited());
    EXPECT_FALSE(city.CanStationActivate(*blocked));
    EXPECT_FALSE(city.ActivateStation(*blocked));

    // The line is selected: its stations wear its ring, and so does the one that opens onto it.
    line->SetIsSelected(true);
    // The station's highlight index is the index of the line whose ring it wears, with -1 for
    // none.
    ASSERT_EQ(a->HighlightLineIndex(), line->Index());
    // Active from hour 0, this station opens while it is being added, which splits the link
    // beneath it at once.
    Station* middle = city.AddStation(StationType::SQUARE, 0, {100, 0}, false, -1, false);
    EXPECT_EQ(middle->HighlightLineIndex(), line->Index());
    EXPECT_EQ(blocked->HighlightLineIndex(), -1);
    // The split link is mothballed and goes with the line's next clean-up, no train needing it.
    ASSERT_EQ(line->Count(), 3);
    line->PurgeMothballedLinks();
    ASSERT_EQ(line->Count(), 2);
    Link* first = line->GetItem(0);
    Link* second = line->GetItem(1);
    EXPECT_EQ(first->Start().GetStation(), a);
    EXPECT_EQ(first->End().GetStation(), middle);
    EXPECT_EQ(second->Start().GetStation(), middle);
    EXPECT_EQ(second->End().GetStation(), b);
    // The halves meet at the new station with the same directions and offsets the old link had at
    // its ends, so the track runs on without a shift.
    EXPECT_EQ(first->End().Configuration(), LinkStopConfiguration(CardinalDirection::WEST, -1));
    EXPECT_EQ(second->Start().Configuration(), LinkStopConfiguration(CardinalDirection::EAST, 1));
    EXPECT_EQ(first->State(), LinkState::ACTIVE);
    EXPECT_EQ(second->State(), LinkState::ACTIVE);
    // The two halves must also be joined to each other, otherwise the line would be cut at the new
    // station.
    EXPECT_EQ(first->End().ConnectedStop(), &second->Start());
    EXPECT_TRUE(middle->IsOnLine(*line));
    // One stop for each half. The link that was split leaves none here.
    EXPECT_EQ(middle->LinkStops().size(), 2u);
}

// Follows the trip counters from recording through the hourly measurement to the reset, and tells
// apart the figures that start over from those that last for the city's whole life.
TEST_F(CityFixture, TripStatistics) {
    city.RecordTrip(100.0f, 2.0f, 0);
    city.RecordTrip(300.0f, 4.0f, 1);
    EXPECT_EQ(city.NewTripCount(), 2);
    EXPECT_EQ(city.TripCount(), 2);
    EXPECT_FLOAT_EQ(city.TotalDistanceTravelled(), 400.0f);
    EXPECT_FLOAT_EQ(city.TotalWaitingTime(), 6.0f);
    EXPECT_EQ(city.TotalNumTransfers(), 1);
    // A trip with no distance, waiting or transfers still counts as one, making three trips in
    // all.
    city.RecordTrip(0.0f, 0.0f, 0);
    Station* s = Add();
    for (int i = 0; i < 4; ++i) {
        s->AddPeep(std::make_unique<Peep>(nullptr, StationType::SQUARE, city.NextPeepId()));
    }
    Line* line = city.AddLine(s, 0, false, nullptr);
    line->FirstLink()->End().SetStation(
        city.AddStation(StationType::CIRCLE, 0, s->Position() + Vector2(200, 0), false, -1, false));
    // The line is started once its far end has a station, so that a train can be put on it for the
    // passengers below.
    line->Start(LineDirection::FORWARDS, nullptr, false, false, false);
    Railcar& car = *TrainTest::StartOn(*line).GetRailcar(0);
    for (int i = 0; i < 5; ++i) {
        // An index of -1 leaves the choice of seat to the car.
        car.Peeps().AddPeep(std::make_unique<Peep>(nullptr, StationType::SQUARE, city.NextPeepId()), -1);
    }
    city.MeasureHourlyStatistics();
    // Three finished trips and five passengers aboard make 8. The four waiting at the station
    // bring the peak to 12.
    EXPECT_EQ(city.PassengersInTransit(), 8.0f);
    EXPECT_EQ(city.MaxPeepCount(), 12);
    EXPECT_EQ(city.TotalCapacity(), 6);
    // Counts the passengers present now, four waiting and five aboard, without the finished trips.
    EXPECT_EQ(city.PeepCount(), 9);
    // With one passenger gone the same sum would be 11, so the second measurement must leave the
    // peak at 12.
    car.Peeps().RemovePeep(*car.GetPeep(0));
    city.MeasureHourlyStatistics();
    EXPECT_EQ(city.MaxPeepCount(), 12); // high-water marks
    city.RecordPeepSpawn();
    // The new-trip and new-passenger counts and the peak go back to zero, while the lifetime trip
    // count stays at 3.
    city.ResetStatistics();
    EXPECT_EQ(city.NewTripCount(), 0);
    EXPECT_EQ(city.NewPeepCount(), 0);
    EXPECT_EQ(city.MaxPeepCount(), 0);
    EXPECT_EQ(city.TripCount(), 3);
}

TEST_F(CityFixture, RestartKeepsObstaclesAndResetsCounters) {
    Add();
    // Uses up a passenger id, so the check after the restart shows that the counter really went
    // back.
    city.NextPeepId();
    city.RecordTrip(1.0f, 1.0f, 0);
    city.Clock().SetTime(300.0f);
    city.Restart();
    EXPECT_EQ(city.NumStations(), 0);
    // Peeking does not use up the id, which is why the station added at the end still gets 1.
    EXPECT_EQ(city.PeekNextStationId(), 1);
    EXPECT_EQ(city.PeekNextPeepId(), 1);
    EXPECT_EQ(city.TripCount(), 0);
    EXPECT_FLOAT_EQ(city.Clock().Time(), Clock::CityStartTime);
    EXPECT_EQ(Add()->Id(), 1);
}

// ---- The built-in city ----

namespace {

struct LondonFixture : ::testing::Test {
    std::unique_ptr<CityDefinition> london;
    SimTest::FakeGame game;

    // Themes are loaded before the map, whose theme some tests ask for. If the map fails to load,
    // the fatal assertion here keeps the test body from running on a null definition.
    void SetUp() override {
        ThemeDatabase::Instance().Load();
        london = CityDefinition::Load("london", false);
        ASSERT_TRUE(london);
    }
};

} // namespace

TEST_F(LondonFixture, StartsWithItsStationsAndOpensLaterOnesOnTime) {
    Randomator random(5u);
    City city(*london, &random, 0, false);
    city.SetGame(&game);
    city.Start(false);
    int placed = 0;
    // Goes from the map to the city by tag, so a map station that was not placed fails with its
    // tag in the message.
    for (const StationDefinition& definition : london->Stations()) {
        Station* station = city.GetStationByTag(definition.Tag());
        ASSERT_TRUE(station) << definition.Tag();
        EXPECT_TRUE(station->IsActive());
        EXPECT_EQ(station->Type(), definition.Type());
        EXPECT_EQ(station->Position(), *definition.Position());
        ++placed;
    }
    // Every map station was found, so equal counts mean that nothing else was open at the start.
    EXPECT_EQ(city.StationCount(), placed);
    EXPECT_EQ(city.GetStation(0)->Id(), 1);
    Rect area = london->StartArea();
    EXPECT_GE(city.Origin().x, area.xMin());
    EXPECT_LE(city.Origin().x, area.xMax());

    // Stations of later hours open on the frame their time is reached.
    Station* seven = city.AddStation(StationType::SQUARE, 7, {400, 300}, false, -1, false);
    Station* twelve = city.AddStation(StationType::STAR, 12, {-400, -300}, false, -1, false);
    TimeInterval frame = SimTest::Step(1.0f / 60.0f);
    // -1 means not seen open yet. A station that does not open before the loop ends keeps it and
    // fails the lower bound below.
    float sevenOpened = -1.0f;
    float twelveOpened = -1.0f;
    while (city.Clock().Time() < 12.0f) {
        city.Update(frame);
        // The second condition records only the first frame on which the station is open.
        if (seven->IsActive() && sevenOpened < 0.0f) {
            sevenOpened = city.Clock().Time();
        }
        if (twelve->IsActive() && twelveOpened < 0.0f) {
            twelveOpened = city.Clock().Time();
        }
    }
    EXPECT_GE(sevenOpened, seven->ActiveTime());
    // The opening is noticed on the first frame at or after its time, so it can be late by less
    // than one frame. The extra 1e-4 absorbs float rounding from adding up many small steps.
    EXPECT_LT(sevenOpened, seven->ActiveTime() + frame.Delta() + 1e-4f);
    EXPECT_GE(twelveOpened, twelve->ActiveTime());
    EXPECT_LT(twelveOpened, twelve->ActiveTime() + frame.Delta() + 1e-4f);
    city.SetGame(nullptr);
}

// Gives the city state that differs from a fresh one in many places, saves it, restores it and
// saves it again. The two saves must agree byte for byte, apart from the values of waiting
// passengers that the restore sets anew.
TEST_F(LondonFixture, ASavedCityComesBackAsItWas) {
    Randomator random(5u);
    City city(*london, &random, 0, false);
    city.SetGame(&game);
    city.Start(false);
    Station* first = city.GetStationByTag("first.circle");
    Station* second = city.GetStationByTag("first.square");
    ASSERT_TRUE(first && second);
    first->AddPeep(std::make_unique<Peep>(london->GetTheme(), StationType::TRIANGLE, city.NextPeepId()));
    Line* line = city.AddLine(first, 0, false, nullptr);
    line->FirstLink()->End().SetStation(second);
    line->Start(LineDirection::FORWARDS, nullptr, false, false, false);
    Train& train = TrainTest::StartOn(*line, AssetType::Tram);
    // Direction, distance, speed and train type are all moved off their starting values, so a
    // field that was dropped on the way would show.
    train.HandleLinkReversed(); // now BACKWARDS, at the far end
    train.SetDistance(42.5f);
    train.GetLocomotive()->SetSpeed(0.75f);
    Railcar& car = *train.GetRailcar(0);
    // Sits at index 2 with the lower seats empty, so a restore that merely filled seats in order
    // would be caught.
    car.Peeps().AddPeep(std::make_unique<Peep>(london->GetTheme(), StationType::SQUARE, city.NextPeepId()), 2);
    city.SetCityCentre({37.0f, -12.0f});   // as a scenario step may set it
    // Setting the unchanged position makes the station work out its centrality from the new
    // centre, so the comparison with the restored station rests on that centre.
    first->SetPosition(first->Position()); // centrality from that centre
    city.Clock().SetTime(77.0f);

    std::vector<std::uint8_t> bytes = Bytes(*city.CreateArchive());
    std::unique_ptr<CityArchive> record = Read(bytes, london.get());
    ASSERT_TRUE(record);
    // Restored from the record that went through bytes, so writing, reading and rebuilding are all
    // covered.
    std::unique_ptr<City> restored = City::FromArchive(&game, *record);
    ASSERT_TRUE(restored);
    // A waiting passenger taken back by its station keeps the moment it gives up; all else is equal too.
    std::unique_ptr<CityArchive> again = restored->CreateArchive();
    // A second record is put together from the restored city's one, with the saved passengers put
    // in. Comparing it with the original bytes then covers everything else.
    CityArchive comparable(london.get());
    comparable.SetPlanner(again->Planner());
    comparable.SetTime(again->Time());
    comparable.SetOrigin(again->Origin());
    comparable.SetCityCentre(again->CityCentre());
    comparable.SetTripCount(again->TripCount());
    ASSERT_EQ(again->StationCount(), record->StationCount());
    for (int i = 0; i < again->StationCount(); ++i) {
        const StationArchive& now = again->GetStation(i);
        const StationArchive& saved = record->GetStation(i);
        StationArchive withSavedWaits = now;
        // Passengers are appended to a record, so a station that has some is built again from an
        // empty record and its other fields are copied one by one. A new station field that gets
        // saved has to be added here as well.
        if (now.PeepCount() > 0) {
            ASSERT_EQ(now.PeepCount(), saved.PeepCount());
            withSavedWaits = StationArchive();
            withSavedWaits.SetId(now.Id());
            withSavedWaits.SetOriginalType(now.OriginalType());
            withSavedWaits.SetScheduledType(now.ScheduledType());
            withSavedWaits.SetScheduledTypeChangeTime(now.ScheduledTypeChangeTime());
            withSavedWaits.SetPosition(now.Position());
            withSavedWaits.SetActiveHour(now.ActiveHour());
            withSavedWaits.SetIsInterchange(now.IsInterchange());
            withSavedWaits.SetIsOvercrowding(now.IsOvercrowding());
            withSavedWaits.SetOvercrowdTimer(now.OvercrowdTimer());
            withSavedWaits.SetPendingDeletion(now.PendingDeletion());
            withSavedWaits.SetArePeepSpawnsBoosted(now.ArePeepSpawnsBoosted());
            withSavedWaits.SetAreSpawnsSuppressed(now.AreSpawnsSuppressed());
            for (int p = 0; p < now.PeepCount(); ++p) {
                // Id and give-up time are compared before the saved passenger takes the place of
                // the restored one, since the byte comparison can no longer see a difference in
                // them.
                EXPECT_EQ(now.GetPeep(p).Id(), saved.GetPeep(p).Id());
                EXPECT_EQ(now.GetPeep(p).StationAbandonTime(), saved.GetPeep(p).StationAbandonTime());
                withSavedWaits.AddPeep(saved.GetPeep(p));
            }
        }
        comparable.AddStation(withSavedWaits);
    }
    for (int i = 0; i < again->LineCount(); ++i) {
        comparable.AddLine(again->GetLine(i));
    }
    EXPECT_EQ(Bytes(comparable), bytes);
    EXPECT_EQ(restored->CityCentre(), city.CityCentre());
    Station* back = restored->GetStationById(first->Id());
    ASSERT_TRUE(back);
    EXPECT_FLOAT_EQ(back->Centrality(), first->Centrality());
    EXPECT_EQ(back->Tag(), "first.circle");
    EXPECT_EQ(back->PeepCount(), 1);
    // The counters must end up beyond the ids in use, or new objects would share an id with
    // restored ones. Passengers 1 and 2 exist, so the next must be above 2.
    EXPECT_GT(restored->PeekNextPeepId(), 2);
    EXPECT_GT(restored->PeekNextLinkId(), line->FirstLink()->Id());
    EXPECT_GT(restored->PeekNextTrainId(), 1);
    EXPECT_GT(restored->PeekNextRailcarId(), 1);
    ASSERT_EQ(restored->LineCount(), 1);
    EXPECT_EQ(restored->GetLine(0)->GetTrain(0)->GetRailcar(0)->Peeps().GetPeepIndex(
                  *restored->GetLine(0)->GetTrain(0)->GetRailcar(0)->GetPeep(0)),
              2);
    EXPECT_FLOAT_EQ(restored->Clock().Time(), 77.0f);
    EXPECT_EQ(restored->GetLine(0)->GetTrain(0)->GetLocomotive()->AssetType(), AssetType::Tram);
    EXPECT_EQ(restored->GetLine(0)->GetTrain(0)->Direction(), LineDirection::BACKWARDS);
    EXPECT_FLOAT_EQ(restored->GetLine(0)->GetTrain(0)->Distance(), 42.5f);
    city.SetGame(nullptr);
}

TEST_F(LondonFixture, RestoredStationsTakeTagGhostRotationAndInvincibilityFromTheMap) {
    // A map station that is a rotated, invincible ghost.
    StationDefinition& special = london->Stations()[0];
    bool ghost = special.IsGhost();
    bool invincible = special.IsInvincible();
    float rotation = special.Rotation();
    special.SetIsGhost(true);
    special.SetIsInvincible(true);
    special.SetRotation(45.0f);
    Randomator random(5u);
    City city(*london, &random, 0, false);
    city.Start(false);
    std::vector<std::uint8_t> bytes = Bytes(*city.CreateArchive());
    std::unique_ptr<City> restored = City::FromArchive(&game, *Read(bytes, london.get()));
    // The map gets its own values back before the checks, so the restored station must hold copies
    // of what it read.
    special.SetIsGhost(ghost);
    special.SetIsInvincible(invincible);
    special.SetRotation(rotation);
    ASSERT_TRUE(restored);
    Station* back = restored->GetStationByTag(special.Tag());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->IsGhost());
    EXPECT_TRUE(back->IsInvincible());
    EXPECT_FLOAT_EQ(back->Rotation(), 45.0f);
    EXPECT_EQ(Bytes(*restored->CreateArchive()), bytes); // the record itself is unchanged
}

TEST_F(LondonFixture, MalformedCityRecordsGiveNoCity) {
    LogCapture log;
    // A record that knows its city by name only, with no definition behind it, gives null.
    CityArchive noDefinition(nullptr, "atlantis");
    EXPECT_FALSE(City::FromArchive(&game, noDefinition));

    // A link whose stop names a station the record does not have.
    CityArchive dangling(london.get());
    StationArchive station;
    // Station 1 is the only one in this record. The link below runs from it to station 9.
    station.SetId(1);
    station.SetOriginalType(StationType::CIRCLE);
    dangling.AddStation(station);
    LineArchive line;
    LinkArchive link;
    link.SetId(1);
    LinkStopArchive stop;
    stop.SetStationId(1);
    link.SetStop(0, stop);
    stop.SetStationId(9);
    link.SetStop(1, stop);
    line.AddLink(link);
    dangling.AddLine(line);
    EXPECT_FALSE(City::FromArchive(&game, dangling));

    // Lines that the records' own ids contradict: the whole city is refused.
    struct Case {
        // Names the case in failure messages. The damage function gets two sound lines with
        // indices 0 and 1, whose links have the ids 10 and 11, and spoils one of them.
        const char* name;
        std::function<void(std::vector<LineArchive>&)> damage;
    };
    const Case cases[] = {
        {"a link id used twice", [](auto& lines) { lines[1].AddLink(lines[0].GetLink(0)); }},
        {"two running lines of one colour", [](auto& lines) { lines[1].SetIndex(lines[0].Index()); }},
        {"a train on another line's link",
         [](auto& lines) {
             TrainArchive train;
             train.SetLinkId(lines[1].GetLink(0).Id());
             lines[0].AddTrain(train);
         }},
        {"a train that is a carriage",
         [](auto& lines) {
             TrainArchive train;
             train.SetLinkId(lines[0].GetLink(0).Id());
             train.SetAssetType(AssetType::Carriage);
             lines[0].AddTrain(train);
         }},
        {"a train nowhere on its link",
         [](auto& lines) {
             TrainArchive train;
             train.SetLinkId(lines[0].GetLink(0).Id());
             train.SetLinkDistance(std::numeric_limits<float>::quiet_NaN());
             lines[0].AddTrain(train);
         }},
    };
    for (const Case& c : cases) {
        CityArchive record(london.get());
        StationArchive a;
        a.SetId(1);
        a.SetOriginalType(StationType::CIRCLE);
        StationArchive b = a;
        b.SetId(2);
        b.SetPosition({300, 0});
        record.AddStation(a);
        record.AddStation(b);
        std::vector<LineArchive> lines(2);
        for (int l = 0; l < 2; ++l) {
            LinkArchive between;
            // Ids 10 and 11 differ from each other and belong to one line each, which the cases
            // above go on to break.
            between.SetId(10 + l);
            LinkStopArchive from;
            from.SetStationId(1);
            LinkStopArchive to;
            to.SetStationId(2);
            between.SetStop(0, from);
            between.SetStop(1, to);
            lines[static_cast<std::size_t>(l)].SetIndex(l);
            lines[static_cast<std::size_t>(l)].AddLink(between);
        }
        // The same stations and lines must restore while undamaged, so the refusal that follows
        // can only come from the damage.
        CityArchive sound = record;
        for (const LineArchive& each : lines) {
            sound.AddLine(each);
        }
        ASSERT_TRUE(City::FromArchive(&game, sound)) << c.name;
        c.damage(lines);
        for (const LineArchive& each : lines) {
            record.AddLine(each);
        }
        EXPECT_FALSE(City::FromArchive(&game, record)) << c.name;
    }

    // An id beyond the slots is repaired into a free slot, as the id.
    CityArchive beyond(london.get());
    // 130 is beyond the 128 slots. The city is otherwise empty, so the station moves to slot 1 and
    // its id is rewritten to match.
    station.SetId(130);
    beyond.AddStation(station);
    std::unique_ptr<City> repaired = City::FromArchive(&game, beyond);
    ASSERT_TRUE(repaired);
    EXPECT_TRUE(log->Contains("Station Id 130 is greater than max station count 128"));
    ASSERT_EQ(repaired->NumStations(), 1);
    EXPECT_EQ(repaired->GetStation(0)->Id(), 1);
    EXPECT_EQ(repaired->GetSlot(1), repaired->GetStation(0));
}

// The next passenger id is the highest restored id plus one, 42 after 41. The largest id a record
// may carry is therefore MaxCounterId, and with the largest 32-bit integer adding one would
// overflow.
TEST_F(LondonFixture, AWaitingPassengersIdMustLeaveThePassengerCounterRoom) {
    struct Case {
        int id;
        bool restores;
    };
    const Case cases[] = {{41, true},
                          {RecordChecks::MaxCounterId, true},
                          {RecordChecks::MaxCounterId + 1, false},
                          {std::numeric_limits<std::int32_t>::max(), false}};
    for (const Case& c : cases) {
        CityArchive record(london.get());
        StationArchive station;
        station.SetId(1);
        station.SetOriginalType(StationType::CIRCLE);
        station.AddPeep(PeepArchive(c.id, StationType::SQUARE, -1, 30.0f));
        record.AddStation(station);
        LogCapture log;
        std::unique_ptr<City> restored = City::FromArchive(&game, record);
        // Compares whether there is a city at all with the expected answer, so a wrong refusal and
        // a wrong acceptance both fail.
        ASSERT_EQ(restored != nullptr, c.restores) << c.id;
        if (restored) {
            ASSERT_EQ(restored->GetStationById(1)->PeepCount(), 1);
            EXPECT_EQ(restored->PeekNextPeepId(), c.id + 1);
            restored->Release();
        }
    }
}

TEST_F(CityFixture, AssetsFromASavedGameAreGrantedAgainAndTaken) {
    // As a restored city: its line was built from the record and has not taken its asset yet.
    Station* s = Add();
    city.AddStation(StationType::SQUARE, 0, {50, 0}, false, -1, false);
    city.AddLine(s, -1, false, nullptr);
    SimTest::FakeGame game;
    city.SetGame(&game);
    // One entry for each asset type, indexed by its enum value, with zero for the types not
    // granted.
    std::vector<int> total(static_cast<std::size_t>(AssetType::Count), 0);
    total[static_cast<std::size_t>(AssetType::Line)] = 3;
    total[static_cast<std::size_t>(AssetType::Carriage)] = 2;
    city.RegisterAssets(&total);
    // All three Line assets are granted to the game first, then the existing line takes one, which
    // leaves 3 - 1 = 2 available.
    EXPECT_EQ(game.assets.GetTotalAssets(AssetType::Line), 3);
    EXPECT_EQ(game.assets.GetTotalAssets(AssetType::Carriage), 2);
    EXPECT_EQ(game.assets.GetAvailableAssets(AssetType::Line), 2); // the line took its own
    Station* later = city.AddStation(StationType::STAR, 30, {90, 0}, false, -1, false);
    // The id is kept because the reschedule destroys the dormant station and leaves the pointer
    // useless.
    int laterId = later->Id();
    // Gives back the hour of the dropped station, 30. The two open stations are untouched.
    EXPECT_EQ(city.RescheduleStationSpawns(-1), 30);
    EXPECT_EQ(city.GetStationById(laterId), nullptr);
    EXPECT_EQ(city.NumStations(), 2);
    city.SetGame(nullptr);
}

// A line definition names its stops by tag, so the stations must be placed and tagged before the
// line is built.
TEST_F(CityFixture, PredefinedLinesRunThroughTheirTaggedStations) {
    const char* tags[] = {"a", "b", "c"};
    std::vector<Station*> placed;
    for (int i = 0; i < 3; ++i) {
        placed.push_back(Add(-1, {100.0f * i, 0}));
        placed.back()->SetTag(tags[i]);
    }
    LineDefinition definitionOfLine;
    definitionOfLine.SetLineIndex(2);
    for (int i = 0; i < 3; ++i) {
        LinkStopDefinition stop;
        stop.SetTag(tags[i]);
        // The offset carries the stop's number, and its sign and direction tell the two
        // configurations apart, so the checks below can see which one each link end received.
        stop.SetConfig(0, LinkStopConfiguration(CardinalDirection::WEST, i));
        stop.SetConfig(1, LinkStopConfiguration(CardinalDirection::EAST, -i));
        definitionOfLine.AddLink(stop);
    }
    Line* line = city.BuildPredefinedLine(definitionOfLine, false);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->Index(), 2);
    // Three stops give two links, one between each pair of neighbours.
    ASSERT_EQ(line->Count(), 2);
    Link* first = line->GetItem(0);
    Link* second = line->GetItem(1);
    EXPECT_EQ(first->State(), LinkState::ACTIVE);
    EXPECT_EQ(second->State(), LinkState::ACTIVE);
    EXPECT_EQ(first->Start().GetStation(), placed[0]);
    EXPECT_EQ(first->End().GetStation(), placed[1]);
    EXPECT_EQ(second->End().GetStation(), placed[2]);
    // A link starting at the first stop uses configuration 0, as do the ends of both links.
    // Configuration 1 is used where the line leaves the middle stop: (EAST, -1) for stop 1.
    EXPECT_EQ(first->Start().Configuration(), LinkStopConfiguration(CardinalDirection::WEST, 0));
    EXPECT_EQ(first->End().Configuration(), LinkStopConfiguration(CardinalDirection::WEST, 1));
    EXPECT_EQ(second->Start().Configuration(), LinkStopConfiguration(CardinalDirection::EAST, -1));
    EXPECT_EQ(second->End().Configuration(), LinkStopConfiguration(CardinalDirection::WEST, 2));
    // The links must be joined at the middle station, and the record further down has to carry
    // that join as the id of the second link.
    EXPECT_EQ(first->End().ConnectedStop(), &second->Start());
    EXPECT_FALSE(line->IsLooping());
    std::optional<LineArchive> record = line->CreateArchive(false, false);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->LinkCount(), 2);
    EXPECT_EQ(record->GetLink(0).GetStop(1).ConnectedLinkId(), second->Id());
}

// Overwrites a few bytes of a good save, 400 times over, and runs whatever still loads. A refusal
// is as good a result as a city, and only a crash or a total lack of restored cities fails.
TEST_F(LondonFixture, DamagedSavedCitiesNeverCrashTheRestore) {
    LogCapture log;
    Randomator random(5u);
    City city(*london, &random, 0, false);
    city.SetGame(&game);
    city.Start(false);
    Station* first = city.GetStationByTag("first.circle");
    Station* second = city.GetStationByTag("first.square");
    first->AddPeep(std::make_unique<Peep>(nullptr, StationType::TRIANGLE, city.NextPeepId()));
    Line* line = city.AddLine(first, 0, false, nullptr);
    line->FirstLink()->End().SetStation(second);
    line->Start(LineDirection::FORWARDS, nullptr, false, false, false);
    TrainTest::StartOn(*line);
    std::vector<std::uint8_t> bytes = Bytes(*city.CreateArchive());
    city.SetGame(nullptr);
    // The fixed seed gives the same damage on each run, so a failing round can be repeated.
    Randomator damage(99u);
    int restored = 0;
    for (int round = 0; round < 400; ++round) {
        std::vector<std::uint8_t> damaged = bytes;
        // One to four bytes are overwritten. A position may come up twice or receive the value it
        // already had, so fewer may really change.
        int flips = 1 + damage.Range(4);
        for (int f = 0; f < flips; ++f) {
            damaged[static_cast<std::size_t>(damage.Range(static_cast<int>(damaged.size())))] =
                static_cast<std::uint8_t>(damage.Range(256));
        }
        std::unique_ptr<CityArchive> record = Read(damaged, london.get());
        // Damage can be refused at two points, when the bytes are read and when the city is built
        // from the record. Both give null.
        if (record) {
            std::unique_ptr<City> back = City::FromArchive(&game, *record);
            if (back) {
                ++restored;
                // Saving and updating walk through the restored objects, so damage that got past
                // the restore has a chance to show itself.
                back->CreateArchive();
                back->Update(SimTest::Step(0.1f));
            }
        }
    }
    // Without this the test would also pass if every round were refused and no restored city had
    // been run.
    EXPECT_GT(restored, 0); // most single-value damage is still a valid city
}
