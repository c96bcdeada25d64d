/*
 * Owns the toolbars and fans calls out to them. Commands go to each toolbar in turn, lookups stop
 * at the first one that has an answer, and yes-or-no queries are mostly true when one toolbar says
 * yes. Touches take a second path: the toolbar that accepts a touch is remembered as its owner
 * until the touch ends, and if the press started an upgrade drag, the later moves and the end go
 * to the game as well. Construction and destruction also swap the panel in and out as the game's
 * current one.
 */
#include "ingame/AssetPanel.h"

#include "framework/Corvane.h"
#include "framework/FTouchManager.h"
#include "ingame/AssetButton.h"
#include "ingame/DragHandle.h"
#include "ingame/LineButton.h"
#include "ingame/LockButton.h"
#include "simulation/Game.h"
#include "ui/Frame.h"

AssetPanel::AssetPanel(UI::Frame& frame, Game& ownerGame, bool touchLayout) : game(ownerGame) {
    if (touchLayout) {
        // The order matters: the upgrade wing comes first, so lookups search it first and the
        // header's queries on front() are answered by it.
        toolbars.push_back(
            std::make_unique<AssetToolbar>(game, AssetToolbarContent::Asset, CardinalDirection::WEST, true));
        toolbars.push_back(
            std::make_unique<AssetToolbar>(game, AssetToolbarContent::Line, CardinalDirection::EAST, true));
        for (auto& toolbar : toolbars) {
            frame.AddPanel(*toolbar);
        }
    } else {
        toolbars.push_back(
            std::make_unique<AssetToolbar>(game, AssetToolbarContent::Both, CardinalDirection::SOUTH, false));
        frame.AddPanel(*toolbars.front(), toolbars.front()->GetPosition());
    }
    // Remembered before it is replaced, so that panels can be nested and the earlier one comes
    // back when this one goes.
    previousPanel = game.GetAssetPanel();
    game.SetAssetPanel(this);
}

AssetPanel::~AssetPanel() {
    // The touch manager was given a raw pointer to this panel, so it is taken off before anything
    // else goes.
    SetIsTouchTarget(false);
    // If another panel has taken over in the meantime, the game keeps that one.
    if (game.GetAssetPanel() == this) {
        game.SetAssetPanel(previousPanel);
    }
    // The frame outlives the panel, so the toolbars leave it before their owner frees them.
    for (auto& toolbar : toolbars) {
        toolbar->RemoveFromContainer();
    }
}

// On the bottom toolbar a request for upgrades, for lines or for both finds the same toolbar; with
// two wings a request for both finds none and gives null.
AssetToolbar* AssetPanel::GetToolbar(AssetToolbarContent content) const {
    for (const auto& toolbar : toolbars) {
        if (HasContent(toolbar->Content(), content)) {
            return toolbar.get();
        }
    }
    return nullptr;
}

AssetButton* AssetPanel::GetButton(AssetType type) const {
    // Null when no toolbar has a button of this kind, as on a panel asked for a line's kind;
    // callers have to test it.
    for (const auto& toolbar : toolbars) {
        if (AssetButton* button = toolbar->GetButton(type)) {
            return button;
        }
    }
    return nullptr;
}

LineButton* AssetPanel::GetButton(int lineIndex) const {
    // A toolbar without lines answers null for any index, so with two wings the search falls
    // through to the line wing.
    for (const auto& toolbar : toolbars) {
        if (LineButton* button = toolbar->GetButton(lineIndex)) {
            return button;
        }
    }
    return nullptr;
}

// ---- Forwarded ----

#define FOR_EACH_TOOLBAR(call)                                                                                         \
    for (auto& toolbar : toolbars) {                                                                                   \
        toolbar->call;                                                                                                 \
    }

