/*
 * Checks how an upgrade offer is read from JSON, how many of it can still be given out, and how
 * offers are sorted. Built-in data goes through FromJSON, which throws when the type is bad or
 * missing; user-made data goes through FromUGC, which logs a line per problem and returns an empty
 * optional only when the type cannot be used. The counting test needs an AssetDatabase, which in
 * turn needs a game, so a minimal one is defined here.
 */
#include "TestSupport.h"
#include "content/ContentError.h"
#include "content/ContentTestSupport.h"
#include "content/UpgradeDefinition.h"
#include "simulation/common/IAssetGame.h"
#include "simulation/network/AssetDatabase.h"

#include <algorithm>

namespace {

// The least an AssetDatabase can be built on: assets are limited and there is no panel, so the
// count can be tested without an interface.
class NoHudGame : public IAssetGame {
public:
    bool HasInfiniteAssets() const override { return false; }
    IAssetPanel* GetAssetPanel() override { return nullptr; }
};

} // namespace

TEST(UpgradeDefinition, DefaultsAndPresentKeysOfTheWrongKind) {
    auto plain = UpgradeDefinition::FromJSON(Dict(R"({"type": "Carriage"})"));
    EXPECT_EQ(plain.Max(), 0);
    EXPECT_EQ(plain.Count(), 1);
    EXPECT_EQ(plain.Weight(), 1.0f);
    EXPECT_EQ(plain.Week(), 0);
    EXPECT_EQ(plain.MaxWeek(), 0);

    auto full = UpgradeDefinition::FromJSON(
        Dict(R"({"type": "Line", "max": 3, "count": 2, "weight": 0.5, "week": 4, "maxWeek": 9})"));
    EXPECT_EQ(full.Type(), AssetType::Line);
    EXPECT_EQ(full.Max(), 3);
    EXPECT_EQ(full.Count(), 2);
    EXPECT_EQ(full.Weight(), 0.5f);
    EXPECT_EQ(full.Week(), 4);
    EXPECT_EQ(full.MaxWeek(), 9);

    // An absent count defaults to 1, but a count that is present and not a whole number reads as
    // 0.
    EXPECT_EQ(UpgradeDefinition::FromJSON(Dict(R"({"type": "Carriage", "count": 2.5})")).Count(), 0);
    // Type names are case-sensitive, and "Count" is refused although it is spelled like a type.
    EXPECT_THROW(UpgradeDefinition::FromJSON(Dict(R"({"type": "carriage"})")), ContentError);
    EXPECT_THROW(UpgradeDefinition::FromJSON(Dict(R"({"type": "Count"})")), ContentError);
    EXPECT_THROW(UpgradeDefinition::FromJSON(Dict(R"({})")), ContentError);
}

