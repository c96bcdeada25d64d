/*
 * Draws the in-game clock and runs its three speed buttons. Update, called per frame, repaints the
 * dial from the Clock, slides the widget in when the first day reaches noon, folds the buttons
 * away after a while and matches the active button to the game's speed. A press travels the other
 * way: HandleVCRClick passes it to TriggerVCRButtonPress, which raises SignalVCRChange and marks
 * the new speed. The red pause tint is shared state that SetTime mixes into the colours, so a
 * change of tint must repaint through it. Slides of the whole widget share slideKey, while each
 * button moves under its own MotionKey.
 */
#include "ingame/ClockWidget.h"

#include "base/BuildFlags.h"
#include "content/CityDefinition.h"
#include "content/Theme.h"
#include "content/UIConstants.h"
#include "engine/Easing.h"
#include "engine/TweenManager.h"
#include "framework/FGeoSprite.h"
#include "framework/Scene.h"
#include "framework/text/FontDatabase.h"
#include "ingame/HudLayout.h"
#include "ingame/InGameLayout.h"
#include "ingame/VCRButton.h"
#include "simulation/City.h"
#include "simulation/Clock.h"
#include "simulation/DeviceClass.h"
#include "simulation/Game.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/common/TimeScale.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"
#include "ui/Label.h"

#include <algorithm>
#include <cmath>

namespace {

// Clock time per day, so one hour on the dial is 20 / 24, about 0.83.
constexpr float DayLength = 20.0f;
constexpr float LabelOffset = 27.2f;
constexpr float HitboxExtension = 40.0f;
constexpr float FoldInDuration = 0.45f;
constexpr float FoldInStagger = 0.25f;
constexpr float FoldOutDuration = 1.1f;
constexpr float FoldOutStagger = 0.3f;
// Button() indexes the buttons by enum value, so this order must match the order of VCRButtonType,
// and SpeedKeys must follow it too.
constexpr VCRButtonType SpeedTypes[3] = {VCRButtonType::PAUSE, VCRButtonType::PLAY, VCRButtonType::FAST_FORWARD};
constexpr KeyCode SpeedKeys[3] = {KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3};

Font* DayFont() {
    return SimulationDevice::IsPhone() ? FontDatabase::Helvetica22Bold : FontDatabase::Helvetica18Bold;
}

int MenuDetailPartition() {
    return Scene::Current() ? Scene::Current()->MenuDetailPartitionId() : -1;
}

} // namespace

// The callers in this widget pass isCondensed as `mobile`, so these four sizes follow the layout
// and not the platform.
float ClockWidget::VCRButtonScale(bool mobile) {
    return mobile ? 1.3f : 0.9f;
}
float ClockWidget::ClockMarginScale(bool mobile) {
    return mobile ? 2.75f : 2.2f;
}
float ClockWidget::VCRButtonOffset(bool mobile) {
    return mobile ? 5.0f : 0.0f;
}
float ClockWidget::VCRButtonSeparation(bool mobile) {
    return mobile ? 52.0f : 31.0f;
}

