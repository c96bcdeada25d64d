/*
 * Takes a running game into and out of an overlay. HandleTransitionIn saves the pause state and
 * the upgrade panel's state, pauses and locks the game, locks the HUD and blurs the city;
 * HandleTransitionOut undoes this from the saved values. The two calls must come in pairs, since
 * the way out trusts what the way in stored.
 */
#include "ingame/BlurredInGameScreen.h"

#include "content/CityDefinition.h"
#include "ingame/AssetPanel.h"
#include "ingame/HudScreen.h"
#include "ingame/InGameEffects.h"
#include "ingame/InGameSounds.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/common/CityAudioEnvironment.h"
#include "simulation/common/IGameTips.h"

BlurredInGameScreen::BlurredInGameScreen(Game& owner)
    : UI::Screen(owner.GetCity().Definition().GetTheme()), subjectGame(owner) {
    AddToUI();
}

void BlurredInGameScreen::HandleTransitionIn(UI::Screen* previous) {
    UI::Screen::HandleTransitionIn(previous);
    InGameSounds::Schedule(UIEventType::ScreenTransitionIn, 0.0f, GameScreen::NewAsset);
    // Read before the pause below, or the screen would remember its own pause as the earlier
    // state.
    wasPaused = subjectGame.IsPaused();
    subjectGame.SetIsPaused(true);
    subjectGame.SetIsLocked(true);
    IGameHud* hud = subjectGame.Hud();
    if (hud) {
        hud->SetIsLocked(true);
    }
    if (IGameTips* tips = subjectGame.Tips()) {
        tips->HideTouchTip();
    }
    GetFrame().SetIsLocked(false);
    // The flag has two meanings: with the panel kept visible it says whether the panel was already
    // forced up, otherwise whether it was up at all. AssetPanelShouldBeVisible must therefore give
    // the same answer on the way in and out. Without a HudScreen it stays false.
    wasAssetPanelForcedUpOrUp = false;
    if (auto* hudScreen = dynamic_cast<HudScreen*>(hud)) {
        AssetPanel& panel = hudScreen->GetAssetPanel();
        if (AssetPanelShouldBeVisible()) {
            wasAssetPanelForcedUpOrUp = panel.IsForcedUp();
            panel.SetIsForcedUp(true);
            panel.DeselectAllLines();
            panel.ResetButtonContext();
        } else {
            wasAssetPanelForcedUpOrUp = panel.IsUp();
            panel.Hide();
        }
    }
    InGameEffects::ConfigureBlur(1.0f, PostFx::MaskState::DISABLE, 1.0f, TWEEN_DURATION, 0.0f);
}

void BlurredInGameScreen::HandleTransitionOut(UI::Screen* next) {
    UI::Screen::HandleTransitionOut(next);
    if (ICityAudioEnvironment* audio = subjectGame.GetCity().AudioEnvironment()) {
        audio->SetWeekIndex(audio->WeekIndex() + 1);
    }
    InGameSounds::Schedule(UIEventType::ScreenTransitionOut, 0.0f, GameScreen::NewAsset);
    SetIsVisible(false);
    InGameEffects::ConfigureBlur(0.0f, PostFx::MaskState::RETAIN, 1.0f, TWEEN_DURATION, 0.0f);
    IGameHud* hud = subjectGame.Hud();
    if (auto* hudScreen = dynamic_cast<HudScreen*>(hud)) {
        AssetPanel& panel = hudScreen->GetAssetPanel();
        if (!AssetPanelShouldBeVisible()) {
            panel.Show(false);
            if (wasAssetPanelForcedUpOrUp) {
                panel.SetIsForcedUp(true);
            }
        } else if (!wasAssetPanelForcedUpOrUp) {
            panel.SetIsForcedUp(false);
        }
    }
    if (hud) {
        hud->SetIsLocked(false);
    }
    subjectGame.SetIsLocked(false);
    // Written after the unlock, just as the way in pauses before it locks.
    subjectGame.SetIsPaused(ResumesGameAfter() ? false : wasPaused);
}
