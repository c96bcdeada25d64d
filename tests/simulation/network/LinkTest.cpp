/*
 * Exercises links within their line: the walk to either end, the rules for state and type, the
 * crossings between lines, and the stock of crossings that links over water draw on. The stock
 * tests follow one number, the crossings still free, which falls when a link takes one and rises
 * when the link gives it back. A link can give its crossing back when an edit is pending, when it
 * is mothballed or when it is removed, so the tests run these steps one after another to see that
 * it returns just once. The last test moves a single crossing between the halves of an edit.
 */
#include "simulation/network/Link.h"

#include "NetworkTestSupport.h"
#include "TestSupport.h"
#include "base/JSON.h"
#include "content/ThemeDatabase.h"
#include "simulation/network/LinkError.h"
#include "text/LocaleDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>

using NetTest::NetworkFixture;

TEST_F(NetworkFixture, WalksAlongALineEndEvenOnAClosedRing) {
    Station* a = At({0, 0});
    Station* b = At({200, 0});
    Station* c = At({200, 200});
    Line* line = Through({a, b, c}, false);
    Link* last = line->GetItem(1);
    Link* closing = line->AppendLink(last, LineDirection::FORWARDS, true);
    closing->End().SetStation(a);
    line->Start(LineDirection::FORWARDS, line->GetItem(0), false, false, false);
    ASSERT_TRUE(line->IsLooping());
    Link* first = line->GetItem(0);
    EXPECT_EQ(first->FirstLink(), first); // stops at the loop station
    EXPECT_EQ(first->LastLink(), closing);
    EXPECT_EQ(line->FirstActiveLink(), first);
    EXPECT_EQ(line->LastActiveLink(), closing);

    // Without the loop stop the ring has no end: both walks still stop after one round.
    line->BreakLoop();
    // Which link ends the walk is left open. What counts is that the calls return at all and
    // answer with a link of the ring.
    Link* from = last->FirstLink();
    Link* to = last->LastLink();
    EXPECT_TRUE(from == first || from == last || from == closing);
    EXPECT_TRUE(to == first || to == last || to == closing);
    EXPECT_EQ(line->FirstLink(), first);
}

TEST_F(NetworkFixture, StateChangesAndTypeRules) {
    Station* a = At({0, 0});
    Station* b = At({100, 0});
    Line* line = city->AddLine(a, -1, false, nullptr);
    Link* link = line->FirstLink();
    EXPECT_EQ(link->State(), LinkState::DANGLING);
    // With no station at its end the link has no tracks, so both position lookups answer with a
    // null position.
    EXPECT_FALSE(link->FirstTrack());
    EXPECT_TRUE(link->GetTrackPosition(5.0f).IsNull());
    EXPECT_TRUE(link->GetClosestTrackPosition({3, 3}).IsNull());
    link->SetType(LinkType::Nautical);
    EXPECT_EQ(link->Type(), LinkType::Nautical);
    link->End().SetStation(b);
    EXPECT_EQ(link->State(), LinkState::PENDING);
    // A refused type change shows only in the log and in the type staying as it was, so the log is
    // captured from here.
    LogCapture log;
    link->SetType(LinkType::Terrestrial);
    EXPECT_EQ(link->Type(), LinkType::Nautical);
    std::vector<std::string> texts = log->Texts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
        return t.starts_with("Link: Unable to change link [Link: Id=") &&
               t.ends_with("to Terrestrial as it is not dangling.");
    }));
    link->SetState(LinkState::PENDING); // unchanged: nothing
    EXPECT_EQ(line->Count(), 1);
    link->SetState(LinkState::MOTHBALLED); // never ran: removed at once
    EXPECT_EQ(line->Count(), 0);
}

TEST_F(NetworkFixture, ALineCrossingNearAnotherIsOnItWithin30) {
    Station* a = At({0, 0});
    Station* b = At({200, 0});
    Line* line = Through({a, b});
    Link* link = line->FirstLink();
    // A straight piece laid by hand from x 0 to x 200 makes a distance along the link equal to x,
    // which the checks below rely on.
    link->AddTrack(LineSegment({0, 0}, {200, 0}));
    Station* c = At({100, -100});
    Station* d = At({100, 100});
    Through({c, d});
    link->UpdateCrossings();
    ASSERT_EQ(link->Crossings().size(), 1u);
    // The lines cross at x 100. 129.9 is 29.9 away and counts, 130 is exactly 30 away and no
    // longer does, and 60 is 40 away on the other side.
    EXPECT_TRUE(link->IsPositionOnCrossing(link->GetTrackPosition(129.9f)));
    EXPECT_FALSE(link->IsPositionOnCrossing(link->GetTrackPosition(130.0f)));
    EXPECT_FALSE(link->IsPositionOnCrossing(link->GetTrackPosition(60.0f)));
}

