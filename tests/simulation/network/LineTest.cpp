/*
 * Follows lines from the first drawn link through running to withdrawal and restoring from a
 * record, checking link states, joints, end bars, trains and stock along the way. The tests build
 * on one path: a link begins DANGLING, becomes PENDING once its far station is set, and turns
 * ACTIVE when Start is called on the line. Line events and stock are read from the fixture's game
 * object, so assets have to be added before the step that uses them. One fixture places stations
 * freely; the other loads London, whose water makes links need crossings.
 */
#include "simulation/network/Line.h"

#include "NetworkTestSupport.h"
#include "TestSupport.h"
#include "TrainTestSupport.h"
#include "content/ThemeDatabase.h"
#include "framework/KQRandom.h"
#include "math/PlaneGeometry.h"
#include "simulation/network/LinkError.h"
#include "simulation/network/Terminator.h"
#include "simulation/network/Track.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

using NetTest::NetworkFixture;

TEST_F(NetworkFixture, AThreeStationLineOpensOnceAndClosesIntoALoop) {
    game.assets.AddAsset(AssetType::Line, 3);
    // Exactly one locomotive, so the first Start places one train and the second Start, which
    // closes the loop, finds none left in stock.
    game.assets.AddAsset(AssetType::Locomotive, 1);
    Station* a = At({0, 0});
    Station* b = At({200, 0});
    Station* c = At({200, 200});
    Line* line = city->AddLine(a, -1, false, nullptr);
    ASSERT_EQ(line->Index(), 0);
    ASSERT_EQ(line->Count(), 1);
    Link* first = line->FirstLink();
    EXPECT_EQ(first->State(), LinkState::DANGLING);
    EXPECT_EQ(first->Start().GetStation(), a);
    // End bars belong to a running line: while the only link is DANGLING neither end has one, and
    // both appear after Start.
    EXPECT_FALSE(line->GetTerminator(0) || line->GetTerminator(1));
    EXPECT_TRUE(line->IsSane());

    first->End().SetStation(b);
    EXPECT_EQ(first->State(), LinkState::PENDING);
    Link* second = line->AppendLink(first, LineDirection::FORWARDS, true);
    EXPECT_EQ(second->State(), LinkState::DANGLING);
    EXPECT_EQ(second->PreviousLink(), first);
    second->End().SetStation(c);
    EXPECT_TRUE(line->IsSane());
    EXPECT_TRUE(line->IsBeingEdited());

    // One call turns both PENDING links ACTIVE, yet the game hears of one opening, since it counts
    // lines and not links.
    line->Start(LineDirection::FORWARDS, nullptr, true, false, false);
    EXPECT_EQ(first->State(), LinkState::ACTIVE);
    EXPECT_EQ(second->State(), LinkState::ACTIVE);
    EXPECT_FALSE(line->IsBeingEdited());
    EXPECT_EQ(game.opened, 1);
    EXPECT_EQ(line->TrainCount(), 1); // the one locomotive in stock
    EXPECT_TRUE(first->End().Connection()->IsReciprocal());
    EXPECT_EQ(line->FirstActiveLink(), first);
    EXPECT_EQ(line->LastActiveLink(), second);
    EXPECT_TRUE(line->GetTerminator(0) && line->GetTerminator(1));
    EXPECT_EQ(line->LiveLinkCount(), 2);

    // Closing the loop: one more link back to a, joined to the first link's start.
    Link* closing = line->AppendLink(second, LineDirection::FORWARDS, true);
    EXPECT_EQ(closing->Start().Connection()->GetOtherStop(&closing->Start()), &second->End());
    EXPECT_EQ(second->End().InboundConnectionCount(), 2); // the running side lists it (and its end bar's)...
    closing->End().SetStation(a);
    ASSERT_EQ(closing->State(), LinkState::PENDING);
    // The closing link is passed as the one to start from. The line already runs, so only this
    // link changes from PENDING to ACTIVE and the opened count stays at 1.
    line->Start(LineDirection::FORWARDS, closing, true, false, false);
    EXPECT_EQ(game.opened, 1); // not a new line
    ASSERT_TRUE(line->IsLooping());
    EXPECT_EQ(line->LoopLinkStop(), &closing->End());
    EXPECT_EQ(line->LoopStation(), a);
    LinkConnection* joint = closing->End().Connection();
    ASSERT_TRUE(joint);
    EXPECT_EQ(first->Start().Connection(), joint); // both hold the same joint
    EXPECT_TRUE(joint->IsReciprocal());
    EXPECT_TRUE(second->End().Connection()->IsReciprocal()); // ...and takes it once the new link runs
    EXPECT_TRUE(line->GetTerminator(0));
    EXPECT_FALSE(line->GetTerminator(1));

    std::optional<LineArchive> record = line->CreateArchive(false, false);
    ASSERT_TRUE(record);
    // A loop is saved as a link id plus a stop index. The joint sits at the closing link's End,
    // which is stop 1; its Start would be stop 0.
    EXPECT_EQ(record->LoopingLinkId(), closing->Id());
    EXPECT_EQ(record->LoopingLinkStopIndex(), 1);
}

