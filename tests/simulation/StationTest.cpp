/*
 * Checks how a station handles waiting passengers, overcrowding, warnings, spawns, shape changes,
 * highlights and saved state, using a real city and a fake game. The usual test places a station,
 * queues passengers of another shape, then advances the clock and that one station in fixed frames
 * and compares timers, counts and recorded sounds. The fake game supplies the mode, the pause flag
 * and the stock of assets, so a test changes the rules by changing the game between frames.
 * Spawns, pulses and sounds planned ahead need their own calls, because the frame helper does not
 * make them. Some tests seed the shared generator first so that random waits and opening hours
 * repeat.
 */
#include "simulation/Station.h"

#include "SimulationTestSupport.h"
#include "TestSupport.h"
#include "audio/AllocationCounter.h"
#include "engine/TweenManager.h"
#include "framework/KQRandom.h"
#include "network/TrainTestSupport.h"
#include "save/CityArchive.h"
#include "save/StationArchive.h"
#include "simulation/City.h"
#include "simulation/Peep.h"
#include "simulation/StationTimer.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"

#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <set>

namespace {

struct StationFixture : ::testing::Test {
    std::unique_ptr<CityDefinition> definition = SimTest::MakeDefinition();
    Randomator random{1u};
    SimTest::FakeGame game;
    // The recorder is not handed to the city, yet the tests count sounds through it, so it has to
    // exist for as long as stations can raise them.
    SimTest::RecordingAudio audio;
    // Keep this member last. The city is given the definition, the generator and the game declared
    // above, and members are destroyed in reverse order, so the city goes before the objects it
    // was handed.
    std::unique_ptr<City> city;

    StationFixture() {
        city = std::make_unique<City>(*definition, &random, 0, false);
        // With a game attached, queues may grow past the capacity, which the overcrowding tests
        // rely on. Tests that want the cap detach it with SetGame(nullptr).
        city->SetGame(&game);
    }
    // The 0 is the opening hour, which lies before the hour the clock starts in, so the station
    // does not have to wait for its time. The city owns the station; the reference ends with the
    // city or with RemoveStation.
    Station& Make(Vector2 position = {0, 0}, StationType type = StationType::SQUARE) {
        return *city->AddStation(type, 0, position, false, -1, false);
    }
    // The passengers wait only if `type` differs from the station's shape; a matching one is
    // delivered by AddPeep and counts as a trip instead. The defaults, a square station and circle
    // passengers, keep the two apart.
    void Fill(Station& station, int count, StationType type = StationType::CIRCLE) {
        for (int i = 0; i < count; ++i) {
            station.AddPeep(std::make_unique<Peep>(nullptr, type, city->NextPeepId()));
        }
    }
    // Frames of `step` seconds until `seconds` have passed.
    void Run(Station& station, float seconds, float step = 0.25f) {
        // The clock goes first so that the station's update sees the new time. Only the clock and
        // this station advance: the city's own update and its audio pass are not called. The 1e-4
        // margin absorbs rounding in the summed steps, which could otherwise add a frame.
        for (float t = 0.0f; t < seconds - 1e-4f; t += step) {
            city->Clock().Update(SimTest::Step(step));
            station.Update(SimTest::Step(step));
        }
    }
};

} // namespace

TEST(StationTimer, CountsDownThroughTheGraceAndRecovers) {
    std::unique_ptr<CityDefinition> definition = SimTest::MakeDefinition();
    Randomator random(1u);
    City city(*definition, &random, 0, false);
    Station& station = *city.AddStation(StationType::CIRCLE, 0, {0, 0}, false, -1, false);
    // The numbers are the full time, the default grace below zero and the time to start from, so
    // this timer begins with an empty ring.
    StationTimer timer(station, 45.0f, 2.0f, 45.0f);
    EXPECT_FLOAT_EQ(timer.Completion(), 0.0f);
    timer.SetTime(0.0f);
    EXPECT_FLOAT_EQ(timer.Completion(), 1.0f); // the ring is full ...
    EXPECT_FALSE(timer.Expired());             // ... yet the grace still runs
    timer.SetTime(-1.5f);
    EXPECT_FALSE(timer.Expired());
    timer.SetTime(-3.0f); // clamped to the grace
    EXPECT_FLOAT_EQ(timer.Time(), -2.0f);
    EXPECT_TRUE(timer.Expired());

    struct Extension {
        float time;
        float grace;
    };
    // An extension of 5 s promises at least 5 s until expiry and widens the grace only when time
    // plus grace falls short. At 1.0 the grace becomes 4 (1 + 4 = 5), at -1.0 it becomes 6 (-1 + 6
    // = 5), and at 30.0 the default 2 is already enough.
    for (Extension e : {Extension{1.0f, 4.0f}, Extension{30.0f, 2.0f}, Extension{-1.0f, 6.0f}}) {
        StationTimer t(station, 45.0f, 2.0f, e.time);
        t.ExtendTimer(5.0f);
        EXPECT_FLOAT_EQ(t.GracePeriod(), e.grace) << e.time;
        t.SetTime(0.5f); // recovering above 0 restores the default grace
        // Only a rise from below zero resets the grace. The timer at 1.0 falls to 0.5 and keeps
        // its 4 s, while the one at -1.0 climbs to 0.5 and goes from 6 s back to 2 s.
        EXPECT_FLOAT_EQ(t.GracePeriod(), e.time < 0.5f ? 2.0f : e.grace) << e.time;
    }
    StationTimer restored(station, 45.0f, 2.0f, 12.5f);
    EXPECT_FLOAT_EQ(restored.Time(), 12.5f);
    // The ring fills as the time runs down: with 12.5 s of 45 left it is about 0.72 full.
    EXPECT_FLOAT_EQ(restored.RingCompletion(), 1.0f - 12.5f / 45.0f);
}

