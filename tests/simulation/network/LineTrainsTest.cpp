#include "simulation/network/Line.h"

#include "BoardingTestSupport.h"
#include "simulation/network/LinkStop.h"

#include <gtest/gtest.h>

using NetTest::TrainFixture;

namespace {

// Where a train stands: the link, its running direction and its distance along it.
struct Place {
    const Link* link;
    LineDirection direction;
    float distance;
};

void ExpectAt(const Train* train, const Place& place) {
    ASSERT_TRUE(train);
    EXPECT_EQ(train->Link().GetLink(), place.link);
    EXPECT_EQ(train->Direction(), place.direction);
    EXPECT_NEAR(train->Distance(), place.distance, 1e-3f);
}

TrackPosition StartOf(Link* link) {
    return TrackPosition(link->FirstTrack(), 0.0f);
}

// A position `d` along the link from its start stop.
TrackPosition Along(Link* link, float d) {
    return DirectedLink(link, LineDirection::FORWARDS).GetTrackPosition(d);
}

} // namespace

struct LineTrainsTest : TrainFixture {
    // An open line through four stations on a row; three links.
    Line* OpenLine() {
        Stock().AddAsset(AssetType::Line, 1);
        Line* line = Through(Row(4));
        Lay(*line);
        return line;
    }
    // The link of the line that leaves `station` forwards.
    Link* LinkFrom(Line& line, int i) {
        Link* link = line.FirstActiveLink();
        for (int k = 0; k < i; ++k) {
            link = link->NextLink();
        }
        return link;
    }
    Train* Place(Line& line, Link* link, float d, LineDirection direction) {
        Stock().AddAsset(AssetType::Locomotive, 1);
        EXPECT_TRUE(line.ApplyAsset(AssetType::Locomotive,
                                    Along(link, direction == LineDirection::FORWARDS ? d : link->Length() - d),
                                    direction, nullptr, false, false, false));
        return line.GetTrain(line.TrainCount() - 1);
    }
};

TEST_F(LineTrainsTest, ANewTrainOnAnOpenLineGoesWhereTheWalkOfHalfTheWidestGapEnds) {
    Line* line = OpenLine();
    Link* l0 = LinkFrom(*line, 0);
    Link* l1 = LinkFrom(*line, 1);
    Link* l2 = LinkFrom(*line, 2);
    ASSERT_TRUE(l0 && l1 && l2);
    float total = l0->Length() + l1->Length() + l2->Length();

    // One train at the start: its gap is the whole walk out and back, so half of it from the train's link
    // start ends at the far end; in the second half of the last link the train starts on the link after it,
    // which at the end of the line is the same link run back.
    Train* first = Place(*line, l0, 0.0f, LineDirection::FORWARDS);
    EXPECT_NEAR(first->DistanceToNextTrain(), 2.0f * total, 1e-2f);
    Stock().AddAsset(AssetType::Locomotive, 1);
    ASSERT_TRUE(
        line->ApplyAsset(AssetType::Locomotive, std::nullopt, LineDirection::FORWARDS, nullptr, false, false, false));
    ExpectAt(line->GetTrain(1), {l2, LineDirection::BACKWARDS, 0.0f});
    line->RemoveTrain(line->GetTrain(1), false);

    // From 0.6 of the first link the walk ends 0.6 of it back along the last link reversed: past its half, so
    // the train starts on the link after it in that direction (the middle one, running back).
    first->SetDistance(0.6f * l2->Length());
    ASSERT_TRUE(
        line->ApplyAsset(AssetType::Locomotive, std::nullopt, LineDirection::FORWARDS, nullptr, false, false, false));
    ExpectAt(line->GetTrain(1), {l1, LineDirection::BACKWARDS, 0.0f});
    line->RemoveTrain(line->GetTrain(1), false);

    // From 0.2 of it the walk ends in the first half of the last link reversed: the train starts there.
    first->SetDistance(0.2f * l2->Length());
    ASSERT_TRUE(
        line->ApplyAsset(AssetType::Locomotive, std::nullopt, LineDirection::FORWARDS, nullptr, false, false, false));
    ExpectAt(line->GetTrain(1), {l2, LineDirection::BACKWARDS, 0.0f});
}

