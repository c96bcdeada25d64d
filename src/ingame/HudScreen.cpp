/*
 * Drives the in-game heads-up display: it builds the clock, score, toolbar and buttons for one
 * game, holds them still on screen, and turns touches and speed buttons into calls on that game.
 * Update refreshes the parts and, unless the transform is locked, undoes the city layer's
 * movement. A touch belongs to the part that accepts its beginning, the toolbar being asked before
 * the clock, and later touch events follow that claim. The game's mode decides between a score, a
 * rolling score and the sandbox switch. Slides run through TweenManager, and a new one first stops
 * the old one on the same panel.
 */
#include "ingame/HudScreen.h"
#include "content/UIConstants.h"
#include "ui/SliderCheckbox.h"

#include "simulation/common/IGameTips.h"

#include "base/BuildFlags.h"
#include "cityview/CityLayer.h"
#include "content/CityDefinition.h"
#include "content/GameScreen.h"
#include "engine/TweenManager.h"
#include "framework/FContainer.h"
#include "framework/text/FontDatabase.h"
#include "ingame/AchievementHelperView.h"
#include "ingame/AssetPanel.h"
#include "ingame/ChallengeModeButton.h"
#include "ingame/ClockWidget.h"
#include "ingame/HudLayout.h"
#include "ingame/InGameLayout.h"
#include "ingame/ScoreWidget.h"
#include "ingame/TipSystem.h"
#include "ingame/VCRButton.h"
#include "ingame/ZenScoreWidget.h"
#include "music/AudioSystem.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/common/TimeScale.h"
#include "text/Locale.h"
#include "ui/ButtonContext.h"
#include "ui/Panel.h"
#include "ui/UISizes.h"

#include <cmath>

namespace {

constexpr float SlideInDuration = 0.65f;
constexpr float SlideOutDuration = 0.45f;

bool HasActiveChallenge(const Game& game) {
    return game.ActiveAchievementModeDefinition() != nullptr;
}

} // namespace

// The order matters. The scales are set before the clock that takes them; the toolbar and clock
// exist before HandleGameModeChanged, which calls the toolbar and measures the clock; and the back
// button is configured before the challenge button looks for its panel.
HudScreen::HudScreen(Game& shownGame, bool condensed)
    : UI::Screen(shownGame.GetCity().Definition().GetTheme()), currentGame(shownGame),
      buttonContext(std::make_unique<ButtonContext>()), tipPanel(std::make_unique<FContainer>()) {
    AddToGame(shownGame);
    SetIsVisible(true);
    if (condensed) {
        deviceScale = MobileDeviceScale * HudLayout::AspectDelta();
        // The score's scale builds on the device scale, so the aspect delta enters both once: with
        // a delta of 1 they are about 1.302 and 1.302 x 1.128 = 1.469.
        scoreScale = deviceScale * MobileScoreScale;
        isCondensed = true;
    }
    assetPanel = std::make_unique<AssetPanel>(GetFrame(), shownGame, condensed);
    // The toolbar slides in with the game.
    assetPanel->Restart();
    assetPanel->Show(false);
    GetFrame().AddChild(tipPanel.get());
    clockWidget = std::make_unique<ClockWidget>(shownGame, buttonContext.get(), isCondensed, deviceScale);
    clockWidget->SignalVCRChange.Connect([this](VCRButtonType type) { HandleVCRChange(type); });
    GetFrame().AddChild(clockWidget.get());
    HandleGameModeChanged();

    const float delta = HudLayout::AspectDelta();
    const float iconSize = UI::FallbackLineHeight(FontDatabase::Helvetica45Bold) * delta;
    ConfigureBackButton(CardinalDirection::WEST, KeyCode::Escape, 0, iconSize, KeyCode::None);
    if (Panel* back = BackPanel()) {
        back->SetScale(1.0f);
        // This is the resting place that Restart returns to and ShowBackPanel slides to;
        // HandleOrientationChanged computes it anew for another screen shape.
        backPanelPosition = back->GetPosition();
    }
    UpdateChallengeModeButtonState(false);
    achievementHelperView = std::make_unique<AchievementHelperView>(*this);
    shownGame.AchievementHelper().SetView(achievementHelperView.get());
    // The HUD's frame takes input at once: no entrance unlocks it.
    GetFrame().SetIsLocked(false);
    GlobalFrame().SetIsLocked(false);
}

