// The upgrade drag through the game's touch routing: picked from the stock or from a train, carried over the
// city, dropped on a line or given back.

#include "editing/AssetBuilder.h"

#include "LondonGameFixture.h"
#include "simulation/AssetDatabase.h"
#include "simulation/IAssetGame.h"
#include "simulation/TimeInterval.h"
#include "simulation/network/Link.h"
#include "simulation/network/Railcar.h"
#include "simulation/network/Train.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// What the toolbar hears of the drag.
class PanelRecorder : public IAssetPanel {
public:
    void AddAsset(AssetType, bool) override {}
    void UpdateAsset(AssetType type, bool) override { updates.push_back(type); }
    void SetAssetReserved(AssetType type, bool isReserved) override {
        reserved[static_cast<int>(type)] = isReserved;
        ++reservations;
    }
    void DeselectAllLines() override { ++deselections; }
    bool reserved[AssetTypeCount] = {};
    int reservations = 0;
    int deselections = 0;
    std::vector<AssetType> updates;
};

class AssetBuilderTest : public EditTest::LondonGame {
protected:
    void StartWithLine() {
        StartGame();
        a = At({-300, 250});
        b = At({-100, 250});
        line = Draw({a, b});
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(line->TrainCount(), 1);
        auto owned = std::make_unique<AssetBuilder>(*game);
        builder = owned.get();
        game->SetAssetBuilder(std::move(owned));
        game->SetAssetPanel(&panel);
    }
    void TearDown() override {
        if (game) {
            game->SetAssetPanel(nullptr);
        }
        LondonGame::TearDown();
    }
    // The finger at a city point, as the routing hands it over, and a frame's late update.
    void MoveTo(Vector2 cityPoint) {
        game->HandleTouchMoved(Screen(cityPoint));
        game->LateUpdate();
    }
    void LiftAt(Vector2 cityPoint) { game->HandleTouchEnded(Screen(cityPoint)); }
    Vector2 Along(float fraction) const { return a->Position() + (b->Position() - a->Position()) * fraction; }

    PanelRecorder panel;
    AssetBuilder* builder = nullptr;
    Station* a = nullptr;
    Station* b = nullptr;
    Line* line = nullptr;
};

} // namespace

TEST_F(AssetBuilderTest, ALocomotiveFromTheStockDroppedOnALineRunsThere) {
    StartWithLine();
    game->Assets().AddAsset(AssetType::Locomotive, false);
    const int stock = game->Assets().GetAvailableAssets(AssetType::Locomotive);

    ASSERT_TRUE(builder->NewAsset(AssetType::Locomotive, 6, Screen(Vector2(-200, 400)), nullptr));
    EXPECT_TRUE(builder->IsBuilding());
    EXPECT_TRUE(panel.reserved[static_cast<int>(AssetType::Locomotive)]);
    EXPECT_EQ(panel.deselections, 1);
    EXPECT_EQ(builder->TouchableType(), Asset::TouchableRoute);
    EXPECT_FALSE(builder->FavourSelectedLine());
    // Nothing consumed while it is carried.
    EXPECT_EQ(game->Assets().GetAvailableAssets(AssetType::Locomotive), stock);

    MoveTo(Along(0.7f));
    ASSERT_EQ(builder->GetAsset()->GetLine(), line);
    EXPECT_TRUE(line->IsSelected());
    EXPECT_FALSE(builder->SnappedPosition().IsNull());
    EXPECT_EQ(builder->TrackDirection(), LineDirection::FORWARDS);

    LiftAt(Along(0.7f));
    EXPECT_FALSE(builder->IsBuilding());
    EXPECT_FALSE(line->IsSelected());
    EXPECT_FALSE(game->HasTouchOffset());
    ASSERT_EQ(line->TrainCount(), 2);
    EXPECT_EQ(game->Assets().GetAvailableAssets(AssetType::Locomotive), stock - 1);
    // The new train runs.
    Train* added = line->GetTrain(1);
    const Vector2 before = added->FrontPosition();
    for (int i = 0; i < 120; ++i) {
        GetCity().Update(TimeInterval(1.0f / 60.0f, TimeScale::Single));
    }
    EXPECT_GT(Vector2::Distance(before, added->FrontPosition()), 1.0f);
}