TEST_F(LineTrainsTest, TheWidestGapWins) {
    Stock().AddAsset(AssetType::Line, 1);
    // Links of about 300, 100 and 400.
    Line* line = Through({At({0, 0}), At({300, 0}), At({400, 0}), At({800, 0})});
    Lay(*line);
    Link* l0 = LinkFrom(*line, 0);
    Link* l1 = LinkFrom(*line, 1);
    Link* l2 = LinkFrom(*line, 2);
    // Two trains running forwards: a sees b one link ahead; b sees the rest of the walk, out to the end, back,
    // and on to a: l1 + 2 l2 + l1 + l0, about 1300.
    Train* a = Place(*line, l0, 0.0f, LineDirection::FORWARDS);
    Train* b = Place(*line, l1, 0.0f, LineDirection::FORWARDS);
    EXPECT_NEAR(a->DistanceToNextTrain(), l0->Length(), 1e-2f);
    EXPECT_NEAR(b->DistanceToNextTrain(), 2.0f * l1->Length() + 2.0f * l2->Length() + l0->Length(), 1e-2f);
    // Half of b's gap from the start of b's link (about 650) ends about 150 into l2 run back: its first half.
    Stock().AddAsset(AssetType::Locomotive, 1);
    ASSERT_TRUE(
        line->ApplyAsset(AssetType::Locomotive, std::nullopt, LineDirection::FORWARDS, nullptr, false, false, false));
    ExpectAt(line->GetTrain(2), {l2, LineDirection::BACKWARDS, 0.0f});
    // A position with a track is taken as it is.
    Stock().AddAsset(AssetType::Locomotive, 1);
    ASSERT_TRUE(line->ApplyAsset(AssetType::Locomotive, Along(l1, 30.0f), LineDirection::FORWARDS, nullptr, false,
                                 false, false));
    ExpectAt(line->GetTrain(3), {l1, LineDirection::FORWARDS, 30.0f});
}

TEST_F(LineTrainsTest, OnALoopTheDirectionBalancesAndTheFirstOpposingTrainPicksTheLink) {
    Stock().AddAsset(AssetType::Line, 1);
    std::vector<Station*> s = {At({0, 0}), At({300, 0}), At({300, 300}), At({0, 300})};
    Line* line = city->AddLine(s[0], -1, false, nullptr);
    Link* link = line->FirstLink();
    for (std::size_t i = 1; i <= s.size(); ++i) {
        link->End().SetStation(s[i % s.size()]);
        if (i < s.size()) {
            link = line->AppendLink(link, LineDirection::FORWARDS, true);
        }
    }
    line->Start(LineDirection::FORWARDS, link, false, false, false);
    ASSERT_TRUE(line->IsLooping());
    Lay(*line);

    // No trains: FORWARDS from the first active link.
    Stock().AddAsset(AssetType::Locomotive, 4);
    ASSERT_TRUE(
        line->ApplyAsset(AssetType::Locomotive, std::nullopt, LineDirection::BACKWARDS, nullptr, false, false, false));
    Link* first = line->FirstActiveLink();
    ExpectAt(line->GetTrain(0), {first, LineDirection::FORWARDS, 0.0f});
    // One FORWARDS: the next runs BACKWARDS, on the first train's own link (it stands in its first half).
    ASSERT_TRUE(
        line->ApplyAsset(AssetType::Locomotive, std::nullopt, LineDirection::FORWARDS, nullptr, false, false, false));
    EXPECT_EQ(line->GetTrain(1)->Direction(), LineDirection::BACKWARDS);
    EXPECT_EQ(line->GetTrain(1)->Link().GetLink(), first);
    // Balanced, and the first train of the list runs FORWARDS: BACKWARDS again.
    line->GetTrain(0)->SetDistance(0.75f * first->Length());
    ASSERT_TRUE(
        line->ApplyAsset(AssetType::Locomotive, std::nullopt, LineDirection::FORWARDS, nullptr, false, false, false));
    Train* third = line->GetTrain(2);
    EXPECT_EQ(third->Direction(), LineDirection::BACKWARDS);
    // The first train is past half its link: the link before it in its running direction.
    EXPECT_EQ(third->Link().GetLink(), first->PreviousLink());
    // More BACKWARDS than FORWARDS now: FORWARDS, placed by the first BACKWARDS train of the list.
    ASSERT_TRUE(
        line->ApplyAsset(AssetType::Locomotive, std::nullopt, LineDirection::BACKWARDS, nullptr, false, false, false));
    EXPECT_EQ(line->GetTrain(3)->Direction(), LineDirection::FORWARDS);
}

