#include "NetworkTestSupport.h"
#include "TestSupport.h"
#include "TrainTestSupport.h"
#include "audio/AllocationCounter.h"
#include "base/Constants.h"
#include "content/LocomotiveDefinition.h"
#include "content/ThemeDatabase.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/network/LinkStop.h"
#include "simulation/network/Train.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr float Frame = 1.0f / 60.0f;

// A three-station line on the London map: a -> b over the river, b -> c straight on along dry land, so that
// b is a through station; a second line crosses b -> c half-way (a crossing the trains slow down for).
struct LondonRun : ::testing::Test {
    std::unique_ptr<CityDefinition> london;
    NetTest::CountingGame game;
    std::unique_ptr<City> city;
    Randomator random{5u};
    Station* a = nullptr;
    Station* b = nullptr;
    Station* c = nullptr;
    Line* line = nullptr;
    Line* crossing = nullptr;

    void SetUp() override {
        ThemeDatabase::Instance().Load();
        london = CityDefinition::Load("london", false);
        ASSERT_TRUE(london);
        city = std::make_unique<City>(*london, &random, 0, false);
        city->SetGame(&game);
        city->Start(false);
        game.assets.AddAsset(AssetType::Line, 2);
        game.assets.AddAsset(AssetType::Crossing, 4);
        std::optional<Vector2> start = FindStart();
        ASSERT_TRUE(start);
        a = city->AddStation(StationType::CIRCLE, 0, *start, false, -1, false);
        b = city->AddStation(StationType::SQUARE, 0, *start + Vector2(300, 0), false, -1, false);
        c = city->AddStation(StationType::TRIANGLE, 0, *start + Vector2(560, 0), false, -1, false);
        ASSERT_TRUE(a && b && c);
        line = city->AddLine(a, 0, false, nullptr);
        line->FirstLink()->End().SetStation(b);
        Link* second = line->AppendLink(line->FirstLink(), LineDirection::FORWARDS, true);
        second->End().SetStation(c);
        line->Start(LineDirection::FORWARDS, nullptr, false, false, false);
        ASSERT_EQ(line->FirstLink()->NextLink(), second);
        Station* d = city->AddStation(StationType::CIRCLE, 0, *start + Vector2(430, 150), false, -1, false);
        Station* e = city->AddStation(StationType::SQUARE, 0, *start + Vector2(430, -150), false, -1, false);
        ASSERT_TRUE(d && e);
        crossing = city->AddLine(d, 1, false, nullptr);
        crossing->FirstLink()->End().SetStation(e);
        crossing->Start(LineDirection::FORWARDS, nullptr, false, false, false);
        line->UpdateCrossings();
        ASSERT_TRUE(line->FirstLink()->Crossings().empty());
        ASSERT_EQ(second->Crossings().size(), 1u);
    }
    void TearDown() override {
        if (city) {
            city->Release();
            city->SetGame(nullptr);
        }
    }
    bool Dry(Vector2 p) const { return !city->IsPointInObstacle(p) && !city->IsPointWithinDistanceToStation(p, 80.0f); }
    bool Crosses(Vector2 p, Vector2 q) const {
        float at = -1.0f;
        return city->GetFirstCrossing(LineSegment(p, q), at);
    }
    // A point from which 300 east crosses the water at every platform offset and the next 260 stay dry, as
    // does a run 300 north to south across their middle.
    std::optional<Vector2> FindStart() const {
        for (float y = -400.0f; y <= 400.0f; y += 20.0f) {
            for (float x = -700.0f; x <= 300.0f; x += 20.0f) {
                Vector2 p(x, y);
                Vector2 q = p + Vector2(300, 0);
                Vector2 r = p + Vector2(560, 0);
                Vector2 north = p + Vector2(430, 150);
                Vector2 south = p + Vector2(430, -150);
                bool ok = Dry(p) && Dry(q) && Dry(r) && Dry(north) && Dry(south);
                for (float dx : {-24.0f, -12.0f, 0.0f, 12.0f, 24.0f}) {
                    ok = ok && !Crosses(north + Vector2(dx, 0), south + Vector2(dx, 0));
                }
                for (float dy : {-24.0f, -12.0f, 0.0f, 12.0f, 24.0f}) {
                    Vector2 d(0, dy);
                    ok = ok && Crosses(p + d, q + d) && !Crosses(q + d, r + d);
                }
                if (ok) {
                    return p;
                }
            }
        }
        return std::nullopt;
    }
    void Step(float dt = Frame) {
        TimeInterval time = SimTest::Step(dt);
        line->UpdateTrainLogic(time);
        line->Update(time);
    }
    static bool OnCrossing(const Train& train) {
        TrackPosition here = train.Link().GetTrackPosition(train.Distance());
        return train.Link().GetLink()->IsPositionOnCrossing(here);
    }
};

} // namespace