void AssetPanel::Restart() {
    FOR_EACH_TOOLBAR(Restart())
}
void AssetPanel::Sync() {
    FOR_EACH_TOOLBAR(Sync())
}
void AssetPanel::Show(bool snap) {
    FOR_EACH_TOOLBAR(Show(snap))
}
void AssetPanel::Hide() {
    FOR_EACH_TOOLBAR(Hide())
}
void AssetPanel::HandleScreenResized() {
    FOR_EACH_TOOLBAR(HandleScreenResized())
}
void AssetPanel::Update(const TimeInterval& time) {
    FOR_EACH_TOOLBAR(Update(time))
}
void AssetPanel::LateUpdate() {
    FOR_EACH_TOOLBAR(LateUpdate())
}
void AssetPanel::ResetButtonContext() {
    FOR_EACH_TOOLBAR(ResetButtonContext())
}
void AssetPanel::AddAsset(AssetType type, bool snap) {
    FOR_EACH_TOOLBAR(AddAsset(type, snap))
}
void AssetPanel::UpdateAsset(AssetType type, bool snap) {
    FOR_EACH_TOOLBAR(UpdateAsset(type, snap))
}
void AssetPanel::SetAssetAlert(AssetType type, bool isAlerting) {
    FOR_EACH_TOOLBAR(SetAssetAlert(type, isAlerting))
}
void AssetPanel::DeselectAllLines() {
    FOR_EACH_TOOLBAR(DeselectAllLines())
}
void AssetPanel::HideButtonCounts() {
    FOR_EACH_TOOLBAR(HideButtonCounts())
}
void AssetPanel::ShowButtonCounts() {
    FOR_EACH_TOOLBAR(ShowButtonCounts())
}
void AssetPanel::ScheduleAudioEvents(float latency) {
    FOR_EACH_TOOLBAR(ScheduleAudioEvents(latency))
}
void AssetPanel::Pulse() {
    FOR_EACH_TOOLBAR(Pulse())
}
void AssetPanel::PulseAsset(AssetType type, int startCount, int endCount) {
    FOR_EACH_TOOLBAR(PulseAsset(type, startCount, endCount))
}
void AssetPanel::SnapUp() {
    FOR_EACH_TOOLBAR(SnapUp())
}
void AssetPanel::SetIsUp(bool value) {
    FOR_EACH_TOOLBAR(SetIsUp(value))
}
void AssetPanel::SetIsForcedUp(bool value) {
    FOR_EACH_TOOLBAR(SetIsForcedUp(value))
}
void AssetPanel::SetIsHandleVisible(bool value) {
    FOR_EACH_TOOLBAR(SetIsHandleVisible(value))
}
void AssetPanel::SetAreLinesVisible(bool value) {
    FOR_EACH_TOOLBAR(SetAreLinesVisible(value))
}
void AssetPanel::SetAreUnavailableLinesVisible(bool value) {
    FOR_EACH_TOOLBAR(SetAreUnavailableLinesVisible(value))
}
void AssetPanel::SetAreAssetsVisible(bool value) {
    FOR_EACH_TOOLBAR(SetAreAssetsVisible(value))
}
void AssetPanel::SetAssetVisible(AssetType type, bool visible, bool applyImmediately) {
    FOR_EACH_TOOLBAR(SetAssetVisible(type, visible, applyImmediately))
}
void AssetPanel::SetLineOpen(int lineIndex, bool isOpen) {
    FOR_EACH_TOOLBAR(SetLineOpen(lineIndex, isOpen))
}
void AssetPanel::SetToolbarOffset(int offset) {
    // Takes effect on wings alone; a bottom toolbar stores the offset but does not move.
    FOR_EACH_TOOLBAR(SetAdditionalButtonOffset(offset))
}
void AssetPanel::ForceUpOnNextLineOpen() {
    FOR_EACH_TOOLBAR(ForceUpOnNextLineOpen())
}
void AssetPanel::HandleScreenTransition(IGameScreen*, IGameScreen* newScreen) {
    // The toolbars need to know just whether there is a new screen, so the pointers are reduced to
    // that.
    FOR_EACH_TOOLBAR(HandleScreenTransition(newScreen != nullptr))
}

#undef FOR_EACH_TOOLBAR

