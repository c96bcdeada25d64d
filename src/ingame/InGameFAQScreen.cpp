/*
 * Shows and hides the help over a running game with three separate tweens: the frame's alpha, the
 * alpha of two of the game city's layers, and the camera's clear colour. Transition in gets the
 * panel, turns on touches for the help city and fades the game city out; transition out runs the
 * same steps the other way. Each tween handle is stopped before its value is set or tweened anew,
 * so a transition that cuts another short doesn't leave two tweens writing one value. When
 * transitions are skipped the end values are set at once.
 */
#include "ingame/InGameFAQScreen.h"

#include "base/Constants.h"
#include "cityview/CityLayer.h"
#include "content/CityDefinition.h"
#include "content/Theme.h"
#include "engine/TweenConfig.h"
#include "engine/TweenManager.h"
#include "framework/Corvane.h"
#include "framework/FStage.h"
#include "framework/Scene.h"
#include "ingame/FAQInfoPanel.h"
#include "ingame/FAQTip.h"
#include "ingame/InGameLayout.h"
#include "ingame/InGameScreenFactory.h"
#include "ingame/InGameSounds.h"
#include "platform/Platform.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/Game.h"
#include "ui/Panel.h"

InGameFAQScreen::InGameFAQScreen(Game& owner) : UI::Screen(owner.GetCity().Definition().GetTheme()), game(owner) {
    AddToGame(game);
    PositionScreen();
    ConfigureBackButton(CardinalDirection::WEST, KeyCode::Escape, 1, 0.0f, KeyCode::None);
}

// A virtual call from a destructor runs this class's own version. The released flag makes it
// return at once when the screen was released before.
InGameFAQScreen::~InGameFAQScreen() {
    Release();
}

void InGameFAQScreen::Release() {
    if (released) {
        return;
    }
    released = true;
    // The tweens write to the frame, the city's layers and the camera, so they stop before the
    // panel and the base class let go of their parts.
    alphaTween.Stop();
    cityTween.Stop();
    backgroundTween.Stop();
    help.Release(GetFrame(), IsVisible());
    UI::Screen::Release();
}

void InGameFAQScreen::PositionScreen() {
    SetPosition(FAQ_MAP_POSITION);
    SetScale(FAQ_SCALE);
}

// Puts the screen back at its fixed place and scale at each pause, whatever has moved it since.
void InGameFAQScreen::HandlePause() {
    PositionScreen();
}

void InGameFAQScreen::HandleOrientationChanged() {
    UI::Screen::HandleOrientationChanged();
    help.HandleScreenResized();
}

// The frames live in a city's layer, so they are attached anew once the game has another city.
void InGameFAQScreen::HandleGameCityChanged() {
    AddToCity(game.GetCity());
}

// Works from the screen's centre: lengths in points are divided by the aspect scale to give
// interface units, then the panel's size and margin are applied. With a half screen of 960 by 540,
// a scale of 2, no safe area and a back panel of 100 by 40, x is -480 + 100 + MARGIN + 3 and y is
// 270 - 20 - (MARGIN - 2). Without a back panel its width and height count as 0.
Vector2 InGameFAQScreen::BackPosition() const {
    const Vector2 safe =
        Platform::HasInstance() ? Platform::Instance().GetSafeAreaOffset(CardinalDirection::WEST) : Vector2();
    const Vector2 half = InGameLayout::HalfScreen();
    const float s = InGameLayout::AspectScale();
    const Panel* back = BackPanel();
    const float width = back ? back->Width() : 0.0f;
    const float height = back ? back->Dimensions().height : 0.0f;
    if (s == 0.0f) {
        return Vector2();
    }
    return Vector2((safe.x - half.x) / s + width + UI::Screen::MARGIN + 3.0f,
                   half.y / s - height / 2.0f - (UI::Screen::MARGIN - 2.0f));
}

void InGameFAQScreen::FadeCityLayers(int alpha, float duration) {
    cityTween.Stop();
    CityLayer& cityLayer = game.GetCity().GetCityLayer();
    FContainer* obstacles = &cityLayer.ObstacleLayer();
    FContainer* background = &cityLayer.BackgroundLayer();
    if (duration <= 0.0f) {
        obstacles->SetAlpha(alpha);
        background->SetAlpha(alpha);
        return;
    }
    // Starting from the present alpha lets a fade reversed halfway, at 128 say, go on from 128
    // instead of jumping to an end. The obstacle layer's value serves for both layers, since this
    // method sets them together.
    const float from = static_cast<float>(obstacles->alpha());
    cityTween = TweenManager::Instance().To(duration, TweenConfig()
                                                          .SetTarget(life.Watch(), this)
                                                          .FloatProp(
                                                              [obstacles, background](float v) {
                                                                  obstacles->SetAlpha(static_cast<int>(v));
                                                                  background->SetAlpha(static_cast<int>(v));
                                                              },
                                                              from, static_cast<float>(alpha))
                                                          .SetEaseType(EaseType::Linear));
}