TEST_F(LondonRun, ARunAcceleratesSlowsOverTheRiverPassesTheThroughStationAndBrakesForTheEnd) {
    SimTest::RecordingAudio audio;
    Train& train = TrainTest::StartOn(*line, AssetType::Locomotive, 2);
    const LocomotiveDefinition& kind = train.Definition();
    const float S = kind.Speed();
    const float A = kind.Acceleration();
    const float D = kind.Deceleration();
    ASSERT_GT(S, 0.0f);
    ASSERT_TRUE(train.IsAtStop());
    ASSERT_EQ(train.Stop(), a);
    Link* first = line->FirstLink();
    Link* second = first->NextLink();
    LinkStop* atB = &second->Start();
    LinkStop* atC = &second->End();

    train.LeaveStop();
    Locomotive& engine = *train.GetLocomotive();
    bool sawSlowZone = false;
    bool passedB = false;
    bool firstBrake = true;
    int frames = 0;
    for (; frames < 60 * 60 && !train.IsAtStop(); ++frames) {
        float v = engine.Speed();
        float d = train.DistanceToNextStopOnLink();
        bool decided = train.NextStopDecided() == atC;
        bool inZone = OnCrossing(train);
        Step();
        float now = engine.Speed();
        ASSERT_NE(train.Stop(), b) << "stopped at the through station";
        if (frames == 0) {
            EXPECT_NEAR(now, A * Frame, 1e-4f); // from rest at A per second
        }
        if (now > v + 1e-4f) {
            EXPECT_NEAR(now, std::min(S, v + A * Frame), 1e-3f); // accelerating, never past S
        }
        if (inZone) {
            sawSlowZone = true;
            // Held to 0.4 S within reach of the crossing point: at most one frame's acceleration above it.
            EXPECT_LE(now, Constants::LINE_CROSSING_SPEED_SCALE * S + A * Frame + 1e-3f);
        }
        if (decided && d > 0.0f && now < v - 1e-4f && firstBrake) {
            firstBrake = false;
            EXPECT_GE(v * v / (2.0f * d), D - 1e-3f) << "brakes only once it needs D to stop in time";
        }
        if (decided && d > 0.0f && v * v / (2.0f * d) >= D) {
            EXPECT_NEAR(now, std::max(0.0f, v - std::max(D, v * v / (2.0f * d)) * Frame), 1e-3f);
        }
        if (train.Link().GetLink() == second && !passedB) {
            passedB = true;
            EXPECT_EQ(train.LastCheckedStop(), &first->End()); // decided on, and passed
            EXPECT_EQ(train.LastVisitedStation(), b);
            EXPECT_GT(now, 0.0f);
        }
    }
    EXPECT_TRUE(sawSlowZone);
    EXPECT_TRUE(passedB);
    EXPECT_FALSE(firstBrake);
    ASSERT_TRUE(train.IsAtStop());
    EXPECT_EQ(train.Stop(), c);
    EXPECT_EQ(train.NextStopDecided(), atC);
    EXPECT_FLOAT_EQ(train.Distance(), second->Length()); // never past the end
    EXPECT_FLOAT_EQ(engine.Speed(), 0.0f);
    EXPECT_EQ(train.GetEmbarkationStatus(), Train::EmbarkationStatus::DISEMBARKING);
    EXPECT_EQ(audio.Count(AudioEventType::TrainStopping), 1);
    EXPECT_EQ(audio.Count(AudioEventType::TrainArrives), 1);

    // Leaving the end of an open line it runs back along the same link.
    train.LeaveStop();
    for (int i = 0; i < 60 && train.Direction() == LineDirection::FORWARDS; ++i) {
        Step();
    }
    EXPECT_EQ(train.Link().GetLink(), second);
    EXPECT_EQ(train.Direction(), LineDirection::BACKWARDS);
    EXPECT_LT(train.Distance(), 5.0f);
    EXPECT_FALSE(train.IsAtStop());
    (void)atB;
}