TEST(UpgradeDefinition, UserMadeChecksLogOneLineEach) {
    const std::string allowed = "is not a valid type of allowed asset. Valid types are \"Line\", \"Locomotive\", "
                                "\"Shinkansen\", \"Tram\", \"Carriage\", \"Interchange\", and \"Crossing\".";
    struct Case {
        const char* json;
        bool accepted;
        std::vector<std::string> lines;
    };
    // Bad numbers are logged and corrected; a bad type rejects the upgrade. The count of 2.5 is
    // read as 0, which explains its warning. "Bridge" and "Count" get a different message from
    // "Boat": they are recognised as names but not allowed as an upgrade.
    const Case cases[] = {
        {R"({"type": "Carriage", "count": 2.5})",
         true,
         {"UpgradeDefinition.FromUGC: Warning - Upgrade unlock count cannot be less than or equal to 0."}},
        // A count past what the offer's sums can hold is brought down to the most one choice may grant.
        {R"({"type": "Crossing", "count": 2147483647})",
         true,
         {"UpgradeDefinition.FromUGC: Warning - Upgrade unlock count cannot be more than 32767."}},
        {R"({"type": "Crossing", "count": 32767})", true, {}},
        {R"({"type": "Bridge"})", false, {"CityDefinition.FromUGC: Bridge " + allowed}},
        {R"({"type": "Count"})", false, {"CityDefinition.FromUGC: Count " + allowed}},
        {R"({"type": "Boat"})", false, {"UpgradeDefinition.FromUGC: Boat is not a valid type."}},
        {R"({"count": 1})", false, {"UpgradeDefinition.FromUGC: An upgrade is missing a type!"}},
        {R"({"type": "Tram", "weight": 0, "week": -1, "maxWeek": -2})",
         true,
         {"UpgradeDefinition.FromUGC: Warning - Upgrade unlock weight cannot be less than or equal to 0.",
          "UpgradeDefinition.FromUGC: Warning - Upgrade unlock week cannot be less than 0.",
          "UpgradeDefinition.FromUGC: Warning - Upgrade unlock maxWeek cannot be less than 0."}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        auto definition = UpgradeDefinition::FromUGC(Dict(c.json));
        EXPECT_EQ(definition.has_value(), c.accepted) << c.json;
        // The whole log is compared, so an accepted entry without faults must log nothing.
        EXPECT_EQ(log->Texts(), c.lines) << c.json;
        // After a warning the value must be back in range, so callers can divide by the weight or
        // add up counts without checking again.
        if (definition) {
            EXPECT_GE(definition->Count(), 1);
            EXPECT_LE(definition->Count(), UpgradeDefinition::MaxUgcCount);
            EXPECT_GT(definition->Weight(), 0.0f);
            EXPECT_GE(definition->Week(), 0);
            EXPECT_GE(definition->MaxWeek(), 0);
        }
    }
}

TEST(UpgradeDefinition, NumLeftAndOrder) {
    NoHudGame game;
    Veldra::AssetDatabase assets(game);
    UpgradeDefinition carriage(AssetType::Carriage, 1, 0, 1, 0);
    // A maximum of 0 means no limit, reported as -1. AnyLeft has to treat that as true, so a plain
    // "greater than 0" test on NumLeft would be wrong.
    EXPECT_EQ(carriage.NumLeft(assets, 0, 5), -1);
    EXPECT_TRUE(carriage.AnyLeft(assets, 0, 5));

    UpgradeDefinition line(AssetType::Line, 1, 3, 1, 0);
    // Nothing is left at 5 of 5 even though the upgrade's own maximum of 3 is untouched: lines
    // have a second limit, passed in by the caller.
    EXPECT_EQ(line.NumLeft(assets, 5, 5), 0);
    EXPECT_FALSE(line.AnyLeft(assets, 5, 5));
    assets.AddAsset(AssetType::Line, true); // initial ones are not chosen
    assets.AddAsset(AssetType::Line, false);
    // The smaller limit wins. One chosen line leaves 3 - 1 = 2, and the caller's limit leaves 5 -
    // 2 = 3. Had the initial line been counted, the answer would be 1.
    EXPECT_EQ(line.NumLeft(assets, 2, 5), 2);

    UpgradeDefinition tram(AssetType::Tram, 1, 2, 1, 0);
    // Here the second argument is an amount, not the "initial" flag used above, so two trams use
    // up the maximum of 2.
    assets.AddAsset(AssetType::Tram, 2);
    EXPECT_EQ(tram.NumLeft(assets, 0, 5), 0);

    // The larger Carriage offer comes first on purpose. A stable sort keeps equal items in place,
    // so it can end up last only if the count takes part in the comparison after the type.
    std::vector<UpgradeDefinition> offer = {UpgradeDefinition(AssetType::Carriage, 2, 0, 1, 0),
                                            UpgradeDefinition(AssetType::Locomotive, 1, 0, 1, 0),
                                            UpgradeDefinition(AssetType::Carriage, 1, 0, 1, 0)};
    std::stable_sort(offer.begin(), offer.end());
    EXPECT_EQ(offer[0].Type(), AssetType::Locomotive);
    EXPECT_EQ(offer[1].Count(), 1);
    EXPECT_EQ(offer[2].Count(), 2);
    EXPECT_EQ(offer[1].Type(), AssetType::Carriage);
}