void InGameFAQScreen::TweenBackgroundTo(const Theme* target, float duration) {
    backgroundTween.Stop();
    // Without a theme or a running framework the old tween is still stopped, and the colour stays
    // where it was.
    if (target == nullptr || Corvane::instance == nullptr) {
        return;
    }
    const Color to = target->BackgroundColor().Resolve().ToColor();
    if (duration <= 0.0f) {
        Corvane::instance->SetBackgroundColor(to);
        return;
    }
    // Both colours are copied into the tween, which only carries a fraction from 0 to 1, so later
    // theme changes don't alter a blend under way.
    const Color from = Corvane::instance->camera(0).clearColor;
    backgroundTween = TweenManager::Instance().To(duration, TweenConfig()
                                                                .SetTarget(life.Watch(), this)
                                                                .FloatProp(
                                                                    [from, to](float t) {
                                                                        // Checked again at each step, because the framework
                                                                        // may have gone since the tween began.
                                                                        if (Corvane::instance != nullptr) {
                                                                            Corvane::instance->SetBackgroundColor(
                                                                                Color::Lerp(from, to, t));
                                                                        }
                                                                    },
                                                                    0.0f, 1.0f)
                                                                .SetEaseType(Constants::THEME_TWEEN_EASE_TYPE));
}

void InGameFAQScreen::HandleTransitionIn(UI::Screen* previous) {
    UI::Screen::HandleTransitionIn(previous);
    // Without a panel nothing below happens: the tip, the touches and the game city stay as they
    // were.
    if (!help.EnsurePanel(theme, GetFrame())) {
        return;
    }
    Profile::Instance().SetTipRequired(FAQTip::Type, false);
    help.Panel()->ResetFAQ();
    FAQInfoPanel::SetFAQCityTouchEnabled(true, &game);
    // Both sides are interface screens, as ScreenIn takes the screen out of its slot. Another
    // previous screen, or null, leaves the member alone, and it starts as Pause.
    if (previous != nullptr && previous == InGameScreenFactory::ScreenIn(game, GameScreen::Pause)) {
        previousScreen = GameScreen::Pause;
    }
    backgroundTween.Stop();
    const City* helpCity = FAQInfoPanel::HelpCity();
    // A null theme, when there is no help city, makes TweenBackgroundTo leave the colour as it is.
    const Theme* helpTheme = helpCity ? helpCity->Definition().GetTheme() : nullptr;
    UI::Frame& shown = GetFrame();
    alphaTween.Stop();
    if (InGameLayout::IsSkippingTransitions()) {
        shown.SetAlpha(255);
        shown.SetIsLocked(false);
        FadeCityLayers(0, 0.0f);
        TweenBackgroundTo(helpTheme, 0.0f);
        return;
    }
    // Unlike the city layers, the frame starts over from 0 even when it was still fading out.
    shown.SetAlpha(0);
    UI::Frame* target = &shown;
    // The frame is unlocked only when its fade ends, after two seconds; the skipping branch above
    // has to unlock it itself.
    alphaTween = TweenManager::Instance().To(
        TWEEN_DURATION, TweenConfig()
                            .SetTarget(shown.Watch(), target)
                            .FloatProp([target](float v) { target->SetAlpha(static_cast<int>(v)); }, 0.0f, 255.0f)
                            .SetEaseType(EaseType::Linear)
                            .OnComplete([target] { target->SetIsLocked(false); }));
    // The city goes in half the frame's time: after one second its layers are at 0 while the frame
    // has reached about 127.
    FadeCityLayers(0, CITY_TWEEN_DURATION);
    TweenBackgroundTo(helpTheme, TWEEN_DURATION);
    InGameSounds::Schedule(UIEventType::Transition, TWEEN_DURATION, GameScreen::None);
}

void InGameFAQScreen::HandleTransitionOut(UI::Screen* next) {
    UI::Screen::HandleTransitionOut(next);
    help.HandleTransitionOut();
    FAQInfoPanel::SetFAQCityTouchEnabled(false, &game);
    backgroundTween.Stop();
    const Theme* gameTheme = game.GetCity().Definition().GetTheme();
    UI::Frame& shown = GetFrame();
    alphaTween.Stop();
    if (InGameLayout::IsSkippingTransitions()) {
        shown.SetAlpha(0);
        SetIsVisible(false);
        FadeCityLayers(255, 0.0f);
        TweenBackgroundTo(gameTheme, 0.0f);
        return;
    }
    UI::Frame* target = &shown;
    // The screen is hidden at the end of the fade, since hiding it earlier would cut the fade
    // short.
    alphaTween = TweenManager::Instance().To(
        TWEEN_DURATION, TweenConfig()
                            .SetTarget(shown.Watch(), target)
                            .FloatProp([target](float v) { target->SetAlpha(static_cast<int>(v)); }, 255.0f, 0.0f)
                            .SetEaseType(EaseType::Linear)
                            .OnComplete([this] { SetIsVisible(false); }));
    FadeCityLayers(255, CITY_TWEEN_DURATION);
    TweenBackgroundTo(gameTheme, TWEEN_DURATION);
    InGameSounds::Schedule(UIEventType::Transition, TWEEN_DURATION, GameScreen::None);
}

void InGameFAQScreen::OnChangeVisibility(bool visible) {
    UI::Screen::OnChangeVisibility(visible);
    help.HandleVisibility(visible, theme, GetFrame());
}

void InGameFAQScreen::Update(const TimeInterval& time) {
    // The panel gets no time while the screen is hidden.
    if (IsVisible()) {
        help.Update(time);
    }
}

void InGameFAQScreen::HandleThemeChanged(const Theme* newTheme) {
    UI::Screen::HandleThemeChanged(newTheme);
    help.HandleThemeChanged(newTheme);
}

void InGameFAQScreen::OnBack(UI::Button*, const FTouch*) {
    // Locked before the change is asked for; the next transition in unlocks it again.
    GetFrame().SetIsLocked(true);
    game.SetScreen(previousScreen);
}