// The widgets leave their containers before they are destroyed, so no container keeps a pointer to
// a dead child. The remaining members die in reverse order of declaration, which lets the button
// context outlive the widgets that were given its pointer.
HudScreen::~HudScreen() {
    TweenManager::Instance().StopTweensOf(this);
    // The helper holds a plain pointer to the view. It is cleared only when it is still this
    // HUD's, so that a view set since by another HUD stays in place.
    if (currentGame.AchievementHelper().View() == achievementHelperView.get()) {
        currentGame.AchievementHelper().SetView(nullptr);
    }
    achievementHelperView.reset();
    RemoveScoreWidgets();
    if (challengeModeButton) {
        challengeModeButton->RemoveFromContainer();
    }
    clockWidget->RemoveFromContainer();
    if (sandboxPanel) {
        TweenManager::Instance().StopTweensOf(sandboxPanel.get());
        sandboxPanel->RemoveFromContainer();
    }
    tipPanel->RemoveFromContainer();
    assetPanel.reset();
}

HudScreen* HudScreen::Of(const Game& game) {
    return dynamic_cast<HudScreen*>(game.Hud());
}

// Locks the buttons only. `isLocked` is left alone, so HandleTouchBegan still offers touches to
// the toolbar and the clock.
void HudScreen::SetIsFrameLocked(bool value) {
    GetFrame().SetIsLocked(value);
    if (challengeModeButton) {
        challengeModeButton->SetIsLocked(value);
    }
    clockWidget->SetIsLocked(value);
}

// With a half screen of 512 x 384, an aspect delta of 1 and no inset, the side is 37 and the panel
// stands at (-475, 347): 37 units in from the left and top edges.
Vector2 HudScreen::CondensedBackPosition() const {
    const float side = HudLayout::SideOffset();
    return {side - InGameLayout::HalfScreen().x + HudLayout::WestSafeOffset(), InGameLayout::HalfScreen().y - side};
}

Vector2 HudScreen::BackPosition() const {
    return isCondensed ? CondensedBackPosition() : UI::Screen::BackPosition();
}

void HudScreen::Release() {
    TweenManager::Instance().StopTweensOf(this);
    buttonContext->Release();
    UI::Screen::Release();
}

void HudScreen::Update(const TimeInterval& time) {
    UI::Screen::Update(time);
    // The lock holds back only the button context; the toolbar, the clock and the transform go on
    // being updated behind an in-game screen.
    if (!isLocked) {
        buttonContext->Update();
    }
    if (!isTransformLocked) {
        UpdateTransform();
    }
    assetPanel->Update(time);
    City& city = currentGame.GetCity();
    clockWidget->Update(time, city.Clock(), currentGame.IsPaused(), currentGame.ScheduledTimeScale());
    if (isCondensed && clockWidget->IsShown()) {
        // The score arrives together with the clock.
        if (scoreWidget && !scoreWidget->IsShown()) {
            scoreWidget->Show(false);
        }
        if (zenScoreWidget && !zenScoreWidget->IsShown()) {
            zenScoreWidget->Show(false);
        }
    }
}

void HudScreen::LateUpdate() {
    assetPanel->LateUpdate();
}

void HudScreen::HandleScreenTransition(IGameScreen* previous, IGameScreen* next) {
    // A null `next` does not unlock the HUD by itself: while the game still reports a screen other
    // than None, the HUD counts as covered.
    const bool covered = next != nullptr || currentGame.Screen() != GameScreen::None;
    GetFrame().SetIsLocked(covered);
    GlobalFrame().SetIsLocked(covered);
    isLocked = covered;
    assetPanel->HandleScreenTransition(previous, next);
}

void HudScreen::Restart() {
    GetFrame().SetIsVisible(true);
    GetFrame().SetAlpha(255);
    assetPanel->Restart();
    if (Panel* back = BackPanel()) {
        // A slide still running would overwrite the position set below on its next step, so it is
        // stopped first.
        TweenManager::Instance().StopTweensOf(back);
        back->SetPosition(backPanelPosition);
    }
    clockWidget->Reset(currentGame.GetCity().Clock());
    if (scoreWidget) {
        scoreWidget->Reset();
    }
    if (zenScoreWidget) {
        zenScoreWidget->Reset();
    }
    buttonContext->Reset(false);
    UpdateChallengeModeButtonState(true);
}