// The passengers are created before the counting scope opens, so their own allocations are left
// out and only the queue's work is measured. The queue must therefore already have room for 40,
// far more than the 6 that make up the capacity.
TEST_F(StationFixture, ACrowdWellPastTheCapacityQueuesWithoutTouchingTheHeap) {
    Station& station = Make();
    std::vector<std::unique_ptr<Peep>> crowd;
    for (int i = 0; i < 40; ++i) {
        crowd.push_back(std::make_unique<Peep>(nullptr, StationType::CIRCLE, city->NextPeepId()));
    }
    {
        CountAllocations count;
        for (auto& peep : crowd) {
            station.AddPeep(std::move(peep));
        }
        EXPECT_EQ(count.Count(), 0u);
    }
    EXPECT_EQ(station.Peeps().Count(), 40);
}

TEST_F(StationFixture, AnArrivingPassengerIsDeliveredQueuedOrRefused) {
    // A game lets a station fill past its capacity (6 here); a city without one turns the seventh away.
    struct Case {
        const char* name;
        bool withGame;
        int waiting;
        StationType arriving;
        PeepArrival expected;
        int waitingAfter;
    };
    const Case cases[] = {
        {"its own shape", true, 0, StationType::SQUARE, PeepArrival::Delivered, 0},
        {"its own shape at a full station", false, 6, StationType::SQUARE, PeepArrival::Delivered, 6},
        {"another shape", true, 0, StationType::CIRCLE, PeepArrival::Queued, 1},
        {"past the capacity in a game", true, 6, StationType::CIRCLE, PeepArrival::Queued, 7},
        {"with room and no game", false, 5, StationType::CIRCLE, PeepArrival::Queued, 6},
        {"past the capacity and no game", false, 6, StationType::CIRCLE, PeepArrival::Refused, 6},
    };
    for (const Case& c : cases) {
        city->SetGame(c.withGame ? &game : nullptr);
        // The stations of earlier cases stay in the city, so the index `&c - cases` gives each
        // case its own place, 100 apart.
        Station& station = Make({100.0f * static_cast<float>(&c - cases), 500});
        Fill(station, c.waiting);
        // The trip count belongs to the city and grows from case to case, so only the difference
        // around the one arrival tells whether this passenger was delivered.
        const int trips = city->TripCount();
        EXPECT_EQ(station.AddPeep(std::make_unique<Peep>(nullptr, c.arriving, city->NextPeepId())), c.expected)
            << c.name;
        EXPECT_EQ(station.PeepCount(), c.waitingAfter) << c.name;
        EXPECT_EQ(city->TripCount() - trips, c.expected == PeepArrival::Delivered ? 1 : 0) << c.name;
    }
    city->SetGame(&game);
    // The game is attached again, so no capacity limit applies here: the refusal comes from the
    // null passenger alone.
    EXPECT_EQ(Make({0, 900}).AddPeep(nullptr), PeepArrival::Refused);
}

TEST_F(StationFixture, OvercrowdingStartsA45SecondCountdownThatRefills) {
    Station& station = Make();
    // Seven is one more than the capacity of 6, so taking a single passenger away later is enough
    // to end the overcrowding.
    Fill(station, 7);
    // The first frame over the capacity creates the timer without counting down. It still reads
    // the full 45 afterwards, and the 10 s that follow bring it to exactly 35.
    Run(station, 0.25f);
    ASSERT_TRUE(station.ExpiryTimer());
    EXPECT_FLOAT_EQ(station.ExpiryTimer()->Time(), 45.0f);
    EXPECT_EQ(audio.Count(AudioEventType::StationCountdown), 1);
    EXPECT_EQ(game.overflowStarts, 1);
    Run(station, 10.0f);
    EXPECT_NEAR(station.ExpiryTimer()->Time(), 35.0f, 1e-3f);
    EXPECT_TRUE(station.Peeps().IsOvercrowded());
    // Six passengers are within the capacity, so the timer climbs at the rate it fell: 5 s take it
    // from 35 to 40, and 5 more reach 45, where the station drops it.
    station.RemovePeep(*station.GetPeep(0));
    Run(station, 5.0f);
    EXPECT_NEAR(station.ExpiryTimer()->Time(), 40.0f, 1e-3f);
    EXPECT_FALSE(station.Peeps().IsOvercrowded());
    Run(station, 5.0f);
    EXPECT_FALSE(station.ExpiryTimer()); // released once back at 45
    EXPECT_EQ(audio.Count(AudioEventType::StationCountdown), 1);
}

