/*
 * Checks how trains and their cars behave, from the speed formula of a single locomotive up to
 * whole trains on a city's lines. The first tests build a loose train from a hand-made kind and
 * read its cars directly. The fixture tests lay a line, start or restore trains on it, then step
 * the line with fixed time steps and compare state, position, links between cars, drawing and
 * sound. A changed flag, view or track generally shows in a car only after the line has been
 * updated, so the order of setter, update and check matters.
 */
#include "NetworkTestSupport.h"
#include "TrainTestSupport.h"
#include "audio/AllocationCounter.h"
#include "audio/TWKInfo.h"
#include "content/LocomotiveDefinition.h"
#include "save/CityArchive.h"
#include "save/TrainArchive.h"
#include "simulation/Peep.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/network/Train.h"

#include <gtest/gtest.h>

#include <set>

using namespace NetTest;

namespace {

// Builds a kind outside any city, so a test can choose numbers that are easy to work out by hand.
// Three floats follow one another here (speed, acceleration, deceleration), and swapping two of
// them still compiles.
LocomotiveDefinition Kind(AssetType type, float speed, float acceleration, float deceleration, int capacity) {
    LocomotiveDefinition kind(nullptr);
    kind.SetType(type);
    kind.SetSpeed(speed);
    kind.SetAcceleration(acceleration);
    kind.SetDeceleration(deceleration);
    kind.SetCapacity(capacity);
    return kind;
}

} // namespace