TEST_F(NetworkFixture, ARandomlyPlacedFirstTrainStartsAtAnEndOfADrawnLinkGoingADrawnWay) {
    // The shared random source is put back as it was, however the test ends.
    struct RandomScope {
        std::mt19937_64 saved = KQRandom::State();
        ~RandomScope() { KQRandom::SetState(saved); }
    } randomScope;
    std::vector<Station*> stations = {At({0, 0}), At({200, 0}), At({200, 200}), At({400, 200})};
    std::set<std::pair<int, bool>> starts;
    for (std::uint64_t seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE(seed);
        game.assets.AddAsset(AssetType::Line, 1);
        game.assets.AddAsset(AssetType::Locomotive, 1);
        // With false the links are laid but the line is not started, so its link count is known
        // before Start makes its random draws.
        Line* line = Through(stations, false);
        // The expected draws are made first and the source is then seeded again, so Start meets
        // the same sequence. This holds only while Start draws the direction first and the link
        // second; another draw before or between them would break the prediction.
        KQRandom::Seed(seed);
        const bool forwards = KQRandom::Bool();
        const int drawn = KQRandom::Int(line->Count());
        KQRandom::Seed(seed);
        line->Start(LineDirection::FORWARDS, nullptr, true, true, false);
        ASSERT_EQ(line->TrainCount(), 1);
        const Train* train = line->GetTrain(0);
        Link* link = line->GetItem(drawn);
        EXPECT_EQ(train->Link().GetLink(), link);
        EXPECT_EQ(train->Direction(), forwards ? LineDirection::FORWARDS : LineDirection::BACKWARDS);
        EXPECT_TRUE(train->IsAtStop());
        // A train stands at the stop it is about to leave. With link 1 drawn, from (200, 0) to
        // (200, 200), a forwards train waits at (200, 0) and a backwards one at (200, 200).
        EXPECT_EQ(train->Stop(), forwards ? link->Start().GetStation() : link->End().GetStation());
        starts.insert({drawn, forwards});
        city->RemoveLine(line);
    }
    // Four stations give three links, so there are six pairs of link and direction. A fixed link
    // could reach only two of them and a fixed direction only three, so four prove that both vary.
    EXPECT_GE(starts.size(), 4u); // the draws reach more than one link and both ways

    // Without the flag the first train starts at the first link's start, going the way asked.
    game.assets.AddAsset(AssetType::Line, 1);
    game.assets.AddAsset(AssetType::Locomotive, 1);
    Line* plain = Through(stations, false);
    plain->Start(LineDirection::FORWARDS, nullptr, true, false, false);
    ASSERT_EQ(plain->TrainCount(), 1);
    EXPECT_EQ(plain->GetTrain(0)->Link().GetLink(), plain->GetItem(0));
    EXPECT_EQ(plain->GetTrain(0)->Stop(), stations[0]);
}