TEST_F(AssetBuilderTest, ALocomotiveFacesTheWayItWasDraggedAndTurnsOnlyPastTheFortySixtyMarks) {
    StartWithLine();
    game->Assets().AddAsset(AssetType::Locomotive, false);
    ASSERT_TRUE(builder->NewAsset(AssetType::Locomotive, 6, Screen(Vector2(-200, 400)), nullptr));
    const Link* link = line->FirstActiveLink();
    ASSERT_NE(link, nullptr);
    // The link runs from a to b or back; fractions below are along the link.
    const bool forwardsIsAtoB = link->Start().GetStation() == a;
    auto at = [&](float fraction) { return Along(forwardsIsAtoB ? fraction : 1.0f - fraction); };
    const struct {
        float fraction;
        LineDirection expected;
    } steps[] = {
        {0.45f, LineDirection::BACKWARDS},                                    // first snapped before the middle
        {0.55f, LineDirection::BACKWARDS}, {0.65f, LineDirection::FORWARDS},  // turns past 60 %
        {0.45f, LineDirection::FORWARDS},  {0.35f, LineDirection::BACKWARDS}, // back before 40 %
    };
    for (const auto& step : steps) {
        MoveTo(at(step.fraction));
        EXPECT_EQ(builder->TrackDirection(), step.expected) << step.fraction;
    }
    // Off the line the icon is no longer snapped, and faces up.
    MoveTo(Vector2(-200, 500));
    EXPECT_TRUE(builder->SnappedPosition().IsNull());
    EXPECT_EQ(builder->GetAsset()->GetLine(), nullptr);
}

TEST_F(AssetBuilderTest, ARefusedDropGivesTheUpgradeBackToItsButton) {
    StartWithLine();
    // Fill the line to its limit, then carry one more locomotive onto it.
    const int limit = line->MaxLocomotivesPerLine();
    for (int i = line->ActiveTrainCount(); i < limit; ++i) {
        game->Assets().AddAsset(AssetType::Locomotive, false);
        Asset extra(AssetType::Locomotive, line);
        ASSERT_TRUE(extra.Apply(std::nullopt, LineDirection::FORWARDS, nullptr));
    }
    game->Assets().AddAsset(AssetType::Locomotive, false);
    const int stock = game->Assets().GetAvailableAssets(AssetType::Locomotive);
    ASSERT_TRUE(builder->NewAsset(AssetType::Locomotive, 6, Screen(Vector2(-200, 400)), nullptr));
    MoveTo(Along(0.5f));
    EXPECT_EQ(builder->GetAsset()->GetLine(), nullptr);
    EXPECT_EQ(builder->ErrorLine(), line);
    LiftAt(Along(0.5f));
    EXPECT_FALSE(builder->IsBuilding());
    EXPECT_EQ(line->ActiveTrainCount(), limit);
    EXPECT_EQ(game->Assets().GetAvailableAssets(AssetType::Locomotive), stock);
    EXPECT_FALSE(panel.reserved[static_cast<int>(AssetType::Locomotive)]);
    EXPECT_EQ(builder->ErrorLine(), nullptr);
}

