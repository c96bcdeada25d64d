#pragma once
// The tip system as the game, its editors and its scenario reach it: the in-game interface implements it and
// installs a factory (GameTips::InstallFactory) from which every game makes its own when it is built. With no
// factory installed a game has no tips (headless runs), and every call site simply has nothing to tell.

#include "content/AssetType.h"
#include "content/LinkState.h"
#include "simulation/common/IGameInterface.h"
#include "simulation/common/LinkModifyType.h"

#include <functional>
#include <memory>

class Game;
class Line;
class Link;
class LinkError;
class Station;
class TimeInterval;

class IGameTips {
public:
    virtual ~IGameTips() = default;

    // ---- The game ----
    virtual void Update(const TimeInterval& time, bool isOver) = 0;
    virtual void Reset() = 0;
    virtual void HandleThemeChanged() = 0;
    virtual void HandleGameOver() = 0;
    // Hides the touch tip and every text tip on screen (an end screen comes in).
    virtual void HideTips() = 0;
    // Hides the touch tip and the bubbles (the pause screen or a blurred screen comes in).
    virtual void HideTouchTip() = 0;
    // Text tips are parked in the city's message layer while true (a paused or ended game's screen is over them).
    virtual void SetIsTransformLocked(bool value) = 0;

    // ---- The scenario ----
    // Clears every seen flag first (the tutorial starts over).
    virtual void ResetTips() = 0;
    virtual void SetTipTimer(TipTimer timer, float seconds) = 0;
    virtual void RestartTipTimer(TipTimer timer) = 0;
    virtual void PulseAssetTip(AssetType type) = 0;

    // ---- The player's actions ----
    virtual void HandleLineAdded(Line& line) = 0;
    virtual void HandleLineExtended(Line& line, LinkModifyType kind) = 0;
    virtual void HandleLinkStateChanged(Link& link, LinkState state) = 0;
    virtual void HandleAssetApplied(bool isNewAsset) = 0;
    virtual void HandleLineEditBegan(Link* link, LinkModifyType kind) = 0;
    virtual void HandleLineEditEnded(Line& line) = 0;
    virtual void HandleLinkErrorAdded(LinkError& error) = 0;
    virtual void ShowExtremeTip() = 0;

    // ---- Limits and permissions (the upgrade drag) ----
    virtual void HandleLineCapacityExceeded() = 0;
    virtual void HandleCustomLineCapacityExceeded(int lineIndex) = 0;
    virtual void HandleLineCarriageCapacityExceeded() = 0;
    virtual void HandleCustomAssetNotAllowed(AssetType type) = 0;
    virtual void HandleCrossingsNotAllowed() = 0;
    virtual void HandleAttemptMovePermanentLine() = 0;
    virtual void HandleAttemptEditPermanentLineTrains() = 0;

    // ---- The first point ----
    virtual void ShowSandboxTips() = 0;
    virtual void ShowEfficiencyTips() = 0;
    virtual void ShowDailyChallengeTips() = 0;
    virtual void ShowDailyChallengeScoreTip() = 0;
    virtual void ShowAchievementModeTips() = 0;

    // ---- Sandbox ----
    virtual void ShowSandboxEditButtonTip() = 0;
    virtual void HandleSandboxEditButtonToggled() = 0;
    virtual void HandleSandboxAddStation() = 0;
    virtual void HandleSandboxEditStation() = 0;
    virtual void HandleSandboxEditLine() = 0;
};

namespace GameTips {

using Factory = std::function<std::unique_ptr<IGameTips>(Game& game)>;

// Null: games have no tips. Answers the factory it replaced.
Factory InstallFactory(Factory factory);
// The tips of a new game, or null when no factory is installed.
std::unique_ptr<IGameTips> Create(Game& game);

} // namespace GameTips