// Slides the panel from wherever it is now to its resting height, so a show that interrupts a hide
// carries on from the height reached. The setter reads x afresh and changes y alone.
void HudScreen::ShowBackPanel(EaseType ease) {
    Panel* back = BackPanel();
    if (!back) {
        return;
    }
    TweenManager::Instance().StopTweensOf(back);
    TweenConfig config;
    config.SetTarget(back->Watch(), back)
        .FloatProp([back] { return back->GetPosition().y; },
                   [back](float y) {
                       back->SetPosition({back->GetPosition().x, y});
                   },
                   backPanelPosition.y)
        .SetEaseType(ease);
    TweenManager::Instance().To(SlideInDuration, std::move(config));
}

void HudScreen::Show(bool tween) {
    // An untweened call only switches the visibility of the whole frame, while a tweened one moves
    // the parts and leaves that flag alone. A Hide is therefore undone by a Show of the same kind.
    if (!tween) {
        GetFrame().SetIsVisible(true);
        return;
    }
    // In edit mode the toolbar has stepped aside for building, and showing the HUD must not bring
    // it back.
    if (!currentGame.IsEditModeActive()) {
        assetPanel->Show(false);
    }
    ShowBackPanel(EaseType::SineOut);
    if (!clockWidget->IsForcedHidden()) {
        // No score widget is shown here; in the condensed layout Update brings it in once the
        // clock reports that it is shown.
        clockWidget->Show(true, false);
    }
    ShowEditModeButton();
    buttonContext->Reset(true);
}

void HudScreen::Hide(bool tween) {
    if (!tween) {
        GetFrame().SetIsVisible(false);
        return;
    }
    assetPanel->Hide();
    clockWidget->Hide();
    HideEditModeButton();
    if (scoreWidget) {
        scoreWidget->Hide();
    }
    if (zenScoreWidget) {
        zenScoreWidget->Hide();
    }
    if (Panel* back = BackPanel()) {
        TweenManager::Instance().StopTweensOf(back);
        TweenConfig config;
        config.SetTarget(back->Watch(), back)
            .FloatProp([back] { return back->GetPosition().y; },
                       [back](float y) {
                           back->SetPosition({back->GetPosition().x, y});
                       },
                       InGameLayout::HalfScreen().y * 2.0f)
            .SetEaseType(EaseType::SineIn);
        TweenManager::Instance().To(SlideOutDuration, std::move(config));
    }
}

void HudScreen::SlideOnBackPanel() {
    Panel* back = BackPanel();
    if (!back) {
        return;
    }
    // The panel is placed above the screen first because ShowBackPanel starts from the current
    // height; without this a panel already at rest would not move. BackOut carries it a little
    // past its resting place before it settles.
    back->SetPosition({back->GetPosition().x, InGameLayout::HalfScreen().y * 2.0f});
    ShowBackPanel(EaseType::BackOut);
}

void HudScreen::ShowClock(bool snap) {
    if (clockWidget->IsForcedHidden()) {
        return;
    }
    clockWidget->Show(false, snap);
    if (scoreWidget) {
        scoreWidget->Show(snap);
    }
    if (zenScoreWidget) {
        zenScoreWidget->Show(snap);
    }
}

void HudScreen::SetClockForcedHidden(bool value) {
    clockWidget->SetIsForcedHidden(value);
}

// A score is dropped when no score widget exists, as in the sandbox or while a rolling score is
// shown.
void HudScreen::SetScore(int score) {
    if (scoreWidget) {
        scoreWidget->SetScore(score);
    }
}

void HudScreen::SetZenScore(float score, int milestone, int previousMilestone) {
    if (zenScoreWidget) {
        zenScoreWidget->Update(score, milestone, previousMilestone);
    }
}

void HudScreen::RemoveScoreWidgets() {
    if (scoreWidget) {
        scoreWidget->RemoveFromContainer();
        scoreWidget.reset();
    }
    if (zenScoreWidget) {
        zenScoreWidget->RemoveFromContainer();
        zenScoreWidget.reset();
    }
}

void HudScreen::SetIsAttachedToGame(bool value) {
    // Setting the same value again must not add the HUD to its parent a second time.
    if (value == isAttachedToGame) {
        return;
    }
    isAttachedToGame = value;
    if (isAttachedToGame) {
        AddToGame(currentGame);
    } else {
        AddToUI();
    }
    UpdateTransform();
}

