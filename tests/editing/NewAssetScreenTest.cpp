#include "editing/NewAssetScreen.h"

#include "../simulation/HeadlessGameSupport.h"
#include "base/JSON.h"
#include "save/GameArchive.h"
#include "save/Profile.h"
#include "simulation/Station.h"
#include "text/LocaleDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using SimTest::HeadlessGameFixture;

std::vector<AssetType> Types(const std::vector<UpgradeDefinition>& offer) {
    std::vector<AssetType> types;
    for (const UpgradeDefinition& upgrade : offer) {
        types.push_back(upgrade.Type());
    }
    return types;
}

std::vector<AssetType> Types(const std::vector<NewAssetScreen::Button>& buttons) {
    std::vector<AssetType> types;
    for (const NewAssetScreen::Button& button : buttons) {
        types.push_back(button.type);
    }
    return types;
}

struct NewAssetScreenTest : HeadlessGameFixture {
    // Opens the offer as the game's hourly step would, with `awards` pending.
    void Open(int awards) {
        game->SetPendingAssetCount(awards);
        game->SetScreen(GameScreen::NewAsset);
        Offer().Update(SimTest::Step(0.0f)); // a row that came out empty while opening closes on the next update
    }
    const NewAssetScreen::View& View() { return Offer().GetView(); }
};

// The pairs follow from the seeded generator alone: one draw for the crossing, then one weighted draw per
// member of the offer; interchanges join the pool from the clock's week 2 (their first week is 3).
TEST_F(NewAssetScreenTest, TheOfferedPairFollowsTheSeedAndTheWeek) {
    using T = AssetType;
    struct Case {
        std::uint32_t seed;
        int week;
        std::vector<AssetType> offer;
    };
    const Case cases[] = {
        {12345u, 0, {T::Line, T::Crossing}},        {12345u, 2, {T::Carriage, T::Crossing}},
        {31337u, 0, {T::Line, T::Carriage}},        {31337u, 2, {T::Carriage, T::Interchange}},
        {424242u, 0, {T::Line, T::Carriage}},       {424242u, 2, {T::Line, T::Interchange}},
        {99999999u, 0, {T::Carriage, T::Crossing}}, {99999999u, 2, {T::Carriage, T::Interchange}},
        {8675309u, 0, {T::Line, T::Crossing}},      {8675309u, 2, {T::Line, T::Crossing}},
    };
    Start();
    for (const Case& c : cases) {
        SetWeek(c.week);
        ASSERT_EQ(game->GetCity().Clock().Week(), c.week);
        random.Seed(c.seed);
        EXPECT_EQ(Types(Offer().GetAssets(1)), c.offer) << c.seed << " week " << c.week;
        // Exactly three draws: the crossing's and one per upgrade offered.
        Randomator expected(c.seed);
        for (int i = 0; i < 3; ++i) {
            expected.Generate();
        }
        EXPECT_EQ(random.CurrentSeed(), expected.CurrentSeed()) << c.seed;
    }
}

TEST_F(NewAssetScreenTest, AnUpgradeIsOfferedOnlyWithinItsWeeksAndALineOnlyWhileASlotIsFree) {
    definition->UnlockableUpgrades(1) = {UpgradeDefinition(AssetType::Interchange, 1, 0, 1.0f, 3),
                                         UpgradeDefinition(AssetType::Carriage, 1, 0, 1.0f, 0)};
    definition->UnlockableUpgrades(1).back().SetMaxWeek(4);
    Start();
    struct Case {
        int week;
        std::vector<AssetType> offer;
    };
    for (const Case& c : {Case{1, {}}, Case{2, {AssetType::Interchange}}, Case{4, {AssetType::Interchange}},
                          Case{5, {AssetType::Interchange}}}) {
        SetWeek(c.week);
        std::vector<AssetType> offer = Types(Offer().GetAssets(1));
        std::erase(offer, AssetType::Carriage);
        EXPECT_EQ(offer, c.offer) << "week " << c.week;
    }
    SetWeek(4);
    EXPECT_EQ(Types(Offer().GetAssets(1)), (std::vector{AssetType::Carriage, AssetType::Interchange}));
    SetWeek(5);
    EXPECT_EQ(Types(Offer().GetAssets(1)), std::vector{AssetType::Interchange});

    // Seven line slots: a line of two is no longer offered once six lines are held.
    definition->UnlockableUpgrades(1) = {UpgradeDefinition(AssetType::Line, 2, 0, 1.0f, 0)};
    for (int i = 0; i < 5; ++i) {
        game->Assets().AddAsset(AssetType::Line, false);
    }
    EXPECT_EQ(Types(Offer().GetAssets(1)), std::vector{AssetType::Line});
    game->Assets().AddAsset(AssetType::Line, false);
    EXPECT_TRUE(Offer().GetAssets(1).empty());
}