TEST_F(NetworkFixture, MothballWithAndWithoutTrains) {
    game.assets.AddAsset(AssetType::Line, 3);
    Station* a = At({0, 0});
    Station* b = At({200, 0});
    Line* idle = Through({a, b});
    ASSERT_EQ(city->LineCount(), 1);
    idle->Mothball(); // nothing runs on it: it goes at once
    EXPECT_EQ(city->LineCount(), 0);
    // Out of the city and released, but still there for whoever asked until the city's next update.
    EXPECT_EQ(idle->Count(), 0);
    EXPECT_FALSE(idle->IsSelected());
    EXPECT_EQ(game.closed, 1);
    EXPECT_EQ(game.assets.GetAvailableAssets(AssetType::Line), 3);

    Line* busy = Through({a, b});
    TrainTest::StartOn(*busy);
    busy->Mothball();
    EXPECT_EQ(city->LineCount(), 1);
    EXPECT_TRUE(busy->IsMothballed());
    EXPECT_EQ(game.mothballed, 1);
    // The line itself returns to stock as soon as it is mothballed, although its train keeps it in
    // the city: all 3 are available while LineCount is still 1.
    EXPECT_EQ(game.assets.GetAvailableAssets(AssetType::Line), 3);
    EXPECT_EQ(busy->FirstLink(), nullptr); // every link withdrawn
    EXPECT_EQ(busy->GetItem(0)->State(), LinkState::MOTHBALLED);
    EXPECT_FALSE(busy->GetTerminator(0) || busy->GetTerminator(1));
    EXPECT_TRUE(busy->Update(SimTest::Step(0.1f)));
    std::optional<LineArchive> record = busy->CreateArchive(true, false);
    ASSERT_TRUE(record);
    // Built straight from the record and not through the city's AddLine, so the test owns this
    // line and it is destroyed when the test body ends.
    std::unique_ptr<Line> restored = std::make_unique<Line>(*city, *record);
    EXPECT_TRUE(restored->IsMothballed());
    EXPECT_FALSE(restored->GetTerminator(0));
}

// Each broken state is undone before the next is made, or left behind by moving to a new line, so
// every failing check has a single cause.
TEST_F(NetworkFixture, SanityOfTheLinkList) {
    Station* a = At({0, 0});
    Station* b = At({200, 0});
    Station* c = At({400, 0});
    Line* line = Through({a, b});
    EXPECT_TRUE(line->IsSane());
    Link* drawing = line->AppendLink(line->FirstLink(), LineDirection::FORWARDS, true);
    EXPECT_TRUE(line->IsSane()); // a drawing continued from the last stop
    Link* second = line->AddLink(c, LineDirection::FORWARDS);
    EXPECT_FALSE(line->IsSane()); // two DANGLING links
    line->RemoveLink(second, false);
    // Configure places the station without moving the state on, whereas SetStation would have made
    // the link PENDING. That is how a DANGLING link with two stations can be produced here.
    drawing->End().Configure(c, {}); // a DANGLING link with both stations
    EXPECT_EQ(drawing->State(), LinkState::DANGLING);
    EXPECT_FALSE(line->IsSane());
    line->RemoveLink(drawing, false);
    line->FirstLink()->End().SetStation(nullptr); // an ACTIVE link without its end station
    EXPECT_FALSE(line->IsSane());
    // A drawing begun in front of the first stop must come first.
    Line* front = Through({b, c});
    Link* before = front->AddLink(b, LineDirection::BACKWARDS);
    EXPECT_FALSE(front->IsSane());
    front->RemoveLink(before, false);
}