ClockWidget::ClockWidget(Game& shownGame, ButtonContext* context, bool condensed, float scale)
    : CircleButton(shownGame.GetCity().Definition().GetTheme(), context, 0, -1, condensed, HudLayout::AspectDelta(),
                   true),
      game(shownGame), isCondensed(condensed) {
    const float delta = HudLayout::AspectDelta();
    SetAudioProfile(UIAudioProfile::Clock);

    dayLabel = std::make_unique<Label>(theme, StringKey(StringId::MONDAY), DayFont(), UI::Constants::BLACK,
                                       TextJustification::DontBreak, -1.0f, MenuDetailPartition(), 0);
    dayLabel->SetAlignToPixel(true);
    // The label is anchored at its right end, so longer day names grow to the left, away from the
    // dial.
    dayLabel->SetPosition(-LabelOffset * scale, 0.0f);
    dayLabel->SetScale(delta);
    dayLabel->SetAnchor(1.0f, isCondensed ? 0.0f : 0.6f);
    AddChild(dayLabel.get());

    const IconFactory& icons = IconFactory::Instance();
    outline = icons.GetClockOutline(CLOCK_RADIUS, UI::Constants::BLACK.GetColor(theme), 0);
    face = icons.GetClockFace(CLOCK_RADIUS, UI::Constants::CLOCK_HANDS.GetColor(theme), 0);
    hourHand = icons.GetClockHourHand(CLOCK_RADIUS, UI::Constants::CLOCK_HANDS.GetColor(theme), 0);
    circleContainer.AddChild(outline.get());
    circleContainer.AddChild(face.get());
    circleContainer.AddChild(hourHand.get());
    // SetTime writes to the label, the hand, the face and the outline, so it has to wait until all
    // four exist.
    SetTime(game.GetCity().Clock());

    if (isCondensed) {
        const float side = HudLayout::SideOffset();
        offset = {side, side};
        SetPosition(AdjustedX(), y());
    } else {
        offset = {17.0f * delta, 9.0f * delta};
        height = std::max(38.4f, dayLabel->textRect().height);
        SetPosition(AdjustedX(), y());
        // Reaches from 20 units left of the widest day name to the right screen edge. With a half
        // screen of 500, x 450, label x -27.2 and a widest name of 80, the left end is 322.8 and
        // the width 177.2.
        width = InGameLayout::HalfScreen().x - (x() + dayLabel->x() - WidestDayWidth() - 20.0f);
    }

    // The clock starts hidden and silent; Update turns on the sound and the display as the first
    // day goes on.
    SetIsVisible(false);
    game.GetCity().Clock().SetIsSchedulingAudioEvents(false);
    SetHasShadow(true);

    for (int i = 0; i < 3; ++i) {
        auto button = std::make_unique<VCRButton>(SpeedTypes[i], false, theme, context,
                                                  VCRButtonScale(isCondensed) * delta, 0, true, true);
        button->SetShortcutKey(SpeedKeys[i]);
        AddChildAtStart(button.get());
        // The buttons and the clock take no touches on their own. The HandleSingleTouch methods
        // below route them, so that one touch stays with one target.
        button->DisableSingleTouch();
        button->SignalRelease.Connect([this](UI::Button* b, const FTouch*) { HandleVCRClick(b); });
        button->SetAlpha(0);
        vcrButtons[static_cast<std::size_t>(i)] = std::move(button);
    }
    ConfigureVCRControls(VCRButtonType::PLAY);
    // Runs after the buttons are in place so that they get the theme as well, and sets
    // isThemeDark, which the ring colour depends on.
    HandleThemeChanged(theme);
    DisableSingleTouch();
}

ClockWidget::~ClockWidget() {
    pauseColorTween.Stop();
    TweenManager::Instance().StopTweensOf(&slideKey);
    // The label, sprites and buttons are held by members, so they leave their containers before
    // those members are destroyed.
    for (auto& button : vcrButtons) {
        button->RemoveFromContainer();
    }
    circleContainer.RemoveAllChildren();
    RemoveAllChildren();
}

VCRButton& ClockWidget::Button(VCRButtonType type) const {
    // A value beyond the last button is clamped to fast forward instead of reading past the array.
    return *vcrButtons[std::min<std::size_t>(static_cast<std::size_t>(type), 2)];
}

// ---- The dial ----

float ClockWidget::Daylight(float h) {
    // Each ramp is centred on its daylight hour, so the result is 0.5 exactly at MIN_DAYLIGHT_HOUR
    // and again at MAX_DAYLIGHT_HOUR, and reaches 0 or 1 half a transition away.
    const float half = DAYLIGHT_TRANSITION_TIME * 0.5f;
    if (h <= MIN_DAYLIGHT_HOUR - half) {
        return 0.0f;
    }
    if (h < MIN_DAYLIGHT_HOUR + half) {
        return (h - (MIN_DAYLIGHT_HOUR - half)) / DAYLIGHT_TRANSITION_TIME;
    }
    if (h < MAX_DAYLIGHT_HOUR - half) {
        return 1.0f;
    }
    if (h < MAX_DAYLIGHT_HOUR + half) {
        return 1.0f - (h - (MAX_DAYLIGHT_HOUR - half)) / DAYLIGHT_TRANSITION_TIME;
    }
    return 0.0f;
}