TEST_F(LondonRun, CarsHangBehindTheLocomotiveAtTheirSpacingByChord) {
    Train& train = TrainTest::StartOn(*line, AssetType::Locomotive, 2);
    train.LeaveStop();
    Link* second = line->FirstLink()->NextLink();
    // Run until the whole train is on the straight second link.
    for (int i = 0; i < 60 * 60; ++i) {
        Step();
        if (train.GetRailcar(2)->RearLink() == second && train.Distance() > 200.0f) {
            break;
        }
    }
    ASSERT_EQ(train.GetRailcar(2)->RearLink(), second);
    for (int i = 0; i < train.RailcarCount(); ++i) {
        const Railcar& car = *train.GetRailcar(i);
        // Front bogie to rear bogie is the straight-line span of the car.
        EXPECT_NEAR(car.Footprint().Length(), car.FrontBogiePosition() - car.RearBogiePosition(), 1e-2f) << i;
        if (i > 0) {
            const Railcar& ahead = *train.GetRailcar(i - 1);
            EXPECT_NEAR(Vector2::Distance(ahead.Footprint().End(), car.Footprint().Start()), Constants::RAILCAR_SPACING,
                        1e-2f)
                << i;
        }
    }
    // On a straight track the locomotive's centre is the train position; the body points along the run.
    EXPECT_TRUE(Vector2::Distance(train.GetRailcar(0)->Position(), train.Position()) < 1e-2f);
    EXPECT_NEAR(train.GetRailcar(0)->Rotation(), 90.0f, 1e-2f); // running east
    // Plain cars 6.5 apart body to body: 45.5 long cars of capacity 6 at 32.5 bogie spacing.
    const Railcar& one = *train.GetRailcar(1);
    const Railcar& two = *train.GetRailcar(2);
    EXPECT_NEAR(Vector2::Distance(one.Position(), two.Position()) - one.Length(), 6.5f,
                train.Definition().Capacity() == 6 ? 1e-2f : 100.0f);
}

TEST_F(LondonRun, EveryPlacementRenewsTheFootprintAndTheRotationThatAreWorkedOutOnRead) {
    Train& train = TrainTest::StartOn(*line, AssetType::Locomotive, 1);
    train.LeaveStop();
    float firstRotation = train.GetRailcar(1)->Rotation();
    bool turned = false;
    // Read after every frame, through the bend at the through station, where each frame turns the cars.
    for (int i = 0; i < 60 * 20 && !turned; ++i) {
        Step();
        for (int k = 0; k < train.RailcarCount(); ++k) {
            const Railcar& car = *train.GetRailcar(k);
            LineSegment fresh(car.Footprint().Start(), car.Footprint().End());
            ASSERT_EQ(car.Footprint().Length(), fresh.Length()) << i << " " << k;
            ASSERT_EQ(car.Footprint().Direction(), fresh.Direction()) << i << " " << k;
            // The rotation points from the rear bogie to the front one, clockwise from the y axis.
            Vector2 forward = car.Footprint().Start() - car.Footprint().End();
            float expected = std::atan2(forward.x, forward.y) * 180.0f / 3.14159265f;
            ASSERT_NEAR(car.Rotation(), expected, 1e-2f) << i << " " << k;
        }
        turned = std::abs(train.GetRailcar(1)->Rotation() - firstRotation) > 5.0f;
    }
    EXPECT_TRUE(turned);
}