TEST_F(NetworkFixture, TypeChangesOnlyWhileNothingIsBuilt) {
    Station* a = At({0, 0});
    Line* line = city->AddLine(a, -1, false, nullptr);
    line->SetType(LinkType::Nautical);
    EXPECT_EQ(line->FirstLink()->Type(), LinkType::Nautical);
    // A second station is enough to make the link concrete. Start is not needed for the type to
    // become fixed.
    line->FirstLink()->End().SetStation(At({100, 0}));
    // The capture has to exist before the refused call, or its message would be missed.
    LogCapture log;
    line->SetType(LinkType::Terrestrial);
    EXPECT_EQ(line->Type(), LinkType::Nautical);
    EXPECT_TRUE(log->Contains("Line: Unable to change line type to Terrestrial, line has concrete link."));
}

namespace {

// A city with real water, for what the plain fixture cannot show. The definition and the game are
// declared before the city, so they outlive it when the members are destroyed in reverse order.
struct LondonNetwork : ::testing::Test {
    std::unique_ptr<CityDefinition> london;
    NetTest::CountingGame game;
    std::unique_ptr<City> city;
    Randomator random{5u};

    void SetUp() override {
        ThemeDatabase::Instance().Load();
        london = CityDefinition::Load("london", false);
        ASSERT_TRUE(london);
        city = std::make_unique<City>(*london, &random, 0, false);
        city->SetGame(&game);
        city->Start(false);
    }
    void TearDown() override {
        // TearDown runs even when SetUp stops at its assertion, and then no city has been made.
        // Otherwise the city is released while the game is still attached, and only then detached.
        if (city) {
            city->Release();
            city->SetGame(nullptr);
        }
    }
};

} // namespace

TEST_F(LondonNetwork, CrossingStockThroughTheRiver) {
    // Two points on dry land either side of the water, on one horizontal line.
    std::optional<std::pair<Vector2, Vector2>> pair;
    // Tries a grid of points 20 apart, each paired with the point 160 to its right. Both loops
    // stop at the first pair that fits, so the same map gives the same pair.
    for (float y = -400.0f; y <= 400.0f && !pair; y += 20.0f) {
        for (float x = -600.0f; x <= 400.0f && !pair; x += 20.0f) {
            Vector2 p(x, y);
            Vector2 q(x + 160.0f, y);
            float at = -1.0f;
            // Every platform offset of the run crosses too, so that no configuration avoids the water.
            bool crosses = true;
            for (float dy : {-24.0f, -12.0f, 0.0f, 12.0f, 24.0f}) {
                crosses = crosses && city->GetFirstCrossing(LineSegment(p + Vector2(0, dy), q + Vector2(0, dy)), at);
            }
            // Both ends must be on land and at least 60 clear of the stations the city started
            // with, so that the two added below stand apart from them.
            if (crosses && !city->IsPointInObstacle(p) && !city->IsPointInObstacle(q) &&
                !city->IsPointWithinDistanceToStation(p, 60.0f) && !city->IsPointWithinDistanceToStation(q, 60.0f)) {
                pair = std::make_pair(p, q);
            }
        }
    }
    ASSERT_TRUE(pair);
    Station* a = city->AddStation(StationType::CIRCLE, 0, pair->first, false, -1, false);
    Station* b = city->AddStation(StationType::SQUARE, 0, pair->second, false, -1, false);
    ASSERT_TRUE(a && b);
    game.assets.AddAsset(AssetType::Line, 2);
    // Remembered so that the crossings drained below can be given back one by one.
    int stock = game.assets.GetAvailableAssets(AssetType::Crossing);

    // Without a crossing left the station across the water is refused.
    while (game.assets.GetAvailableAssets(AssetType::Crossing) > 0) {
        game.assets.ConsumeAsset(AssetType::Crossing, false);
    }
    Line* refused = city->AddLine(a, -1, false, nullptr);
    refused->FirstLink()->End().SetStation(b);
    // The refusal leaves the link without an end station and with the error on it, so no crossing
    // is held when the line is removed.
    EXPECT_EQ(refused->FirstLink()->End().GetStation(), nullptr);
    EXPECT_TRUE(refused->FirstLink()->HasError(NoCrossing::Type()));
    refused->Remove();
    for (int i = 0; i < stock; ++i) {
        game.assets.ReleaseAsset(AssetType::Crossing);
    }
    // One more than the city started with, so at least one crossing is available even if its own
    // stock was zero.
    game.assets.AddAsset(AssetType::Crossing, 1);
    int before = game.assets.GetAvailableAssets(AssetType::Crossing);

    Line* line = city->AddLine(a, -1, false, nullptr);
    Link* link = line->FirstLink();
    link->End().SetStation(b);
    ASSERT_EQ(link->End().GetStation(), b);
    EXPECT_TRUE(link->HasCrossing());
    // The crossing is taken as soon as the link reaches its station, while it is still PENDING;
    // Start must not take a second one.
    EXPECT_EQ(game.assets.GetAvailableAssets(AssetType::Crossing), before - 1);
    line->Start(LineDirection::FORWARDS, nullptr, false, false, false);
    EXPECT_EQ(game.assets.GetAvailableAssets(AssetType::Crossing), before - 1);
    link->SetIsPendingMothball(true);
    EXPECT_EQ(game.assets.GetAvailableAssets(AssetType::Crossing), before);
    link->SetIsPendingMothball(false);
    EXPECT_EQ(game.assets.GetAvailableAssets(AssetType::Crossing), before - 1);
    // A saved game takes back what its map holds.
    std::optional<LineArchive> record = line->CreateArchive(false, false);
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->GetLink(0).HasCrossing());
    line->Mothball(); // no trains: the line goes and its crossing with it
    EXPECT_EQ(game.assets.GetAvailableAssets(AssetType::Crossing), before);
    // Adding a line from a record leaves the stock alone. The separate ConsumeAssets call charges
    // for the crossing, so whoever restores a line has to make it.
    Line* restored = city->AddLine(*record);
    EXPECT_EQ(game.assets.GetAvailableAssets(AssetType::Crossing), before);
    EXPECT_TRUE(restored->ConsumeAssets(false));
    EXPECT_EQ(game.assets.GetAvailableAssets(AssetType::Crossing), before - 1);
    restored->Remove();
    EXPECT_EQ(game.assets.GetAvailableAssets(AssetType::Crossing), before);
}

