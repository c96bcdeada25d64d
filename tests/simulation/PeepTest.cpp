#include "simulation/Peep.h"

#include "SimulationTestSupport.h"
#include "TestSupport.h"
#include "audio/AllocationCounter.h"
#include "base/FixedBlockPool.h"
#include "framework/KQRandom.h"
#include "network/TrainTestSupport.h"
#include "save/PeepArchive.h"
#include "simulation/PeepContainer.h"
#include "simulation/network/Train.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

TEST(Peep, GivesUpBetweenThirtyAndFortySecondsAfterArriving) {
    // The fixed seed makes the 600 draws below repeat from run to run. The delay lies in a
    // half-open range: 30 s may occur, 40 s may not.
    KQRandom::Seed(7);
    for (float arrival : {0.0f, 100.0f, 4321.5f}) {
        for (int i = 0; i < 200; ++i) {
            Peep peep(nullptr, StationType::SQUARE, i);
            peep.ArriveAtStation(arrival);
            ASSERT_GE(peep.StationAbandonTime(), arrival + 30.0f);
            ASSERT_LT(peep.StationAbandonTime(), arrival + 40.0f);
        }
    }
    Peep waiting(nullptr, StationType::SQUARE, 1);
    waiting.ResetStationAbandonTime(-1.0f); // not waiting: no give-up time
    EXPECT_EQ(waiting.StationAbandonTime(), -1.0f);
    // Arriving sets a give-up time and leaving must put it back to -1, or the passenger would
    // still look like one that is waiting.
    waiting.ArriveAtStation(10.0f);
    waiting.LeaveStation(12.0f);
    EXPECT_EQ(waiting.StationAbandonTime(), -1.0f);
}

TEST(Peep, CountsTransfersWaitsAndVisits) {
    Peep peep(nullptr, StationType::CIRCLE, 3);
    // These ints just lend two distinct addresses. The casts hold up as long as visiting and
    // looking up a station compare pointers and never read through them.
    int stationA = 0;
    int stationB = 0;
    auto* a = reinterpret_cast<Station*>(&stationA);
    auto* b = reinterpret_cast<Station*>(&stationB);
    peep.VisitStation(a);
    peep.VisitStation(a);
    EXPECT_EQ(peep.VisitedStationsCount(), 1);
    peep.ArriveAtStation(0.0f);
    EXPECT_EQ(peep.NumTransfers(), 0); // appeared here
    peep.LeaveStation(10.0f);
    peep.RecordDistance(120.0f);
    peep.VisitStation(b);
    peep.ArriveAtStation(110.0f);
    EXPECT_EQ(peep.NumTransfers(), 1);
    // The first wait ran from 0 to 10 s and the second has been open since 110 s, so at 120 s the
    // total is 10 + 10 = 20.
    EXPECT_FLOAT_EQ(peep.TotalWaitTime(120.0f), 20.0f);
    // The reset drops the finished wait and also restarts the open one at 115 s, which leaves 120
    // - 115 = 5.
    peep.ResetTotalWaitTime(115.0f);
    EXPECT_FLOAT_EQ(peep.TotalWaitTime(120.0f), 5.0f);
    EXPECT_TRUE(peep.HasVisitedStation(a));
    EXPECT_EQ(peep.ToString(), "[Peep: Type=CIRCLE]");
    PeepArchive record = peep.CreateArchive(-1);
    EXPECT_EQ(record.Id(), 3);
    EXPECT_EQ(record.Type(), StationType::CIRCLE);
    Peep restored(nullptr, record);
    // The give-up time must come from the record; a fresh draw on restoring would give the
    // passenger a different deadline.
    EXPECT_EQ(restored.StationAbandonTime(), peep.StationAbandonTime());
}