namespace {

// What a placement leaves on a car, compared bit for bit.
struct Placed {
    std::array<std::uint32_t, 7> bits;
    Link* front;
    Link* rear;
    LineDirection direction;
    bool operator==(const Placed&) const = default;
};

Placed PlacedOf(const Railcar& car) {
    auto b = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    return {{b(car.Position().x), b(car.Position().y), b(car.Rotation()), b(car.Footprint().Start().x),
             b(car.Footprint().Start().y), b(car.Footprint().End().x), b(car.Footprint().End().y)},
            car.FrontLink(),
            car.RearLink(),
            car.Direction()};
}

// What every car of `train` holds now.
std::vector<Placed> PlacementsOf(const Train& train) {
    std::vector<Placed> placed;
    for (int i = 0; i < train.RailcarCount(); ++i) {
        placed.push_back(PlacedOf(*train.GetRailcar(i)));
    }
    return placed;
}

// The cars of `train` whose last placement was taken again.
int ReusedPlacements(const Train& train) {
    int count = 0;
    for (int i = 0; i < train.RailcarCount(); ++i) {
        count += train.GetRailcar(i)->WasPlacementReused() ? 1 : 0;
    }
    return count;
}

} // namespace

TEST_F(LondonRun, AStandingTrainsCarsTakeTheirLastPlacementAgainUntilSomethingTheyReadChanges) {
    Train& train = TrainTest::StartOn(*line, AssetType::Locomotive, 2);
    ASSERT_TRUE(train.IsAtStop());
    Link* first = line->FirstLink();
    Link* second = first->NextLink();
    auto placeAll = [&] {
        train.UpdateCarriagePositions();
        return PlacementsOf(train);
    };
    auto reused = [&] { return ReusedPlacements(train); };
    // Standing still over frames: the cars are placed once and then take that placement again.
    Step();
    Step();
    ASSERT_TRUE(train.IsAtStop());
    EXPECT_EQ(reused(), train.RailcarCount());

    // What the next placement must do: take every car's last placement again (Kept), place every car afresh
    // (Afresh: the layout changed; AfreshElsewhere: and the cars stand elsewhere now), or place afresh at least the
    // cars whose own inputs changed (SomeAfresh). A car whose remembered outputs were overwritten but whose inputs are
    // as they were may be kept (Any).
    enum class Expect { Kept, Afresh, AfreshElsewhere, SomeAfresh, Any };
    struct Change {
        const char* what;
        std::function<void()> apply;
        Expect expect;
    };
    const Change changes[] = {
        {"nothing", [] {}, Expect::Kept},
        {"the links' tracks laid again",
         [&] {
             first->DirtyTracks();
             line->UpdateTrack();
         },
         Expect::Afresh},
        {"a joint made discontinuous", [&] { first->End().Connection()->SetIsContinuous(false); }, Expect::Afresh},
        {"a joint made continuous again", [&] { first->End().Connection()->SetIsContinuous(true); }, Expect::Afresh},
        {"a stop turned", [&] { second->End().SetDirection(CardinalDirection::NORTH); }, Expect::Afresh},
        {"the turned stop's tracks laid", [&] { line->UpdateTrack(); }, Expect::Afresh},
        {"the first stop moved and its tracks laid",
         [&] {
             first->Start().SetPosition(first->Start().Position() + Vector2(0.0f, 30.0f));
             line->UpdateTrack();
         },
         Expect::AfreshElsewhere},
        {"a link mothballed", [&] { second->SetState(LinkState::MOTHBALLED); }, Expect::Afresh},
        {"a car made longer", [&] { train.GetRailcar(1)->SetLength(train.GetRailcar(1)->Length() + 7.0f); },
         Expect::SomeAfresh},
        {"a car's link forgotten", [&] { train.GetRailcar(2)->SetRearLink(nullptr); }, Expect::Any},
        {"a car placed elsewhere and not kept",
         [&] {
             TrackCursor elsewhere(TrackPosition(second->FirstTrack(), 5.0f), LineDirection::FORWARDS);
             train.GetRailcar(1)->PlaceBehind(elsewhere, 40.0f, false, false);
         },
         Expect::Any},
        {"a car placed elsewhere and kept there",
         [&] {
             TrackCursor elsewhere(TrackPosition(second->FirstTrack(), 5.0f), LineDirection::FORWARDS);
             train.GetRailcar(2)->PlaceBehind(elsewhere, 40.0f, false, true);
         },
         Expect::SomeAfresh},
        {"a car kept with another gap from its own place",
         [&] {
             const Railcar& head = *train.GetRailcar(0);
             TrackCursor behindHead(head.ExitOfSettledPlacement(), head.ExitHeadingOfSettledPlacement());
             train.GetRailcar(1)->PlaceBehind(behindHead, 20.0f, false, true);
         },
         Expect::SomeAfresh},
        {"a car kept with continuous joints only from its own place",
         [&] {
             const Railcar& head = *train.GetRailcar(0);
             TrackCursor behindHead(head.ExitOfSettledPlacement(), head.ExitHeadingOfSettledPlacement());
             train.GetRailcar(1)->PlaceBehind(behindHead, Constants::RAILCAR_SPACING, true, true);
         },
         Expect::SomeAfresh},
        {"the train moved on (placed by the move itself)", [&] { train.SetDistance(train.Distance() + 40.0f); },
         Expect::Any},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        std::vector<Placed> before = placeAll();
        change.apply();
        std::vector<Placed> after = placeAll();
        switch (change.expect) {
        case Expect::Kept:
            EXPECT_EQ(reused(), train.RailcarCount());
            EXPECT_EQ(after, before);
            break;
        case Expect::Afresh:
            EXPECT_EQ(reused(), 0);
            break;
        case Expect::AfreshElsewhere:
            EXPECT_EQ(reused(), 0);
            EXPECT_NE(after, before);
            break;
        case Expect::SomeAfresh:
            EXPECT_LT(reused(), train.RailcarCount());
            break;
        case Expect::Any:
            break;
        }
        // Whatever was kept is what a placement from scratch gives.
        for (int i = 0; i < train.RailcarCount(); ++i) {
            train.GetRailcar(i)->ForgetPlacement();
        }
        EXPECT_EQ(placeAll(), after);
        EXPECT_EQ(reused(), 0);
    }
}