TEST_F(LineTrainsTest, TrainSlots) {
    Line* line = OpenLine();
    Link* l0 = LinkFrom(*line, 0);
    ASSERT_EQ(line->MaxLocomotivesPerLine(), 4);
    EXPECT_EQ(line->NextTrainIndex(), 0);
    Train* a = Place(*line, l0, 0.0f, LineDirection::FORWARDS);
    Train* b = Place(*line, l0, 10.0f, LineDirection::FORWARDS);
    EXPECT_EQ(a->Index(), 0);
    EXPECT_EQ(b->Index(), 1);
    b->SetIndex(2);
    EXPECT_EQ(line->NextTrainIndex(), 1); // 0 and 2 held
    Train* c = Place(*line, l0, 20.0f, LineDirection::FORWARDS);
    Train* d = Place(*line, l0, 30.0f, LineDirection::FORWARDS);
    EXPECT_EQ(c->Index(), 1);
    EXPECT_EQ(d->Index(), 3);
    EXPECT_EQ(line->NextTrainIndex(), -1); // all four running
    c->MothballTrain();                    // the train in slot 1 withdraws
    EXPECT_EQ(line->ActiveTrainCount(), 3);
    EXPECT_EQ(line->NextTrainIndex(), 1);
}

TEST_F(LineTrainsTest, ApplyAssetRefusesWhatTheRulesForbidAndChangesNothing) {
    Line* line = OpenLine();
    Link* l0 = LinkFrom(*line, 0);
    // An empty stock.
    EXPECT_FALSE(
        line->ApplyAsset(AssetType::Locomotive, std::nullopt, LineDirection::FORWARDS, nullptr, false, false, false));
    EXPECT_FALSE(
        line->ApplyAsset(AssetType::Carriage, std::nullopt, LineDirection::FORWARDS, nullptr, false, false, false));
    EXPECT_EQ(line->TrainCount(), 0);
    // Kinds a line never takes.
    for (AssetType kind : {AssetType::Crossing, AssetType::Interchange, AssetType::Line, AssetType::Bridge}) {
        Stock().AddAsset(kind, 1);
        EXPECT_FALSE(line->ApplyAsset(kind, std::nullopt, LineDirection::FORWARDS, nullptr, false, false, false))
            << static_cast<int>(kind);
        EXPECT_EQ(Stock().GetAvailableAssets(kind), 1);
    }
    // No train to take a carriage.
    Stock().AddAsset(AssetType::Carriage, 1);
    EXPECT_FALSE(
        line->ApplyAsset(AssetType::Carriage, std::nullopt, LineDirection::FORWARDS, nullptr, false, false, false));
    EXPECT_EQ(Stock().GetAvailableAssets(AssetType::Carriage), 1);

    // The locomotive limit: four run; a fifth is refused, a car of this line's own train is let through.
    for (int i = 0; i < 4; ++i) {
        Place(*line, l0, 10.0f * static_cast<float>(i), LineDirection::FORWARDS);
    }
    Stock().AddAsset(AssetType::Locomotive, 1);
    EXPECT_FALSE(
        line->ApplyAsset(AssetType::Locomotive, std::nullopt, LineDirection::FORWARDS, nullptr, false, false, false));
    EXPECT_EQ(Stock().GetAvailableAssets(AssetType::Locomotive), 1);
    EXPECT_EQ(line->TrainCount(), 4);
    Railcar* own = line->GetTrain(0)->GetLocomotive();
    EXPECT_TRUE(
        line->ApplyAsset(AssetType::Locomotive, StartOf(l0), LineDirection::FORWARDS, own, false, false, false));
    EXPECT_EQ(Stock().GetAvailableAssets(AssetType::Locomotive), 1); // a moved train takes nothing from stock
    EXPECT_EQ(line->TrainCount(), 5);
}

