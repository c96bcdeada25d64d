// An offered upgrade's disc flying to its toolbar button: 0.3 s, ending at half size and alpha 127, the button's
// count held until it lands.

#include "ingame/AnimatedAssetCircle.h"

#include "ToolbarTestSupport.h"
#include "ingame/AssetCircle.h"
#include "simulation/AssetDatabase.h"

#include <gtest/gtest.h>

TEST_F(ToolbarTest, AFlyingDiscHoldsItsButtonsCountUntilItLands) {
    StartGame(false);
    AssetButton* button = panel->GetButton(AssetType::Carriage);
    ASSERT_NE(button, nullptr);
    Tick();
    const int shown = button->VisibleCount();
    AnimatedAssetCircle flight(*game, *panel, AssetType::Carriage, Vector2(0.0f, 100.0f));
    EXPECT_EQ(flight.TargetButton(), button);
    EXPECT_TRUE(button->IsFrozen());
    game->Assets().AddAsset(AssetType::Carriage, false);
    float flown = 0.0f;
    while (flown < AnimatedAssetCircle::Duration - 1e-4f) {
        ASSERT_TRUE(flight.Update(1.0f / 60.0f));
        flown += 1.0f / 60.0f;
        Tick();
        EXPECT_EQ(button->VisibleCount(), shown) << flown;
    }
    EXPECT_NEAR(flight.Circle().scale(), 0.5f, 1e-3f);
    EXPECT_EQ(flight.Circle().alpha(), 127);
    // The next frame it lands: gone from the stage, and the button shows the new count.
    EXPECT_FALSE(flight.Update(1.0f / 60.0f));
    EXPECT_TRUE(flight.IsDone());
    EXPECT_EQ(flight.container(), nullptr);
    EXPECT_FALSE(button->IsFrozen());
    TickFor(0.5f);
    EXPECT_EQ(button->VisibleCount(), shown + 1);
}

TEST_F(ToolbarTest, ANewLineFliesToTheButtonOfItsSlot) {
    StartGame(true);
    const int slot = game->Assets().GetTotalAssets(AssetType::Line);
    AnimatedAssetCircle flight(*game, *panel, AssetType::Line, Vector2());
    EXPECT_EQ(flight.TargetButton(), panel->GetButton(slot));
}