namespace {

// Two stations with the river between them and no crossing in stock. Each test adds the crossings
// it needs before it joins a to b, or the link is refused.
struct CrossingFixture : NetworkFixture {
    Station* a = nullptr;
    Station* b = nullptr;
    void SetUp() override {
        MakeCity(true, true);
        a = At({0, 0});
        b = At({200, 0});
    }
};

} // namespace

// The free count runs 1, 0, 1, 0, 0, 1, 0, 1 through this test, and ends at the one crossing that
// was added.
TEST_F(CrossingFixture, StockStaysExactThroughPendingMothballAndRelease) {
    game.assets.AddAsset(AssetType::Crossing, 1);
    Line* line = Through({a, b});
    Link* link = line->FirstLink();
    ASSERT_TRUE(link->HasCrossing());
    EXPECT_EQ(Crossings(), 0);

    link->SetIsPendingMothball(true); // an edit will replace it: the crossing goes back
    EXPECT_EQ(Crossings(), 1);
    // The edit's new half takes it.
    Station* c = At({0, 50});
    Station* d = At({200, 50});
    Line* other = Through({c, d});
    EXPECT_TRUE(other->FirstLink()->HasCrossing());
    EXPECT_EQ(Crossings(), 0);

    // The edit is taken back while the stock is empty: the link keeps its crossing but owes it.
    link->SetIsPendingMothball(false);
    EXPECT_TRUE(link->HasCrossing());
    EXPECT_TRUE(link->IsCrossingOwed());
    EXPECT_EQ(Crossings(), 0);
    other->Remove(); // the half goes: its crossing back to the stock...
    EXPECT_EQ(Crossings(), 1);
    line->UpdateTrack(); // ...and the debt is settled on the next frame
    EXPECT_FALSE(link->IsCrossingOwed());
    EXPECT_EQ(Crossings(), 0);
    line->Remove();
    EXPECT_EQ(Crossings(), 1);
}

TEST_F(CrossingFixture, MothballReturnsTheCrossingOnce) {
    game.assets.AddAsset(AssetType::Crossing, 2);
    Line* line = Through({a, b});
    Link* link = line->FirstLink();
    EXPECT_EQ(Crossings(), 1);
    link->SetIsPendingMothball(true);
    EXPECT_EQ(Crossings(), 2);
    // The pending mothball has already returned the crossing; a second return here or at the
    // removal would make 3 out of the 2 that were added.
    link->SetState(LinkState::MOTHBALLED); // already returned
    EXPECT_EQ(Crossings(), 2);
    line->RemoveLink(link, false);
    EXPECT_EQ(Crossings(), 2);

    // A PENDING link taken back returns what it reserved.
    Line* drawn = Through({a, b}, false);
    // A link that is only drawn already takes its crossing from the stock, before the line has
    // started.
    EXPECT_EQ(Crossings(), 1);
    drawn->FirstLink()->SetState(LinkState::MOTHBALLED);
    EXPECT_EQ(drawn->Count(), 0);
    EXPECT_EQ(Crossings(), 2);
}

TEST_F(CrossingFixture, WithoutStockTheLinkIsRefusedWithAnError) {
    Line* line = city->AddLine(a, -1, false, nullptr);
    Link* link = line->FirstLink();
    link->End().SetStation(b);
    EXPECT_EQ(link->End().GetStation(), nullptr);
    EXPECT_TRUE(link->HasError(NoCrossing::Type()));
    // Moving the loose end back off the water clears the error.
    link->End().SetPosition({50, 0});
    EXPECT_FALSE(link->HasError(NoCrossing::Type()));
    EXPECT_EQ(Crossings(), 0);
}