TEST_F(LineTrainsTest, SixtyFourCarriagesAtMost) {
    Line* line = OpenLine();
    Place(*line, LinkFrom(*line, 0), 0.0f, LineDirection::FORWARDS);
    Place(*line, LinkFrom(*line, 1), 0.0f, LineDirection::FORWARDS);
    Stock().AddAsset(AssetType::Carriage, 70);
    for (int i = 0; i < 63; ++i) {
        ASSERT_TRUE(
            line->ApplyAsset(AssetType::Carriage, std::nullopt, LineDirection::FORWARDS, nullptr, false, false, false));
    }
    // Spread over both trains, the shortest first.
    EXPECT_EQ(line->GetTrain(0)->RailcarCount() + line->GetTrain(1)->RailcarCount(), 65);
    EXPECT_LE(std::abs(line->GetTrain(0)->RailcarCount() - line->GetTrain(1)->RailcarCount()), 1);
    EXPECT_EQ(line->CarriageCount(), 63);
    EXPECT_TRUE(
        line->ApplyAsset(AssetType::Carriage, std::nullopt, LineDirection::FORWARDS, nullptr, false, false, false));
    EXPECT_EQ(line->CarriageCount(), 64);
    EXPECT_FALSE(
        line->ApplyAsset(AssetType::Carriage, std::nullopt, LineDirection::FORWARDS, nullptr, false, false, false));
    EXPECT_EQ(Stock().GetAvailableAssets(AssetType::Carriage), 70 - 64);
    EXPECT_EQ(line->GetAssetCount(AssetType::Carriage), 64);
    EXPECT_EQ(line->GetAssetCount(AssetType::Locomotive), 2);
}

TEST_F(LineTrainsTest, AUserMadeLineTakesOnlyItsAllowedKindsAndEditableTrains) {
    definition->SetIsUgc(true);
    definition->SetAllowedTrains({{AssetType::Tram, AssetType::Carriage}, {AssetType::Tram}});
    definition->SetCanEditTrains(std::vector<bool>{true, false});
    definition->SetMaxLocomotivesPerLine({2, 1});
    Stock().AddAsset(AssetType::Line, 2);
    Stock().AddAsset(AssetType::Locomotive, 2);
    Stock().AddAsset(AssetType::Tram, 4);
    Stock().AddAsset(AssetType::Carriage, 2);
    std::vector<Station*> s = Row(3);
    Line* free = Through({s[0], s[1]});
    Line* fixed = Through({s[1], s[2]});
    ASSERT_EQ(free->Index(), 0);
    ASSERT_EQ(fixed->Index(), 1);
    Lay(*free);
    Lay(*fixed);
    EXPECT_EQ(free->MaxLocomotivesPerLine(), 2);
    EXPECT_EQ(fixed->MaxLocomotivesPerLine(), 1);

    auto apply = [](Line* line, AssetType kind, bool setup) {
        return line->ApplyAsset(kind, std::nullopt, LineDirection::FORWARDS, nullptr, false, setup, false);
    };
    EXPECT_FALSE(apply(free, AssetType::Locomotive, false)); // not allowed on this line
    EXPECT_TRUE(apply(free, AssetType::Tram, false));
    EXPECT_TRUE(apply(free, AssetType::Carriage, false));
    EXPECT_FALSE(apply(free, AssetType::Crossing, false));
    EXPECT_FALSE(apply(fixed, AssetType::Tram, false));     // its trains may not be edited
    EXPECT_TRUE(apply(fixed, AssetType::Locomotive, true)); // the city's own set-up may
    EXPECT_FALSE(apply(fixed, AssetType::Tram, true));      // but not past the line's limit of 1
    EXPECT_EQ(Stock().GetAvailableAssets(AssetType::Tram), 3);
    EXPECT_EQ(Stock().GetAvailableAssets(AssetType::Locomotive), 1);
}