TEST_F(StationFixture, ExpiresTwoSecondsAfterTheRingIsFull) {
    Station& station = Make();
    Fill(station, 7);
    Run(station, 0.25f);
    // After the frame that creates the timer, 45 s bring it to 0. The ring is then full, but the
    // station has only entered its grace.
    Run(station, 45.0f);
    EXPECT_FLOAT_EQ(station.ExpiryTimerCompletion(), 1.0f);
    EXPECT_FALSE(station.HasOvercrowded());
    // Called at time 0, the extension stretches the grace from 2 s to 5 s. The next 4.75 s leave
    // the timer at -4.75, still running, and the two frames after that carry it to -5, where it
    // expires.
    station.ExtendExpiryTime(5.0f); // a week starts
    Run(station, 4.75f);
    EXPECT_FALSE(station.HasOvercrowded());
    Run(station, 0.5f);
    EXPECT_TRUE(station.HasOvercrowded());
    EXPECT_EQ(game.overflowEnds, 1);
    EXPECT_EQ(city->OvercrowdedStation(), &station);
    // A timer in its grace resumes from 0 once the station is below capacity.
    Station& other = Make({300, 0});
    Fill(other, 7);
    Run(other, 0.25f);
    // 46.5 s take the timer from 45 to -1.5, inside the default grace of 2 s and so not yet
    // expired.
    Run(other, 46.5f);
    ASSERT_LT(other.ExpiryTimer()->Time(), 0.0f);
    other.RemovePeep(*other.GetPeep(0));
    // One frame of recovery gives 0.25 and not -1.5 + 0.25 = -1.25: the time spent in the grace is
    // forgiven in one go.
    Run(other, 0.25f);
    EXPECT_FLOAT_EQ(other.ExpiryTimer()->Time(), 0.25f);
    EXPECT_FLOAT_EQ(other.ExpiryTimer()->GracePeriod(), 2.0f);
}

TEST_F(StationFixture, NoCountdownWhileATrainStandsThere) {
    Station& station = Make();
    Station& other = Make({200, 0});
    Line* line = city->AddLine(&station, -1, false, nullptr);
    line->FirstLink()->End().SetStation(&other);
    line->Start(LineDirection::FORWARDS, nullptr, false, false, false);
    // The test depends on the train standing at this station. Run does not update the city, so the
    // train is still there for the whole 20 s.
    ASSERT_EQ(TrainTest::StartOn(*line).Stop(), &station);
    Fill(station, 10);
    Run(station, 20.0f);
    ASSERT_TRUE(station.ExpiryTimer());
    // The overcrowded station still gets its timer, but the timer is held at the full 45 s while
    // the train stands there.
    EXPECT_FLOAT_EQ(station.ExpiryTimer()->Time(), 45.0f);
}

TEST_F(StationFixture, ZenSandboxAndInvincibleStationsNeverCountDown) {
    for (GameMode mode : {GameMode::ZEN, GameMode::SANDBOX}) {
        game.mode = mode;
        // The mode's value sets the position, so the stations of the two modes do not share a
        // place.
        Station& station = Make({static_cast<float>(mode) * 100.0f, 0});
        Fill(station, 9);
        Run(station, 10.0f);
        EXPECT_FALSE(station.ExpiryTimer()) << EnumName(mode);
        EXPECT_FALSE(station.IsWarningActive());
        EXPECT_FALSE(station.WasOverCapacity());
    }
    game.mode = GameMode::CLASSIC;
    Station& invincible = Make({900, 0});
    invincible.SetIsInvincible(true);
    // An invincible station stays out of overcrowding through a capacity that 20 passengers cannot
    // reach, even in classic mode where the rules do apply.
    EXPECT_EQ(invincible.PeepCapacity(), 99999);
    Fill(invincible, 20);
    Run(invincible, 5.0f);
    EXPECT_FALSE(invincible.ExpiryTimer());
}

// The warning of a station over capacity follows the rules of the game now: it goes out where stations do not
// overcrowd, however long the station has been over, and comes back with the rules.
TEST_F(StationFixture, TheOverCapacityWarningFollowsTheRules) {
    Station& station = Make();
    Fill(station, 7);
    Run(station, 0.5f);
    ASSERT_TRUE(station.IsWarningActive());
    EXPECT_EQ(station.WarningPeriod(), 1);
    // Only the mode changes. The seven passengers stay, so the warning must be worked out from the
    // current rules on each update and not remembered from when the crowd formed.
    game.mode = GameMode::ZEN;
    Run(station, 0.5f);
    EXPECT_FALSE(station.IsWarningActive());
    Run(station, 0.5f);
    EXPECT_FALSE(station.IsWarningActive());
    game.mode = GameMode::CLASSIC;
    Run(station, 0.25f);
    EXPECT_TRUE(station.IsWarningActive());
}

TEST_F(StationFixture, PassengersWithoutALineRaiseAnUnconnectedWarning) {
    Station& station = Make();
    Fill(station, 1);
    // The single passenger is well within the capacity, so only the missing line can raise a
    // warning. It is still absent after 7.75 s and present by 8.25 s. Its period of 6 also tells
    // it from the over-capacity warning, whose period is 1.
    Run(station, 7.75f);
    EXPECT_FALSE(station.IsUnconnectedWarning());
    Run(station, 0.5f);
    EXPECT_TRUE(station.IsUnconnectedWarning());
    EXPECT_TRUE(station.IsWarningActive());
    EXPECT_EQ(station.WarningPeriod(), 6);
    EXPECT_FALSE(station.IsWarningOffScreen());
    // The station at (0, 0) falls outside this rectangle. The distance to the view's centre is
    // about 176.8, and three quarters of that, about 132.6, is the expected scale.
    city->SetVisibleRect(Rect(100, 100, 50, 50)); // the view's centre is (125, 125)
    Run(station, 0.25f);
    EXPECT_TRUE(station.IsWarningOffScreen());
    EXPECT_NEAR(station.WarningDistanceScale(), 0.75f * std::sqrt(2.0f * 125 * 125), 1e-2f);
    // A line that merely starts here is enough to connect the station; it needs no second stop and
    // no train for the warning to go.
    city->AddLine(&station, -1, false, nullptr);
    Run(station, 0.25f);
    EXPECT_FALSE(station.IsUnconnectedWarning());
    EXPECT_FALSE(station.IsWarningActive());
}

