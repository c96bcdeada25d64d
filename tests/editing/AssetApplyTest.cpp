// Upgrades dropped on what was drawn: which line or station takes them, and placing them there.

#include "simulation/network/Asset.h"

#include "LondonGameFixture.h"
#include "simulation/network/AssetDatabase.h"
#include "simulation/network/Railcar.h"
#include "simulation/network/Train.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Each test starts a game, picks a target and asks an Asset whether it fits there before applying
// it. StartGame() clears the city's own stock and leaves four lines and one locomotive, so the
// exact counts checked here rest only on what the fixture and the test add. Assets come either
// from the stock through Dropped() or straight from a constructor when the stock must play no
// part.
class AssetApplyTest : public EditTest::LondonGame {
protected:
    // A drawn line a-b with its one train.
    Line* DrawnLine() {
        StartGame();
        return Draw({At({-300, 250}), At({-100, 250})});
    }
    // An upgrade from the stock, dropped on the line.
    std::optional<Asset> Dropped(AssetType type, Line& line) {
        // Empty when none of that kind is available, so callers check the result before using it.
        std::optional<Asset> asset = game->Assets().GetAsset(type);
        if (asset) {
            asset->SetLine(&line);
        }
        return asset;
    }
};

} // namespace

TEST_F(AssetApplyTest, ALocomotiveAndACarriageGoOntoALine) {
    Line* line = DrawnLine();
    // Drawing the line used up the fixture's only locomotive. The one added next is therefore the
    // whole stock, and placing it must leave 0.
    ASSERT_EQ(line->TrainCount(), 1);
    game->Assets().AddAsset(AssetType::Locomotive, false);
    game->Assets().AddAsset(AssetType::Carriage, false);

    std::optional<Asset> locomotive = Dropped(AssetType::Locomotive, *line);
    ASSERT_TRUE(locomotive);
    EXPECT_TRUE(locomotive->CanBeAppliedToLine(*line));
    EXPECT_TRUE(locomotive->Apply(std::nullopt, LineDirection::FORWARDS, nullptr));
    EXPECT_EQ(line->TrainCount(), 2);
    EXPECT_EQ(game->Assets().GetAvailableAssets(AssetType::Locomotive), 0);

    std::optional<Asset> carriage = Dropped(AssetType::Carriage, *line);
    ASSERT_TRUE(carriage);
    EXPECT_TRUE(carriage->CanBeAppliedToLine(*line));
    EXPECT_TRUE(carriage->Apply(std::nullopt, LineDirection::FORWARDS, nullptr));
    EXPECT_EQ(line->CarriageCount(), 1);
    EXPECT_EQ(game->Assets().GetAvailableAssets(AssetType::Carriage), 0);
}

TEST_F(AssetApplyTest, LinesRefuseWhatTheyCannotTake) {
    Line* line = DrawnLine();
    // Kinds that no line takes.
    for (AssetType type : {AssetType::Interchange, AssetType::Ferry, AssetType::None}) {
        // Built directly, not taken from the stock, so the kind is refused without any upgrade
        // having been added.
        Asset asset(type, line);
        EXPECT_FALSE(asset.CanBeAppliedToLine(*line)) << EnumName(type);
    }
    // The line's locomotive limit, unless the train moved already runs on it.
    const int limit = line->MaxLocomotivesPerLine();
    // Starts from the trains already running. With a limit of 4 and one train this adds three,
    // each pass stocking the locomotive it then uses, so Dropped() has one to return.
    for (int i = line->ActiveTrainCount(); i < limit; ++i) {
        game->Assets().AddAsset(AssetType::Locomotive, false);
        ASSERT_TRUE(Dropped(AssetType::Locomotive, *line)->Apply(std::nullopt, LineDirection::FORWARDS, nullptr));
    }
    ASSERT_EQ(line->ActiveTrainCount(), limit);
    Asset another(AssetType::Locomotive, line);
    EXPECT_FALSE(another.CanBeAppliedToLine(*line));
    // Same full line, but this asset is made from a railcar that already counts towards the limit,
    // so putting it back adds no train.
    Asset movedOnItsLine(AssetType::Locomotive, line->GetTrain(0)->GetLocomotive());
    EXPECT_TRUE(movedOnItsLine.CanBeAppliedToLine(*line));
    // No stock: nothing to drag, and a stray asset is refused by the line.
    EXPECT_FALSE(game->Assets().GetAsset(AssetType::Carriage));
    Asset carriage(AssetType::Carriage);
    carriage.SetLine(line);
    EXPECT_FALSE(carriage.Apply(std::nullopt, LineDirection::FORWARDS, nullptr));
    // Dropped nowhere.
    Asset nowhere(AssetType::Carriage);
    EXPECT_FALSE(nowhere.Apply(std::nullopt, LineDirection::FORWARDS, nullptr));
    // A mothballed line takes nothing.
    line->Mothball();
    // Mothballing comes last because the checks above need the line in service.
    ASSERT_TRUE(line->IsMothballed());
    EXPECT_FALSE(Asset(AssetType::Carriage).CanBeAppliedToLine(*line));
}

TEST_F(AssetApplyTest, AnInterchangeGoesOntoAStationOnce) {
    StartGame();
    Station* station = At({-300, 250});
    game->Assets().AddAsset(AssetType::Interchange, false);
    std::optional<Asset> interchange = game->Assets().GetAsset(AssetType::Interchange);
    ASSERT_TRUE(interchange);
    EXPECT_FALSE(Asset(AssetType::Carriage).CanBeAppliedToStation(*station));
    EXPECT_TRUE(interchange->CanBeAppliedToStation(*station));
    // Apply() is not told the target, so the station has to be set on the asset first.
    interchange->SetStation(station);
    EXPECT_TRUE(interchange->Apply(std::nullopt, LineDirection::FORWARDS, nullptr));
    EXPECT_TRUE(station->IsInterchange());
    EXPECT_EQ(game->Assets().GetAvailableAssets(AssetType::Interchange), 0);
    // The same question was answered with true before the drop.
    EXPECT_FALSE(interchange->CanBeAppliedToStation(*station));
}
