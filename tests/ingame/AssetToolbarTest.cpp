// The toolbar's structure, raising and lowering, its action queue and drop timers, and its layout atoms.

#include "ingame/AssetToolbar.h"

#include "ToolbarTestSupport.h"
#include "ingame/DragHandle.h"
#include "ingame/LockButton.h"
#include "ingame/StackedAssetButton.h"
#include "simulation/network/AssetDatabase.h"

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

namespace {

FTouch TouchAt(Vector2 position, FTouchPhase phase = FTouchPhase::Began) {
    FTouch touch;
    touch.fingerId = 0;
    touch.position = position;
    touch.phase = phase;
    return touch;
}

} // namespace

TEST_F(ToolbarTest, TheHandleClicksWithinFiveUnitsAndDragsTheToolbarWithARubberBand) {
    StartGame(false);
    panel->SetIsPinned(false);
    panel->Restart();
    AssetToolbar& bottom = Toolbar();
    DragHandle& handle = *bottom.Handle();
    int begun = 0;
    int clicks = 0;
    std::vector<float> drags;
    handle.SignalDragBegun.Connect([&] { ++begun; });
    handle.SignalClick.Connect([&] { ++clicks; });
    handle.SignalDrag.Connect([&](float d) { drags.push_back(d); });
    const FTouch press = TouchAt({0.0f, 100.0f});
    handle.SignalPress.Raise(&handle, &press);
    const FTouch five = TouchAt({0.0f, 105.0f}, FTouchPhase::Moved);
    handle.SignalMove.Raise(&handle, &five);
    EXPECT_EQ(begun, 0);
    handle.SignalRelease.Raise(&handle, &five);
    EXPECT_EQ(clicks, 1);

    handle.SignalPress.Raise(&handle, &press);
    const FTouch six = TouchAt({0.0f, 106.0f}, FTouchPhase::Moved);
    handle.SignalMove.Raise(&handle, &six);
    EXPECT_EQ(begun, 1);
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_FLOAT_EQ(drags[0], 6.0f);

    // The toolbar follows from down, and pulled far past the top it stops 80/3 above its up position.
    const float down = bottom.DownPosition().y;
    const float up = bottom.UpPosition().y;
    ASSERT_FLOAT_EQ(bottom.DragContainer().y(), down + 6.0f);
    const FTouch far = TouchAt({0.0f, 100.0f + 500.0f}, FTouchPhase::Moved);
    handle.SignalMove.Raise(&handle, &far);
    EXPECT_NEAR(bottom.DragContainer().y(), up + 80.0f / 3.0f, 1e-3f);
    // Let go exactly half way: down.
    const FTouch half = TouchAt({0.0f, 100.0f + (up - down) / 2.0f}, FTouchPhase::Moved);
    handle.SignalMove.Raise(&handle, &half);
    handle.SignalRelease.Raise(&handle, &half);
    EXPECT_FALSE(bottom.IsUp());
    handle.SignalPress.Raise(&handle, &press);
    const FTouch most = TouchAt({0.0f, 100.0f + (up - down) * 0.6f}, FTouchPhase::Moved);
    handle.SignalMove.Raise(&handle, &six);
    handle.SignalMove.Raise(&handle, &most);
    handle.SignalRelease.Raise(&handle, &most);
    EXPECT_TRUE(bottom.IsUp());
}

TEST_F(ToolbarTest, APinnedToolbarRestartsUpAndNeverDropsAnUnpinnedOneRestartsDown) {
    StartGame(false);
    AssetToolbar& bottom = Toolbar();
    // The profile's lock pins a new toolbar.
    ASSERT_TRUE(panel->IsPinned());
    EXPECT_FLOAT_EQ(bottom.DragContainer().y(), bottom.UpPosition().y);
    bottom.SetIsUp(true);
    TickFor(20.0f);
    EXPECT_TRUE(bottom.IsUp());

    panel->SetIsPinned(false);
    panel->Restart();
    EXPECT_FALSE(bottom.IsUp());
    EXPECT_FLOAT_EQ(bottom.DragContainer().y(), bottom.DownPosition().y);
}