TEST_F(StationFixture, WaitingPassengersGiveUpInZen) {
    game.mode = GameMode::ZEN;
    // The moments at which passengers give up are random, so the seed keeps them the same from run
    // to run.
    KQRandom::Seed(3);
    Station& station = Make();
    Fill(station, 3);
    // Nobody has left after 29.75 s, and all three are gone by 40.25 s, so each gives up somewhere
    // between the two.
    Run(station, 29.75f);
    EXPECT_EQ(station.PeepCount(), 3);
    float serviceBefore = station.Service();
    Run(station, 10.5f);
    EXPECT_EQ(station.PeepCount(), 0);
    // Passengers who give up cost the station service, but the value is held at MinService or
    // above.
    EXPECT_LT(station.Service(), serviceBefore - 0.1f);
    EXPECT_GE(station.Service(), Station::MinService);
}

TEST_F(StationFixture, PassengerAlphasFadeTheOverflow) {
    struct Case {
        bool phone;
        std::vector<int> alphas; // from the seventh passenger on
    };
    // The values fit 255 × (1 − n / steps), cut to a whole number, where n counts places past the
    // capacity of 6. With 4 steps on a phone, n = 1 gives 191.25, so 191. With 14 steps elsewhere,
    // n = 1 gives 236, n = 13 gives 18 and n = 14 gives 0.
    const Case cases[] = {{true, {191, 127, 63, 0, 0}}, {false, {236}}};
    for (const Case& c : cases) {
        SimTest::DeviceScope device(c.phone);
        Station& station = Make({c.phone ? 500.0f : 600.0f, 0});
        EXPECT_EQ(station.Peeps().ColumnCount(), c.phone ? 4 : 6);
        for (std::size_t i = 0; i < c.alphas.size(); ++i) {
            EXPECT_EQ(station.CalculatePeepAlpha(6 + static_cast<int>(i)), c.alphas[i]) << c.phone << i;
        }
        // Index 5 is the sixth passenger, the last within the capacity, and is fully opaque.
        EXPECT_EQ(station.CalculatePeepAlpha(5), 255);
        if (!c.phone) {
            EXPECT_EQ(station.CalculatePeepAlpha(18), 18);
            EXPECT_EQ(station.CalculatePeepAlpha(19), 0);
        }
    }
}

// Passengers leaving anywhere in a queue past its capacity (phone and not, plain and interchange) leave every place
// with the alpha CalculatePeepAlpha gives it.
TEST_F(StationFixture, AlphasAfterDeparturesAreThoseOfEachPlace) {
    for (const bool phone : {true, false}) {
        for (const bool interchange : {false, true}) {
            SimTest::DeviceScope device(phone);
            Station& station = Make({phone ? 500.0f : 600.0f, interchange ? 100.0f : 0.0f});
            if (interchange) {
                // ApplyAsset takes the interchange from the game's stock, so one must be added
                // before each use.
                game.assets.AddAsset(AssetType::Interchange, false);
                ASSERT_TRUE(station.ApplyAsset(AssetType::Interchange, true));
                ASSERT_TRUE(station.IsInterchange());
            }
            Fill(station, 30);
            // The places cover the end and the front of the queue and both sides of the capacity:
            // 6 and 7 for a plain station, 18 as the first place beyond an interchange's 18. The
            // order matters, as each index must still exist: six departures leave 24 passengers
            // when 18 is taken.
            for (const int place : {29, 0, 7, 6, 12, 3, 18}) {
                std::unique_ptr<Peep> gone = station.RemovePeep(*station.GetPeep(place));
                ASSERT_TRUE(gone);
                for (int i = 0; i < station.PeepCount(); ++i) {
                    ASSERT_EQ(station.GetPeep(i)->Alpha(), station.CalculatePeepAlpha(i))
                        << phone << interchange << " after " << place << ", place " << i;
                }
            }
        }
    }
}

TEST_F(StationFixture, PlaceCentralityAndPassengerOffset) {
    city->SetCityCentre({0, 0});
    struct Case {
        float distance;
        float centrality;
    };
    // The values fit a line in the square root of the distance from the city centre: 9 gives 1.1,
    // 18 gives 0.8 and 27 gives 0.5. Nearer and farther places keep the end values, as 10 and 2000
    // show.
    for (Case c : {Case{10, 1.1f}, Case{81, 1.1f}, Case{324, 0.8f}, Case{729, 0.5f}, Case{2000, 0.5f}}) {
        Station& station = Make({c.distance, 0});
        EXPECT_NEAR(station.Centrality(), c.centrality, 1e-5f) << c.distance;
        city->RemoveStation(station);
    }
    Station& plain = Make({10, 20});
    EXPECT_NEAR(plain.PeepContainerPosition().x, 42.0f, 1e-4f);
    EXPECT_NEAR(plain.PeepContainerPosition().y, 30.0f, 1e-4f);
    game.assets.AddAsset(AssetType::Interchange, false);
    // A carriage cannot be put on a station. The call reports that with false, and the interchange
    // can still be applied afterwards.
    EXPECT_FALSE(plain.ApplyAsset(AssetType::Carriage, false));
    ASSERT_TRUE(plain.ApplyAsset(AssetType::Interchange, false));
    EXPECT_EQ(audio.Count(AudioEventType::InterchangePlaced), 1);
    // The upgrade moves the queue relative to the station: the offset goes from (32, 10) to (41,
    // 31.6).
    EXPECT_NEAR(plain.PeepContainerPosition().x - 10.0f, 41.0f, 1e-4f);
    EXPECT_NEAR(plain.PeepContainerPosition().y - 20.0f, 31.6f, 1e-4f);
    EXPECT_EQ(plain.PeepCapacity(), 18);
    EXPECT_FALSE(plain.ApplyAsset(AssetType::Interchange, true)); // none left in the stock
    // The point is 30 from the station's centre, and 25 of that is taken off, so the distance is
    // not measured from centre to centre.
    EXPECT_NEAR(plain.DistanceToPoint({40, 20}), 5.0f, 1e-4f);
}