// A long journey: past the stations kept inline, a repeat of the last station still counts once, a return to an
// earlier one counts again, and every station is remembered.
TEST(Peep, RemembersEveryStationOfAJourneyPastTheInlineOnes) {
    // Forty addresses but fewer visits: 31 to 34 and 36 to 39 are never visited, so the last loop
    // also catches false positives.
    std::array<int, 40> places{};
    auto station = [&](std::size_t i) { return reinterpret_cast<Station*>(&places[i]); };
    Peep peep(nullptr, StationType::CIRCLE, 1);
    EXPECT_FALSE(peep.HasVisitedStation(station(0)));
    for (std::size_t i = 0; i < 30; ++i) {
        peep.VisitStation(station(i));
        peep.VisitStation(station(i));
    }
    EXPECT_EQ(peep.VisitedStationsCount(), 30);
    EXPECT_EQ(peep.NumStops(), 30);
    peep.VisitStation(station(3)); // back to one kept inline: a new stop
    peep.VisitStation(station(3));
    peep.VisitStation(station(20));
    peep.VisitStation(station(20)); // the last of a full block repeated
    // Stations 3 and 20 were visited before, yet each return adds one: 30 + 2 = 32. The count is
    // of stops, not of distinct stations.
    EXPECT_EQ(peep.VisitedStationsCount(), 32);
    EXPECT_EQ(peep.NumStops(), 32);
    peep.VisitStation(station(35));
    EXPECT_EQ(peep.VisitedStationsCount(), 33);
    for (std::size_t i = 0; i < places.size(); ++i) {
        // The count is 33 by now, but just 31 distinct stations were visited: 0 to 29 and 35.
        EXPECT_EQ(peep.HasVisitedStation(station(i)), i < 30 || i == 35) << "station " << i;
    }

    // The last inline station repeated right at the edge, then the first kept beyond it.
    Peep edge(nullptr, StationType::SQUARE, 2);
    // Fills indexes 0 to 15, the whole inline room. The repeat of 15 must be compared with the
    // last inline entry, and the repeat of 16 with the first entry outside it.
    for (std::size_t i = 0; i < 16; ++i) {
        edge.VisitStation(station(i));
    }
    edge.VisitStation(station(15));
    EXPECT_EQ(edge.VisitedStationsCount(), 16);
    edge.VisitStation(station(16));
    edge.VisitStation(station(16));
    EXPECT_EQ(edge.VisitedStationsCount(), 17);
    EXPECT_TRUE(edge.HasVisitedStation(station(16)));
    EXPECT_FALSE(edge.HasVisitedStation(station(17)));
}

TEST(Peep, MadeAndDroppedAgainTakesNothingFromTheHeap) {
    std::array<int, 40> places{};
    // The pool is shared by all passengers, so later checks compare with this baseline rather than
    // with zero.
    const std::size_t liveBefore = Peep::Storage().LiveBlocks();
    // A passenger through `stops` stations, dropped at the end; returns how many it remembered.
    auto journey = [&](int id, std::size_t stops) {
        auto peep = std::make_unique<Peep>(nullptr, StationType::TRIANGLE, id);
        for (std::size_t i = 0; i < stops; ++i) {
            peep->VisitStation(reinterpret_cast<Station*>(&places[i]));
        }
        return peep->VisitedStationsCount();
    };
    // The warm-up takes the longest journey, so the counted ones below, at most as long, find both
    // passenger and station blocks ready in the pools.
    journey(1, places.size()); // the pools may need their first chunks
    {
        CountAllocations count;
        EXPECT_EQ(journey(2, 16), 16);
        EXPECT_EQ(journey(3, 16), 16);
        EXPECT_EQ(journey(4, places.size()), 40); // past the inline stations
        EXPECT_EQ(count.Count(), 0u);
    }
    auto alive = std::make_unique<Peep>(nullptr, StationType::TRIANGLE, 5);
    EXPECT_EQ(Peep::Storage().LiveBlocks(), liveBefore + 1);
    alive.reset();
    EXPECT_EQ(Peep::Storage().LiveBlocks(), liveBefore);
}

TEST(Peep, FadedPassengersStayCountedButAreNotDrawn) {
    PeepContainer container(-1, 4, {18, 20}, false, 0);
    auto owned = std::make_unique<Peep>(nullptr, StationType::GEM, 1);
    // The container takes ownership on the next line; this raw pointer stays usable while the
    // container holds the passenger.
    Peep* peep = owned.get();
    container.AddPeep(std::move(owned), -1);
    EXPECT_TRUE(peep->IsDrawn());
    peep->SetAlpha(0);
    EXPECT_FALSE(peep->IsDrawn());
    EXPECT_EQ(container.Count(), 1);
    peep->SetAlpha(40);
    EXPECT_TRUE(peep->IsDrawn());
}

TEST(Peep, ComplaintShoutsTwiceThenJumps) {
    Peep peep(nullptr, StationType::STAR, 1);
    TimeInterval frame = SimTest::Step(0.01f);
    peep.Complain();
    EXPECT_EQ(peep.ComplaintCount(), 1);
    peep.UpdateComplaintAnim(frame, PeepComplaintAnimPhase::Shout, true); // paused: held
    EXPECT_FALSE(peep.IsShouting());
    peep.UpdateComplaintAnim(frame, PeepComplaintAnimPhase::Shout, false);
    EXPECT_TRUE(peep.IsShouting());
    int shouts = 0;
    int lastSprite = -1;
    // Sixty frames of 0.01 s cover 0.6 s, enough for both shouts. A shout is counted when sprite 0
    // appears after something else, so a sprite held over several frames counts once.
    for (int i = 0; i < 60; ++i) {
        peep.Update(frame, 1.0f);
        if (peep.ShownShoutSprite() == 0 && lastSprite != 0) {
            ++shouts;
        }
        lastSprite = peep.ShownShoutSprite();
    }
    EXPECT_EQ(shouts, 2); // at 0.033 s and 0.333 s
    EXPECT_FALSE(peep.IsShouting());
    peep.UpdateComplaintAnim(frame, PeepComplaintAnimPhase::Jump, false);
    EXPECT_TRUE(peep.IsJumping());
    EXPECT_FALSE(peep.IsComplaining());
    // The passenger's own delay is added, so this single step lands 0.134 s into the jump whatever
    // that delay is.
    peep.Update(SimTest::Step(0.134f + peep.JumpDelay()), 1.0f);
    EXPECT_NEAR(peep.NodePosition().y, 5.0f, 1e-3f);
    EXPECT_NEAR(peep.NodeRotation(), -6.0f, 1e-3f);
}