void ClockWidget::ShowDay(int dayIndex) {
    day = dayIndex;
    const std::shared_ptr<const Locale>& locale = LocaleDatabase::Instance().CurrentLocale();
    // Without a current locale the fallback names the day; with neither, the label keeps its old
    // text while `day` still changes.
    const Locale* dayLocale = locale ? locale.get() : LocaleDatabase::Instance().FallbackLocale().get();
    if (dayLocale) {
        dayLabel->SetStringKey(StringKey(dayLocale->GetDayLabel(day)));
    }
}

void ClockWidget::SetTime(const Clock& clock) {
    const float t = clock.Time();
    // Days wrap by the week: time 150 gives floor(7.5) = 7, which is day 0 again. The remainder is
    // negative for a negative time, hence the + 7 below.
    const int dayIndex = static_cast<int>(std::floor(t / DayLength)) % 7;
    if (dayIndex != day) {
        ShowDay(dayIndex < 0 ? dayIndex + 7 : dayIndex);
    }
    // Time 35 is 15 into its day, so 15 / 20 * 24 = 18 hours; the 12-hour dial takes off 12 and
    // turns the hand 6 / 12 * 360 = 180 degrees.
    const float h = std::fmod(t, DayLength) / DayLength * 24.0f;
    hourHand->SetRotation((h > 12.0f ? h - 12.0f : h) / 12.0f * 360.0f);

    // Daylight blends the disc from black to white and the hands from their day colour to their
    // night colour, so the hands stand out against the disc at both ends.
    const float b = Daylight(h);
    Color32 disc = CircadianColor::LerpColor32(UI::Constants::BLACK.DayColor(), UI::Constants::WHITE.DayColor(),
                                               Easing::Evaluate(EaseType::CircInOut, b));
    Color32 hands =
        CircadianColor::LerpColor32(UI::Constants::CLOCK_HANDS.DayColor(), UI::Constants::CLOCK_HANDS.NightColor(),
                                    Easing::Evaluate(EaseType::ExpoInOut, b));
    Color32 ring = isThemeDark ? UI::Constants::BLACK.NightColor() : UI::Constants::BLACK.DayColor();
    // The tint goes on last, over the finished daylight colours: at 1 the disc and ring are fully
    // red whatever the hour, and at 0 nothing changes.
    if (pauseColor > 0.0f) {
        const Color32 red = UI::Constants::ERROR_RED.DayColor();
        disc = CircadianColor::LerpColor32(disc, red, pauseColor);
        ring = CircadianColor::LerpColor32(ring, red, pauseColor);
        hands = CircadianColor::LerpColor32(hands, UI::Constants::CLOCK_HANDS.DayColor(), pauseColor);
    }
    discColor = disc;
    handColor = hands;
    ringColor = ring;
    SetColor(disc, false);
    face->SetColor(hands);
    hourHand->SetColor(hands);
    outline->SetColor(ring);
}

// ---- The frame ----

void ClockWidget::Update(const TimeInterval& time, Clock& clock, bool isPaused, const TimeScale& scheduledTimeScale) {
    SetTime(clock);
    if (!isForcedHidden) {
        const float t = clock.Time();
        const float h = std::fmod(t, DayLength) / DayLength * 24.0f;
        const bool pastFirstDay = std::floor(t / DayLength) >= 1.0f;
        // Also while the clock is shown: a resumed game shows it at once, and its hours still sound.
        if ((h > 11.0f || pastFirstDay) && !clock.IsSchedulingAudioEvents()) {
            clock.SetIsSchedulingAudioEvents(true);
        }
        if (!isVisible() && (h > 12.0f || pastFirstDay)) {
            Show(true, false);
        }
    }
    // The speed buttons fold away after DROP_DELAY of unbroken normal play. A pause, another speed
    // or a pointer over a button sets the timer back to -1, which means not running, and the full
    // delay starts again afterwards. Scales are compared by address, so callers must pass the
    // shared TimeScale objects and not copies.
    if (areVCRControlsVisible && &time.Scale() == &TimeScale::Single && !time.IsPaused() && !AreAnyButtonsOver() &&
        game.HasScenario()) {
        if (vcrDropTimer < 0.0f) {
            vcrDropTimer = DROP_DELAY;
        }
        vcrDropTimer -= time.UnsyncedDelta();
        if (vcrDropTimer <= 0.0f) {
            vcrDropTimer = -1.0f;
            SetAreVCRControlsVisible(false);
        }
    } else {
        vcrDropTimer = -1.0f;
    }
    UpdateVCRControls(isPaused, scheduledTimeScale);
}