TEST_F(StationFixture, OpensOnTheFirstFrameAtItsTime) {
    Station& later = *city->AddStation(StationType::TRIANGLE, 10, {0, 0}, false, -1, false);
    EXPECT_FALSE(later.IsActive());
    // An hour lasts 0.8333333 s, which makes a day 20 s. The station opens slightly before hour 10
    // begins, at about 8.302 s instead of 8.333 s.
    EXPECT_NEAR(later.ActiveTime(), 10 * 0.8333333f - 0.0314f, 1e-5f);
    later.SetIsActive(false);
    // The loop stops one frame short of the opening time, so the single frame after it must be the
    // one that opens the station.
    while (city->Clock().Time() + 0.05f < later.ActiveTime()) {
        city->Clock().Update(SimTest::Step(0.05f));
        later.Update(SimTest::Step(0.05f));
        ASSERT_FALSE(later.IsActive());
    }
    city->Clock().Update(SimTest::Step(0.05f));
    later.Update(SimTest::Step(0.05f));
    EXPECT_TRUE(later.IsActive());
    EXPECT_TRUE(later.IsOnLayer());
    EXPECT_EQ(later.AlertCount(), 1);

    Station& forced = *city->AddStation(StationType::CIRCLE, 40, {100, 0}, false, -1, false);
    // The clock is put inside hour 37, before the scheduled hour 40, so that forcing has an
    // opening to bring forward.
    city->Clock().SetTime(37.2f * 0.8333333f);
    KQRandom::Seed(11);
    // Forcing without opening at once picks an hour from 38 to 41 at random. Twenty stations test
    // the range, and the seed keeps the picks the same.
    for (int i = 0; i < 20; ++i) {
        Station& s = *city->AddStation(StationType::CIRCLE, 40, {200.0f + i, 0}, false, -1, false);
        s.ForceActive(false);
        EXPECT_GE(s.ActiveHour(), 38);
        EXPECT_LE(s.ActiveHour(), 41);
        // A forced opening falls exactly on its hour, without the small lead that a scheduled one
        // has.
        EXPECT_FLOAT_EQ(s.ActiveTime(), static_cast<float>(s.ActiveHour()) * 0.8333333f);
    }
    forced.ForceActive(true);
    EXPECT_TRUE(forced.IsActive());
}

TEST_F(StationFixture, ChangingShapeDropsThoseWhoWantIt) {
    Station& station = Make();
    Fill(station, 2, StationType::CIRCLE);
    Fill(station, 1, StationType::STAR);
    station.SetType(StationType::SQUARE, false);
    EXPECT_EQ(station.PeepCount(), 3);
    station.SetType(StationType::CIRCLE, true);
    // The two circles leave because the station now has their shape, while the star stays. They
    // are dropped and not delivered: the trip count below is 1 after a later arrival, so these two
    // added nothing.
    EXPECT_EQ(station.PeepCount(), 1);
    EXPECT_EQ(station.TypeIndex(), StationTypeIndex::CIRCLE);
    // The original shape is kept apart from the current one, and the change does not touch it.
    EXPECT_EQ(station.OriginalType(), StationType::SQUARE);
    EXPECT_TRUE(city->IsConnectivityDirty());
    // Arriving passengers of the station's shape are delivered as trips.
    EXPECT_EQ(station.AddPeep(std::make_unique<Peep>(nullptr, StationType::CIRCLE, 99)), PeepArrival::Delivered);
    EXPECT_EQ(city->TripCount(), 1);
    EXPECT_EQ(game.score, 1);
    EXPECT_EQ(station.ToString(), "[Station: Type=CIRCLE, Position=(0.0, 0.0)]");
}

TEST_F(StationFixture, RestoredStationAppliesAPastShapeChangeQuietly) {
    StationArchive record;
    record.SetId(5);
    record.SetOriginalType(StationType::CIRCLE);
    record.SetScheduledType(StationType::STAR);
    // The saved change was due at 1 s and the clock is set to 10 s, so the constructor itself has
    // to apply it, and without the usual sound.
    record.SetScheduledTypeChangeTime(1.0f);
    record.SetPosition({50, 60});
    record.SetActiveHour(-1); // a sandbox game
    record.SetIsOvercrowding(true);
    record.SetOvercrowdTimer(20.0f);
    record.AddFerryDirection(CardinalDirection::EAST);
    record.AddPeep(PeepArchive(7, StationType::STAR, -1, 40.0f));
    record.AddPeep(PeepArchive(8, StationType::SQUARE, -1, 40.0f));
    record.AddPeep(PeepArchive(9, StationType::CIRCLE, -1, 40.0f));
    city->Clock().SetTime(10.0f);
    // Built directly and not through AddStation, so the test owns this station and the city does
    // not hold it.
    Station station(*city, record);
    EXPECT_TRUE(station.IsActive());
    EXPECT_EQ(station.Type(), StationType::STAR);
    // The star passenger goes with the change to a star; the square and the circle keep waiting.
    EXPECT_EQ(station.PeepCount(), 2);
    EXPECT_EQ(audio.Count(AudioEventType::StationMutate), 0);
    // The countdown comes from the record and not from the queue, which holds only two passengers
    // and would not start one.
    ASSERT_TRUE(station.ExpiryTimer());
    EXPECT_FLOAT_EQ(station.ExpiryTimer()->Time(), 20.0f);
    ASSERT_TRUE(station.FerryDirections());
    EXPECT_EQ(station.FerryDirections()->front(), CardinalDirection::EAST);
    StationArchive again = station.CreateArchive();
    EXPECT_EQ(again.Id(), 5);
    EXPECT_EQ(again.OriginalType(), StationType::CIRCLE);
    EXPECT_EQ(again.PeepCount(), 2);
    EXPECT_TRUE(again.IsOvercrowding());
    // In sandbox mode the archive stores -1 as the opening hour, the same value from which the
    // station above was restored as already open.
    game.mode = GameMode::SANDBOX;
    EXPECT_EQ(station.CreateArchive().ActiveHour(), -1);
}

