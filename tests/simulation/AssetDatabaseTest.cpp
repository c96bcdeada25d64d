/*
 * Checks the stock of assets a game keeps and the rules for where an asset may be placed. The
 * database tests run against a fake game that can switch infinite stock on and its toolbar off,
 * and whose panel writes down the calls it gets, so counts, log lines and toolbar calls can be
 * compared for one sequence. The placement tests need no game: they fill in plain facts about a
 * line or station and ask an Asset whether it fits.
 */
#include "TestSupport.h"
#include "simulation/common/IAssetGame.h"
#include "simulation/network/AssetDatabase.h"

#include <gtest/gtest.h>

namespace {

// Keeps the calls as text in the order they came, so a test can compare the whole sequence at
// once, including which calls asked for a snap.
class RecordingPanel : public IAssetPanel {
public:
    void AddAsset(AssetType type, bool snap) override {
        calls.push_back("Add " + EnumName(type) + (snap ? " snap" : ""));
    }
    void UpdateAsset(AssetType type, bool snap) override {
        calls.push_back("Update " + EnumName(type) + (snap ? " snap" : ""));
    }
    std::vector<std::string> calls;
};

class FakeGame : public IAssetGame {
public:
    bool HasInfiniteAssets() const override { return infinite; }
    // Null stands for a game without a toolbar; the database has to work without one.
    IAssetPanel* GetAssetPanel() override { return hasHud ? &panel : nullptr; }
    bool infinite = false;
    bool hasHud = true;
    RecordingPanel panel;
};

} // namespace

TEST(AssetDatabase, CountsLogsAndToolbarCallsPerMode) {
    // Each row runs the same sequence on a Carriage kind: add one initial, one plain, consume three times,
    // release once; in the normal and the sandbox (infinite) modes.
    struct Case {
        const char* name;
        bool infinite;
        std::vector<bool> consumeResults;
        int availableAfter;
        std::vector<std::string> log;
    };
    // Normal: two are added, two consumptions bring the stock to 0, the third is refused, and the
    // release brings it back to 1. Sandbox: consuming takes nothing and logs nothing, so the stock
    // stays at 2 and the release makes it 3. The release line gives the count before the unit is
    // returned, hence 0 and 2.
    const Case cases[] = {
        {"normal",
         false,
         {true, true, false},
         1,
         {"AssetDatabase: ConsumeAsset(Carriage), 1 remaining.", "AssetDatabase: ConsumeAsset(Carriage), 0 remaining.",
          "AssetDatabase: ReleaseAsset(Carriage), 0 available."}},
        {"sandbox", true, {true, true, true}, 3, {"AssetDatabase: ReleaseAsset(Carriage), 2 available."}},
    };
    for (const Case& c : cases) {
        FakeGame game;
        game.infinite = c.infinite;
        Veldra::AssetDatabase assets(game);
        LogCapture log;
        // The flag marks the unit as initial and also reaches the toolbar as snap; without it the
        // unit counts as chosen.
        assets.AddAsset(AssetType::Carriage, true);
        assets.AddAsset(AssetType::Carriage, false);
        std::vector<bool> results;
        for (int i = 0; i < 3; ++i) {
            results.push_back(assets.ConsumeAsset(AssetType::Carriage, i == 0));
        }
        assets.ReleaseAsset(AssetType::Carriage);
        EXPECT_EQ(results, c.consumeResults) << c.name;
        EXPECT_EQ(assets.GetAvailableAssets(AssetType::Carriage), c.availableAfter) << c.name;
        // The total counts units added, so consuming and releasing leave it at 2 in both modes.
        EXPECT_EQ(assets.GetTotalAssets(AssetType::Carriage), 2) << c.name;
        EXPECT_EQ(assets.GetInitialAssets(AssetType::Carriage), 1) << c.name;
        EXPECT_EQ(assets.GetChosenAssets(AssetType::Carriage), 1) << c.name;
        EXPECT_EQ(log->Texts(), c.log) << c.name;
        // A refused consumption tells the toolbar nothing.
        std::vector<std::string> expectedCalls = {"Add Carriage snap", "Add Carriage", "Update Carriage snap",
                                                  "Update Carriage"};
        if (c.infinite) {
            // In the sandbox the third consumption succeeds too, which makes six toolbar calls
            // against five in the normal mode.
            expectedCalls.push_back("Update Carriage");
        }
        expectedCalls.push_back("Update Carriage");
        EXPECT_EQ(game.panel.calls, expectedCalls) << c.name;
    }
}