TEST(Locomotive, SpeedModelBrakesForTheStopSlowsToTheTargetAndAccelerates) {
    // Deceleration D is 5 and acceleration 2, so one 0.1 s frame takes off 0.5 at normal braking
    // and adds 0.2 when speeding up. The kind is declared before the train because the train is
    // given its address and must not outlive it.
    LocomotiveDefinition kind = Kind(AssetType::Locomotive, 10.0f, 2.0f, 5.0f, 6);
    Train train(1, &kind);
    // The cast holds because AddCar makes a Locomotive for a train that has no cars yet; the
    // second car would be a plain Railcar.
    Locomotive& engine = static_cast<Locomotive&>(TrainTest::AddCar(train, 1));
    struct Case {
        const char* name;
        float speed;
        float maxSpeed;
        float stopDistance;
        float expected; // after one 0.1 s frame
    };
    // Braking for a stop at distance d needs v^2 / 2d. From speed 10 that is 100 / 20 = 5 at d =
    // 10, exactly D, giving 9.5. At d = 5 it is 10, giving 9.0, and at d = 20 it is only 2.5, less
    // than D, so the speed stays at 10. In the rows with a stop distance of -1 only the speed
    // limits act: 4.2 - 0.5 would be 3.7 but is held at the target 4.0, while 3.9 + 0.2 passes the
    // target to 4.1.
    const Case cases[] = {
        {"needs exactly D: brakes at D", 10.0f, 10.0f, 10.0f, 9.5f},
        {"needs more than D: brakes harder", 10.0f, 10.0f, 5.0f, 9.0f},
        {"needs less than D: keeps going", 10.0f, 10.0f, 20.0f, 10.0f},
        {"too fast for the target: slows, not below it", 4.2f, 4.0f, -1.0f, 4.0f},
        {"just below the target: overshoots by one frame", 3.9f, 4.0f, -1.0f, 4.1f},
        {"accelerates up to the kind's speed, not the target", 9.9f, 10.0f, -1.0f, 10.0f},
        {"a stop right here does not brake", 10.0f, 10.0f, 0.0f, 10.0f},
        {"braking never goes below 0", 1.0f, 10.0f, 0.05f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.SetSpeed(c.speed);
        engine.UpdateSpeed(SimTest::Step(0.1f), c.maxSpeed, c.stopDistance);
        EXPECT_NEAR(engine.Speed(), c.expected, 1e-4f);
    }
    // The last row leaves the engine at 0, so the speed is set again before the distances are
    // read.
    engine.SetSpeed(10.0f);
    EXPECT_FLOAT_EQ(engine.StoppingDistance(), 10.0f); // v^2 / 2D
    // Braking from 10 to 4 takes (100 - 16) / 10 = 8.4. A target above the current speed, such as
    // 12 below, needs no distance and gives 0 rather than a negative number.
    EXPECT_FLOAT_EQ(engine.GetBrakingDistance(4.0f), 8.4f);
    EXPECT_FLOAT_EQ(engine.GetBrakingDistance(12.0f), 0.0f);
    // Paused: nothing changes.
    TimeInterval paused(0.1f, TimeScale::Single, true);
    engine.UpdateSpeed(paused, 10.0f, 10.0f);
    EXPECT_FLOAT_EQ(engine.Speed(), 10.0f);
}

TEST(Railcar, SizeAndBogiesFollowTheCapacity) {
    struct Case {
        int capacity;
        float length;
        float rowSeparation;
        float rear;
        float shinkansenFront;
    };
    // Two more seats add one row and 6.5 of length. The row separation is the length divided by
    // the number of rows: for 6 seats, 45.5 / 3 = 15.17. The rear bogie lies 13 short of the car's
    // half length, so 22.75 - 13 = 9.75. The front bogie of the Shinkansen head moves 5.85 forward
    // per row, which makes the head asymmetric.
    const Case cases[] = {
        {2, 32.5f, 32.5f, 3.25f, 16.25f},
        {4, 39.0f, 19.5f, 6.5f, 22.1f},
        {6, 45.5f, 15.1666667f, 9.75f, 27.95f},
        {8, 52.0f, 13.0f, 13.0f, 33.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        LocomotiveDefinition kind = Kind(AssetType::Shinkansen, 100, 50, 100, c.capacity);
        Train train(1, &kind);
        Railcar& head = TrainTest::AddCar(train, 1);
        Railcar& carriage = TrainTest::AddCar(train, 2);
        EXPECT_FLOAT_EQ(head.Length(), c.length);
        EXPECT_NEAR(head.PeepSeparation(), c.rowSeparation, 1e-4f);
        EXPECT_EQ(head.Capacity(), c.capacity);
        EXPECT_EQ(head.AssetType(), AssetType::Shinkansen);
        EXPECT_NEAR(head.FrontBogiePosition(), c.shinkansenFront, 1e-4f);
        // Positions are measured from the car's middle, so the rear bogie is negative and the
        // front one positive.
        EXPECT_NEAR(head.RearBogiePosition(), -c.rear, 1e-4f);
        EXPECT_EQ(carriage.AssetType(), AssetType::Carriage);
        EXPECT_NEAR(carriage.FrontBogiePosition(), c.rear, 1e-4f); // a plain car is symmetric
        EXPECT_EQ(head.Peeps().Capacity(), c.capacity);
    }
}

TEST(Train, EverySeatCanBeReservedAndEveryPlaceScheduledWithoutTheHeap) {
    for (int capacity : {6, 40}) { // 40: more than the cars' lists held before
        SCOPED_TRACE(capacity);
        LocomotiveDefinition kind = Kind(AssetType::Locomotive, 100, 50, 100, capacity);
        constexpr int Cars = 3;
        // Up to two reservations a seat: the free places and those the riders leave at the next stop. The riders
        // outlive the train, which lets go of them when it goes.
        std::vector<std::unique_ptr<Peep>> riders;
        // With 6 seats this makes 2 * 3 * 6 = 36 riders, with 40 seats 240. They are created
        // before counting starts, since make_unique itself uses the heap.
        for (int i = 0; i < 2 * Cars * capacity; ++i) {
            riders.push_back(std::make_unique<Peep>(nullptr, StationType::CIRCLE, i + 1));
        }
        Train train(1, &kind);
        for (int id = 1; id <= Cars; ++id) {
            TrainTest::AddCar(train, id);
        }
        // Counting starts only now, after the riders, the train and its cars exist. What follows
        // must fit into room the cars already hold; a list that grows during a reservation or a
        // scheduling would show up in the count.
        CountAllocations count;
        for (const auto& rider : riders) {
            train.MakeReservation(*rider);
        }
        for (int car = 0; car < Cars; ++car) {
            for (int seat = 0; seat < capacity; ++seat) {
                // Gives each seat its own rider: car 2, seat 5 with 6 seats is rider 17. Only the
                // first half of the riders is scheduled, while all of them hold reservations.
                Peep& rider = *riders[static_cast<std::size_t>(car * capacity + seat)];
                train.GetRailcar(car)->SchedulePeepEmbark(rider);
                train.GetRailcar(car)->SchedulePeepDisembark(rider);
            }
        }
        EXPECT_EQ(count.Count(), 0u);
        EXPECT_EQ(train.NumReservations(nullptr), 2 * Cars * capacity);
        EXPECT_EQ(train.GetRailcar(Cars - 1)->ScheduledEmbarkCount(), capacity);
    }
}

TEST(Railcar, OnlyRectangularLocomotivesHaveADirectionalBody) {
    for (AssetType type : {AssetType::Locomotive, AssetType::Tram, AssetType::Shinkansen}) {
        LocomotiveDefinition kind = Kind(type, 100, 50, 100, 6);
        Train train(1, &kind);
        Railcar& head = TrainTest::AddCar(train, 1);
        Railcar& carriage = TrainTest::AddCar(train, 2);
        EXPECT_TRUE(head.Body().exists && head.Body().shown);
        EXPECT_EQ(head.DirectionalBody().exists, type != AssetType::Shinkansen) << EnumName(type);
        // The pointed body is created hidden; it takes the place of the plain one only while the
        // game is paused.
        EXPECT_FALSE(head.DirectionalBody().shown);
        EXPECT_FALSE(carriage.DirectionalBody().exists);
    }
}

TEST_F(NetworkFixture, DrawOrderIsUniqueAndNeverNegativeWhateverTheIds) {
    // Shared by both lines, so a key that repeats between lines fails just as one within a train
    // does.
    std::set<int> keys;
    auto collect = [&](Line& line) {
        for (int t = 0; t < line.TrainCount(); ++t) {
            Train& train = *line.GetTrain(t);
            int previous = -1;
            for (int c = 0; c < train.RailcarCount(); ++c) {
                int key = train.GetRailcar(c)->SortOrder();
                EXPECT_GE(key, 0);
                // Starting from -1 lets the first car have key 0. Comparing with the previous car
                // also catches keys that are unique but out of order.
                EXPECT_GT(key, previous); // within a train the cars keep their id order
                previous = key;
                EXPECT_TRUE(keys.insert(key).second) << "duplicate " << key;
                // The body's order is derived from the key and stays odd: key 5 gives 11 and key 6
                // gives 13, so neighbouring cars remain in the same order.
                EXPECT_EQ(train.GetRailcar(c)->Body().sortOrder, 2 * key + 1);
            }
        }
    };
    // Ids far past 255 and a line without a slot (index -1).
    for (int i = 0; i < 300; ++i) {
        city->NextRailcarId();
    }
    Line* unslotted = Through({At({0, 0}), At({300, 0})});
    Line* slotted = Through({At({0, 200}), At({300, 200})});
    slotted->SetIndex(0);
    for (Line* line : {unslotted, slotted}) {
        TrainTest::StartOn(*line, AssetType::Locomotive, 3);
        TrainTest::StartOn(*line, AssetType::Locomotive, 3);
        for (int t = 0; t < line->TrainCount(); ++t) {
            line->GetTrain(t)->SetIndex(t);
        }
    }
    collect(*unslotted);
    collect(*slotted);
    // Two lines with two trains, each a locomotive and three carriages: 2 * 2 * 4 = 16 different
    // keys.
    EXPECT_EQ(keys.size(), 16u);
}

TEST_F(NetworkFixture, AStartAtAGhostStationStandsAndStopsAtTheFarEnd) {
    Station* ghost = At({0, 0});
    Station* real = At({300, 0});
    ghost->SetIsGhost(true);
    Line* line = Through({ghost, real});
    // StartOn asks for distance 0 going forwards, which is the ghost's end. The train is moved to
    // the other end of the link instead, and its distance, decided stop and embarking station must
    // all agree on that end.
    Train& train = TrainTest::StartOn(*line);
    Link* link = line->FirstLink();
    EXPECT_TRUE(train.IsAtStop());
    EXPECT_FLOAT_EQ(train.Distance(), link->Length());
    EXPECT_EQ(train.NextStopDecided(), &link->End());
    EXPECT_EQ(train.Stop(), real);
    EXPECT_EQ(train.NextEmbarkingStation(), real);
    EXPECT_EQ(train.GetEmbarkationStatus(), Train::EmbarkationStatus::EMBARKING);
    EXPECT_TRUE(Vector2::Distance(train.Position(), link->LastTrack()->Line().End()) < 1e-3f);
    // Without a ghost it stands at the start.
    Line* plain = Through({At({0, 300}), At({300, 300})});
    Train& other = TrainTest::StartOn(*plain);
    EXPECT_FLOAT_EQ(other.Distance(), 0.0f);
    EXPECT_EQ(other.NextStopDecided(), &plain->FirstLink()->Start());
}

TEST_F(NetworkFixture, AStartedTrainStandsOnlyAtAnEndOfItsLink) {
    Station* a = At({0, 0});
    Station* b = At({300, 0}, StationType::SQUARE);
    Line* line = Through({a, b});
    // These trains are placed without StartOn, so the tracks have to be laid here before the
    // link's length and track positions are used.
    line->UpdateTrack();
    Link* link = line->FirstLink();
    const float length = link->Length();
    struct Case {
        const char* name;
        float linkDistance; // along the link from its start
        LineDirection direction;
        Station* standsAt; // null: running
        Station* runsTo;
    };
    // Only an exact end counts as standing, in either direction of travel. Being 1 unit off the
    // start is already running, and the direction then decides which station is reached.
    const Case cases[] = {
        {"at the start", 0.0f, LineDirection::FORWARDS, a, nullptr},
        {"at the end", length, LineDirection::FORWARDS, b, nullptr},
        {"at the end going back", length, LineDirection::BACKWARDS, b, nullptr},
        {"in the middle", length / 2.0f, LineDirection::FORWARDS, nullptr, b},
        {"in the middle going back", length / 2.0f, LineDirection::BACKWARDS, nullptr, a},
        {"just off the start", 1.0f, LineDirection::FORWARDS, nullptr, b},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Train& train = line->AppendTrain(
            std::make_unique<Train>(city->NextTrainId(), Train::GetLocomotiveDefinition(*city, AssetType::Locomotive)));
        train.Start(link->GetTrackPosition(c.linkDistance), c.direction, false, 0.0f, nullptr);
        EXPECT_EQ(train.IsAtStop(), c.standsAt != nullptr);
        EXPECT_EQ(train.Stop(), c.standsAt);
        EXPECT_EQ(train.GetEmbarkationStatus(),
                  c.standsAt ? Train::EmbarkationStatus::EMBARKING : Train::EmbarkationStatus::NONE);
        if (c.runsTo) {
            // A train put down on its way runs on and stops at the station ahead.
            for (int frame = 0; frame < 600 && !train.IsAtStop(); ++frame) {
                // The loop stops after at most 600 * 0.05 = 30 simulated seconds, so a train that
                // never arrives fails the check below instead of hanging the test.
                train.UpdateLogic(SimTest::Step(0.05f));
                train.UpdatePosition(SimTest::Step(0.05f));
            }
            EXPECT_EQ(train.Stop(), c.runsTo);
        }
        // The next row starts with the line empty again, so a train standing from an earlier row
        // cannot affect the one under test.
        line->RemoveTrain(&train, false);
    }
}

TEST_F(NetworkFixture, ASavedTrainComesBackStandingOrRunning) {
    Line* line = Through({At({0, 0}), At({300, 0}), At({300, 300})});
    line->UpdateTrack();
    Link* first = line->FirstLink();
    struct Case {
        const char* name;
        int linkId;
        float distance;
        float speed;
        bool atStop;
        Link* link;
        float expectedDistance;
        LinkStop* stop;
    };
    // The saved speed tells standing from running: at the same distance, the end of the link,
    // speed 0 gives a stop and speed 0.1 gives none. Link id 12345 matches no link, so the saved
    // distance of 50 is dropped along with it and the train begins at 0 on the fallback link,
    // still running because its speed is 3.
    const Case cases[] = {
        {"standing at the end", first->Id(), first->Length(), 0.0f, true, first, first->Length(), &first->End()},
        {"standing at the start", first->Id(), 0.0f, 0.0f, true, first, 0.0f, &first->Start()},
        {"running", first->Id(), first->Length(), 0.1f, false, first, first->Length(), nullptr},
        {"past the end is clamped", first->Id(), 1.0e6f, 0.0f, true, first, first->Length(), &first->End()},
        {"a link that is gone: the first active one", 12345, 50.0f, 3.0f, false, first, 0.0f, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrainArchive record;
        record.SetId(7);
        record.SetLinkId(c.linkId);
        record.SetLinkDistance(c.distance);
        record.SetSpeed(c.speed);
        record.SetAssetType(AssetType::Tram);
        RailcarArchive car;
        car.SetId(70);
        record.AddRailcar(car);
        car.SetId(71);
        record.AddRailcar(car);
        Train train(*line, record);
        EXPECT_EQ(train.Link().GetLink(), c.link);
        EXPECT_FLOAT_EQ(train.Distance(), c.expectedDistance);
        EXPECT_EQ(train.IsAtStop(), c.atStop);
        EXPECT_EQ(train.NextStopDecided(), c.stop);
        if (c.atStop) {
            // A restored standing train begins with letting riders off, unlike a newly started
            // one, which goes straight to EMBARKING.
            EXPECT_EQ(train.GetEmbarkationStatus(), Train::EmbarkationStatus::DISEMBARKING);
        }
        ASSERT_EQ(train.RailcarCount(), 2);
        EXPECT_EQ(train.GetLocomotive()->AssetType(), AssetType::Tram);
        EXPECT_EQ(train.GetRailcar(1)->Id(), 71);
        // Constructing the train from its record already registers it with the link, although it
        // was not appended to the line.
        EXPECT_EQ(first->TrainCount(), 1);
        TrainArchive again = train.CreateArchive();
        EXPECT_EQ(again.RailcarCount(), 2);
        EXPECT_EQ(again.AssetType(), AssetType::Tram);
        // Takes the train off the link again. Without this the count would grow from row to row
        // and the check for 1 above would fail in the second one.
        train.Release(false);
        EXPECT_EQ(first->TrainCount(), 0);
    }
}

TEST_F(NetworkFixture, ARestoreWithNowhereToPutATrainFails) {
    Line* line = Through({At({0, 0}), At({300, 0})});
    TrainTest::StartOn(*line);
    std::unique_ptr<CityArchive> saved = city->CreateArchive();
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->LineCount(), 1);
    // Copies the saved city with chosen damage. The stations stay whole; the line keeps only its
    // index, its links and its first train. The train can lose its link id, its cars, or the
    // active state of the links, and the result tells whether a city could be built from that.
    auto rebuilt = [&](bool keepLink, bool keepActive, bool keepCars = true) {
        CityArchive copy(definition.get());
        for (int i = 0; i < saved->StationCount(); ++i) {
            copy.AddStation(saved->GetStation(i));
        }
        const LineArchive& original = saved->GetLine(0);
        LineArchive broken;
        broken.SetIndex(original.Index());
        for (int k = 0; k < original.LinkCount(); ++k) {
            LinkArchive link = original.GetLink(k);
            if (!keepActive) {
                link.SetState(LinkState::MOTHBALLED);
            }
            broken.AddLink(link);
        }
        TrainArchive train = original.GetTrain(0);
        if (!keepLink) {
            // No link has this id, so the train depends on an active link being found for it.
            train.SetLinkId(99999);
        }
        if (!keepCars) {
            // A fresh record with just the two ids is the way to get a train without cars.
            TrainArchive bare;
            bare.SetId(train.Id());
            bare.SetLinkId(train.LinkId());
            train = bare;
        }
        broken.AddTrain(train);
        copy.AddLine(broken);
        return City::FromArchive(&game, copy);
    };
    EXPECT_TRUE(rebuilt(true, true));
    EXPECT_TRUE(rebuilt(false, true));        // on the first active link
    EXPECT_TRUE(rebuilt(true, false));        // on its own withdrawn link
    EXPECT_FALSE(rebuilt(false, false));      // nowhere: the saved game does not read
    EXPECT_FALSE(rebuilt(true, true, false)); // a train without its locomotive
}

TEST_F(NetworkFixture, AReversedLinkKeepsTheTrainInPlace) {
    Line* line = Through({At({0, 0}), At({300, 0})});
    Train& train = TrainTest::StartOn(*line);
    train.SetDistance(100.0f);
    line->Update(SimTest::Step(0.0f)); // the train's point follows
    Vector2 before = train.Link().GetTrackPosition(train.Distance()).Position();
    line->FirstLink()->Reverse();
    EXPECT_EQ(train.Direction(), LineDirection::BACKWARDS);
    // Distance counts from the link's start, which is now the other end. On a link of length 300,
    // for example, 100 would become 200 with the train on the same spot.
    EXPECT_NEAR(train.Distance(), line->FirstLink()->Length() - 100.0f, 1e-3f);
    line->UpdateTrack(); // regenerated tracks: the train is re-projected on its next step
    line->UpdateTrainLogic(SimTest::Step(0.0f));
    EXPECT_TRUE(Vector2::Distance(train.Link().GetTrackPosition(train.Distance()).Position(), before) < 1e-2f);
}

TEST_F(NetworkFixture, TheOnlyTrainOfALineIsAWholeWalkFromItself) {
    Line* open = Through({At({0, 0}), At({300, 0}), At({300, 300})});
    Train& alone = TrainTest::StartOn(*open);
    float length = open->FirstLink()->Length() + open->FirstLink()->NextLink()->Length();
    // Both links are walked out and back, so the gap a lone train sees is 2 * length and not 0.
    EXPECT_NEAR(alone.DistanceToNextTrain(), 2.0f * length, 1e-2f); // out and back
    // A second train half-way along the second link, running the same way.
    Train& ahead = TrainTest::StartOn(*open);
    // Two reversals cancel out, so the saved record has the train facing the same way as the first
    // one.
    ahead.HandleLinkReversed();
    ahead.HandleLinkReversed();
    TrainArchive record = ahead.CreateArchive();
    record.SetLinkId(open->FirstLink()->NextLink()->Id());
    record.SetLinkDistance(100.0f);
    // A speed above 0 makes the restored train run, so it is not taken for one standing at a stop.
    record.SetSpeed(1.0f);
    ahead.Release(false);
    Train& placed = open->AppendTrain(std::make_unique<Train>(*open, record));
    EXPECT_NEAR(alone.DistanceToNextTrain(), open->FirstLink()->Length() + 100.0f, 1e-2f);
    // The two gaps add up to the whole walk of 2 * length: what the train ahead has in front of it
    // is what remains after the first train's gap.
    EXPECT_NEAR(placed.DistanceToNextTrain(), 2.0f * length - open->FirstLink()->Length() - 100.0f, 1e-2f);
}

TEST_F(NetworkFixture, MovingATrainActivatesItsCopyOnceTheOldCarsAreReleased) {
    SimTest::RecordingAudio audio;
    Line* from = Through({At({0, 0}), At({300, 0})});
    Line* to = Through({At({0, 300}), At({300, 300})});
    Train& old = TrainTest::StartOn(*from, AssetType::Locomotive, 1);
    Train& copy = TrainTest::StartOn(*to);
    // The copy was started for the move: rebuild it as the upgrade drag does, linked to the old train.
    copy.Release(false);
    Train& moved = to->AppendTrain(std::make_unique<Train>(city->NextTrainId(), &old.Definition()));
    // Passing the old train as the last argument makes the new one take over its make-up: one
    // locomotive and one carriage, hence two cars, paired by position and PENDING until the old
    // ones let go.
    moved.Start(TrackPosition(to->FirstLink()->FirstTrack(), 0.0f), LineDirection::FORWARDS, false, 0.0f, &old);
    ASSERT_EQ(moved.RailcarCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(moved.GetRailcar(i)->State(), RailcarState::PENDING);
        EXPECT_EQ(moved.GetRailcar(i)->LinkedRailcar(), old.GetRailcar(i));
        EXPECT_EQ(old.GetRailcar(i)->LinkedRailcar(), moved.GetRailcar(i));
    }
    // A frozen copy stays where it is.
    float before = moved.Distance();
    to->UpdateTrainLogic(SimTest::Step(0.5f));
    to->Update(SimTest::Step(0.5f));
    EXPECT_FLOAT_EQ(moved.Distance(), before);

    old.MothballTrain(); // withdrawn: the linked carriage is not mothballed along with the locomotive
    EXPECT_EQ(old.GetRailcar(0)->State(), RailcarState::MOTHBALLED);
    EXPECT_EQ(old.GetRailcar(1)->State(), RailcarState::ACTIVE);
    EXPECT_EQ(old.Color(), old.MothballedColor());
    int starts = audio.Count(AudioEventType::RailcarStarts);
    // Releasing the old locomotive alone is enough to activate both cars of the copy, the carriage
    // included, even though the old carriage is still ACTIVE. Each activated car reports one
    // start, hence two more events.
    old.GetRailcar(0)->Release(false, 0.0f); // the old locomotive goes: the whole copy runs
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(moved.GetRailcar(i)->State(), RailcarState::ACTIVE) << i;
    }
    EXPECT_EQ(moved.GetRailcar(0)->LinkedRailcar(), nullptr);
    EXPECT_EQ(audio.Count(AudioEventType::RailcarStarts), starts + 2);
    // The released car can still be reached through its old train's list, but it no longer points
    // back to the train.
    EXPECT_TRUE(old.GetRailcar(0)->IsReleased());
    EXPECT_EQ(old.GetRailcar(0)->GetTrain(), nullptr);
}

TEST_F(NetworkFixture, ADroppedCopyReactivatesWhatItWouldHaveReplaced) {
    Line* line = Through({At({0, 0}), At({300, 0})});
    Train& train = TrainTest::StartOn(*line, AssetType::Locomotive, 1);
    Railcar* dragged = train.GetRailcar(1);
    dragged->SetState(RailcarState::MOTHBALLED);
    Line* other = Through({At({0, 300}), At({300, 300})});
    Train& target = TrainTest::StartOn(*other);
    // The third argument links the new carriage to the one it is to replace, which is why it waits
    // as PENDING.
    Railcar* copy = target.AddCarriage(false, 0.0f, dragged);
    EXPECT_EQ(copy->State(), RailcarState::PENDING);
    // This is the opposite end of the link from the move above: when the waiting copy goes, the
    // replaced car gets back its ACTIVE state and the link is cleared.
    copy->Release(false, 0.0f);
    EXPECT_EQ(dragged->State(), RailcarState::ACTIVE);
    EXPECT_EQ(dragged->LinkedRailcar(), nullptr);
}

TEST_F(NetworkFixture, SelectionScalesTheCarsAndResettingItDoesNothing) {
    Line* line = Through({At({0, 0}), At({300, 0})});
    Train& train = TrainTest::StartOn(*line, AssetType::Locomotive, 1);
    train.SetIsSelected(false); // already: nothing starts
    line->Update(SimTest::Step(0.1f));
    EXPECT_FLOAT_EQ(train.SelectionScale(), 1.0f);
    train.SetIsSelected(true);
    // Ten steps of 0.05 s give the scaling half a second, enough to reach its final value exactly
    // in both directions.
    for (int i = 0; i < 10; ++i) {
        line->Update(SimTest::Step(0.05f));
    }
    EXPECT_FLOAT_EQ(train.SelectionScale(), Train::SELECTED_SCALE);
    EXPECT_FLOAT_EQ(train.GetRailcar(1)->Body().scale, Train::SELECTED_SCALE);
    train.SetIsSelected(false);
    for (int i = 0; i < 10; ++i) {
        line->Update(SimTest::Step(0.05f));
    }
    EXPECT_FLOAT_EQ(train.SelectionScale(), 1.0f);
}

TEST_F(NetworkFixture, CarsSitInTheMusicWhereTheyAreOnScreen) {
    city->SetVisibleRect(Rect(-100, -400, 800, 800));
    Line* line = Through({At({0, 0}), At({300, 0})});
    Train& train = TrainTest::StartOn(*line);
    const Railcar& head = *train.GetRailcar(0);
    // The pan is the car's share of the way across the view, 0 at the left edge and 1 at the
    // right. A car at x = 0 would have 100 / 800 = 0.125, which puts 0.875 of the gain on channel
    // 0 and 0.125 on channel 1.
    float pan = (head.Position().x + 100.0f) / 800.0f;
    EXPECT_NEAR(head.Pan(), pan, 1e-4f);
    EXPECT_FLOAT_EQ(head.Gain(), 1.0f);
    EXPECT_NEAR(head.PanInfo().GainForChannel(0), 1.0f - pan, 1e-4f);
    EXPECT_NEAR(head.PanInfo().GainForChannel(1), pan, 1e-4f);
    city->SetVisibleRect(Rect(1000, -400, 800, 800)); // off screen to the right: hard left
    // For a car at x = 0 the share would be -1000 / 800 = -1.25, which is limited to 0. No update
    // runs in between, so Pan() works from the current view.
    EXPECT_FLOAT_EQ(head.Pan(), 0.0f);
}

TEST_F(NetworkFixture, AStandingTrainsCarsFollowTheViewAndTheChannelsInTheMusic) {
    const Tonwerk::TWKInfo::Facts audio = Tonwerk::TWKInfo::Current();
    // The channel facts are shared by the whole process, so they are put back when the test ends,
    // also when an assertion leaves it early.
    struct PutBack {
        Tonwerk::TWKInfo::Facts facts;
        ~PutBack() { Tonwerk::TWKInfo::Restore(facts); }
    } putBack{audio};
    city->SetVisibleRect(Rect(-100, -400, 800, 800));
    Line* line = Through({At({0, 0}), At({300, 0})});
    Train& train = TrainTest::StartOn(*line, AssetType::Locomotive, 2);
    line->Update(SimTest::Step(0.1f));
    line->Update(SimTest::Step(0.1f));
    // The stored gains are what the car's place in the view gives now, bit for bit.
    auto expectGainsFollow = [&](const char* what) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(train.IsAtStop());
        for (int i = 0; i < train.RailcarCount(); ++i) {
            const Railcar& car = *train.GetRailcar(i);
            // A standing car keeps its placement from one update to the next. The gains must
            // nevertheless be renewed when the view or the channel count changes, which is the
            // combination under test.
            EXPECT_TRUE(car.WasPlacementReused()) << i;
            float gain = car.Gain();
            float pan = car.Pan();
            // Compared exactly, not within a tolerance. As NaN is unequal to itself, this also
            // demands a real number for the views of negative and zero width below.
            EXPECT_EQ(car.PanInfo().GainForChannel(0), gain * (1.0f - pan)) << i;
            if (Tonwerk::TWKInfo::NbOfChannels() > 1) {
                EXPECT_EQ(car.PanInfo().GainForChannel(1), gain * pan) << i;
            }
        }
    };
    const Rect views[] = {Rect(-100, -400, 800, 800), Rect(-300, -400, 800, 800), Rect(-100, -400, 400, 800),
                          Rect(300, -400, -500, 800), Rect(-100, -400, 0, 800)};
    for (const Rect& view : views) {
        city->SetVisibleRect(view);
        line->Update(SimTest::Step(0.1f));
        expectGainsFollow("a view");
    }
    // One channel: the right one is no longer stored; back to two in the same view: it is stored again.
    Tonwerk::TWKInfo::Facts mono = audio;
    mono.nbOfChannels = 1;
    Tonwerk::TWKInfo::Restore(mono);
    city->SetVisibleRect(Rect(-300, -400, 800, 800));
    line->Update(SimTest::Step(0.1f));
    expectGainsFollow("one channel");
    // Only the channel count changes here and the view stays, so the update has to notice the
    // count by itself to store the right channel again.
    Tonwerk::TWKInfo::Restore(audio);
    line->Update(SimTest::Step(0.1f));
    expectGainsFollow("the channels back");
}