// A restored station puts its waiting passengers straight into the queue: each must stand as one that arrived
// through AddPeep and then took back its saved give-up time, with a game (no cap) and without one (the queue
// keeps no more than the capacity, later ones faded).
TEST_F(StationFixture, RestoredPassengersWaitAsArrivedOnesWithTheirSavedPatience) {
    // Twelve passengers, one of them a square like the station. That one cannot wait there, which
    // leaves 11 in a game. Without a game the queue stops at 6.
    const StationType shapes[] = {StationType::CIRCLE, StationType::TRIANGLE, StationType::SQUARE,   StationType::STAR,
                                  StationType::CIRCLE, StationType::CIRCLE,   StationType::TRIANGLE, StationType::STAR,
                                  StationType::CIRCLE, StationType::TRIANGLE, StationType::CIRCLE,   StationType::STAR};
    StationArchive record;
    record.SetId(9);
    record.SetOriginalType(StationType::SQUARE);
    record.SetPosition({40, 0});
    for (int i = 0; i < static_cast<int>(std::size(shapes)); ++i) {
        record.AddPeep(PeepArchive(100 + i, shapes[i], -1, 50.0f + static_cast<float>(i)));
    }
    city->Clock().SetTime(30.0f);
    for (bool withGame : {true, false}) {
        SCOPED_TRACE(withGame ? "with a game" : "without a game");
        city->SetGame(withGame ? &game : nullptr);
        Station arrived(*city, StationType::SQUARE, 10, 0, false, false);
        for (int i = 0; i < record.PeepCount(); ++i) {
            const PeepArchive& saved = record.GetPeep(i);
            const int before = arrived.PeepCount();
            arrived.AddPeep(std::make_unique<Peep>(nullptr, saved));
            // The square is delivered and, without a game, those past the capacity are refused.
            // Neither lengthens the queue, so the saved give-up time goes only to a passenger that
            // really joined, found at the old end of the queue.
            if (arrived.PeepCount() > before) {
                arrived.GetPeep(before)->RestoreStationAbandonTime(saved.StationAbandonTime());
            }
        }
        Station restored(*city, record);
        EXPECT_EQ(restored.PeepCount(), withGame ? 11 : 6);
        ASSERT_EQ(restored.PeepCount(), arrived.PeepCount());
        for (int i = 0; i < restored.PeepCount(); ++i) {
            SCOPED_TRACE(i);
            const Peep& a = *arrived.GetPeep(i);
            const Peep& r = *restored.GetPeep(i);
            EXPECT_EQ(r.Id(), a.Id());
            EXPECT_NE(r.Type(), StationType::SQUARE);
            EXPECT_EQ(r.StationAbandonTime(), a.StationAbandonTime());
            // The wait is counted from the restore at 30 s. Only the give-up time comes from the
            // record.
            EXPECT_EQ(r.StartWaitTime(), 30.0f);
            EXPECT_EQ(r.StartWaitTime(), a.StartWaitTime());
            EXPECT_EQ(r.TotalWaitTime(35.0f), a.TotalWaitTime(35.0f));
            EXPECT_EQ(r.VisitedStationsCount(), 1);
            EXPECT_EQ(r.NumStops(), a.NumStops());
            EXPECT_EQ(r.NumTransfers(), 0);
            // The visited station must be the restored object itself, because it is compared by
            // address and not by shape or id.
            EXPECT_TRUE(r.HasVisitedStation(&restored));
            EXPECT_FALSE(r.HasVisitedStation(&arrived));
            EXPECT_EQ(r.Container(), &restored.Peeps());
            EXPECT_EQ(r.Position(), a.Position());
            EXPECT_EQ(r.Alpha(), a.Alpha());
            EXPECT_EQ(r.IsDrawn(), a.IsDrawn());
            EXPECT_EQ(r.Color().DayColor(), a.Color().DayColor());
            EXPECT_EQ(r.IsImpatient(), a.IsImpatient());
        }
        EXPECT_EQ(restored.CreateArchive().PeepCount(), restored.PeepCount());
    }
    city->SetGame(&game);
}

