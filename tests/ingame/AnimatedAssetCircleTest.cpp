// An offered upgrade's disc flying to its toolbar button: 0.3 s, ending at half size and alpha 127, the button's
// count held until it lands; and a used upgrade's disc flying from its button to the city point it was alerted to.

#include "ingame/AnimatedAssetCircle.h"

#include "ToolbarTestSupport.h"
#include "ingame/AssetCircle.h"
#include "simulation/CityView.h"
#include "simulation/network/AssetDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>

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

TEST_F(ToolbarTest, TheNextUseOfAnAlertedButtonFliesADiscToItsCityPointWhereItBeatsAndScalesOut) {
    for (bool touchLayout : {false, true}) {
        SCOPED_TRACE(touchLayout ? "wing" : "bottom");
        panel.reset();
        StartGame(touchLayout);
        AssetToolbar& toolbar = *panel->GetToolbar(AssetToolbarContent::Asset);
        game->Assets().AddAsset(AssetType::Carriage, false);
        game->Assets().AddAsset(AssetType::Carriage, false);
        TickFor(1.5f);
        AssetButton* button = panel->GetButton(AssetType::Carriage);
        ASSERT_NE(button, nullptr);
        const Vector2 cityPoint(-200.0f, 250.0f);
        button->AlertToPosition(cityPoint);
        ASSERT_TRUE(toolbar.CityFlights().empty());

        ASSERT_TRUE(game->Assets().ConsumeAsset(AssetType::Carriage, false));
        Tick();
        ASSERT_EQ(toolbar.CityFlights().size(), 1u);
        const AnimatedAssetCircle& flight = *toolbar.CityFlights().front();
        EXPECT_FALSE(flight.IsTargettingButton());
        EXPECT_EQ(flight.TargetButton(), nullptr);
        EXPECT_EQ(flight.Circle().Type(), AssetType::Carriage);
        // It beats once as it arrives: up to 1.75 times its size.
        float largest = 0.0f;
        for (int i = 0; i < 21; ++i) {
            Tick();
            largest = std::max(largest, flight.scale());
        }
        // There: on the city point's place on screen, at half size, and beating once.
        const Vector2 there = game->View().CityToScreen(cityPoint);
        EXPECT_LT(Vector2::Distance(const_cast<AnimatedAssetCircle&>(flight).LocalToGlobal(Vector2()), there), 0.5f);
        EXPECT_NEAR(flight.Circle().scale(), 0.5f, 1e-3f);
        EXPECT_TRUE(flight.IsPulsing());
        EXPECT_NEAR(largest, 1.75f, 0.01f);
        EXPECT_TRUE(flight.IsScalingOut());
        // Then it scales out and goes.
        TickFor(AnimatedAssetCircle::ScaleOutDelay + AnimatedAssetCircle::ScaleOutDuration + 0.1f);
        EXPECT_TRUE(toolbar.CityFlights().empty());

        // The alert is used up: the next use flies nothing.
        ASSERT_TRUE(game->Assets().ConsumeAsset(AssetType::Carriage, false));
        TickFor(0.1f);
        EXPECT_TRUE(toolbar.CityFlights().empty());
    }
}
