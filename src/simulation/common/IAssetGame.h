#pragma once
// What the upgrade inventory needs of its game and of the toolbar, so that it can be built and tested before
// (and apart from) the game itself. The game implements IAssetGame; the HUD's asset panel implements
// IAssetPanel.

#include "content/AssetType.h"

// The toolbar's view of the inventory: told of every change of a count.
class IAssetPanel {
public:
    virtual ~IAssetPanel() = default;
    // An asset was received; `snap` shows it without animation.
    virtual void AddAsset(AssetType type, bool snap) = 0;
    // The available count of the type changed.
    virtual void UpdateAsset(AssetType type, bool snap) = 0;
    // One upgrade of the kind is being dragged out of its button (the button shows one fewer), or no longer.
    virtual void SetAssetReserved(AssetType type, bool reserved) {
        (void)type;
        (void)reserved;
    }
    // The upgrade's button alerts the player (a link error it would solve is shown), or stops.
    virtual void SetAssetAlert(AssetType type, bool isAlerting) {
        (void)type;
        (void)isAlerting;
    }
    // Every line button deselected (and its slide closed).
    virtual void DeselectAllLines() {}
    // A line of the colour index was opened, or closed or deleted.
    virtual void SetLineOpen(int lineIndex, bool isOpen) {
        (void)lineIndex;
        (void)isOpen;
    }
    // The game consumed audio pulses this frame: alerting buttons beat.
    virtual void Pulse() {}
    // A new game hour: the alerts' sounds that fall within `latency` seconds are scheduled ahead.
    virtual void ScheduleAudioEvents(float latency) { (void)latency; }
};

class IAssetGame {
public:
    virtual ~IAssetGame() = default;
    // True in the sandbox: consuming takes nothing from the stock.
    virtual bool HasInfiniteAssets() const = 0;
    // The HUD's asset panel; null while the game has no HUD.
    virtual IAssetPanel* GetAssetPanel() = 0;
};