TEST_F(ToolbarTest, ARaisedToolbarDropsAfterEightSecondsAndAForcedOneElevenAfterItsRelease) {
    StartGame(false);
    panel->SetIsPinned(false);
    panel->Restart();
    AssetToolbar& bottom = Toolbar();
    const struct {
        bool forced;
        float drop;
    } cases[] = {{false, AssetToolbar::MANUAL_DROP_DELAY}, {true, AssetToolbar::FORCED_DROP_DELAY}};
    for (const auto& c : cases) {
        if (c.forced) {
            bottom.SetIsForcedUp(true);
            TickFor(30.0f); // held up as long as it is forced
            EXPECT_TRUE(bottom.IsUp());
            bottom.SetIsForcedUp(false);
        } else {
            bottom.SetIsUp(true);
        }
        TickFor(c.drop - 0.1f);
        EXPECT_TRUE(bottom.IsUp()) << c.forced;
        TickFor(0.2f);
        EXPECT_FALSE(bottom.IsUp()) << c.forced;
        TickFor(1.0f);
        EXPECT_NEAR(bottom.DragContainer().y(), bottom.DownPosition().y, 0.01f) << c.forced;
    }
}

TEST_F(ToolbarTest, ALineOpeningRaisesTheLineButtonsOneByOneBeforeTheNewButtonLightsUp) {
    StartGame(false);
    panel->SetIsPinned(false);
    panel->Restart();
    AssetToolbar& bottom = Toolbar();
    const int n = static_cast<int>(bottom.LineButtons().size());
    LineButton* first = bottom.GetButton(0);
    ASSERT_NE(first, nullptr);
    panel->SetLineOpen(0, true);
    // Queued, not run inside the call.
    EXPECT_EQ(bottom.QueuedActionCount(), 2u);
    EXPECT_FALSE(first->IsForcedUp());
    Tick();
    EXPECT_TRUE(first->IsForcedUp());
    EXPECT_TRUE(bottom.GetButton(n - 1)->IsForcedUp());
    EXPECT_FALSE(first->IsActive());
    // The last raise ends (n - 1)/30 s after the first, plus 0.25 s.
    const float wait = AssetToolbarButton::UpTweenDuration + static_cast<float>(n - 1) / 30.0f + 0.25f;
    TickFor(wait - 0.1f);
    EXPECT_FALSE(first->IsActive());
    TickFor(0.15f);
    EXPECT_TRUE(first->IsActive());
    // A second force-lines action is not queued while the buttons are still forced up.
    bottom.AddAction(AssetToolbar::Action(AssetToolbar::ActionType::FORCE_LINES_UP_INFO));
    EXPECT_EQ(bottom.QueuedActionCount(), 0u);
    // Once the queue is idle the raised buttons drop again.
    TickFor(2.0f);
    EXPECT_FALSE(first->IsForcedUp());

    // On a touch device the button lights up at once.
    panel.reset();
    StartGame(true);
    panel->SetLineOpen(1, true);
    EXPECT_TRUE(LineToolbar().GetButton(1)->IsActive());
}

TEST_F(ToolbarTest, SpacesOpenWithTheButtonsBesideThemAndShownButtonsGrowIn) {
    StartGame(false);
    AssetToolbar& bottom = Toolbar();
    // Hide every upgrade: the space after the upgrades has only lines beside it, then nothing.
    panel->SetAreAssetsVisible(false);
    AssetToolbarAtom* space = nullptr;
    for (int i = 0; i < bottom.AtomCount(); ++i) {
        if (bottom.GetAtom(i)->IsSpace()) {
            space = bottom.GetAtom(i);
            break;
        }
    }
    ASSERT_NE(space, nullptr);
    TickFor(2.0f);
    EXPECT_FLOAT_EQ(space->Width(), 0.0f);
    // One upgrade shown: the space sits between it and the lines, at full width once it has grown.
    game->Assets().AddAsset(AssetType::Locomotive, false);
    bottom.SetAssetVisible(AssetType::Locomotive, true, true);
    AssetButton* locomotive = bottom.GetButton(AssetType::Locomotive);
    Tick();
    EXPECT_LT(locomotive->scale(), 0.5f);
    TickFor(AssetToolbarAtom::ANIMATION_DURATION_SLOW);
    EXPECT_FLOAT_EQ(locomotive->scale(), 1.0f);
    EXPECT_FLOAT_EQ(space->Width(), AssetToolbarAtom::SPACE_WIDTH);
    // With no line button to its right (the next space stops the walk), half.
    for (LineButton* line : bottom.LineButtons()) {
        line->Atom()->SetVisibility(bottom.ButtonContainer(), false, false, 0.0f);
    }
    bottom.UpdateAtoms(nullptr, true);
    EXPECT_FLOAT_EQ(space->Width(), AssetToolbarAtom::SPACE_WIDTH / 2.0f);
}