TEST_F(NetworkFixture, ATouchIsRememberedOnlyWhereTrainsMayBeMoved) {
    Line* line = Through({At({0, 0}), At({300, 0})});
    Train& train = TrainTest::StartOn(*line);
    Railcar& head = *train.GetRailcar(0);
    head.HandleTouchBegan(&game, {5, 5});
    EXPECT_TRUE(head.IsTouched());
    head.HandleTouchMoved(&game, {5, 5}); // not moved yet
    EXPECT_TRUE(head.IsTouched());
    // A move to a different point, here 4 units away, drops the touch; a move event that reports
    // the same point keeps it.
    head.HandleTouchMoved(&game, {9, 5});
    EXPECT_FALSE(head.IsTouched());
    // A map that lists the lines whose trains may be edited, without this one.
    std::vector<bool> editable = {false};
    definition->SetCanEditTrains(editable);
    // Gives the line entry 0 of the list, which is false, so the same touch that was remembered
    // above is now ignored.
    line->SetIndex(0);
    head.HandleTouchBegan(&game, {5, 5});
    EXPECT_FALSE(head.IsTouched());
    definition->SetCanEditTrains(std::nullopt);
}

TEST_F(NetworkFixture, WhilePausedARectangularLocomotiveShowsWhichWayItRuns) {
    Line* line = Through({At({0, 0}), At({300, 0})});
    Train& train = TrainTest::StartOn(*line, AssetType::Locomotive, 1);
    const Railcar& head = *train.GetRailcar(0);
    game.paused = true;
    // The switch of bodies happens in the update, not when the pause flag is set, so a paused game
    // must still update its lines. Exactly one of the two bodies is shown at a time, before and
    // after the pause.
    line->Update(SimTest::Step(0.1f));
    EXPECT_TRUE(head.DirectionalBody().shown);
    EXPECT_FALSE(head.Body().shown);
    EXPECT_TRUE(train.GetRailcar(1)->Body().shown); // carriages have no pointed body
    game.paused = false;
    line->Update(SimTest::Step(0.1f));
    EXPECT_FALSE(head.DirectionalBody().shown);
    EXPECT_TRUE(head.Body().shown);
}