// A city's restore works out each shape's room for coming spawns once: every restored station must take the room
// a new station of its shape takes at that moment, shapes in any order.
TEST_F(StationFixture, RestoredStationsTakeTheSpawnRoomOfANewStationOfTheirShape) {
    const StationType shapes[] = {StationType::CIRCLE, StationType::SQUARE, StationType::CIRCLE,
                                  StationType::STAR,   StationType::SQUARE, StationType::TRIANGLE};
    // A day is 20 s, so this is 210 s, or day 10.5.
    const float time = 20.0f * 10.5f; // a weekday of the second week: the tension is above 1
    CityArchive record(definition.get());
    record.SetTime(time);
    for (int i = 0; i < static_cast<int>(std::size(shapes)); ++i) {
        StationArchive station;
        station.SetId(i);
        station.SetOriginalType(shapes[i]);
        station.SetPosition({-90.0f + 30.0f * static_cast<float>(i), 0.0f});
        record.AddStation(station);
    }
    std::unique_ptr<City> restored = City::FromArchive(&game, record, &random);
    ASSERT_TRUE(restored);
    // The time must match exactly, since the stations built below for comparison work out their
    // room from the clock at this moment.
    ASSERT_EQ(restored->Clock().Time(), time);
    std::set<std::size_t> rooms;
    for (int i = 0; i < static_cast<int>(std::size(shapes)); ++i) {
        SCOPED_TRACE(i);
        // The comparison station is built in the same city at the same time but not added to it.
        // Its ids start at 100, so they do not meet the restored ones, which run from 0 to 5.
        Station fresh(*restored, shapes[i], 100 + i, 0, false, false);
        const Station* station = restored->GetStationById(i);
        ASSERT_TRUE(station);
        EXPECT_EQ(station->PeepSpawns().capacity(), fresh.PeepSpawns().capacity());
        rooms.insert(fresh.PeepSpawns().capacity());
    }
    EXPECT_GE(rooms.size(), 2u); // the shapes' rooms differ, or the test would not tell them apart
}

TEST_F(StationFixture, ShapeChangesOnTheirHourAndComplaintsOnThePulses) {
    Station& station = Make();
    // At 20 s hour 10 (about 8.3 s) is long past, while hour 30 (just under 25 s) is still ahead,
    // so the two calls take the immediate and the scheduled path.
    city->Clock().SetTime(20.0f);
    station.ScheduleTypeChange(StationType::STAR, 10); // already past: at once, with its sound
    EXPECT_EQ(station.Type(), StationType::STAR);
    EXPECT_EQ(station.ScheduledTypeChangeTime(), -1.0f);
    EXPECT_EQ(audio.Count(AudioEventType::StationMutate), 1);
    station.ScheduleTypeChange(StationType::GEM, 30);
    EXPECT_EQ(station.Type(), StationType::STAR);
    EXPECT_NEAR(station.ScheduledTypeChangeTime(), 30 * 0.8333333f - 0.0314f, 1e-5f);
    // Run goes from 20 s to 25 s, just beyond the change at about 24.97 s. It does not call the
    // audio pass, so the sound count stays as it was.
    Run(station, 5.0f);
    EXPECT_EQ(station.Type(), StationType::GEM);
    EXPECT_EQ(audio.Count(AudioEventType::StationMutate), 1); // raised ahead of time by the station's audio

    // Passengers beyond capacity shout on the first pulse of four and jump on the second.
    Fill(station, 8);
    Peep* beyond = station.GetPeep(7);
    Peep* within = station.GetPeep(0);
    beyond->Complain();
    within->Complain();
    TimeInterval frame = SimTest::Step(0.01f);
    city->Pulse(frame);
    EXPECT_TRUE(beyond->IsShouting());
    EXPECT_FALSE(within->IsShouting());
    city->Pulse(frame);
    EXPECT_TRUE(beyond->IsJumping());
    // A pulse during a pause is ignored and not saved up: the count stays at 2, and the two pulses
    // after the pause complete the cycle of four and bring it back to 0.
    game.paused = true;
    city->Pulse(frame);
    EXPECT_EQ(city->PulseCount(), 2);
    game.paused = false;
    city->Pulse(frame);
    city->Pulse(frame);
    EXPECT_EQ(city->PulseCount(), 0);
    // The second call shows that the start sound is raised once and not on each pass.
    city->ScheduleAudioEvents(0.1f);
    city->ScheduleAudioEvents(0.1f);
    EXPECT_EQ(audio.Count(AudioEventType::CityStart), 1);
}

// The first announcement the city's audio pass reads from each station stays the earliest of its spawns still to
// announce, through the days' new spawns, announcements, appearances, extra passengers, breaches and shape changes.
TEST_F(StationFixture, TheNextAnnouncementIsTheEarliestSpawnStillToAnnounce) {
    Station& station = Make();
    // Two other shapes give the passengers that appear at the square station somewhere to go.
    Make({300, 0}, StationType::CIRCLE);
    Make({0, 300}, StationType::TRIANGLE);
    // Searches all spawns afresh and compares with the value the station keeps, infinity standing
    // for none left. A failed ASSERT inside the lambda leaves only the lambda, so the loop goes on
    // and the step in the message shows where it began.
    auto expectEarliest = [&](int step) {
        float earliest = std::numeric_limits<float>::infinity();
        for (const PeepSpawn& spawn : station.PeepSpawns()) {
            if (!spawn.IsScheduled) {
                earliest = std::min(earliest, spawn.AudioScheduleTime());
            }
        }
        ASSERT_EQ(station.NextSpawnAnnouncement(), earliest) << step;
    };
    int announced = 0;
    // 1200 frames of 0.25 s make 300 s, or 15 days, enough to pass through many daily rounds of
    // spawns.
    for (int step = 0; step < 1200; ++step) {
        city->Clock().Update(SimTest::Step(0.25f));
        // The look-ahead of 0.3 s is longer than a frame, so consecutive passes overlap and no
        // spawn slips between them unannounced.
        city->ScheduleAudioEvents(0.3f);
        expectEarliest(step);
        // The clock has already moved, so the city is updated with a zero step: it acts on the new
        // time without passing it twice.
        city->Update(SimTest::Step(0.0f));
        expectEarliest(step);
        announced = audio.Count(AudioEventType::PeepAppears);
        if (step == 300) {
            station.AddRandomPeep(false); // an appearance put in among the others
        } else if (step == 500) {
            station.TriggerBreach(nullptr);
        } else if (step == 700) {
            station.ScheduleTypeChange(StationType::STAR, 0);
        }
        expectEarliest(step);
    }
    // Guards against an empty test: the comparisons would also hold if no spawn were ever
    // announced.
    EXPECT_GT(announced, 10);
}