TEST_F(NewAssetScreenTest, ALimitedCrossingIsForcedIntoTheOfferAsOftenAsTheCrossingsInHandCall) {
    // Only crossings and one other upgrade: a crossing in the offer came through the weighted draw or was forced.
    definition->UnlockableUpgrades(1) = {UpgradeDefinition(AssetType::Carriage, 1, 0, 1000.0f, 0),
                                         UpgradeDefinition(AssetType::Crossing, 1, 50, 1.0f, 0),
                                         UpgradeDefinition(AssetType::Interchange, 1, 0, 1000.0f, 0)};
    Start();
    auto share = [&]() {
        int withCrossing = 0;
        constexpr int Draws = 2000;
        for (int seed = 0; seed < Draws; ++seed) {
            random.Seed(static_cast<std::uint32_t>(seed) * 7919u + 13u);
            auto offer = Types(Offer().GetAssets(1));
            withCrossing += std::count(offer.begin(), offer.end(), AssetType::Crossing) ? 1 : 0;
        }
        return static_cast<double>(withCrossing) / Draws;
    };
    // Without stations and crossings in hand the crossing comes 70 % of the time; 95 % while a station is on no
    // line; with one in hand 40 %; with two only through the weighted draw.
    City& city = game->GetCity();
    while (city.StationCount() > 0) {
        city.RemoveStation(*city.GetStation(0));
    }
    ASSERT_EQ(game->Assets().GetAvailableAssets(AssetType::Crossing), 0);
    EXPECT_NEAR(share(), 0.7, 0.03);
    ASSERT_TRUE(city.AddStation(StationType::CIRCLE, 0, Vector2(0, 0), false, -1, false));
    ASSERT_EQ(city.StationCount(), 1);
    EXPECT_NEAR(share(), 0.95, 0.03);
    game->Assets().AddAsset(AssetType::Crossing, false);
    EXPECT_NEAR(share(), 0.4, 0.03);
    game->Assets().AddAsset(AssetType::Crossing, false);
    EXPECT_LT(share(), 0.01);
}

TEST_F(NewAssetScreenTest, AWeekOpensOnOneLocomotiveRowThenOneRowPerAwardAndStartsOnlyOnTheLastChoice) {
    Start();
    const int locomotives = game->Assets().GetTotalAssets(AssetType::Locomotive);
    random.Seed(31337u);
    SetWeek(0);
    Open(2);
    EXPECT_TRUE(game->IsPaused());
    EXPECT_TRUE(game->IsLocked());
    EXPECT_EQ(View().title.Id(), StringId::WEEK);
    EXPECT_EQ(*View().title.Parameters()->Get(StringParameterId::WEEK), "1");
    ASSERT_EQ(Types(View().buttons), std::vector{AssetType::Locomotive});
    // Two awards outside ZEN: two locomotives of one choice, as the grant of one award times the awards.
    EXPECT_EQ(View().buttons[0].count, 2);
    EXPECT_EQ(View().blurb.Id(), StringId::NEW_LOCOMOTIVE_BLURB);
    EXPECT_EQ(View().blurb.Count(), 2);

    Offer().Choose(0);
    EXPECT_EQ(game->Assets().GetTotalAssets(AssetType::Locomotive), locomotives + 2);
    EXPECT_EQ(Offer().GetChosenAssetCount(AssetType::Locomotive), 2);
    EXPECT_EQ(game->Screen(), GameScreen::NewAsset);
    ASSERT_EQ(Types(View().buttons), (std::vector{AssetType::Line, AssetType::Carriage}));
    EXPECT_EQ(View().blurb.Id(), StringId::NEW_ASSETS_BLURB);
    ASSERT_TRUE(View().remaining);
    EXPECT_EQ(View().remaining->Id(), StringId::NEW_ASSET_REMAINING);
    EXPECT_EQ(*View().remaining->Parameters()->Get(StringParameterId::NUM), "2");

    Offer().Choose(1);
    EXPECT_EQ(game->Assets().GetTotalAssets(AssetType::Carriage), 1);
    EXPECT_EQ(game->Screen(), GameScreen::NewAsset);
    EXPECT_EQ(game->PendingAssetCount(), 2); // the week has not started yet
    EXPECT_FALSE(View().remaining);
    ASSERT_EQ(View().buttons.size(), 2u);
    const AssetType last = View().buttons[0].type;
    const int grant = View().buttons[0].count;
    const int before = game->Assets().GetTotalAssets(last);
    Offer().Choose(0);
    EXPECT_EQ(game->Assets().GetTotalAssets(last), before + grant);
    EXPECT_EQ(game->Screen(), GameScreen::None);
    EXPECT_EQ(game->PendingAssetCount(), 0);
    EXPECT_FALSE(game->IsPaused());
    EXPECT_FALSE(game->IsLocked());
    EXPECT_TRUE(Profile::Instance().HasAssetBeenChosen(AssetType::Carriage));
    // A press after closing does nothing.
    Offer().Choose(0);
    EXPECT_EQ(game->Assets().GetTotalAssets(last), before + grant);
}