TEST(AssetDatabase, ResetGetAssetAndLocomotiveSearch) {
    FakeGame game;
    game.hasHud = false;
    Veldra::AssetDatabase assets(game);
    // A number as second argument is an amount, not the initial flag: the chosen count for Line
    // reads 2 further down.
    assets.AddAsset(AssetType::Line, 2);
    assets.AddAsset(AssetType::Crossing, true);
    assets.AddAsset(AssetType::Interchange, true);
    // Line and Crossing are in stock but are passive kinds, so no asset is handed out for them;
    // Tram gives none because its stock is empty.
    EXPECT_FALSE(assets.GetAsset(AssetType::Line));
    EXPECT_FALSE(assets.GetAsset(AssetType::Crossing));
    EXPECT_FALSE(assets.GetAsset(AssetType::Tram));
    ASSERT_TRUE(assets.GetAsset(AssetType::Interchange));
    EXPECT_EQ(assets.GetAsset(AssetType::Interchange)->TouchableType(), Asset::TouchableStation);
    EXPECT_EQ(assets.GetAvailableAssets(AssetType::Interchange), 1); // GetAsset consumes nothing
    EXPECT_EQ(assets.GetChosenAssets(AssetType::Line), 2);
    // The line, crossing and interchange now in stock don't count as upgrades.
    EXPECT_FALSE(assets.AreAnyUpgradesAvailable());
    EXPECT_EQ(assets.AvailableLocomotiveAsset(), AssetType::None);

    assets.AddAsset(AssetType::Tram, false);
    assets.AddAsset(AssetType::Shinkansen, false);
    EXPECT_TRUE(assets.AreAnyUpgradesAvailable());
    // With one of each in stock the general search picks the Shinkansen, though the tram was added
    // first.
    EXPECT_EQ(assets.AvailableLocomotiveAsset(), AssetType::Shinkansen);
    // The narrower search considers just the kinds it is given: Locomotive has no stock, so Tram
    // is the answer here, and None when Locomotive stands alone.
    EXPECT_EQ(assets.SpecificAvailableLocomotiveAsset({AssetType::Tram, AssetType::Locomotive}), AssetType::Tram);
    EXPECT_EQ(assets.SpecificAvailableLocomotiveAsset({AssetType::Locomotive}), AssetType::None);

    assets.Reset();
    for (int i = 0; i < AssetTypeCount; ++i) {
        EXPECT_EQ(assets.GetTotalAssets(static_cast<AssetType>(i)), 0);
        EXPECT_EQ(assets.GetAvailableAssets(static_cast<AssetType>(i)), 0);
    }
}

TEST(AssetDatabase, KindsOutsideTheTableAreRefused) {
    FakeGame game;
    Veldra::AssetDatabase assets(game);
    // A cast can give the enum a value that belongs to no kind. Such a value must change no count,
    // and queries answer with 0 or nothing.
    for (int raw : {-1, 10, 1000}) {
        auto type = static_cast<AssetType>(raw);
        // A new capture for each value, so the message found below can't come from an earlier
        // round.
        LogCapture log;
        assets.AddAsset(type, true);
        EXPECT_FALSE(assets.ConsumeAsset(type, false));
        assets.ReleaseAsset(type);
        EXPECT_EQ(assets.GetAvailableAssets(type), 0);
        EXPECT_EQ(assets.GetChosenAssets(type), 0);
        EXPECT_FALSE(assets.GetAsset(type));
        EXPECT_TRUE(log->Contains("AssetDatabase: Invalid asset type " + std::to_string(raw) + "."));
    }
    // The refusal comes before the toolbar is told, even for AddAsset.
    EXPECT_TRUE(game.panel.calls.empty());
}