TEST_F(StationFixture, HighlightFollowsOneLineAndPulsesWhereTheStationIsOnIt) {
    Station& station = Make();
    Station& other = Make({300, 0});
    // Each line needs one line asset in the stock, and the indices 0 and 1 are checked below
    // because the highlight is identified by them.
    for (int i = 0; i < 2; ++i) {
        game.assets.AddAsset(AssetType::Line, false);
    }
    Line* first = city->AddLine(&station, 0, false, nullptr);
    first->FirstLink()->End().SetStation(&other);
    // This line starts at the other station only. The first station is not on it, which is what
    // separates a highlight from a pulse below.
    Line* second = city->AddLine(&other, 1, false, nullptr);
    ASSERT_EQ(first->Index(), 0);
    ASSERT_EQ(second->Index(), 1);
    station.ShowHighlight(*first, true);
    EXPECT_EQ(station.HighlightLineIndex(), 0);
    EXPECT_EQ(station.LastPulse(), Station::PulsePhase::In);
    station.ShowHighlight(*second, true); // replaces it; no pulse, the station is not on that line
    EXPECT_EQ(station.HighlightLineIndex(), 1);
    EXPECT_EQ(station.LastPulseLineIndex(), 0);
    station.HideHighlight(first, true); // another line's highlight stays
    EXPECT_EQ(station.HighlightLineIndex(), 1);
    // A null line clears whichever highlight is showing, whereas a given line clears only its own.
    station.HideHighlight(nullptr, false);
    EXPECT_EQ(station.HighlightLineIndex(), -1);
    station.OnMessageShow();
    EXPECT_TRUE(station.IsTipTarget());
    station.OnMessageHide();
    EXPECT_FALSE(station.IsTipTarget());
}

TEST_F(StationFixture, DraggedInterchangeGrowsAPlainStationAndLetsItGo) {
    Station& station = Make();
    // The tween manager is shared and outlives the test. The guard's destructor also runs when an
    // ASSERT leaves early, so no tween for this station remains once the fixture destroys it.
    struct StopTweens {
        const void* key;
        ~StopTweens() { TweenManager::Instance().StopTweensOf(key); }
    } guard{&station};
    station.OnInterchangeTouchOver();
    // 40 frames at 60 per second are about 0.67 s, by which time the growth must be complete; the
    // way back gets 30 frames, or 0.5 s.
    for (int i = 0; i < 40; ++i) {
        TweenManager::Instance().Update(1.0f / 60.0f);
    }
    EXPECT_NEAR(station.InterchangeScale(), Station::InterchangeHoverScale, 1e-3f);
    EXPECT_NEAR(station.Scale(), Station::InterchangeHoverScale, 1e-3f);
    station.OnInterchangeTouchOut();
    for (int i = 0; i < 30; ++i) {
        TweenManager::Instance().Update(1.0f / 60.0f);
    }
    EXPECT_NEAR(station.InterchangeScale(), 1.0f, 1e-3f);
    // An interchange is not grown by a drag.
    game.assets.AddAsset(AssetType::Interchange, false);
    // From here the station is an interchange with a scale of its own, and hovering must leave
    // that scale as it is.
    ASSERT_TRUE(station.ApplyAsset(AssetType::Interchange, true));
    station.OnInterchangeTouchOver();
    for (int i = 0; i < 40; ++i) {
        TweenManager::Instance().Update(1.0f / 60.0f);
    }
    EXPECT_FLOAT_EQ(station.InterchangeScale(), Station::InterchangeScaleValue);
}

TEST_F(StationFixture, ImpatienceIsHeardOncePerGameHour) {
    Station& station = Make();
    Fill(station, 2);
    // Two passengers are within the capacity and would not complain by themselves, so the second
    // is forced to and the first serves as the control.
    station.GetPeep(1)->SetIsComplaintForced(true);
    station.ScheduleAudioEvents(0.1f, true, false); // the hour the clock starts in (5.12, heard 0.1 s ahead)
    ASSERT_EQ(audio.Count(AudioEventType::PeepImpatient), 1);
    // 2.5 s of frames: the hours 6, 7 and 8 begin (8.12 at the end).
    for (int frame = 0; frame < 50; ++frame) {
        city->Clock().Update(SimTest::Step(0.05f));
        station.ScheduleAudioEvents(0.1f, true, false);
    }
    EXPECT_EQ(audio.Count(AudioEventType::PeepImpatient), 4);
    EXPECT_EQ(station.GetPeep(1)->ComplaintCount(), 4);
    EXPECT_EQ(station.GetPeep(0)->ComplaintCount(), 0); // within the capacity and not forced
}