TEST_F(NewAssetScreenTest, WithEveryLineAtItsTrainLimitTheOfferOpensOnTheUpgradeRow) {
    Start();
    const int room = Offer().AvailableLocomotives();
    ASSERT_GT(room, 0);
    game->Assets().AddAsset(AssetType::Locomotive, room);
    EXPECT_EQ(Offer().AvailableLocomotives(), 0);
    Open(1);
    EXPECT_EQ(Offer().LocomotiveChoiceCount(), 0);
    ASSERT_EQ(View().buttons.size(), 2u);
    EXPECT_NE(View().buttons[0].type, AssetType::Locomotive);
    Offer().Choose(1);
    EXPECT_EQ(game->Screen(), GameScreen::None);
}

TEST_F(NewAssetScreenTest, ZenAwardsTwoKindsOfEqualGrantOneEachLowerTypeFirst) {
    definition->UnlockableUpgrades(0) = {UpgradeDefinition(AssetType::Tram, 1, 0, 1.0f, 0),
                                         UpgradeDefinition(AssetType::Locomotive, 1, 0, 1.0f, 0)};
    Start(GameMode::ZEN);
    game->ReachMilestone();
    game->ReachMilestone();
    ASSERT_EQ(game->PendingLocomotiveCount(), 2);
    Open(game->PendingAssetCount());
    EXPECT_EQ(View().title.Id(), StringId::EFFICIENCY_MILESTONE);
    EXPECT_EQ(Types(View().buttons), std::vector{AssetType::Locomotive});
    EXPECT_EQ(Offer().FixedLocomotiveChoices(), (std::vector<NewAssetScreen::AssetChoice>{{AssetType::Tram, 1}}));
    Offer().Choose(0);
    EXPECT_EQ(Types(View().buttons), std::vector{AssetType::Tram});
    EXPECT_EQ(View().buttons[0].count, 1);
    Offer().Choose(0);
    EXPECT_EQ(game->Assets().GetChosenAssets(AssetType::Locomotive), 1);
    EXPECT_EQ(game->Assets().GetChosenAssets(AssetType::Tram), 1);
    // Then the two upgrade rows of the two milestones.
    EXPECT_EQ(View().buttons.size(), 2u);
}

TEST_F(NewAssetScreenTest, ForcedUpgradesMakeTheNextUpgradeRowAndKindsWithoutOneAreSkipped) {
    Start();
    game->SetForcedAssets(std::vector{AssetType::Interchange, AssetType::Locomotive});
    Open(1);
    EXPECT_FALSE(game->ForcedAssets());
    EXPECT_EQ(Types(View().buttons), std::vector{AssetType::Locomotive});
    Offer().Choose(0);
    // Interchanges are not offered before week 3, but a forced offer stands whatever the week.
    EXPECT_EQ(Types(View().buttons), std::vector{AssetType::Interchange});
    EXPECT_EQ(View().blurb.Id(), StringId::NEW_ASSET_BLURB);
    Offer().Choose(0);
    EXPECT_EQ(game->Screen(), GameScreen::None);
    EXPECT_FALSE(Offer().FixedAssetChoices());
}

TEST_F(NewAssetScreenTest, ARowWithNothingToOfferIsPassedOverSoTheWeekStillStarts) {
    definition->UnlockableUpgrades(1) = {UpgradeDefinition(AssetType::Interchange, 1, 0, 1.0f, 9)};
    Start();
    Open(1);
    ASSERT_EQ(Types(View().buttons), std::vector{AssetType::Locomotive});
    Offer().Choose(0);
    EXPECT_EQ(game->Screen(), GameScreen::None);
    EXPECT_EQ(game->PendingAssetCount(), 0);

    // Nothing at all to offer: the screen closes on the next update after it opened.
    game->Assets().AddAsset(AssetType::Locomotive, Offer().AvailableLocomotives());
    Open(1);
    EXPECT_EQ(game->Screen(), GameScreen::None);
    EXPECT_FALSE(game->IsLocked());
}

