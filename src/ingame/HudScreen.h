#pragma once
// The heads-up display over a game: the back button that opens the pause screen, the clock with its speed
// buttons, the score (or a ZEN game's rolling score) and the challenge button. It lives in the city layer's
// menu layer and cancels the city layer's transform, so that it stays fixed on screen while the camera moves; the
// end and pause screens move it to the overlay stage. On phones and tablets (this edition) the layout is condensed:
// larger, packed into the corners, the score under the weekday beside the clock.
//
// The game makes it through the installed factory (HudScreenFactory), updates it every frame and offers it every
// new touch before the city, the upgrade panel first. It answers the HUD half of the game's scenario events and,
// through its upgrade panel, the panel's half; the tips' half is left to the tip system. Main thread only.

#include "base/BuildFlags.h"
#include "engine/Easing.h"
#include "simulation/IGameHud.h"
#include "simulation/common/IGameInterface.h"
#include "ui/Screen.h"

#include <memory>

class AssetPanel;
class ButtonContext;
class Checkbox;
class Panel;
class SliderCheckbox;
class AchievementHelperView;
class ChallengeModeButton;
class ClockWidget;
class FContainer;
class ScoreWidget;
class ZenScoreWidget;
enum class VCRButtonType : int;

class HudScreen : public UI::Screen, public IGameHud, public IGameInterface {
public:
    // Desktop layouts keep both scales at 1; mobile ones (this edition) grow the clock and the score.
    static constexpr float MobileDeviceScale = 1.3023256f;
    static constexpr float MobileScoreScale = 1.1276596f;

    // `condensed`: the mobile layout, the edition's; the desktop one is kept for the pictures that compare them.
    explicit HudScreen(Game& shownGame, bool condensed = BuildFlags::IsMobile);
    ~HudScreen() override;

    // The HUD of `game` when it is one of these (the installed factory's), else null.
    static HudScreen* Of(const Game& game);

    Game& CurrentGame() const { return currentGame; }
    ClockWidget& Clock() const { return *clockWidget; }
    ScoreWidget* Score() const { return scoreWidget.get(); }
    ZenScoreWidget* ZenScore() const { return zenScoreWidget.get(); }
    ChallengeModeButton* ChallengeButton() const { return challengeModeButton.get(); }
    FContainer& TipPanel() const { return *tipPanel; }
    bool IsCondensed() const { return isCondensed; }
    float DeviceScale() const { return deviceScale; }
    float ScoreScale() const { return scoreScale; }
    Vector2 BackPanelPosition() const { return backPanelPosition; }
    ButtonContext& Context() const { return *buttonContext; }
    // The upgrade toolbar: two wings in the condensed layout, the bottom toolbar otherwise.
    AssetPanel& GetAssetPanel() const { return *assetPanel; }

    // The sandbox's editor switch (a slider on a panel at the bottom-left corner, at the bottom right in a
    // user-made city): made when the game first turns SANDBOX, it turns the game's edit mode on and off (Tab
    // presses it); null before. In other modes it stays in place, transparent, locked and without its key.
    SliderCheckbox* EditModeToggle() const { return editModeToggle; }
    Panel* SandboxPanel() const { return sandboxPanel.get(); }
    // The panel's resting place, and where the switch's tip points.
    Vector2 SandboxEditButtonPosition() const;
    Vector2 SandboxEditButtonTipPosition() const;
    // The panel slides up to its resting place (elastic, 0.65 s), or down out of sight and turns transparent.
    void ShowEditModeButton() override;
    void HideEditModeButton() override;
    void SetEditModeButton(bool isChecked) override;
    void HandleEditModeChanged(bool isActive) override;

    // The clock's speed signal: pause, play or fast forward.
    void HandleVCRChange(VCRButtonType type);
    // Creates the challenge button once the game plays an achievement challenge; its active state follows the
    // game's challenge unless it is active and `shouldOverrideState` is false.
    void UpdateChallengeModeButtonState(bool shouldOverrideState);
    bool PressPause() override;
    void HandleChallengeChanged() override;
    // The challenge button's handler: opens the achievement screen unless a screen change is waiting.
    void OnChallenge();
    // The tutorial reveals the back button: the back panel drops in from above the screen.
    void SlideOnBackPanel();

    // ---- UI::Screen ----
    void Release() override;
    void Update(const TimeInterval& time) override;
    void HandleThemeChanged(const Theme* theme) override;
    void HandleLocaleChanged(const Locale* newLocale) override;
    void OnBack(UI::Button* button, const FTouch* touch) override;
    Vector2 BackPosition() const override;