TEST_F(LineTrainsTest, ARemovedTrainGivesItsStockBackAndItsKindToAWaitingLine) {
    Stock().AddAsset(AssetType::Line, 2);
    Stock().AddAsset(AssetType::Shinkansen, 1);
    Stock().AddAsset(AssetType::Carriage, 1);
    std::vector<Station*> s = Row(4);
    Line* running = city->AddLine(s[0], -1, false, nullptr);
    running->FirstLink()->End().SetStation(s[1]);
    running->Start(LineDirection::FORWARDS, nullptr, true, false, false);
    ASSERT_EQ(running->TrainCount(), 1);
    ASSERT_TRUE(
        running->ApplyAsset(AssetType::Carriage, std::nullopt, LineDirection::FORWARDS, nullptr, false, false, false));
    Line* waiting = city->AddLine(s[2], -1, false, nullptr);
    waiting->FirstLink()->End().SetStation(s[3]);
    waiting->Start(LineDirection::FORWARDS, nullptr, true, false, false);
    ASSERT_EQ(waiting->TrainCount(), 0);
    ASSERT_TRUE(waiting->IsWaitingForLocomotive());
    Lay(*waiting);

    SimTest::RecordingAudio audio;
    running->RemoveTrain(running->GetTrain(0), false);
    EXPECT_EQ(running->TrainCount(), 0);
    ASSERT_EQ(waiting->TrainCount(), 1);
    EXPECT_FALSE(waiting->IsWaitingForLocomotive());
    EXPECT_EQ(waiting->GetTrain(0)->Definition().Type(), AssetType::Shinkansen);
    EXPECT_EQ(Stock().GetAvailableAssets(AssetType::Shinkansen), 0);
    EXPECT_EQ(Stock().GetAvailableAssets(AssetType::Carriage), 1);
    EXPECT_EQ(audio.Count(AudioEventType::RailcarPlaced), 1);
}

TEST_F(LineTrainsTest, TearingTheCityDownReturnsStockButStartsNothing) {
    Stock().AddAsset(AssetType::Line, 2);
    Stock().AddAsset(AssetType::Locomotive, 1);
    std::vector<Station*> s = Row(4);
    Line* running = city->AddLine(s[0], -1, false, nullptr);
    running->FirstLink()->End().SetStation(s[1]);
    running->Start(LineDirection::FORWARDS, nullptr, true, false, false);
    Line* waiting = city->AddLine(s[2], -1, false, nullptr);
    waiting->FirstLink()->End().SetStation(s[3]);
    waiting->Start(LineDirection::FORWARDS, nullptr, true, false, false);
    ASSERT_EQ(running->TrainCount(), 1);
    ASSERT_TRUE(waiting->IsWaitingForLocomotive());

    SimTest::RecordingAudio audio;
    city->Release();
    EXPECT_EQ(Stock().GetAvailableAssets(AssetType::Locomotive), 1);
    EXPECT_EQ(Stock().GetAvailableAssets(AssetType::Line), 2);
    EXPECT_EQ(audio.Count(AudioEventType::RailcarPlaced), 0);
    EXPECT_EQ(audio.Count(AudioEventType::RailcarStarts), 0);
}

