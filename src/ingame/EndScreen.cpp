/*
 * Shows the end-of-game content over a locked, paused game and ties its scrolling to the city
 * behind it. HandleTransitionIn stops the game and moves the HUD and tips out of the way;
 * HandleTransitionedIn then records where the city layer rests and unlocks scrolling. Each scroll
 * step goes through UpdatePosition, which shifts the content, the city layer and the blur mask
 * together, while Update keeps the screen placed against the layer. OnRestart hands everything
 * back to a new game, and OnExit leaves for the menu.
 */
#include "ingame/EndScreen.h"

#include "base/BuildFlags.h"
#include "cityview/AppServices.h"
#include "cityview/CityLayer.h"
#include "engine/Engine.h"
#include "ingame/ClockWidget.h"
#include "ingame/HudScreen.h"
#include "ingame/InGameEffects.h"
#include "ingame/InGameLayout.h"
#include "math/Vector2Extensions.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "simulation/Station.h"
#include "simulation/common/IGameTips.h"
#include "ui/Panel.h"
#include "ui/ScrollPanel.h"

EndScreen::EndScreen(Game& owner) : InGameScreen(owner, false) {
    GetFrame().SetIsLocked(true);
    contentPanel = std::make_unique<Panel>(theme, -1.0f, false, nullptr);
    contentPanel->AddElement(contentContainer, Vector2());
    contentPanel->Build(0.5f, 0.5f);
    GetFrame().AddPanel(*contentPanel, Vector2());
    // Only the mobile build gets a scroll panel, so the other methods test the pointer before
    // using it.
    if (BuildFlags::IsMobile) {
        scrollHolder = std::make_unique<Panel>(theme, -1.0f, false, nullptr);
        scrollPanel = scrollHolder->AddScrollPanel(Vector2(), Vector2(0.0f, ScrollPanelHeight()));
        scrollHolder->Build(0.5f, 0.5f);
        contentContainer.AddChild(scrollHolder.get());
        scrollPanel->SignalPosition.Connect([this](Vector2 position, float percentage, bool overThreshold) {
            UpdatePosition(position, percentage, overThreshold);
        });
    }
}

EndScreen::~EndScreen() {
    if (scrollHolder) {
        scrollHolder->Release();
    }
    contentPanel->Release();
}

void EndScreen::Release() {
    if (scrollHolder) {
        scrollHolder->Release();
    }
    contentPanel->Release();
    InGameScreen::Release();
}

// The screen height in content units, less the buffer: a half height of 400, an aspect scale of 2
// and a buffer of 50 give 400 * 2 / 2 - 50 = 350.
float EndScreen::ScrollPanelHeight() const {
    // The safe area is the whole screen on this platform.
    return InGameLayout::HalfScreen().y * 2.0f / InGameLayout::AspectScale() - scrollBuffer;
}

void EndScreen::SetScrollBuffer(float value) {
    if (value == scrollBuffer) {
        return;
    }
    // Stored before the new layout, because ScrollPanelHeight reads it.
    scrollBuffer = value;
    if (scrollPanel) {
        scrollPanel->SetLocalCoordinates(Vector2(), Vector2(0.0f, ScrollPanelHeight()));
    }
}

// The button handlers call this first, so that the touch that pressed a button does not also
// scroll the panel in that frame.
void EndScreen::IgnoreScrollInputThisFrame() {
    if (scrollPanel) {
        scrollPanel->SetIgnoreInputOnFrame(Engine::Get().Time().FrameCount());
    }
}

void EndScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    // No previous screen means a fresh opening, which starts unscrolled and records the city's
    // position anew. Coming back from another screen keeps both.
    if (!previousScreen && scrollPanel) {
        initialised = false;
        scrollPanel->Reset();
        positionScrollOffset = Vector2();
        contentContainer.SetPosition(Vector2());
    }
    InGameScreen::HandleTransitionIn(previousScreen);
    Game& g = SubjectGame();
    g.SetIsLocked(true);
    g.SetIsPaused(true);
    if (IGameTips* tips = g.Tips()) {
        tips->HideTips();
        tips->SetIsTransformLocked(true);
    }
    // The HUD leaves the screen, in the overlay where the city's moves do not carry it. The upgrade panel's lines
    // are not part of this build.
    if (HudScreen* hud = HudScreen::Of(g)) {
        hud->SetIsTransformLocked(true);
        hud->SetIsAttachedToGame(false);
        hud->Hide(true);
        hud->Clock().SetAreVCRControlsVisible(false);
    }
    if (scrollPanel) {
        // Stays locked until HandleTransitionedIn, since scrolling moves the city from
        // cityLayerPosition, which is recorded only there.
        scrollPanel->SetIsLocked(true);
    }
}

void EndScreen::HandleTransitionedIn() {
    InGameScreen::HandleTransitionedIn();
    if (!initialised) {
        if (scrollPanel) {
            const float h = InGameLayout::HalfScreen().y / InGameLayout::AspectScale();
            scrollPanel->SetTouchCoordinates(Vector2(0.0f, h), Vector2(0.0f, -h));
            scrollPanel->SetNumSnapPoints(2);
        }
        // Taken once per opening, before any scrolling: recorded again on a scrolled city, it
        // would make UpdatePosition add the shift twice.
        cityLayerPosition = SubjectGame().GetCity().GetCityLayer().GetPosition();
        initialised = true;
    }
    if (scrollPanel) {
        scrollPanel->SetIsLocked(false);
    }
}