// The city layer draws a child point q at p + s x q, so the HUD takes position -p / s and scale 1
// / s to cancel it. With p = (100, 50) and s = 2 it gets (-50, -25) and 0.5, and its origin lands
// at 100 + 2 x -50 = 0. On the overlay stage there is nothing to cancel, so it gets the identity.
// The transform lock is checked in Update alone; direct calls go through regardless.
void HudScreen::UpdateTransform() {
    if (!isAttachedToGame) {
        SetPosition(Vector2());
        SetScale(1.0f);
        return;
    }
    const CityLayer& layer = currentGame.GetCity().GetCityLayer();
    const float s = layer.scale();
    // Dividing by a zero or non-finite scale would give the HUD an unusable transform, so it keeps
    // its last one until the layer has a usable scale.
    if (s == 0.0f || !std::isfinite(s)) {
        return;
    }
    const Vector2 p = layer.GetPosition();
    SetPosition({-p.x / s, -p.y / s});
    SetScale(1.0f / s);
}

bool HudScreen::HandleTouchBegan(const FTouch& touch) {
    // Claims left by an earlier touch are cleared before the lock is checked, so a touch refused
    // by a locked HUD cannot go on moving a part that an older touch had taken.
    activePanel = nullptr;
    isAssetPanelTouch = false;
    if (isLocked) {
        return false;
    }
    if (assetPanel->HandleSingleTouchBegan(touch)) {
        isAssetPanelTouch = true;
        return true;
    }
    if (clockWidget->HandleSingleTouchBegan(touch)) {
        activePanel = clockWidget.get();
        return true;
    }
    return false;
}

void HudScreen::HandleTouchMoved(const FTouch& touch) {
    if (isAssetPanelTouch) {
        assetPanel->HandleSingleTouchMoved(touch);
    }
    if (activePanel) {
        activePanel->HandleSingleTouchMoved(touch);
    }
}

void HudScreen::HandleTouchEnded(const FTouch& touch) {
    if (isAssetPanelTouch) {
        // The claim is dropped before the part is told, so whatever its handler sets off already
        // finds the touch finished. The clock below and both cancel paths keep the same order.
        isAssetPanelTouch = false;
        assetPanel->HandleSingleTouchEnded(touch);
    }
    if (UI::Button* part = activePanel) {
        activePanel = nullptr;
        part->HandleSingleTouchEnded(touch);
    }
}

void HudScreen::HandleTouchCanceled(const FTouch& touch) {
    if (isAssetPanelTouch) {
        isAssetPanelTouch = false;
        assetPanel->HandleSingleTouchCanceled(touch);
    }
    if (UI::Button* part = activePanel) {
        activePanel = nullptr;
        part->HandleSingleTouchCanceled(touch);
    }
}

void HudScreen::TogglePause() {
    clockWidget->TogglePause();
}

void HudScreen::IncreaseSpeed() {
    clockWidget->IncreaseSpeed();
}

void HudScreen::DecreaseSpeed() {
    clockWidget->DecreaseSpeed();
}

// Play and fast forward unpause first and then set the speed. Pausing leaves the scheduled speed
// as it was and changes only the music's pulse.
void HudScreen::HandleVCRChange(VCRButtonType type) {
    switch (type) {
    case VCRButtonType::FAST_FORWARD:
        currentGame.SetIsPaused(false);
        currentGame.SetScheduledTimeScale(TimeScale::Double);
        break;
    case VCRButtonType::PLAY:
        currentGame.SetIsPaused(false);
        currentGame.SetScheduledTimeScale(TimeScale::Single);
        break;
    case VCRButtonType::PAUSE: {
        currentGame.SetIsPaused(true);
        // The music slows to three quarters of its tempo while the game is paused; unpausing restores it.
        IGameMusic& hub = currentGame.Hub();
        const TimeScale& pulse = hub.ScheduledPulseTimeScale();
        // The time scales are told apart by address, not by value. A pulse that is already slowed
        // matches neither test, so pausing twice does not slow the music twice.
        if (&pulse == &TimeScale::Single) {
            hub.SetScheduledPulseTimeScale(TimeScale::SingleSlow);
        } else if (&pulse == &TimeScale::Double) {
            hub.SetScheduledPulseTimeScale(TimeScale::DoubleSlow);
        }
        break;
    }
    default:
        break;
    }
}

