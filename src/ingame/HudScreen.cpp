#include "ingame/HudScreen.h"

#include "base/BuildFlags.h"
#include "cityview/CityLayer.h"
#include "content/CityDefinition.h"
#include "content/GameScreen.h"
#include "engine/TweenManager.h"
#include "framework/FContainer.h"
#include "framework/text/FontDatabase.h"
#include "ingame/HudLayout.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "ui/ButtonContext.h"
#include "ui/Panel.h"
#include "ui/UISizes.h"

#include <cmath>

namespace {

constexpr float SlideInDuration = 0.65f;
constexpr float SlideOutDuration = 0.45f;

} // namespace

HudScreen::HudScreen(Game& shownGame)
    : UI::Screen(shownGame.GetCity().Definition().GetTheme()), currentGame(shownGame),
      buttonContext(std::make_unique<ButtonContext>()), tipPanel(std::make_unique<FContainer>()) {
    AddToGame(shownGame);
    SetIsVisible(true);
    GetFrame().AddChild(tipPanel.get());
    if (BuildFlags::IsMobile) {
        deviceScale = MobileDeviceScale * HudLayout::AspectDelta();
        scoreScale = deviceScale * MobileScoreScale;
        isCondensed = true;
    }
    HandleGameModeChanged();

    const float delta = HudLayout::AspectDelta();
    const float iconSize = UI::FallbackLineHeight(FontDatabase::Helvetica45Bold) * delta;
    ConfigureBackButton(CardinalDirection::WEST, KeyCode::Escape, 0, iconSize, KeyCode::None);
    if (Panel* back = BackPanel()) {
        back->SetScale(1.0f);
        backPanelPosition = back->GetPosition();
    }
    isConstructed = true;
    UpdateChallengeModeButtonState(false);
    // The HUD's frame takes input at once: no entrance unlocks it.
    GetFrame().SetIsLocked(false);
    GlobalFrame().SetIsLocked(false);
}

HudScreen::~HudScreen() {
    TweenManager::Instance().StopTweensOf(this);
}

Vector2 HudScreen::CondensedBackPosition() const {
    const float side = HudLayout::SideOffset();
    return {side - HudLayout::HalfWidth() + HudLayout::WestSafeOffset(), HudLayout::HalfHeight() - side};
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
    if (!isLocked) {
        buttonContext->Update();
    }
    if (!isTransformLocked) {
        UpdateTransform();
    }
}

void HudScreen::Restart() {
    GetFrame().SetIsVisible(true);
    GetFrame().SetAlpha(255);
    if (Panel* back = BackPanel()) {
        TweenManager::Instance().StopTweensOf(back);
        back->SetPosition(backPanelPosition);
    }
    buttonContext->Reset(false);
}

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
    if (!tween) {
        SetIsVisible(true);
        return;
    }
    ShowBackPanel(EaseType::SineOut);
    buttonContext->Reset(true);
}

void HudScreen::Hide(bool tween) {
    if (!tween) {
        SetIsVisible(false);
        return;
    }
    if (Panel* back = BackPanel()) {
        TweenManager::Instance().StopTweensOf(back);
        TweenConfig config;
        config.SetTarget(back->Watch(), back)
            .FloatProp([back] { return back->GetPosition().y; },
                       [back](float y) {
                           back->SetPosition({back->GetPosition().x, y});
                       },
                       HudLayout::HalfHeight() * 2.0f)
            .SetEaseType(EaseType::SineIn);
        TweenManager::Instance().To(SlideOutDuration, std::move(config));
    }
}

void HudScreen::SlideOnBackPanel() {
    Panel* back = BackPanel();
    if (!back) {
        return;
    }
    back->SetPosition({back->GetPosition().x, HudLayout::HalfHeight() * 2.0f});
    ShowBackPanel(EaseType::BackOut);
}

void HudScreen::ShowClock(bool) {}

void HudScreen::SetClockForcedHidden(bool) {}

void HudScreen::SetScore(int) {}

void HudScreen::SetZenScore(float, int, int) {}

void HudScreen::RemoveScoreWidgets() {}

void HudScreen::SetIsAttachedToGame(bool value) {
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

void HudScreen::UpdateTransform() {
    if (!isAttachedToGame) {
        SetPosition(Vector2());
        SetScale(1.0f);
        return;
    }
    const CityLayer& layer = currentGame.GetCity().GetCityLayer();
    const float s = layer.scale();
    if (s == 0.0f || !std::isfinite(s)) {
        return;
    }
    const Vector2 p = layer.GetPosition();
    SetPosition({-p.x / s, -p.y / s});
    SetScale(1.0f / s);
}

bool HudScreen::HandleTouchBegan(const FTouch&) {
    return false;
}

void HudScreen::HandleTouchMoved(const FTouch&) {}

void HudScreen::HandleTouchEnded(const FTouch&) {}

void HudScreen::HandleTouchCanceled(const FTouch&) {}

void HudScreen::TogglePause() {}

void HudScreen::IncreaseSpeed() {}

void HudScreen::DecreaseSpeed() {}

void HudScreen::HandleVCRChange(VCRButtonType) {}

void HudScreen::UpdateChallengeModeButtonState(bool) {}

void HudScreen::OnBack(UI::Button*, const FTouch*) {
    if (!currentGame.IsScreenChangeScheduled()) {
        currentGame.SetScreen(GameScreen::Pause);
    }
}

void HudScreen::HandleCityChanged() {
    AddToCity(currentGame.GetCity());
    UpdateTransform();
}

void HudScreen::HandleGameModeChanged() {}

void HudScreen::HandleThemeChanged() {
    HandleThemeChanged(currentGame.GetCity().Definition().GetTheme());
}

void HudScreen::HandleThemeChanged(const Theme* newTheme) {
    theme = newTheme;
    UI::Screen::HandleThemeChanged(newTheme);
}

void HudScreen::HandleLocaleChanged(const Locale* newLocale) {
    UI::Screen::HandleLocaleChanged(newLocale);
}

void HudScreen::SetBackButtonVisible(bool visible) {
    const bool wasVisible = IsBackVisible();
    SetIsBackVisible(visible);
    if (visible && !wasVisible) {
        SlideOnBackPanel();
    }
}

void HudScreen::SetClockVisible(bool) {}

void HudScreen::SetClockSpeedButtonsVisible(bool) {}

void HudScreen::SetScorePositionX(float) {}

void HudScreen::SetScoreVisible(bool) {}

std::unique_ptr<IGameHud> HudScreenFactory::CreateHud(Game& game) {
    return std::make_unique<HudScreen>(game);
}
