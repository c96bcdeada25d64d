/*
 * Fades a screen in over the city and out again, and remembers which screen to go back to.
 * HandleTransitionIn records the opener and runs the alpha up, unlocking the frame at the end;
 * OnBack locks it and asks the game for the recorded screen; HandleTransitionOut runs the alpha
 * down and then hides the screen. Both fades share one tween handle, so each stops the other
 * before it starts.
 */
#include "ingame/PostGameScreen.h"

#include "content/CityDefinition.h"
#include "engine/TweenManager.h"
#include "ingame/InGameEffects.h"
#include "ingame/InGameLayout.h"
#include "ingame/InGameScreenFactory.h"
#include "ingame/InGameSounds.h"
#include "simulation/City.h"
#include "simulation/Game.h"

PostGameScreen::PostGameScreen(Game& owner) : UI::Screen(owner.GetCity().Definition().GetTheme()), subject(owner) {
    AddToGame(owner);
    ConfigureBackButton(CardinalDirection::WEST, KeyCode::Escape, 1, -1.0f, KeyCode::None);
}

PostGameScreen::~PostGameScreen() {
    // The fade's callbacks hold pointers to this screen and its frame, so it must not outlive
    // them.
    alphaTween.Stop();
}

void PostGameScreen::PositionScreen() {
    Vector2 position;
    float scale = 1.0f;
    subject.GetDefaultOffsetPosition(position, scale);
    SetPosition(position);
    // The reciprocal cancels the view's zoom: at a view scale of 0.5 the screen is scaled by 2 and
    // keeps its apparent size. A zero scale leaves the present one alone.
    if (scale != 0.0f) {
        SetScale(1.0f / scale);
    }
}

void PostGameScreen::HandleGameCityChanged() {
    AddToGame(subject);
}

void PostGameScreen::HandleTransitionIn(UI::Screen* previous) {
    UI::Screen::HandleTransitionIn(previous);
    const bool fromPause = previous && previous == InGameScreenFactory::ScreenIn(subject, GameScreen::Pause);
    // Any opener other than this game's pause screen, including none, counts as game over.
    previousScreen = fromPause ? GameScreen::Pause : GameScreen::GameOver;
    const bool skip = InGameLayout::IsSkippingTransitions();
    InGameEffects::ConfigureBlur(1.0f, PostFx::MaskState::DISABLE, 3.0f, skip ? 0.0f : 2.0f, 0.0f);
    const bool zen = subject.Mode() == GameMode::ZEN;
    float duration = TWEEN_DURATION;
    float delay = TWEEN_DELAY;
    // The fade is complete after 0.5 + 0.5 = 1 s here, against 1 + 1 = 2 s after an ordinary game
    // over.
    if (zen || fromPause) {
        duration = 0.5f;
        delay = 0.5f;
    }
    if (zen && !fromPause) {
        SetIsVisible(true);
        PositionScreen();
    }
    alphaTween.Stop();
    UI::Frame& shown = GetFrame();
    // No tween runs in this case, so its end state, opaque and unlocked, is set directly.
    if (skip) {
        shown.SetAlpha(255);
        shown.SetIsLocked(false);
        return;
    }
    shown.SetAlpha(0);
    UI::Frame* target = &shown;
    alphaTween = TweenManager::Instance().To(
        duration, TweenConfig()
                      .SetTarget(shown.Watch(), target)
                      .FloatProp([target](float v) { target->SetAlpha(static_cast<int>(v)); }, 0.0f, 255.0f)
                      .SetDelay(delay)
                      .OnComplete([target] { target->SetIsLocked(false); }));
    if (delay + duration > 0.0f) {
        InGameSounds::Schedule(UIEventType::Transition, delay + duration, GameScreen::None);
    }
}

void PostGameScreen::HandleTransitionOut(UI::Screen* next) {
    UI::Screen::HandleTransitionOut(next);
    float d = TweenOutDuration();
    if (subject.Mode() == GameMode::ZEN) {
        d *= 0.5f;
    }
    alphaTween.Stop();
    UI::Frame& shown = GetFrame();
    if (InGameLayout::IsSkippingTransitions()) {
        shown.SetAlpha(0);
        SetIsVisible(false);
        return;
    }
    UI::Frame* target = &shown;
    alphaTween = TweenManager::Instance().To(
        d, TweenConfig()
               .SetTarget(shown.Watch(), target)
               .FloatProp([target](float v) { target->SetAlpha(static_cast<int>(v)); }, 255.0f, 0.0f)
               .OnComplete([this] { SetIsVisible(false); }));
    if (d > 0.0f) {
        InGameSounds::Schedule(UIEventType::Transition, d, GameScreen::None);
    }
}

void PostGameScreen::OnBack(UI::Button*, const FTouch*) {
    // Keeps further presses out while the screens change; the next HandleTransitionIn unlocks the
    // frame.
    GetFrame().SetIsLocked(true);
    subject.SetScreen(previousScreen);
}