void HudScreen::UpdateChallengeModeButtonState(bool shouldOverrideState) {
    const bool hasChallenge = HasActiveChallenge(currentGame);
    if (!challengeModeButton) {
        if (!hasChallenge) {
            return;
        }
        Panel* back = BackPanel();
        // The button is made once and then kept, so a challenge that ends only makes it inactive.
        // Without a back panel it takes the HUD's own button context and is added to no container
        // here.
        challengeModeButton =
            std::make_unique<ChallengeModeButton>(theme, back ? back->GetButtonContext() : buttonContext.get());
        challengeModeButton->SetShortcutKey(KeyCode::Tab);
        challengeModeButton->SignalRelease.Connect([this](UI::Button*, const FTouch*) { OnChallenge(); });
        if (back) {
            back->AddChild(challengeModeButton.get());
        }
    }
    // If the challenge has ended while the button is active, a call with false leaves it active
    // and a call with true turns it off. An inactive button follows the game either way.
    if (challengeModeButton->IsActive() && !shouldOverrideState) {
        return;
    }
    challengeModeButton->SetIsActive(hasChallenge);
}

bool HudScreen::PressPause() {
    if (!clockWidget) {
        return false;
    }
    // The press goes through the clock's own pause button instead of setting the game's pause
    // directly.
    clockWidget->TriggerVCRButtonPress(VCRButtonType::PAUSE);
    return true;
}

void HudScreen::HandleChallengeChanged() {
    UpdateChallengeModeButtonState(true);
}

void HudScreen::OnChallenge() {
    // A screen change that is already waiting wins; a second press must not replace it. OnBack
    // keeps the same rule.
    if (!currentGame.IsScreenChangeScheduled()) {
        currentGame.SetScreen(GameScreen::Achievement);
    }
}

void HudScreen::OnBack(UI::Button*, const FTouch*) {
    if (!currentGame.IsScreenChangeScheduled()) {
        currentGame.SetScreen(GameScreen::Pause);
    }
}

void HudScreen::HandleCityChanged() {
    // Detached, the HUD stays on the overlay stage.
    if (isAttachedToGame) {
        AddToGame(currentGame);
    }
    // The transform is matched to the new city's layer at once, without waiting for the next
    // Update, and even when the transform is locked.
    UpdateTransform();
}

// Brings the HUD in line with the game's mode and may be called repeatedly: a widget that is
// already right is kept, and the other kind is removed before a new one is made. Afterwards a
// sandbox has no score widget, and another mode has exactly one of the two.
void HudScreen::HandleGameModeChanged() {
    if (currentGame.Mode() == GameMode::SANDBOX) {
        // The sandbox shows no score, and has the editor switch.
        RemoveScoreWidgets();
        AddSandboxToggleButton();
        // This has to follow AddSandboxToggleButton, which unlocks an existing switch;
        // ShowEditModeButton does nothing while the switch is locked.
        ShowEditModeButton();
        assetPanel->HideButtonCounts();
        assetPanel->SetToolbarOffset(2);
        return;
    }
    RemoveSandboxToggleButton();
    assetPanel->ShowButtonCounts();
    assetPanel->SetToolbarOffset(0);
    const Theme* cityTheme = currentGame.GetCity().Definition().GetTheme();
    if (currentGame.IsScoreRolling()) {
        if (scoreWidget) {
            scoreWidget->RemoveFromContainer();
            scoreWidget.reset();
        }
        if (!zenScoreWidget) {
            zenScoreWidget =
                std::make_unique<ZenScoreWidget>(cityTheme, isCondensed, clockWidget->Width(), deviceScale);
            GetFrame().AddChild(zenScoreWidget.get());
            if (isCondensed) {
                // In the condensed layout the score takes its place from the clock, so the clock
                // must already be laid out.
                zenScoreWidget->OverridePosition(clockWidget->x(), clockWidget->DayLabelX());
            }
        }
    } else {
        if (zenScoreWidget) {
            zenScoreWidget->RemoveFromContainer();
            zenScoreWidget.reset();
        }
        if (!scoreWidget) {
            scoreWidget = std::make_unique<ScoreWidget>(cityTheme, isCondensed, clockWidget->Width(), scoreScale, 0);
            GetFrame().AddChild(scoreWidget.get());
            if (isCondensed) {
                scoreWidget->OverridePosition(clockWidget->x(), clockWidget->DayLabelX());
            }
        }
    }
}

