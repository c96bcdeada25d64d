// A running game's saved record: what the game holds goes into it, and it writes and reads back unchanged.

#include "save/GameArchive.h"

#include "TestSupport.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "cityview/ThemeDatabase.h"
#include "content/CityDefinition.h"
#include "music/AudioSystem.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Randomator.h"

#include <gtest/gtest.h>

namespace {

class GameArchiveGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ThemeDatabase::Instance().Load();
        london = CityDefinition::Load("london", false);
        ASSERT_TRUE(london);
    }

    std::unique_ptr<Game> Start(GameMode mode, bool isDailyChallenge) {
        return std::make_unique<Game>(mode, std::make_unique<City>(*london, &random, 0, false), &random,
                                      isDailyChallenge, hub);
    }

    std::unique_ptr<CityDefinition> london;
    Randomator random{11};
    AudioSystem hub;
};

} // namespace

TEST_F(GameArchiveGameTest, RecordHoldsTheGame) {
    std::unique_ptr<Game> game = Start(GameMode::ZEN, false);
    game->SetPendingAssetCount(2);
    std::unique_ptr<GameArchive> archive = game->CreateArchive(GameArchiveMotive::PlayerQuit);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->Motive(), GameArchiveMotive::PlayerQuit);
    EXPECT_EQ(archive->Mode(), GameMode::ZEN);
    EXPECT_EQ(archive->DailyChallengeExpiry(), -1);
    EXPECT_EQ(archive->PendingAssetCount(), 2);
    EXPECT_EQ(archive->LastWeekAwardsProcessed(), game->LastWeekAwardsProcessed());
    ASSERT_TRUE(archive->City());
    EXPECT_EQ(archive->City()->DefinitionId(), london->Id());
    ASSERT_TRUE(archive->TotalAssets());
    ASSERT_EQ(archive->TotalAssets()->size(), static_cast<std::size_t>(AssetTypeCount));
    for (int type = 0; type < AssetTypeCount; ++type) {
        EXPECT_EQ(archive->TotalAssets()->at(static_cast<std::size_t>(type)),
                  game->Assets().GetTotalAssets(static_cast<AssetType>(type)));
    }
    EXPECT_EQ(archive->RestrictedAssetMinimum()[0][0], GameArchive::NoMinimum);

    BinaryWriter writer;
    ASSERT_TRUE(archive->ToStream(writer));
    BinaryReader reader(writer.Bytes());
    std::unique_ptr<GameArchive> read =
        GameArchive::FromStream(reader, [](std::string_view) -> const CityDefinition* { return nullptr; });
    ASSERT_TRUE(read);
    BinaryWriter again;
    ASSERT_TRUE(read->ToStream(again));
    EXPECT_EQ(again.Bytes(), writer.Bytes());
    EXPECT_EQ(read->City()->StationCount(), archive->City()->StationCount());
}

TEST_F(GameArchiveGameTest, DailyChallengeIsNotSaved) {
    std::unique_ptr<Game> game = Start(GameMode::CLASSIC, true);
    EXPECT_FALSE(game->CreateArchive(GameArchiveMotive::AppDeactivated));
}