TEST_F(LineTrainsTest, ClosestTrainAndCarriagesByPosition) {
    Line* line = OpenLine();
    Link* l0 = LinkFrom(*line, 0);
    Link* l2 = LinkFrom(*line, 2);
    Train* near = Place(*line, l0, 0.0f, LineDirection::FORWARDS);
    Train* far = Place(*line, l2, 0.0f, LineDirection::FORWARDS);
    EXPECT_EQ(line->GetClosestTrain(StartOf(l2), nullptr), far);
    EXPECT_EQ(line->GetClosestTrain(StartOf(l2), far), near);

    Stock().AddAsset(AssetType::Line, 1);
    std::vector<Station*> other = {At({0, 400}), At({200, 400})};
    Line* elsewhere = Through(other);
    Lay(*elsewhere);
    EXPECT_EQ(line->GetClosestTrain(StartOf(elsewhere->FirstActiveLink()), nullptr), nullptr);

    Stock().AddAsset(AssetType::Carriage, 1);
    ASSERT_TRUE(
        line->ApplyAsset(AssetType::Carriage, StartOf(l2), LineDirection::FORWARDS, nullptr, false, false, false));
    EXPECT_EQ(far->RailcarCount(), 2);
    EXPECT_EQ(near->RailcarCount(), 1);
}

TEST_F(LineTrainsTest, RestrictionsCountAndPointAtWhatPassesTheLimit) {
    Line* line = OpenLine();
    Train* a = Place(*line, LinkFrom(*line, 0), 0.0f, LineDirection::FORWARDS);
    Train* b = Place(*line, LinkFrom(*line, 2), 0.0f, LineDirection::FORWARDS);
    Stock().AddAsset(AssetType::Carriage, 3);
    a->AddCarriage(false, 0.0f, nullptr);
    b->AddCarriage(false, 0.0f, nullptr);
    b->AddCarriage(false, 0.0f, nullptr);
    std::optional<Vector2> anchor;

    AchievementRestrictionDefinition twoLocomotives(RestrictionType::Locomotive, RestrictionScope::Global, 2);
    EXPECT_EQ(line->GetAssetCount(AssetType::Locomotive, 1, anchor, &twoLocomotives), 2);
    ASSERT_TRUE(anchor); // one counted elsewhere already: the second train here passes the limit
    EXPECT_EQ(*anchor, b->GetLocomotive()->Position());
    EXPECT_EQ(line->GetAssetCount(AssetType::Locomotive, 5, anchor, &twoLocomotives), 2);
    EXPECT_EQ(*anchor, b->GetLocomotive()->Position()); // the last one past the limit

    AchievementRestrictionDefinition oneCarriagePerLine(RestrictionType::Carriage, RestrictionScope::Line, 1);
    EXPECT_EQ(line->GetAssetCount(AssetType::Carriage, 10, anchor, &oneCarriagePerLine), 3);
    ASSERT_TRUE(anchor); // car 1 of the first train that has more than one car
    EXPECT_EQ(*anchor, a->GetRailcar(1)->Position());

    // A restriction of another kind, or a count within the limit, points nowhere.
    EXPECT_EQ(line->GetAssetCount(AssetType::Carriage, 0, anchor, &twoLocomotives), 3);
    EXPECT_FALSE(anchor);
    AchievementRestrictionDefinition plenty(RestrictionType::Carriage, RestrictionScope::Global, 10);
    EXPECT_EQ(line->GetAssetCount(AssetType::Carriage, 0, anchor, &plenty), 3);
    EXPECT_FALSE(anchor);
    EXPECT_EQ(line->GetAssetCount(AssetType::Crossing), 0);
    EXPECT_EQ(line->GetAssetCount(AssetType::Tram), 0);
}