TEST(Peep, PopStartsFromNothingAndSettles) {
    Peep peep(nullptr, StationType::EGG, 1);
    peep.Pop();
    EXPECT_EQ(peep.SpriteScale(), 0.0f);
    peep.Update(SimTest::Step(0.067f), 2.0f);
    // The second argument of Update multiplies the animated scale: 1.25 at this moment times 2.0
    // gives 2.5, and the pop then settles at 2.0 itself.
    EXPECT_NEAR(peep.SpriteScale(), 1.25f * 2.0f, 1e-4f);
    peep.Update(SimTest::Step(1.0f), 2.0f);
    EXPECT_FALSE(peep.IsPopping());
    EXPECT_NEAR(peep.SpriteScale(), 2.0f, 1e-6f);
}

TEST(Peep, ReservationsOnDefunctTrainsAreRefused) {
    LogCapture log;
    // This train has no cars and is refused; the two below are given one each, and their
    // reservations are accepted.
    Train defunct(9, nullptr);
    Peep peep(nullptr, StationType::CIRCLE, 1);
    peep.MakeReservation(defunct);
    EXPECT_FALSE(peep.HasReservation());
    EXPECT_TRUE(log->Contains("Peep ignoring reservation on defunct train 9"));
    Train first(1, nullptr);
    TrainTest::AddCar(first, 1);
    Train second(2, nullptr);
    TrainTest::AddCar(second, 2);
    peep.MakeReservation(first);
    EXPECT_EQ(first.NumReservations(nullptr), 1);
    // The argument names a passenger to leave out of the count, so the sole holder sees 0 where
    // null gives 1.
    EXPECT_EQ(first.NumReservations(&peep), 0);
    // A passenger holds one reservation at a time: booking the second train must also take it off
    // the first one's list.
    peep.MakeReservation(second);
    EXPECT_EQ(first.NumReservations(nullptr), 0);
    EXPECT_TRUE(peep.HasReservationOnTrain(&second));
    EXPECT_TRUE(peep.HasReservationOnAnotherTrain(&first));
    second.GetLocomotive()->SetState(RailcarState::MOTHBALLED); // withdrawing a train cancels its reservations
    EXPECT_FALSE(peep.HasReservation());
    EXPECT_EQ(second.NumReservations(nullptr), 0);
    // Holding no reservation at all does not count as holding one elsewhere.
    EXPECT_FALSE(peep.HasReservationOnAnotherTrain(&first));
}

TEST(Peep, OverwritingADisembarkTimeIsAsserted) {
    LogCapture log;
    Train train(1, nullptr);
    Railcar& car = TrainTest::AddCar(train, 4);
    Peep peep(nullptr, StationType::CIRCLE, 5);
    peep.ScheduleDisembark(&car, 10.0f);
    // The second call is reported twice, for the replaced time and for the car's queue, but
    // execution goes on and the passenger is still disembarking.
    peep.ScheduleDisembark(&car, 12.0f);
    EXPECT_TRUE(log->Contains("Peep 5 overwriting disembark (10) with (12)"));
    EXPECT_TRUE(log->Contains("Attempting to queue disembark for peep 5 to railcar 4, already queued."));
    EXPECT_TRUE(peep.IsDisembarking());
}

// The inner scope destroys the train while one passenger bound for it lives on. Its reservation
// and boarding target must be cleared by then, or they would refer to a destroyed train and car.
TEST(Peep, OutlivesTheTrainItWasBoundFor) {
    auto peep = std::make_unique<Peep>(nullptr, StationType::CIRCLE, 1);
    auto rider = std::make_unique<Peep>(nullptr, StationType::SQUARE, 2);
    {
        Train train(1, nullptr);
        Railcar& car = TrainTest::AddCar(train, 1);
        peep->MakeReservation(train);
        peep->ScheduleEmbark(&car, 3.0f);
        rider->MakeReservation(train);
        // The car now owns the rider, so the rider is destroyed along with the train it still has
        // a reservation on.
        car.Peeps().AddPeep(std::move(rider), 0); // a rider holding a seat on its own train
        peep->MakeReservation(train);
    }
    EXPECT_FALSE(peep->HasReservation());
    EXPECT_FALSE(peep->IsEmbarking());
    EXPECT_EQ(peep->EmbarkingToRailcar(), nullptr);
}