void HudScreen::HandleOrientationChanged() {
    UI::Screen::HandleOrientationChanged();
    if (Panel* back = BackPanel()) {
        TweenManager::Instance().StopTweensOf(back);
        // The running slide was heading for the old resting place, so it is stopped and the panel
        // is put straight at the new one.
        backPanelPosition = BackPosition();
        back->SetPosition(backPanelPosition);
    }
    // The clock is laid out before the scores because their positions are taken from its x, its
    // day label or its width.
    clockWidget->HandleScreenResized();
    const bool scoreShown = scoreWidget && scoreWidget->IsShown();
    if (scoreWidget) {
        if (isCondensed) {
            scoreWidget->OverridePosition(clockWidget->x(), clockWidget->DayLabelX());
        } else {
            scoreWidget->SetXPosition(clockWidget->Width());
        }
        if (scoreShown) {
            // A shown score is hidden and then shown again with the snap flag, so that it appears
            // at its new place without sliding in. One that was not shown stays hidden.
            scoreWidget->SetIsVisible(false);
            scoreWidget->Show(true);
        }
    }
    if (zenScoreWidget) {
        if (isCondensed) {
            zenScoreWidget->OverridePosition(clockWidget->x(), clockWidget->DayLabelX());
        } else {
            // The desktop place is the clock's width plus 20 units in from the right edge: with a
            // half width of 512 and a clock 200 wide, x = 292.
            zenScoreWidget->SetPosition(InGameLayout::HalfScreen().x - (clockWidget->Width() + 20.0f),
                                        zenScoreWidget->y());
        }
        if (zenScoreWidget->IsShown()) {
            zenScoreWidget->SetIsVisible(false);
            zenScoreWidget->Show(true);
        }
    }
    assetPanel->HandleScreenResized();
    if (sandboxPanel) {
        TweenManager::Instance().StopTweensOf(sandboxPanel.get());
        // The panel's alpha decides whether it goes to its resting height or to the hidden one; x
        // is computed anew in both cases.
        const bool shown = sandboxPanel->alpha() > 0;
        sandboxPanel->SetPosition(
            {SandboxEditButtonPosition().x, shown ? SandboxEditButtonPosition().y : SandboxPanelHiddenY()});
    }
}

void HudScreen::HandleThemeChanged() {
    HandleThemeChanged(currentGame.GetCity().Definition().GetTheme());
}

void HudScreen::HandleThemeChanged(const Theme* newTheme) {
    theme = newTheme;
    UI::Screen::HandleThemeChanged(newTheme);
    clockWidget->HandleThemeChanged(newTheme);
    if (achievementHelperView) {
        achievementHelperView->HandleThemeChanged();
    }
    if (scoreWidget) {
        scoreWidget->HandleThemeChanged(newTheme);
    }
    if (zenScoreWidget) {
        zenScoreWidget->HandleThemeChanged(newTheme);
    }
    if (challengeModeButton) {
        challengeModeButton->HandleThemeChanged(newTheme);
    }
}

void HudScreen::HandleLocaleChanged(const Locale* newLocale) {
    UI::Screen::HandleLocaleChanged(newLocale);
    // The base class is told even of a null locale, but the clock takes a reference and so is
    // skipped.
    if (newLocale) {
        clockWidget->HandleLocaleChanged(*newLocale);
    }
}

void HudScreen::SetBackButtonVisible(bool visible) {
    const bool wasVisible = IsBackVisible();
    SetIsBackVisible(visible);
    // The drop plays only on the change from hidden to visible; asking for a visible button twice
    // does not send it above the screen again.
    if (visible && !wasVisible) {
        SlideOnBackPanel();
    }
}

void HudScreen::SetClockVisible(bool visible) {
    if (!visible) {
        clockWidget->SetIsForcedHidden(true);
        clockWidget->Hide();
        return;
    }
    // Lifting the ban makes no Show call on the clock; Show and ShowClock, which both check this
    // flag, do that.
    clockWidget->SetIsForcedHidden(false);
    if (scoreWidget && !isCondensed) {
        scoreWidget->SlideTo();
    }
}

void HudScreen::SetClockSpeedButtonsVisible(bool visible) {
    clockWidget->SetAreVCRControlsVisible(visible);
}

void HudScreen::SetScorePositionX(float x) {
    // A condensed score follows the clock's position, so a requested x is ignored there.
    if (scoreWidget && !isCondensed) {
        scoreWidget->SetXPosition(x);
    }
}

void HudScreen::SetScoreVisible(bool visible) {
    if (!scoreWidget) {
        return;
    }
    if (visible) {
        scoreWidget->Show(false);
    } else {
        scoreWidget->Hide();
    }
}