void ClockWidget::UpdateVCRControls(bool isPaused, const TimeScale& scheduledTimeScale) {
    if (!areVCRControlsVisible) {
        for (auto& button : vcrButtons) {
            // A fold-in ends at exactly 0, so this test finds the buttons that have arrived behind
            // the dial and takes them out of the container. Those still moving stay until a later
            // frame.
            if (button->container() && button->y() == 0.0f) {
                button->RemoveFromContainer();
            }
        }
    }
    // Pause wins over the scheduled speed, so a game paused during fast forward shows the pause
    // button as active.
    const VCRButtonType active = isPaused                                    ? VCRButtonType::PAUSE
                                 : &scheduledTimeScale == &TimeScale::Double ? VCRButtonType::FAST_FORWARD
                                                                             : VCRButtonType::PLAY;
    if (active != activeVCRControl) {
        ConfigureVCRControls(active);
    }
}

void ClockWidget::ConfigureVCRControls(VCRButtonType active) {
    activeVCRControl = active;
    for (auto& button : vcrButtons) {
        // The active speed's button is disabled, as pressing it would change nothing.
        button->SetIsEnabled(button->Type() != active);
    }
    // Leaving pause fades the tint out here. Entering pause does not start it: that happens in
    // TriggerVCRButtonPress, so a pause that Update merely notices leaves the dial untinted.
    if (active != VCRButtonType::PAUSE) {
        pauseColorTween.Stop();
        if (pauseColor > 0.0f) {
            TweenPauseColor(0.0f);
        }
    }
}

void ClockWidget::SetPauseColor(float value) {
    pauseColor = value;
    // The tint is visible only through SetTime, so each tween step repaints the dial at once
    // instead of waiting for Update.
    SetTime(game.GetCity().Clock());
}

void ClockWidget::TweenPauseColor(float to) {
    // A tween still running the other way would fight over the same value. The new one starts from
    // the current tint, so a quick pause and resume does not jump.
    pauseColorTween.Stop();
    TweenConfig config;
    config.SetTarget(Watch(), &pauseColorTween)
        .FloatProp([this] { return pauseColor; }, [this](float v) { SetPauseColor(v); }, to)
        .SetEaseType(EaseType::CircInOut);
    pauseColorTween = TweenManager::Instance().To(PauseTintDuration, std::move(config));
}

// ---- Speed ----

void ClockWidget::TriggerVCRButtonPress(VCRButtonType type) {
    if (type == activeVCRControl) {
        return;
    }
    if (type == VCRButtonType::PAUSE) {
        TweenPauseColor(1.0f);
    }
    // A listener may destroy this widget while the signal is raised, so the watch is checked
    // before members are used again.
    LifeWatch self = Watch();
    SignalVCRChange.Raise(type);
    if (self) {
        ConfigureVCRControls(type);
    }
}

void ClockWidget::HandleVCRClick(UI::Button* button) {
    auto* speed = dynamic_cast<VCRButton*>(button);
    if (!speed) {
        return;
    }
    // While a challenge limit stays broken the game stays paused: the press is refused.
    if (game.HasBreachedTrackedAchievementRestriction(nullptr, true)) {
        return;
    }
    TriggerVCRButtonPress(speed->Type());
}