TEST_F(AssetBuilderTest, ATrainPickedUpAndDroppedWhereItRunsStaysAsItWas) {
    StartWithLine();
    Train* train = line->GetTrain(0);
    Railcar* locomotive = train->GetLocomotive();
    ASSERT_TRUE(
        builder->NewAsset(locomotive->AssetType(), locomotive->Capacity(), Screen(Vector2(-200, 400)), locomotive));
    EXPECT_EQ(locomotive->State(), RailcarState::MOTHBALLED);
    // Nothing from the stock is reserved for a train picked up from the map.
    EXPECT_EQ(panel.reservations, 0);
    // Dropped on its own link facing its own way.
    const Link* link = train->Link().GetLink();
    const bool forwardsIsAtoB = link->Start().GetStation() == a;
    const bool runsForwards = train->Direction() == LineDirection::FORWARDS;
    const float fraction = runsForwards ? 0.8f : 0.2f;
    MoveTo(Along(forwardsIsAtoB ? fraction : 1.0f - fraction));
    ASSERT_EQ(builder->TrackDirection(), train->Direction());
    LiftAt(Along(forwardsIsAtoB ? fraction : 1.0f - fraction));
    EXPECT_FALSE(builder->IsBuilding());
    EXPECT_EQ(line->TrainCount(), 1);
    EXPECT_EQ(line->GetTrain(0), train);
    EXPECT_EQ(locomotive->State(), RailcarState::ACTIVE);
}

TEST_F(AssetBuilderTest, AGameOverOrACancelPutsThePickedUpTrainBack) {
    StartWithLine();
    Railcar* locomotive = line->GetTrain(0)->GetLocomotive();
    for (bool gameOver : {false, true}) {
        ASSERT_TRUE(
            builder->NewAsset(locomotive->AssetType(), locomotive->Capacity(), Screen(Vector2(-200, 400)), locomotive));
        MoveTo(Along(0.5f));
        if (gameOver) {
            game->SetIsOver(true);
        } else {
            game->HandleTouchCanceled();
        }
        EXPECT_FALSE(builder->IsBuilding()) << gameOver;
        EXPECT_EQ(locomotive->State(), RailcarState::ACTIVE) << gameOver;
        EXPECT_FALSE(line->IsSelected()) << gameOver;
        EXPECT_FALSE(game->HasTouchOffset()) << gameOver;
    }
}

TEST_F(AssetBuilderTest, NoDragStartsWithoutStockDuringALineEditOrAPendingScreen) {
    StartWithLine();
    // Nothing in stock, and kinds that are never dragged.
    EXPECT_FALSE(builder->NewAsset(AssetType::Carriage, 6, Vector2(), nullptr));
    game->Assets().AddAsset(AssetType::Crossing, false);
    EXPECT_FALSE(builder->NewAsset(AssetType::Crossing, 6, Vector2(), nullptr));
    EXPECT_EQ(panel.reservations, 0);
    // A line being drawn.
    game->Assets().AddAsset(AssetType::Carriage, false);
    a->HandleTouchBegan(Screen(*a));
    ASSERT_TRUE(Builder().IsBuilding());
    EXPECT_FALSE(builder->NewAsset(AssetType::Carriage, 6, Vector2(), nullptr));
    Builder().HandleTouchEnded();
    // Disabled.
    builder->SetIsEnabled(false);
    EXPECT_FALSE(builder->NewAsset(AssetType::Carriage, 6, Vector2(), nullptr));
    builder->SetIsEnabled(true);
    EXPECT_FALSE(builder->IsBuilding());
    EXPECT_FALSE(game->HasTouchOffset());
    EXPECT_TRUE(builder->NewAsset(AssetType::Carriage, 6, Vector2(), nullptr));
}

TEST_F(AssetBuilderTest, ADraggedCarriageHighlightsTheTrainItWouldJoin) {
    StartWithLine();
    game->Assets().AddAsset(AssetType::Carriage, false);
    Train* train = line->GetTrain(0);
    ASSERT_TRUE(builder->NewAsset(AssetType::Carriage, 6, Screen(Vector2(-200, 400)), nullptr));
    MoveTo(Along(0.5f));
    EXPECT_EQ(builder->ClosestTrain(), train);
    EXPECT_TRUE(train->IsSelected());
    MoveTo(Vector2(-200, 500));
    EXPECT_EQ(builder->ClosestTrain(), nullptr);
    EXPECT_FALSE(train->IsSelected());
    MoveTo(Along(0.5f));
    LiftAt(Along(0.5f));
    EXPECT_FALSE(train->IsSelected());
    EXPECT_EQ(line->CarriageCount(), 1);
}