TEST_F(NetworkFixture, TheTrackPassLaysWhatAnyLinkOrEndBarOwesAndLeavesAllAsItIsWhenNothingIsOwed) {
    Line* line = Through({At({0, 0}), At({200, 0}), At({200, 200})});
    ASSERT_TRUE(line->GetTerminator(0) && line->GetTerminator(1));
    // The first and last links and both end bars, so that a pass looking at only some of them
    // would fail for one of the rest. Three stations are needed: with two, the first and last link
    // would be the same.
    std::vector<Link*> parts = {line->GetItem(0), line->GetItem(line->Count() - 1), line->GetTerminator(0),
                                line->GetTerminator(1)};
    ASSERT_NE(parts[0], parts[1]);
    auto owes = [](const Link& link) { return link.AreTracksDirty() || link.IsSpriteDirty() || link.IsCrossingOwed(); };
    // Pays whatever building the line left owing, so that each later debt is one the test made
    // itself.
    line->UpdateTrack();
    for (const Link* part : parts) {
        ASSERT_FALSE(owes(*part));
    }
    // The revision moves when tracks are laid, so an equal value after a second pass shows that it
    // did no work.
    std::uint64_t revision = Track::LayoutRevision();
    line->UpdateTrack();
    EXPECT_EQ(Track::LayoutRevision(), revision); // nothing laid again
    // Owed by one part only, whichever it is: its tracks, or its drawing after tracks laid outside the pass.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(i);
        parts[i]->DirtyTracks();
        line->UpdateTrack();
        EXPECT_FALSE(owes(*parts[i]));
        // Laying tracks directly clears that debt but leaves the sprite dirty. A pass that checked
        // only for dirty tracks would skip this part and leave its drawing out of date.
        parts[i]->GenerateTracks();
        ASSERT_TRUE(parts[i]->IsSpriteDirty());
        line->UpdateTrack();
        EXPECT_FALSE(owes(*parts[i]));
    }
}