TEST_F(NewAssetScreenTest, AnArchiveMadeWhileTheOfferIsOpenLeavesOutWhatWasTakenOnIt) {
    Start();
    const int locomotives = game->Assets().GetTotalAssets(AssetType::Locomotive);
    Open(1);
    Offer().Choose(0);
    ASSERT_EQ(game->Screen(), GameScreen::NewAsset);
    ASSERT_EQ(game->Assets().GetTotalAssets(AssetType::Locomotive), locomotives + 1);
    auto archive = game->CreateArchive(GameArchiveMotive::PlayerQuit);
    ASSERT_TRUE(archive);
    ASSERT_TRUE(archive->TotalAssets());
    EXPECT_EQ((*archive->TotalAssets())[static_cast<std::size_t>(AssetType::Locomotive)], locomotives);
    EXPECT_EQ(archive->PendingAssetCount(), 1);

    Offer().Choose(0);
    archive = game->CreateArchive(GameArchiveMotive::PlayerQuit);
    EXPECT_EQ((*archive->TotalAssets())[static_cast<std::size_t>(AssetType::Locomotive)], locomotives + 1);
    EXPECT_EQ(archive->PendingAssetCount(), 0);
}

// A user-made city with three groups of one upgrade each, one offer per row: after the locomotive row the
// upgrade rows take the groups in turn.
TEST_F(NewAssetScreenTest, AUserMadeCityOffersItsCustomGroupsInTurn) {
    LocaleDatabase::Instance().Load(); // the user-made city reads its texts (the guard puts the locales back)
    const char* text = R"({"lineCount": 3, "theme": "tube", "trainDefinition": "default",
        "upgrades": {"initial": ["Line"],
                     "unlocks": [[{"type": "Locomotive", "count": 3}], [{"type": "Carriage"}], [{"type": "Interchange"}]],
                     "numOptions": [1, 1, 1]},
        "stationSpawns": {"schedule": [{"types": ["circle"]}]},
        "stations": [{"tag": "a", "position": [0, 0], "type": "circle"}]})";
    definition =
        CityDefinition::FromUGC(JSON::ToDictionary(JSON::LoadFromString(text)), "folder", false, "/nowhere", "HASH");
    ASSERT_TRUE(definition);
    ASSERT_EQ(definition->CustomUpgradeDefinitions()->size(), 3u);
    Start();
    // Each week's award (and each ZEN milestone) is one offer fewer than the groups.
    EXPECT_EQ(game->AwardedAssetCount(), 2);
    game->ReachMilestone();
    EXPECT_EQ(game->PendingAssetCount(), 2);
    Open(2);
    // A user-made city grants one award's locomotives, whatever the number of awards.
    ASSERT_EQ(Types(View().buttons), std::vector{AssetType::Locomotive});
    EXPECT_EQ(View().buttons[0].count, 3);
    Offer().Choose(0);
    EXPECT_EQ(Types(View().buttons), std::vector{AssetType::Carriage});
    EXPECT_EQ(View().blurb.Id(), StringId::NEW_ASSET_BLURB);
    Offer().Choose(0);
    EXPECT_EQ(Types(View().buttons), std::vector{AssetType::Interchange});
    Offer().Choose(0);
    EXPECT_EQ(game->Screen(), GameScreen::None);
    EXPECT_EQ(game->Assets().GetTotalAssets(AssetType::Interchange), 1);
}

TEST_F(NewAssetScreenTest, AUserMadeGrantFarBeyondAnyNetworkIsCapped) {
    LocaleDatabase::Instance().Load();
    const char* text = R"({"lineCount": 3, "theme": "tube", "trainDefinition": "default",
        "upgrades": {"initial": ["Line"],
                     "unlocks": [[{"type": "Locomotive", "count": 2000000000}], [{"type": "Carriage", "count": 2000000000}]],
                     "numOptions": [1, 1]},
        "stationSpawns": {"schedule": [{"types": ["circle"]}]},
        "stations": [{"tag": "a", "position": [0, 0], "type": "circle"}]})";
    definition =
        CityDefinition::FromUGC(JSON::ToDictionary(JSON::LoadFromString(text)), "folder", false, "/nowhere", "HASH");
    ASSERT_TRUE(definition);
    Start();
    Open(1);
    ASSERT_EQ(Types(View().buttons), std::vector{AssetType::Locomotive});
    // The locomotives are bounded by the room on the lines.
    EXPECT_EQ(View().buttons[0].count, std::min(Offer().AvailableLocomotives(), NewAssetScreen::MaxGrantPerChoice));
    Offer().Choose(0);
    ASSERT_EQ(Types(View().buttons), std::vector{AssetType::Carriage});
    EXPECT_EQ(View().buttons[0].count, NewAssetScreen::MaxGrantPerChoice);
    Offer().Choose(0);
    EXPECT_EQ(game->Assets().GetTotalAssets(AssetType::Carriage), NewAssetScreen::MaxGrantPerChoice);
    EXPECT_EQ(game->Screen(), GameScreen::None);
}

} // namespace