    // ---- IGameHud ----
    IGameInterface* Interface() override { return this; }
    void LateUpdate() override;
    void Restart() override;
    void Show(bool tween) override;
    void Hide(bool tween) override;
    void ShowClock(bool snap) override;
    void SetClockForcedHidden(bool value) override;
    void SetScore(int score) override;
    void SetZenScore(float score, int milestone, int previousMilestone) override;
    bool IsAttachedToGame() const override { return isAttachedToGame; }
    void SetIsAttachedToGame(bool value) override;
    bool IsTransformLocked() const { return isTransformLocked; }
    void SetIsTransformLocked(bool value) override { isTransformLocked = value; }
    bool IsLocked() const override { return isLocked; }
    void SetIsLocked(bool value) override { isLocked = value; }
    void SetIsFrameLocked(bool value) override;
    void UpdateTransform() override;
    bool HandleTouchBegan(const FTouch& touch) override;
    void HandleTouchMoved(const FTouch& touch) override;
    void HandleTouchEnded(const FTouch& touch) override;
    void HandleTouchCanceled(const FTouch& touch) override;
    void TogglePause() override;
    void IncreaseSpeed() override;
    void DecreaseSpeed() override;
    // While an in-game screen stands over the game the HUD's buttons (its back button and Escape among them) and
    // touches are locked; a new screen ends a drag of the upgrade toolbar's handle.
    void HandleScreenTransition(IGameScreen* previous, IGameScreen* next) override;
    void HandleCityChanged() override;
    void HandleGameModeChanged() override;
    void HandleThemeChanged() override;
    // The screen took another shape or size: every corner widget moves to its new corner.
    void HandleOrientationChanged() override;
    void HandleLocaleChanged(const Locale& newLocale) override { HandleLocaleChanged(&newLocale); }

    // ---- IGameInterface: the HUD's half ----
    void SetBackButtonVisible(bool visible) override;
    void SetClockVisible(bool visible) override;
    void SetClockSpeedButtonsVisible(bool visible) override;
    void SetScorePositionX(float x) override;
    void SetScoreVisible(bool visible) override;
    // The upgrade panel's half, answered by the upgrade panel.
    void SetAssetPanelPinned(bool pinned) override;
    void SetAssetPanelHandleVisible(bool visible) override;
    void SetAssetPanelLinesVisible(bool visible) override;
    void SetAssetPanelUnavailableLinesVisible(bool visible) override;
    void SetAssetPanelAssetsVisible(const std::vector<AssetType>* types, bool visible, bool immediate) override;
    void ForceAssetPanelDown() override;
    void ForceAssetPanelUpOnNextLineOpen() override;
    void PulseAssetCount(AssetType type, int startCount, int endCount) override;
    // The tips' half goes to the game's tip system (whose text tips stand in this HUD's tip panel).
    void ResetTips() override;
    void SetTipTimer(TipTimer timer, float seconds) override;
    void RestartTipTimer(TipTimer timer) override;
    void PulseAssetTip(AssetType type) override;
    // No analytics client is active on this platform.
    void LogAnalyticsEvent(const std::string&, const std::string&, const std::string&, int) override {}

private:
    // The corner place of the condensed back panel.
    Vector2 CondensedBackPosition() const;
    void ShowBackPanel(EaseType ease);
    void RemoveScoreWidgets();
    // The sandbox's editor switch: made (or made visible again) when the game turns SANDBOX, made transparent
    // when it leaves it.
    void AddSandboxToggleButton();
    void RemoveSandboxToggleButton();
    float SandboxSwitchRadius() const;
    float SandboxPanelHiddenY() const;
    void SlideSandboxPanel(float y, bool hideAfter);
    static constexpr float SandboxSlideDuration = 0.65f;

    Game& currentGame;
    std::unique_ptr<ButtonContext> buttonContext;
    std::unique_ptr<FContainer> tipPanel;
    std::unique_ptr<ClockWidget> clockWidget;
    std::unique_ptr<ScoreWidget> scoreWidget;
    std::unique_ptr<ZenScoreWidget> zenScoreWidget;
    std::unique_ptr<ChallengeModeButton> challengeModeButton; // shown on the back panel
    std::unique_ptr<AchievementHelperView> achievementHelperView; // the game's helper draws through it
    std::unique_ptr<AssetPanel> assetPanel;
    std::unique_ptr<Panel> sandboxPanel;
    SliderCheckbox* editModeToggle = nullptr; // owned by the sandbox panel
    UI::Button* activePanel = nullptr;        // the part that took the current touch (the clock), or null
    bool isAssetPanelTouch = false;           // the upgrade panel took the current touch
    Vector2 backPanelPosition;
    bool isAttachedToGame = true;
    bool isTransformLocked = false;
    bool isLocked = false;
    float deviceScale = 1.0f;
    float scoreScale = 1.0f;
    bool isCondensed = false;
};

// The factory the application installs (GameHud::InstallFactory): every game gets a HudScreen.
class HudScreenFactory : public IGameHudFactory {
public:
    explicit HudScreenFactory(bool condensedLayout = BuildFlags::IsMobile) : condensed(condensedLayout) {}
    std::unique_ptr<IGameHud> CreateHud(Game& game) override;

private:
    bool condensed;
};
