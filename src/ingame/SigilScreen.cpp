/*
 * Pauses the game behind a blur, shows a fading emblem and gives the city back on continue. The
 * constructor builds the button panel and keeps the frame hidden until HandleTransitionIn, which
 * locks the game and puts a fresh emblem on the overlay stage. HandleTransitionOut undoes this and
 * moves the emblem from viewer to leaving, where it fades on while the game already runs. An
 * emblem is thus in one of two slots, and leaving holds at most one.
 */
#include "ingame/SigilScreen.h"

#include "content/CityDefinition.h"
#include "content/UIConstants.h"
#include "engine/TweenManager.h"
#include "framework/FStage.h"
#include "framework/PostFx.h"
#include "framework/Scene.h"
#include "ingame/InGameEffects.h"
#include "ingame/InGameLayout.h"
#include "ingame/InGameSounds.h"
#include "ingame/SigilEmblem.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "ui/Icon.h"
#include "ui/LabelButton.h"
#include "ui/Panel.h"

namespace {

// Tweens the emblem's alpha from `from` to `to`; `done` runs when it ends.
void FadeEmblem(SigilEmblem& emblem, float from, float to, float duration, float delay,
                std::function<void()> done = {}) {
    // The tween is filed under this address, the one StopTweensOf is given later.
    SigilEmblem* e = &emblem;
    TweenConfig config;
    config.SetTarget(emblem.Watch(), e)
        .FloatProp([e](float v) { e->SetAlpha(static_cast<int>(v)); }, from, to)
        .SetDelay(delay);
    if (done) {
        config.OnComplete(std::move(done));
    }
    TweenManager::Instance().To(duration, std::move(config));
}

} // namespace

SigilScreen::SigilScreen(Game& subject)
    : UI::Screen(subject.GetCity().Definition().GetTheme()), owner(subject),
      panel(std::make_unique<Panel>(theme, 0.0f, false, nullptr)) {
    AddToUI();
    continueButton = panel->AddButton(
        StringKey(StringId::CONTINUE), ButtonFlags::DEFAULT,
        std::make_unique<Icon>(theme, CardinalDirection::EAST, UI::Constants::BLACK, -1.0f, 1),
        [this](UI::Button* b, const FTouch* touch) { OnContinue(b, touch); }, 1.0f, KeyCode::Return, 1);
    panel->Build(0.5f, 0.5f);
    const Vector2 half = InGameLayout::HalfScreen();
    const Rect& d = panel->Dimensions();
    // The panel stands MARGIN in from two screen edges. With a half screen of 500 by 300, a panel
    // of 200 by 60 and a margin of 20, it goes to (380, -250).
    GetFrame().AddPanel(*panel, {half.x - 0.5f * d.width - MARGIN, -(half.y - 0.5f * d.height - MARGIN)});
    GetFrame().SetIsVisible(false);
}

SigilScreen::~SigilScreen() {
    if (viewer) {
        viewer->RemoveFromContainer();
    }
    // The fade's end callback captures this screen, so the tween must stop before the screen is
    // gone.
    DropLeavingEmblem();
    panel->Release();
    panel->RemoveFromContainer();
}

void SigilScreen::Release() {
    UI::Screen::Release();
    panel->Release();
}

void SigilScreen::DropLeavingEmblem() {
    if (leaving) {
        // The tween writes through a raw pointer, so it stops before the emblem is freed.
        TweenManager::Instance().StopTweensOf(leaving.get());
        leaving->RemoveFromContainer();
        leaving.reset();
    }
}

void SigilScreen::HandleTransitionIn(UI::Screen* previousScreen) {
    UI::Screen::HandleTransitionIn(previousScreen);
    InGameSounds::Schedule(UIEventType::ScreenTransitionIn, 0.0f, GameScreen::Sigil);
    GetFrame().SetIsVisible(true);
    GetFrame().SetIsLocked(false);
    owner.SetIsPaused(true);
    owner.SetIsLocked(true);
    InGameEffects::ConfigureBlur(1.0f, PostFx::MaskState::DISABLE, 1.0f, FADE_DURATION, 0.0f);
    DropLeavingEmblem();
    if (viewer) {
        viewer->RemoveFromContainer();
    }
    viewer = std::make_unique<SigilEmblem>();
    // The fade waits FADE_DURATION before it starts; at full alpha the emblem would stand over the
    // city during that wait.
    viewer->SetAlpha(0);
    if (Scene* scene = Scene::Current()) {
        scene->OverlayStage().AddChild(viewer.get());
    }
    FadeEmblem(*viewer, 0.0f, 255.0f, FADE_DURATION, FADE_DURATION);
}

void SigilScreen::HandleTransitionOut(UI::Screen* nextScreen) {
    UI::Screen::HandleTransitionOut(nextScreen);
    InGameSounds::Schedule(UIEventType::ScreenTransitionOut, 0.0f, GameScreen::Sigil);
    GetFrame().SetIsVisible(false);
    GetFrame().SetIsLocked(true);
    owner.SetIsPaused(false);
    owner.SetIsLocked(false);
    InGameEffects::ConfigureBlur(0.0f, PostFx::MaskState::RETAIN, 1.0f, BLUR_OUT_DURATION, 0.0f);
    if (viewer) {
        DropLeavingEmblem();
        leaving = std::move(viewer);
        // A fade in may still be running and would fight the fade out over the alpha. The new fade
        // starts from the alpha reached so far, so leaving early causes no jump.
        TweenManager::Instance().StopTweensOf(leaving.get());
        SigilEmblem* fading = leaving.get();
        FadeEmblem(*fading, static_cast<float>(fading->alpha()), 0.0f, FADE_OUT_DURATION, 0.0f, [this, fading] {
            // Acts only if the emblem that faded is still the one in the slot.
            if (leaving.get() == fading) {
                leaving->RemoveFromContainer();
                leaving.reset();
            }
        });
    }
    SetIsVisible(false);
}

void SigilScreen::OnContinue(UI::Button*, const FTouch*) {
    owner.SetScreen(GameScreen::None);
}