std::unique_ptr<IGameHud> HudScreenFactory::CreateHud(Game& game) {
    return std::make_unique<HudScreen>(game, condensed);
}

// ---- The upgrade panel's half of the scenario events ----

void HudScreen::SetAssetPanelPinned(bool pinned) {
    assetPanel->SetIsPinned(pinned);
}

void HudScreen::SetAssetPanelHandleVisible(bool visible) {
    assetPanel->SetIsHandleVisible(visible);
}

void HudScreen::SetAssetPanelLinesVisible(bool visible) {
    assetPanel->SetAreLinesVisible(visible);
}

void HudScreen::SetAssetPanelUnavailableLinesVisible(bool visible) {
    assetPanel->SetAreUnavailableLinesVisible(visible);
}

void HudScreen::SetAssetPanelAssetsVisible(const std::vector<AssetType>* types, bool visible, bool immediate) {
    // A null list means all the assets and takes no account of `immediate`; an empty list changes
    // nothing.
    if (!types) {
        assetPanel->SetAreAssetsVisible(visible);
        return;
    }
    for (AssetType type : *types) {
        assetPanel->SetAssetVisible(type, visible, immediate);
    }
}

void HudScreen::ForceAssetPanelDown() {
    assetPanel->SetIsForcedUp(false);
    assetPanel->SetIsUp(false);
}

void HudScreen::ForceAssetPanelUpOnNextLineOpen() {
    assetPanel->ForceUpOnNextLineOpen();
}

void HudScreen::PulseAssetCount(AssetType type, int startCount, int endCount) {
    assetPanel->PulseAsset(type, startCount, endCount);
}

// ---- The tips' half ----

void HudScreen::ResetTips() {
    // The game may have no tip system; this call and the three tip calls after it then do nothing.
    if (IGameTips* tips = currentGame.Tips()) {
        tips->ResetTips();
    }
}

void HudScreen::SetTipTimer(TipTimer timer, float seconds) {
    if (IGameTips* tips = currentGame.Tips()) {
        tips->SetTipTimer(timer, seconds);
    }
}

void HudScreen::RestartTipTimer(TipTimer timer) {
    if (IGameTips* tips = currentGame.Tips()) {
        tips->RestartTipTimer(timer);
    }
}

void HudScreen::PulseAssetTip(AssetType type) {
    if (IGameTips* tips = currentGame.Tips()) {
        tips->PulseAssetTip(type);
    }
}

// ---- The sandbox's editor switch ----

float HudScreen::SandboxSwitchRadius() const {
    // As high as the upgrade toolbar.
    for (const auto& toolbar : assetPanel->Toolbars()) {
        // The first toolbar with a height above zero sets the size; when there is none, the
        // toolbar's side offset stands in.
        if (toolbar && toolbar->Height() > 0.0f) {
            return toolbar->Height();
        }
    }
    return AssetToolbar::SideOffset();
}

// For a panel of 100 x 40 on a half screen of 512 x 384 without insets, a user-made city gives x =
// 512 - 150 = 362 and others give -512; y is -384 + 10 = -374 on mobile and -364 otherwise.
Vector2 HudScreen::SandboxEditButtonPosition() const {
    const Vector2 half = InGameLayout::HalfScreen();
    const Rect& r = sandboxPanel ? sandboxPanel->Dimensions() : Rect();
    const float x = currentGame.GetCity().Definition().IsUgc() ? half.x - HudLayout::EastSafeOffset() - 1.5f * r.width
                                                               : -half.x + HudLayout::WestSafeOffset();
    const float y = -half.y + r.height * (BuildFlags::IsMobile ? 0.25f : 0.5f);
    return {x, y};
}

Vector2 HudScreen::SandboxEditButtonTipPosition() const {
    const Rect& r = sandboxPanel ? sandboxPanel->Dimensions() : Rect();
    // The tip points one panel width right of the resting place and two heights above it: (100,
    // 80) away for a panel of 100 x 40 at an aspect delta of 1.
    return SandboxEditButtonPosition() + Vector2(r.width, 2.0f * r.height * HudLayout::AspectDelta());
}

float HudScreen::SandboxPanelHiddenY() const {
    const float rest = SandboxEditButtonPosition().y;
    return rest - 2.0f * (sandboxPanel ? sandboxPanel->Dimensions().y : 0.0f);
}