TEST(Asset, KindTableAndPlacementRules) {
    struct Row {
        AssetType type;
        bool locomotive, rectangular, passive;
        int touchable;
    };
    const Row rows[] = {
        {AssetType::None, false, false, false, Asset::TouchableAll},
        {AssetType::Line, false, false, true, Asset::TouchableNone},
        {AssetType::Locomotive, true, true, false, Asset::TouchableRoute},
        {AssetType::Shinkansen, true, false, false, Asset::TouchableRoute},
        {AssetType::Tram, true, true, false, Asset::TouchableRoute},
        {AssetType::Ferry, false, false, false, Asset::TouchableNone},
        {AssetType::Carriage, false, false, false, Asset::TouchableRoute},
        {AssetType::Crossing, false, false, true, Asset::TouchableNone},
        {AssetType::Interchange, false, false, false, Asset::TouchableStation},
        {AssetType::Bridge, false, false, true, Asset::TouchableNone},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Asset::IsLocomotive(row.type), row.locomotive) << EnumName(row.type);
        EXPECT_EQ(Asset::IsRectangularLocomotive(row.type), row.rectangular) << EnumName(row.type);
        EXPECT_EQ(Asset::IsPassive(row.type), row.passive) << EnumName(row.type);
        EXPECT_EQ(Asset(row.type).TouchableType(), row.touchable) << EnumName(row.type);
    }

    // A line with 3 of its 3 locomotives in use. A new one is refused, but a railcar already on
    // this line may be put back, as it adds no train.
    AssetLineFacts full;
    full.activeTrainCount = 3;
    full.maxLocomotivesPerLine = 3;
    full.carriageCount = 60;
    Railcar* moved = reinterpret_cast<Railcar*>(&full); // any non-null railcar; never dereferenced
    EXPECT_FALSE(Asset(AssetType::Locomotive).CanBeAppliedToLine(full));
    AssetLineFacts ownLine = full;
    ownLine.railcarOnThisLine = true;
    EXPECT_TRUE(Asset(AssetType::Locomotive, moved).CanBeAppliedToLine(ownLine));
    AssetLineFacts roomy = full;
    roomy.maxLocomotivesPerLine = 4;
    // The moved train brings its carriages along: 60 on the line plus 4 makes 64, which still
    // fits, while 60 plus 5 is refused.
    roomy.railcarTrainCarriageCount = 4;
    EXPECT_TRUE(Asset(AssetType::Tram, moved).CanBeAppliedToLine(roomy));
    roomy.railcarTrainCarriageCount = 5;
    EXPECT_FALSE(Asset(AssetType::Tram, moved).CanBeAppliedToLine(roomy));

    AssetLineFacts carriages;
    // The same limit for a single carriage: the 64th is accepted and a 65th is not.
    carriages.carriageCount = 63;
    EXPECT_TRUE(Asset(AssetType::Carriage).CanBeAppliedToLine(carriages));
    carriages.carriageCount = 64;
    EXPECT_FALSE(Asset(AssetType::Carriage).CanBeAppliedToLine(carriages));
    AssetLineFacts mothballed;
    // Either this flag or a slot that doesn't allow the type is enough to refuse a carriage on an
    // otherwise default line.
    mothballed.isMothballed = true;
    EXPECT_FALSE(Asset(AssetType::Carriage).CanBeAppliedToLine(mothballed));
    AssetLineFacts restricted;
    restricted.slotAllowsType = false;
    EXPECT_FALSE(Asset(AssetType::Carriage).CanBeAppliedToLine(restricted));
    EXPECT_FALSE(Asset(AssetType::Interchange).CanBeAppliedToLine(AssetLineFacts{}));

    // An interchange needs the first fact true and the second false; turning either round refuses
    // it. A carriage is refused even with the facts that suit an interchange.
    EXPECT_TRUE(Asset(AssetType::Interchange).CanBeAppliedToStation({true, false}));
    EXPECT_FALSE(Asset(AssetType::Interchange).CanBeAppliedToStation({true, true}));
    EXPECT_FALSE(Asset(AssetType::Interchange).CanBeAppliedToStation({false, false}));
    EXPECT_FALSE(Asset(AssetType::Carriage).CanBeAppliedToStation({true, false}));
}