void ClockWidget::TogglePause() {
    if (activeVCRControl == VCRButtonType::PAUSE) {
        // Resuming returns to the speed that was scheduled before the pause: play for the single
        // scale, otherwise fast forward.
        Button(&game.ScheduledTimeScale() == &TimeScale::Single ? VCRButtonType::PLAY : VCRButtonType::FAST_FORWARD)
            .Click();
    } else {
        Button(VCRButtonType::PAUSE).Click();
    }
}

// Steps from pause to play to fast forward and stops there. From pause it goes to play even if
// fast forward was scheduled, unlike TogglePause.
void ClockWidget::IncreaseSpeed() {
    if (activeVCRControl == VCRButtonType::PAUSE) {
        Button(VCRButtonType::PLAY).Click();
    } else if (activeVCRControl == VCRButtonType::PLAY) {
        Button(VCRButtonType::FAST_FORWARD).Click();
    }
}

void ClockWidget::DecreaseSpeed() {
    if (activeVCRControl == VCRButtonType::FAST_FORWARD) {
        Button(VCRButtonType::PLAY).Click();
    } else if (activeVCRControl == VCRButtonType::PLAY) {
        Button(VCRButtonType::PAUSE).Click();
    }
}

void ClockWidget::SetButtonsMuted(bool muted) {
    for (auto& button : vcrButtons) {
        button->SetIsAudioSuppressed(muted);
    }
}

bool ClockWidget::AreAnyButtonsOver() const {
    return std::any_of(vcrButtons.begin(), vcrButtons.end(), [](const auto& b) { return b->IsOver(); });
}

// ---- Folding ----

void ClockWidget::SetAreVCRControlsVisible(bool value) {
    if (value == areVCRControlsVisible) {
        return;
    }
    // A request to open during that time is dropped, not queued, and the controls still count as
    // hidden.
    if (value && std::any_of(vcrButtons.begin(), vcrButtons.end(), [](const auto& b) { return b->y() < 0.0f; })) {
        // A fold-in is still under way.
        return;
    }
    areVCRControlsVisible = value;
    const float delta = HudLayout::AspectDelta();
    // Each button starts where the one before it comes to rest, so the column seems to unfold link
    // by link. Condensed with delta 1, the ends lie 52 apart: the first button moves from 0 to its
    // end, the second starts at that end and moves 52 further.
    float previousEnd = 0.0f;
    for (int i = 0; i < 3; ++i) {
        VCRButton* button = vcrButtons[static_cast<std::size_t>(i)].get();
        // Opening and closing drive the same y, so the earlier tween must go first. A fold-in then
        // starts from wherever the button has got to.
        TweenManager::Instance().StopTweensOf(button->MotionKey());
        const float fi = static_cast<float>(i);
        if (value) {
            button->SetAlpha(0);
            button->SetPosition(button->x(), previousEnd);
            const float end = -(delta * CLOCK_RADIUS * ClockMarginScale(isCondensed) + VCRButtonOffset(isCondensed) +
                                VCRButtonSeparation(isCondensed) * delta * fi);
            previousEnd = end;
            TweenConfig config;
            config.SetTarget(button->Watch(), button->MotionKey())
                .FloatProp([button] { return button->y(); }, [button](float v) { button->SetPosition(button->x(), v); },
                           end)
                .FloatProp([button] { return static_cast<float>(button->alpha()); },
                           [button](float v) { button->SetAlpha(static_cast<int>(std::lround(v))); }, 255.0f)
                .SetEaseType(EaseType::ElasticOut)
                .SetDelay(FoldOutStagger * fi);
            TweenManager::Instance().To(FoldOutDuration + FoldOutStagger * fi, std::move(config));
            if (!button->container()) {
                AddChildAtStart(button);
            }
        } else {
            TweenConfig config;
            config.SetTarget(button->Watch(), button->MotionKey())
                .FloatProp([button] { return button->y(); }, [button](float v) { button->SetPosition(button->x(), v); },
                           0.0f)
                .SetEaseType(EaseType::BackIn)
                .SetDelay(FoldInStagger * fi);
            TweenManager::Instance().To(FoldInDuration, std::move(config));
        }
    }
}