namespace {

// Builds a user-made city whose one permanent line joins two stations 60 apart. The result can be
// null, so the caller checks it before use.
std::unique_ptr<CityDefinition> UgcWithPermanentLine() {
    ThemeDatabase::Instance().Load();
    LocaleDatabase::Instance().Load();
    std::string text = R"({"lineCount": 3, "theme": "tube", "trainDefinition": "default",
        "upgrades": {"unlocks": [[{"type": "Carriage"}]]},
        "stationSpawns": {"schedule": [{"types": ["circle"]}]},
        "stations": [{"tag": "a", "position": [0, 0], "type": "circle"},
                     {"tag": "b", "position": [60, 0], "type": "square"}],
        "lines": [{"links": [{"station": "a", "stops": [{"direction": "EAST"}]},
                             {"station": "b", "stops": [{"direction": "WEST"}]}]}]})";
    auto definition =
        CityDefinition::FromUGC(JSON::ToDictionary(JSON::LoadFromString(text)), "folder", false, "/nowhere", "HASH");
    if (definition) {
        // The JSON holds no water, so the river is put on afterwards.
        definition->SetObstacleHull(NetTest::River());
    }
    return definition;
}

} // namespace

TEST(PermanentLineCrossings, ComeWithTheLineAndNeverGrowTheStock) {
    GlobalStateGuard globals; // the user-made city loads the locales
    std::unique_ptr<CityDefinition> definition = UgcWithPermanentLine();
    ASSERT_TRUE(definition);
    ASSERT_TRUE(definition->PermanentLineDefinitions());
    ASSERT_FALSE(definition->PermanentLineDefinitions()->empty());
    NetTest::CountingGame game;
    Randomator random(3u);
    City city(*definition, &random, 0, false);
    city.SetGame(&game);
    game.assets.AddAsset(AssetType::Crossing, 1);
    game.assets.AddAsset(AssetType::Line, 3);
    Station* a = city.AddStation(StationType::CIRCLE, 0, {0, 200}, false, -1, false);
    Station* b = city.AddStation(StationType::SQUARE, 0, {200, 200}, false, -1, false);
    // Several rounds in the same slot, so that a crossing gained or lost with each removal would
    // add up.
    for (int round = 0; round < 3; ++round) {
        // Slot 0 is the place of the permanent line. Its link holds a crossing that was not paid
        // for, so the stock of 1 stays at 1 both free and in total.
        Line* line = city.AddLine(a, 0, false, nullptr);
        ASSERT_EQ(line->Index(), 0);
        Link* link = line->FirstLink();
        link->End().SetStation(b);
        ASSERT_EQ(link->End().GetStation(), b);
        EXPECT_TRUE(link->HasCrossing());
        EXPECT_FALSE(link->IsCrossingPaid());
        EXPECT_EQ(game.assets.GetAvailableAssets(AssetType::Crossing), 1);
        EXPECT_EQ(game.assets.GetTotalAssets(AssetType::Crossing), 1);
        line->Remove();
        EXPECT_EQ(game.assets.GetAvailableAssets(AssetType::Crossing), 1) << round;
    }
    city.Release();
    city.SetGame(nullptr);
}

TEST_F(CrossingFixture, TheLastCrossingMovesToTheHalfThatReachesItsStation) {
    game.assets.AddAsset(AssetType::Crossing, 1);
    Line* line = Through({a, b});
    Link* old = line->FirstLink();
    ASSERT_TRUE(old->HasCrossing());
    old->SetIsPendingMothball(true); // a middle edit begins: the crossing goes back
    ASSERT_EQ(Crossings(), 1);
    Link* front = line->InsertLink(old, LineDirection::FORWARDS); // from a, dragged over the water
    // x 160 lies beyond the river, so the loose half takes the only crossing while it is still
    // being dragged.
    front->End().SetPosition({160, 0});
    ASSERT_TRUE(front->HasCrossing());
    EXPECT_EQ(Crossings(), 0);
    Link* back = line->InsertLink(old, LineDirection::BACKWARDS); // into b, from a station across the water
    Station* m = At({40, 60});
    // The way from (40, 60) to b also leads over the water and the stock is empty. This half has
    // stations at both ends, so it gets the crossing and the dragged half loses it.
    back->Start().SetStation(m);
    ASSERT_EQ(back->Start().GetStation(), m);
    EXPECT_TRUE(back->HasCrossing());
    EXPECT_FALSE(front->HasCrossing());
    EXPECT_EQ(Crossings(), 0);
    line->RollbackMiddleEdit(); // both halves go, the old link takes its crossing back
    // The crossing is back in stock by the time the old link asks for it, so it pays at once and
    // owes nothing.
    EXPECT_TRUE(old->HasCrossing());
    EXPECT_FALSE(old->IsCrossingOwed());
    EXPECT_EQ(Crossings(), 0);
}
