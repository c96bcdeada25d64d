#pragma once
// The upgrade toolbar as the rest of the game sees it: one or two AssetToolbars behind one set of operations, so
// that callers never need to know whether the toolbar is split. A touch layout has two wings (upgrades west,
// lines east, locked up); otherwise one bottom toolbar with both and a drag handle. The panel tells the game's
// inventory changes to every toolbar (it is the game's IAssetPanel while it lives) and, while it takes touches
// itself (SetIsTouchTarget), hands a drag started on one of its buttons on to the game's touch routing.
// Main thread only.

#include "content/AssetType.h"
#include "framework/FTouch.h"
#include "ingame/AssetToolbar.h"
#include "simulation/common/IAssetGame.h"

#include <memory>
#include <vector>

class Game;
class IGameScreen;
class LineButton;
class TimeInterval;

namespace UI {
class Frame;
class Screen;
} // namespace UI

class AssetPanel final : public IAssetPanel, public FSingleTouchableInterface {
public:
    // `touchLayout`: the two wings of a touch device, else the bottom toolbar. The frame shows the toolbars and
    // outlives the panel; the game outlives it too.
    AssetPanel(UI::Frame& frame, Game& game, bool touchLayout);
    ~AssetPanel() override;
    AssetPanel(const AssetPanel&) = delete;
    AssetPanel& operator=(const AssetPanel&) = delete;

    const std::vector<std::unique_ptr<AssetToolbar>>& Toolbars() const { return toolbars; }
    // The first toolbar holding every flag asked for, or null.
    AssetToolbar* GetToolbar(AssetToolbarContent content) const;
    AssetButton* GetButton(AssetType type) const;
    LineButton* GetButton(int lineIndex) const;

    // ---- Forwarded to every toolbar ----
    void Restart();
    void Sync();
    void Show(bool snap);
    void Hide();
    void Update(const TimeInterval& time);
    void LateUpdate();
    void ResetButtonContext();
    void SetAssetAlert(AssetType type, bool isAlerting) override;
    void HideButtonCounts();
    void ShowButtonCounts();
    void ScheduleAudioEvents(float latency) override;
    void Pulse() override;
    void PulseAsset(AssetType type, int startCount, int endCount);
    void SnapUp();
    void SetIsUp(bool value);
    void SetIsForcedUp(bool value);
    void SetIsHandleVisible(bool value);
    void SetAreLinesVisible(bool value);
    void SetAreUnavailableLinesVisible(bool value);
    void SetAreAssetsVisible(bool value);
    void SetAssetVisible(AssetType type, bool visible, bool applyImmediately);
    void SetLineOpen(int lineIndex, bool isOpen) override;
    void SetToolbarOffset(int offset);
    void HandleScreenResized();
    void ForceUpOnNextLineOpen();
    // A new screen (not null) ends a drag of a handle.
    void HandleScreenTransition(IGameScreen* oldScreen, IGameScreen* newScreen);

    // ---- Combined queries ----
    bool IsUp() const;
    bool IsForcedUp() const;
    bool IsAssetVisible(AssetType type) const;
    bool IsHandleVisible() const { return toolbars.front()->IsHandleVisible(); }
    bool AreLinesVisible() const { return toolbars.front()->AreLinesVisible(); }
    bool AreUnavailableLinesVisible() const { return toolbars.front()->AreUnavailableLinesVisible(); }
    // The pin of the first toolbar with a handle; false (and setting does nothing) without one.
    bool IsPinned() const;
    void SetIsPinned(bool value);

    // ---- IAssetPanel ----
    void AddAsset(AssetType type, bool snap) override;
    void UpdateAsset(AssetType type, bool snap) override;
    void SetAssetReserved(AssetType type, bool reserved) override;
    void DeselectAllLines() override;

    // ---- Touches ----
    // The toolbar that takes the touch, or null (the touch then goes on to the city).
    AssetToolbar* TakeTouch(const FTouch& touch);
    // Registers the panel with the framework's touch manager, above the city, or takes it off.
    void SetIsTouchTarget(bool value);
    int touchPriority() const override { return 0; }
    bool HandleSingleTouchBegan(const FTouch& touch) override;
    void HandleSingleTouchMoved(const FTouch& touch) override;
    void HandleSingleTouchEnded(const FTouch& touch) override;
    void HandleSingleTouchCanceled(const FTouch& touch) override;

private:
    Game& game;                           // outlives the panel
    IAssetPanel* previousPanel = nullptr; // the game's panel before this one, given back when this one goes
    std::vector<std::unique_ptr<AssetToolbar>> toolbars;
    AssetToolbar* touchOwner = nullptr;
    // The touch that the toolbar handed to an upgrade drag goes on through the game's routing.
    bool isRoutingDrag = false;
    bool isTouchTarget = false;
};