void ClockWidget::HandleClick() {
    SetAreVCRControlsVisible(!areVCRControlsVisible);
}

// ---- Placement ----

float ClockWidget::AdjustedX() const {
    if (isCondensed) {
        return InGameLayout::HalfScreen().x - offset.x + HudLayout::EastSafeOffset();
    }
    return InGameLayout::HalfScreen().x - CLOCK_RADIUS - (offset.x + 10.0f);
}

float ClockWidget::DayLabelX() const {
    return dayLabel->x();
}

float ClockWidget::WidestDayWidth() {
    const std::shared_ptr<const Locale>& current = LocaleDatabase::Instance().CurrentLocale();
    const Locale* locale = current ? current.get() : LocaleDatabase::Instance().FallbackLocale().get();
    float widest = 0.0f;
    if (locale) {
        for (int i = 0; i < 7; ++i) {
            // Measures by writing each day name into the live label, so the shown day has to be
            // put back afterwards; Monday's slot stands in while no day is set. The result is 0
            // without a locale.
            dayLabel->SetStringKey(StringKey(locale->GetDayLabel(i)));
            widest = std::max(widest, dayLabel->textRect().width * dayLabel->scale());
        }
        dayLabel->SetStringKey(StringKey(locale->GetDayLabel(std::max(day, 0))));
    }
    return widest;
}

void ClockWidget::HandleScreenResized() {
    SetPosition(AdjustedX(), y());
    if (!isCondensed) {
        width = InGameLayout::HalfScreen().x - (x() + dayLabel->x() - WidestDayWidth() - 20.0f);
    }
    // A slide towards the old screen's position would end in the wrong place, so a shown clock
    // snaps to the new one. A hidden clock needs no more than the new x.
    if (IsShown()) {
        Show(false, true);
    }
}

void ClockWidget::Show(bool resetStartingPoint, bool snap) {
    SetIsVisible(true);
    const float h = InGameLayout::HalfScreen().y;
    // Starts the slide from above the screen. Without the reset the clock moves from where it is,
    // for instance partway through a hide.
    if (resetStartingPoint) {
        SetPosition(x(), h - offset.y + OffscreenTranslation);
    }
    TweenManager::Instance().StopTweensOf(&slideKey);
    const Vector2 target =
        isCondensed ? Vector2(AdjustedX(), h - offset.y) : Vector2(x(), h - 0.5f * height - (offset.y + 10.0f));
    if (snap) {
        SetPosition(target);
        return;
    }
    TweenConfig down;
    down.SetTarget(Watch(), &slideKey)
        .FloatProp([this] { return y(); }, [this](float v) { SetPosition(x(), v); }, target.y)
        .SetEaseType(EaseType::BackOut);
    TweenManager::Instance().To(SlideDuration, std::move(down));
    // The condensed clock also slides to its x, in a second tween because it uses another easing.
    // Both carry slideKey, so one stop ends them together.
    if (isCondensed) {
        TweenConfig across;
        across.SetTarget(Watch(), &slideKey)
            .FloatProp([this] { return x(); }, [this](float v) { SetPosition(v, y()); }, target.x)
            .SetEaseType(EaseType::ElasticOut);
        TweenManager::Instance().To(SlideDuration, std::move(across));
    }
}

void ClockWidget::Hide() {
    if (!isVisible()) {
        return;
    }
    // The clock moves off the top but isVisible() stays true, so Update does not slide it back in
    // by itself; that takes a call to Show, or a Reset that clears the flag.
    TweenManager::Instance().StopTweensOf(&slideKey);
    TweenConfig up;
    up.SetTarget(Watch(), &slideKey)
        .FloatProp([this] { return y(); }, [this](float v) { SetPosition(x(), v); },
                   InGameLayout::HalfScreen().y * 2.0f)
        .SetEaseType(EaseType::SineIn);
    TweenManager::Instance().To(HideDuration, std::move(up));
}