void EndScreen::HandleTransitionOut(UI::Screen* nextScreen) {
    InGameScreen::HandleTransitionOut(nextScreen);
    if (scrollPanel) {
        scrollPanel->SetIsLocked(true);
    }
}

void EndScreen::Update(const TimeInterval& time) {
    InGameScreen::Update(time);
    if (IsVisible() && GetFrame().container() && !isTransformLocked) {
        UpdateTransform();
    }
    if (scrollPanel && !GetFrame().IsLocked()) {
        scrollPanel->Update(time);
    }
}

void EndScreen::UpdateTransform() {
    // With a focus the screen follows that point and its scale is left alone.
    if (focus) {
        SetPosition(focus->Position() + focusOffset + positionScrollOffset);
        return;
    }
    const CityLayer& layer = SubjectGame().GetCity().GetCityLayer();
    const float s = layer.scale();
    if (s == 0.0f) {
        return;
    }
    // Undoes the layer's own offset and scale. With the layer at x 100 and scale 2, and no scroll
    // offset, the screen goes to -50 at scale 0.5, and -50 * 2 + 100 is 0 again.
    SetPosition(positionScrollOffset - layer.GetPosition() / s);
    SetScale(1.0f / s);
}

void EndScreen::UpdatePosition(Vector2 position, float percentage, bool) {
    contentContainer.SetPosition(position);
    CityLayer& layer = SubjectGame().GetCity().GetCityLayer();
    // Worked out from the recorded position rather than the current one, so repeated calls do not
    // add up.
    layer.SetPosition(cityLayerPosition.x, cityLayerPosition.y + CityScrollAmount * percentage);
    const float s = layer.scale();
    if (s != 0.0f) {
        // The opposite shift in the layer's units, turned by its rotation. Unrotated, with
        // CityScrollAmount 100, scale 2 and percentage 0.5, the city moves by 50 and this is -25,
        // which the scale makes -50.
        positionScrollOffset =
            Vector2Extensions::GetRotatedVector(Vector2(0.0f, -CityScrollAmount / s), layer.rotation()) * percentage;
    }
    // The mask fades over the first half of the scroll: 0.25 leaves 0.5, and from 0.5 on it is 0.
    InGameEffects::SetBlurMaskStrength(1.0f - std::min(2.0f * percentage, 1.0f));
}

void EndScreen::OnCamera(UI::Button* button, const FTouch* touch) {
    IgnoreScrollInputThisFrame();
    InGameScreen::OnCamera(button, touch);
}

void EndScreen::OnMovie(UI::Button* button, const FTouch* touch) {
    IgnoreScrollInputThisFrame();
    InGameScreen::OnMovie(button, touch);
}

void EndScreen::OnStatistics(UI::Button* button, const FTouch* touch) {
    IgnoreScrollInputThisFrame();
    InGameScreen::OnStatistics(button, touch);
}

void EndScreen::OnRestart(UI::Button*, const FTouch*) {
    IgnoreScrollInputThisFrame();
    // Snap points are set in HandleTransitionedIn; with none there is no stop to return to.
    if (scrollPanel && scrollPanel->GetNumSnapPoints() > 0) {
        scrollPanel->ScrollToSnapPoint(0, 0.0f, false);
    }
    initialised = false;
    InGameEffects::ConfigureVignette(1.0f, 0.0f, 0.0f);
    InGameEffects::ConfigureBlur(0.0f, PostFx::MaskState::RETAIN, 1.0f, 0.0f, 0.0f);
    Game& g = SubjectGame();
    g.GetCity().GetCityLayer().SetRotation(0.0f);
    // The game restarts while still locked and paused. Both are lifted only after the screen has
    // closed and the HUD and tips have their transforms back, and the HUD is shown after that.
    g.Restart();
    g.SetScreen(GameScreen::None);
    GetFrame().Reset(false);
    HudScreen* hud = HandBackTransforms();
    g.SetIsLocked(false);
    g.SetIsPaused(false);
    if (hud) {
        hud->Show(true);
    }
    g.GetCity().GetCityLayer().SetRotationOrigin(0.0f, 0.0f);
}

// Unlocks the transforms that HandleTransitionIn locked and returns the HUD, or null when the game
// has none, so that the caller decides when to show it.
HudScreen* EndScreen::HandBackTransforms() {
    Game& g = SubjectGame();
    if (IGameTips* tips = g.Tips()) {
        tips->SetIsTransformLocked(false);
    }
    HudScreen* hud = HudScreen::Of(g);
    if (hud) {
        hud->SetIsTransformLocked(false);
        hud->SetIsAttachedToGame(false);
    }
    return hud;
}

void EndScreen::OnExit(UI::Button*, const FTouch*) {
    Game& g = SubjectGame();
    g.SetIsOver(true);
    // Locking the frame also stops the scroll panel, which Update advances only while the frame is
    // unlocked. The game itself stays locked and paused on this path.
    GetFrame().SetIsLocked(true);
    if (IAppServices* app = AppServices::Installed()) {
        app->StartMenu(&g);
    }
}
