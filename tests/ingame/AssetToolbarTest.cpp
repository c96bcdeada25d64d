// The toolbar's structure, raising and lowering, its action queue and drop timers, and its layout atoms.

#include "ingame/AssetToolbar.h"

#include "ToolbarTestSupport.h"
#include "ingame/DragHandle.h"
#include "ingame/LockButton.h"
#include "simulation/AssetDatabase.h"

#include <gtest/gtest.h>

TEST_F(ToolbarTest, ADesktopHasOneBottomToolbarAndATouchDeviceTwoWings) {
    StartGame(false);
    ASSERT_EQ(panel->Toolbars().size(), 1u);
    AssetToolbar& bottom = Toolbar();
    EXPECT_EQ(panel->GetToolbar(AssetToolbarContent::Asset), &bottom);
    EXPECT_EQ(panel->GetToolbar(AssetToolbarContent::Line), &bottom);
    EXPECT_EQ(panel->GetToolbar(AssetToolbarContent::Both), &bottom);
    EXPECT_TRUE(bottom.IsHorizontal());
    ASSERT_NE(bottom.Handle(), nullptr);
    // Six active kinds and the two passive ones; a button per line slot.
    EXPECT_EQ(bottom.AssetButtons().size(), 8u);
    EXPECT_EQ(static_cast<int>(bottom.LineButtons().size()), london->LineCount());
    EXPECT_EQ(bottom.AtomCount(), 8 + 2 + london->LineCount());
    // 50 above the bottom edge when shown; its drag container 11 and 71 below.
    EXPECT_FLOAT_EQ(bottom.OnPosition().y, 50.0f - Corvane::screen->halfHeight);
    EXPECT_FLOAT_EQ(bottom.UpPosition().y, -11.0f);
    EXPECT_FLOAT_EQ(bottom.DownPosition().y, -71.0f);

    panel.reset();
    StartGame(true);
    ASSERT_EQ(panel->Toolbars().size(), 2u);
    AssetToolbar* west = panel->GetToolbar(AssetToolbarContent::Asset);
    AssetToolbar* east = panel->GetToolbar(AssetToolbarContent::Line);
    ASSERT_TRUE(west && east);
    EXPECT_NE(west, east);
    EXPECT_EQ(panel->GetToolbar(AssetToolbarContent::Both), nullptr);
    EXPECT_EQ(west->Handle(), nullptr);
    EXPECT_FLOAT_EQ(west->Direction().x, 1.0f);
    EXPECT_FLOAT_EQ(east->Direction().x, -1.0f);
    EXPECT_FLOAT_EQ(west->UpPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(west->DownPosition().x, -60.0f);
    // No handle, no pin.
    EXPECT_FALSE(panel->IsPinned());
    panel->SetIsPinned(true);
    EXPECT_FALSE(panel->IsPinned());
}