void ClockWidget::Reset(Clock& clock) {
    TweenManager::Instance().StopTweensOf(&slideKey);
    SetIsVisible(false);
    clock.SetIsSchedulingAudioEvents(false);
    SetAreVCRControlsVisible(false);
    for (auto& button : vcrButtons) {
        // Hides the buttons at once, while the fold-in just started still brings them back to y 0,
        // where UpdateVCRControls can remove them.
        button->SetAlpha(0);
    }
    pauseColorTween.Stop();
    // Cleared before ConfigureVCRControls, which would otherwise start a fade from the old tint.
    pauseColor = 0.0f;
    ConfigureVCRControls(VCRButtonType::PLAY);
    SetTime(clock);
}

// ---- Hooks ----

void ClockWidget::HandleThemeChanged(const Theme* newTheme) {
    CircleButton::HandleThemeChanged(newTheme);
    isThemeDark = newTheme && newTheme->IsDark();
    dayLabel->HandleThemeChanged(newTheme);
    for (auto& button : vcrButtons) {
        if (button) {
            button->HandleThemeChanged(newTheme);
        }
    }
    // Comes last, as the ring colour needs the new isThemeDark and the dial has to be repainted
    // over what the base class set.
    SetTime(game.GetCity().Clock());
}

void ClockWidget::HandleLocaleChanged(const Locale& locale) {
    dayLabel->SetBaseFont(DayFont());
    dayLabel->HandleLocaleChanged(locale);
    if (day >= 0) {
        // ShowDay looks the name up in LocaleDatabase and not in the argument, so the database
        // must already hold the new locale.
        ShowDay(day);
    }
}

void ClockWidget::HandleLockChanged() {
    CircleButton::HandleLockChanged();
    for (auto& button : vcrButtons) {
        if (button) {
            button->SetIsLocked(isLocked);
        }
    }
}

void ClockWidget::HandleRadiusChanged() {
    CircleButton::HandleRadiusChanged();
    SnapRadius();
}

Rect ClockWidget::AdjustHitboxForTolerance(Rect box) const {
    // Moving the left edge by 40 and widening by the same amount leaves the right edge in place: a
    // box from 10 to 60 becomes one from -30 to 60. The extra room lies on the day label's side.
    box.x -= HitboxExtension;
    box.width += HitboxExtension;
    return CircleButton::AdjustHitboxForTolerance(box);
}

// ---- Touches from the HUD ----

bool ClockWidget::HandleSingleTouchBegan(const FTouch& touch) {
    // Folded buttons are passed over, so a touch on the dial cannot land on one lying behind it.
    // The first button to accept the touch keeps it until it ends or is cancelled; otherwise the
    // clock itself takes it.
    if (areVCRControlsVisible) {
        for (auto& button : vcrButtons) {
            if (button->HandleSingleTouchBegan(touch)) {
                activeVCRButton = button.get();
                return true;
            }
        }
    }
    activeVCRButton = nullptr;
    return CircleButton::HandleSingleTouchBegan(touch);
}

void ClockWidget::HandleSingleTouchMoved(const FTouch& touch) {
    if (activeVCRButton) {
        activeVCRButton->HandleSingleTouchMoved(touch);
    } else {
        CircleButton::HandleSingleTouchMoved(touch);
    }
}

void ClockWidget::HandleSingleTouchEnded(const FTouch& touch) {
    if (VCRButton* button = activeVCRButton) {
        // Cleared before the call because the release can raise SignalVCRChange, whose listener
        // may destroy this widget; no member is touched afterwards.
        activeVCRButton = nullptr;
        button->HandleSingleTouchEnded(touch);
    } else {
        CircleButton::HandleSingleTouchEnded(touch);
    }
}

void ClockWidget::HandleSingleTouchCanceled(const FTouch& touch) {
    if (VCRButton* button = activeVCRButton) {
        activeVCRButton = nullptr;
        button->HandleSingleTouchCanceled(touch);
    } else {
        CircleButton::HandleSingleTouchCanceled(touch);
    }
}