void HudScreen::AddSandboxToggleButton() {
    const bool created = !sandboxPanel;
    if (created) {
        sandboxPanel = std::make_unique<Panel>(GetTheme(), 0.0f, false, buttonContext.get());
    }
    if (editModeToggle) {
        editModeToggle->SetAlpha(255);
        editModeToggle->SetIsLocked(false);
    } else {
        const float r = SandboxSwitchRadius();
        // The switch is twice as wide as it is high. Its handler may capture this HUD because the
        // switch belongs to the sandbox panel, which the HUD owns. The tips hear of the toggle
        // before the game's edit mode changes.
        editModeToggle = sandboxPanel->AddSliderCheckbox(
            currentGame.IsEditModeActive(), 2.0f * r, r,
            [this](Checkbox* box) {
                if (IGameTips* tips = currentGame.Tips()) {
                    tips->HandleSandboxEditButtonToggled();
                }
                currentGame.SetIsEditModeActive(box->IsChecked());
            },
            true);
    }
    editModeToggle->SetTouchPriorityOverride(UI::Constants::LOW_TOUCH_PRIORITY);
    // Set on both paths, because RemoveSandboxToggleButton takes the key away when the game leaves
    // the sandbox.
    editModeToggle->SetShortcutKey(KeyCode::Tab);
    if (created) {
        const float delta = HudLayout::AspectDelta();
        // This is done for a new panel only. On a later return to the sandbox the delta would be
        // multiplied in again: with a delta of 1.2, a scale of 1.2 would become 1.44.
        sandboxPanel->SetScale(sandboxPanel->scale() * delta);
        sandboxPanel->Build(0.5f, 0.5f);
        GetFrame().AddChild(sandboxPanel.get());
        // The panel starts at its hidden height and transparent, so that the first
        // ShowEditModeButton has a way to slide.
        sandboxPanel->SetPosition({SandboxEditButtonPosition().x, SandboxPanelHiddenY()});
        sandboxPanel->SetAlpha(0);
    }
}

void HudScreen::RemoveSandboxToggleButton() {
    if (editModeToggle) {
        // It keeps its place, unseen and untouchable.
        editModeToggle->SetAlpha(0);
        editModeToggle->SetIsLocked(true);
        editModeToggle->SetShortcutKey(KeyCode::None);
    }
}

// The panel must exist; both callers check this first.
void HudScreen::SlideSandboxPanel(float y, bool hideAfter) {
    Panel* panel = sandboxPanel.get();
    // Two slides would fight over the panel's y, and a hide still running would end by making a
    // panel that has just been shown transparent.
    TweenManager::Instance().StopTweensOf(panel);
    TweenConfig config;
    config.SetTarget(panel->Watch(), panel)
        .FloatProp([panel] { return panel->GetPosition().y; },
                   [panel](float value) {
                       panel->SetPosition({panel->GetPosition().x, value});
                   },
                   y)
        .SetEaseType(EaseType::ElasticOut);
    if (hideAfter) {
        config.OnComplete([panel] { panel->SetAlpha(0); });
    }
    TweenManager::Instance().To(SandboxSlideDuration, std::move(config));
}

void HudScreen::ShowEditModeButton() {
    // Show calls this in every mode. Outside the sandbox the switch is either missing or locked,
    // and this test then keeps the panel away.
    if (!sandboxPanel || !editModeToggle || editModeToggle->IsLocked()) {
        return;
    }
    sandboxPanel->SetAlpha(255);
    SlideSandboxPanel(SandboxEditButtonPosition().y, false);
}

void HudScreen::HideEditModeButton() {
    if (sandboxPanel) {
        SlideSandboxPanel(SandboxPanelHiddenY(), true);
    }
}

void HudScreen::SetEditModeButton(bool isChecked) {
    if (editModeToggle) {
        editModeToggle->SetIsChecked(isChecked);
    }
}

void HudScreen::HandleEditModeChanged(bool isActive) {
    // The upgrade toolbar steps aside while the city is built by hand.
    if (isActive) {
        assetPanel->Hide();
    } else {
        assetPanel->Show(false);
        // The edit mode's tips end with it.
        if (auto* tips = dynamic_cast<TipSystem*>(currentGame.Tips())) {
            // The cast gives null both when the game has no tips and when they are of another
            // type, so one test covers both.
            tips->HandleSandboxEditModeLeft();
        }
    }
}