TEST_F(LondonRun, ARunningTrainPlacesItsCarsAfreshAndKeepsThePlacementItArrivesWith) {
    Train& train = TrainTest::StartOn(*line, AssetType::Locomotive, 2);
    auto placed = [&] { return PlacementsOf(train); };
    auto reused = [&] { return ReusedPlacements(train); };
    Step();
    Step();
    ASSERT_EQ(reused(), train.RailcarCount());
    // Off to the far end of the line: every frame of the run places every car afresh (the standing placement
    // at the first station kept from before must never be taken for one further on).
    train.LeaveStop();
    for (int i = 0; i < 60 * 60 && !train.IsAtStop(); ++i) {
        Step();
        if (!train.IsAtStop()) {
            ASSERT_EQ(reused(), 0) << i;
        }
    }
    ASSERT_TRUE(train.IsAtStop());
    ASSERT_EQ(train.Stop(), c);
    std::vector<Placed> arrived = placed();
    // The placement of the arrival frame is the one the standing train takes again, and it is what a placement
    // from scratch gives.
    Step();
    ASSERT_TRUE(train.IsAtStop());
    EXPECT_EQ(reused(), train.RailcarCount());
    EXPECT_EQ(placed(), arrived);
    for (int i = 0; i < train.RailcarCount(); ++i) {
        train.GetRailcar(i)->ForgetPlacement();
    }
    train.UpdateCarriagePositions();
    EXPECT_EQ(reused(), 0);
    EXPECT_EQ(placed(), arrived);
}

TEST_F(LondonRun, AFrameOfMovementAllocatesNothingOnceRunning) {
    for (int t = 0; t < 3; ++t) {
        Train& train = TrainTest::StartOn(*line, AssetType::Locomotive, 3);
        train.LeaveStop();
        for (int i = 0; i < 30; ++i) {
            Step();
        }
    }
    // One more standing at the line's end, its cars hanging past the last piece of track.
    TrainTest::StartOn(*line, AssetType::Locomotive, 3);
    Step();
    CountAllocations count;
    for (int i = 0; i < 120; ++i) {
        Step();
    }
    EXPECT_EQ(count.Count(), 0u);
}