TEST_F(ToolbarTest, ACountThatRisesWhileUpThumpsFirstAndShowsAtOnceWhileDown) {
    StartGame(false);
    AssetToolbar& bottom = Toolbar();
    auto* button = static_cast<AssetButton*>(bottom.GetButton(AssetType::Carriage));
    Tick();
    const int before = button->VisibleCount();
    // Up: the number changes at the beat's peak.
    bottom.SnapUp();
    Tick();
    ASSERT_TRUE(button->IsUp());
    game->Assets().AddAsset(AssetType::Carriage, false);
    Tick();
    EXPECT_EQ(button->Count(), before + 1);
    EXPECT_EQ(button->VisibleCount(), before);
    TickFor(0.1f);
    EXPECT_EQ(button->VisibleCount(), before + 1);
    // Down: at once.
    panel->SetIsPinned(false);
    bottom.SetIsUp(false);
    TickFor(1.0f);
    game->Assets().AddAsset(AssetType::Carriage, false);
    Tick();
    EXPECT_EQ(button->VisibleCount(), before + 2);
    // Frozen (an upgrade flying in): the old count stays until it lands.
    button->SetIsFrozen(true);
    game->Assets().AddAsset(AssetType::Carriage, false);
    TickFor(0.5f);
    EXPECT_EQ(button->VisibleCount(), before + 2);
    button->SetIsFrozen(false);
    Tick();
    EXPECT_EQ(button->VisibleCount(), before + 3);
    // SnapCount(-1) leaves the count unset and clean.
    button->SnapCount(-1);
    EXPECT_EQ(button->Count(), -1);
    EXPECT_FALSE(button->IsCountDirty());
}

TEST_F(ToolbarTest, AStackShowsAtMostFourDiscsAndADraggedUpgradeLeavesItsPlaceEmpty) {
    StartGame(true);
    AssetToolbar& west = *panel->GetToolbar(AssetToolbarContent::Asset);
    auto* button = static_cast<StackedAssetButton*>(west.GetButton(AssetType::Carriage));
    ASSERT_NE(button, nullptr);
    game->Assets().AddAsset(AssetType::Carriage, false);
    Tick();
    EXPECT_EQ(button->StackedDiscCount(), 0);
    EXPECT_TRUE(button->IsShowingTopDisc());
    EXPECT_TRUE(button->IsActive());
    for (int i = 0; i < 6; ++i) {
        game->Assets().AddAsset(AssetType::Carriage, false);
    }
    TickFor(0.5f);
    EXPECT_EQ(button->StackedDiscCount(), 3); // four discs in all, the top one the button's own

    // The only one of a kind dragged out: an empty ring at once, the disc back when the drag is given up.
    auto* interchange = static_cast<StackedAssetButton*>(west.GetButton(AssetType::Interchange));
    game->Assets().AddAsset(AssetType::Interchange, false);
    Tick();
    ASSERT_TRUE(interchange->IsShowingTopDisc());
    ASSERT_TRUE(game->GetAssetBuilder()->NewAsset(AssetType::Interchange, 6, Vector2(), nullptr));
    Tick();
    EXPECT_TRUE(interchange->IsAssetReserved());
    EXPECT_FALSE(interchange->IsShowingTopDisc());
    game->GetAssetBuilder()->HandleTouchCanceled();
    Tick();
    EXPECT_FALSE(interchange->IsAssetReserved());
    EXPECT_TRUE(interchange->IsShowingTopDisc());
    EXPECT_FALSE(interchange->IsShowingOutline());
}