void AssetPanel::SetAssetReserved(AssetType type, bool reserved) {
    // Unlike the forwarded calls this touches a single button, the first of that kind, and does
    // nothing if there is none.
    if (AssetButton* button = GetButton(type)) {
        button->SetIsAssetReserved(reserved);
    }
}

// ---- Combined queries ----

bool AssetPanel::IsUp() const {
    for (const auto& toolbar : toolbars) {
        if (toolbar->IsUp()) {
            return true;
        }
    }
    return false;
}

bool AssetPanel::IsForcedUp() const {
    for (const auto& toolbar : toolbars) {
        if (toolbar->IsForcedUp()) {
            return true;
        }
    }
    return false;
}

bool AssetPanel::IsAssetVisible(AssetType type) const {
    for (const auto& toolbar : toolbars) {
        if (toolbar->IsAssetVisible(type)) {
            return true;
        }
    }
    return false;
}

bool AssetPanel::IsPinned() const {
    for (const auto& toolbar : toolbars) {
        if (toolbar->Handle()) {
            return toolbar->Handle()->IsPinned();
        }
    }
    return false;
}

void AssetPanel::SetIsPinned(bool value) {
    // Pins each handle there is, whereas IsPinned reads the first. Wings are built locked and have
    // no handle, so there both come to nothing.
    for (auto& toolbar : toolbars) {
        if (toolbar->Handle()) {
            toolbar->Handle()->LockButton().SetIsPinned(value);
        }
    }
}

// ---- Touches ----

AssetToolbar* AssetPanel::TakeTouch(const FTouch& touch) {
    for (auto& toolbar : toolbars) {
        if (toolbar->HandleSingleTouchBegan(touch)) {
            return toolbar.get();
        }
    }
    return nullptr;
}

void AssetPanel::SetIsTouchTarget(bool value) {
    // Repeating a value does nothing, so the panel is not registered twice.
    if (value == isTouchTarget) {
        return;
    }
    isTouchTarget = value;
    if (FTouchManager* manager = Corvane::touchManager) {
        if (value) {
            manager->AddSingleTouchTarget(this);
        } else {
            manager->RemoveSingleTouchTarget(this);
        }
    }
}

bool AssetPanel::HandleSingleTouchBegan(const FTouch& touch) {
    // Refusing the touch leaves touchOwner null, so no toolbar reacts while the game is locked or
    // over.
    if (game.IsLocked() || game.IsOver()) {
        return false;
    }
    touchOwner = TakeTouch(touch);
    // Asked after TakeTouch, because it is the press on an upgrade's button that makes the toolbar
    // start the asset builder; before it, the answer would be about an earlier build.
    isRoutingDrag = touchOwner && game.IsAssetBuilding();
    return touchOwner != nullptr;
}

void AssetPanel::HandleSingleTouchMoved(const FTouch& touch) {
    if (touchOwner) {
        touchOwner->HandleSingleTouchMoved(touch);
    }
    // The build is checked again on each move, since it may have finished or been dropped while
    // the finger was still down.
    if (isRoutingDrag && game.IsAssetBuilding()) {
        game.HandleTouchMoved(touch.position + (game.HasTouchOffset() ? Game::TouchOffset() : Vector2()));
    }
}

void AssetPanel::HandleSingleTouchEnded(const FTouch& touch) {
    if (touchOwner) {
        touchOwner->HandleSingleTouchEnded(touch);
        touchOwner = nullptr;
    }
    if (isRoutingDrag) {
        // Cleared before the game is called, so that anything the game calls back here finds the
        // drag already over.
        isRoutingDrag = false;
        game.HandleTouchEnded(touch.position);
    }
}

// The toolbar treats a cancelled touch like an ended one, but the game is told of the cancel, not
// of an end at a position.
void AssetPanel::HandleSingleTouchCanceled(const FTouch& touch) {
    if (touchOwner) {
        touchOwner->HandleSingleTouchCanceled(touch);
        touchOwner = nullptr;
    }
    if (isRoutingDrag) {
        isRoutingDrag = false;
        game.HandleTouchCanceled();
    }
}
