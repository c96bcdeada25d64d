#pragma once
// What a game's scripted events reach of its in-game interface: the HUD and its upgrade panel, the tip system
// and the analytics hook. The interface implements it and installs it on its game (Game::SetInterface); while
// none is installed these effects are left out and the events still complete, since there is nothing to show.

#include "content/AssetType.h"

#include <string>
#include <vector>

// The tip system's countdowns that scenario events set and restart (clock seconds; -1 switches one off).
enum class TipTimer : int {
    BuildLink = 0,
    ExtendLine = 1,
    MiddleEdit = 2,
    PlaceAsset = 3,
    // The wait after which a station on no line is pointed out.
    UnconnectedStation = 4,
};

class IGameInterface {
public:
    virtual ~IGameInterface() = default;

    // ---- HUD ----
    // Slides the back panel on when the button goes from hidden to visible.
    virtual void SetBackButtonVisible(bool visible) = 0;
    // Hidden: the clock widget is forced hidden. Visible: no longer forced, and the score widget slides to its
    // place unless the HUD is condensed.
    virtual void SetClockVisible(bool visible) = 0;
    virtual void SetClockSpeedButtonsVisible(bool visible) = 0;
    // Both ignored by a HUD without a score widget or a condensed one.
    virtual void SetScorePositionX(float x) = 0;
    // Slides the score widget on or off.
    virtual void SetScoreVisible(bool visible) = 0;

    // ---- Upgrade panel ----
    virtual void SetAssetPanelPinned(bool pinned) = 0;
    virtual void SetAssetPanelHandleVisible(bool visible) = 0;
    virtual void SetAssetPanelLinesVisible(bool visible) = 0;
    virtual void SetAssetPanelUnavailableLinesVisible(bool visible) = 0;
    // `types` null: every kind.
    virtual void SetAssetPanelAssetsVisible(const std::vector<AssetType>* types, bool visible, bool immediate) = 0;
    // Neither forced up nor up; the next showing snaps.
    virtual void ForceAssetPanelDown() = 0;
    virtual void ForceAssetPanelUpOnNextLineOpen() = 0;
    // Counts the kind's number on the panel from `startCount` to `endCount`.
    virtual void PulseAssetCount(AssetType type, int startCount, int endCount) = 0;

    // ---- Tips ----
    virtual void ResetTips() = 0;
    virtual void SetTipTimer(TipTimer timer, float seconds) = 0;
    // Starts the countdown again from its full length.
    virtual void RestartTipTimer(TipTimer timer) = 0;
    // The tip of a kind (the tip system has tips for Line and Crossing only).
    virtual void PulseAssetTip(AssetType type) = 0;

    // ---- Analytics ----
    virtual void LogAnalyticsEvent(const std::string& category, const std::string& action, const std::string& label,
                                   int value) = 0;
};
