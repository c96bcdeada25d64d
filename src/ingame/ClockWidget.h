#pragma once
// The clock in the HUD's top-right corner: an hour hand on a dial whose colours follow daylight, the weekday beside
// it, and three speed buttons (pause, play, fast forward) that a touch on the clock folds out below it. A speed
// button's release raises SignalVCRChange, which the HUD turns into the game's pause and time scale; the keyboard
// reaches the same buttons through TogglePause, IncreaseSpeed and DecreaseSpeed. The button of the speed in force is
// disabled (greyed); a pause through the pause button tints the clock red.
//
// The clock also decides when a new game's clock first comes into view (noon of the first day) and when the city's
// clock starts its hourly sounds (11:00 of the first day). It takes touches only from the HUD. Main thread only.

#include "engine/Signal.h"
#include "engine/TweenHandle.h"
#include "geometry/IconFactory.h"
#include "ui/CircleButton.h"

#include <array>
#include <memory>

class Clock;
class FGeoSprite;
class Game;
class Label;
class Locale;
class TimeInterval;
class TimeScale;
class VCRButton;

class ClockWidget : public CircleButton {
public:
    static constexpr float CLOCK_RADIUS = 19.2f;
    static constexpr float MIN_DAYLIGHT_HOUR = 6.0f;
    static constexpr float MAX_DAYLIGHT_HOUR = 18.0f;
    static constexpr float DAYLIGHT_TRANSITION_TIME = 2.0f;
    static constexpr float OffscreenTranslation = 250.0f;
    static constexpr float DROP_DELAY = 8.0f;
    static constexpr float SlideDuration = 0.65f;
    static constexpr float HideDuration = 0.45f;
    static constexpr float PauseTintDuration = 0.2f;
    // Device values (desktop, mobile). The clock takes the mobile ones with the condensed layout, which is this
    // edition's; the desktop layout is kept for the pictures that compare the two.
    static float VCRButtonScale(bool mobile);
    static float ClockMarginScale(bool mobile);
    static float VCRButtonOffset(bool mobile);
    static float VCRButtonSeparation(bool mobile);

    // `scale` is the HUD's device scale.
    ClockWidget(Game& game, ButtonContext* context, bool isCondensed, float scale);
    ~ClockWidget() override;

    Signal<VCRButtonType> SignalVCRChange;

    // Hand, colours and weekday from the clock's time.
    void SetTime(const Clock& clock);
    void Update(const TimeInterval& time, Clock& clock, bool isPaused, const TimeScale& scheduledTimeScale);
    // With `resetStartingPoint` the clock first jumps above the screen.
    void Show(bool resetStartingPoint, bool snap);
    // The screen took another size: the clock stands in the new top-right corner (at once when shown).
    void HandleScreenResized();
    void Hide();
    // A restart: hidden, its hourly sounds off, the buttons folded and transparent, no tint, play in force.
    void Reset(Clock& clock);
    void UpdateNotchState() { Show(false, true); }

    bool AreVCRControlsVisible() const { return areVCRControlsVisible; }
    void SetAreVCRControlsVisible(bool value);
    bool IsForcedHidden() const { return isForcedHidden; }
    void SetIsForcedHidden(bool value) { isForcedHidden = value; }
    bool AreAnyButtonsOver() const;
    bool IsShown() const { return isVisible(); }

    void TogglePause();
    void IncreaseSpeed();
    void DecreaseSpeed();
    // Changes the speed as if that button had been pressed (nothing when it is the speed in force).
    void TriggerVCRButtonPress(VCRButtonType type);
    void SetButtonsMuted(bool muted);

    float AdjustedX() const;
    float DayLabelX() const;
    float Width() const { return width; }
    float ClockRadius() const { return CLOCK_RADIUS; }
    float PauseColor() const { return pauseColor; }
    void SetPauseColor(float value);
    VCRButtonType ActiveVCRControl() const { return activeVCRControl; }
    VCRButton& Button(VCRButtonType type) const;
    Label& DayLabel() const { return *dayLabel; }
    int Day() const { return day; }
    float DropTimer() const { return vcrDropTimer; }
    // The colours the dial shows now.
    Color32 DiscColor() const { return discColor; }
    Color32 HandColor() const { return handColor; }
    Color32 RingColor() const { return ringColor; }
    // Daylight 0 (night) to 1 (day) at hour h of the day.
    static float Daylight(float hour);

    void HandleClick() override;
    void HandleThemeChanged(const Theme* newTheme) override;
    void HandleLockChanged() override;
    void HandleRadiusChanged() override;
    void HandleLocaleChanged(const Locale& locale);
    Rect AdjustHitboxForTolerance(Rect box) const override;
    bool HandleSingleTouchBegan(const FTouch& touch) override;
    void HandleSingleTouchMoved(const FTouch& touch) override;
    void HandleSingleTouchEnded(const FTouch& touch) override;
    void HandleSingleTouchCanceled(const FTouch& touch) override;
    std::string ToString() const override { return "[ClockWidget]"; }

private:
    void HandleVCRClick(UI::Button* button);
    void UpdateVCRControls(bool isPaused, const TimeScale& scheduledTimeScale);
    void ConfigureVCRControls(VCRButtonType active);
    void TweenPauseColor(float to);
    void ShowDay(int dayIndex);
    // The widest of the seven weekday texts in the current locale.
    float WidestDayWidth();

    Game& game;
    bool isThemeDark = false;
    float height = 0.0f;
    int day = -1;
    std::unique_ptr<Label> dayLabel;
    std::unique_ptr<FGeoSprite> outline;
    std::unique_ptr<FGeoSprite> face;
    std::unique_ptr<FGeoSprite> hourHand;
    bool isCondensed;
    bool areVCRControlsVisible = false;
    VCRButtonType activeVCRControl = VCRButtonType::PLAY;
    std::array<std::unique_ptr<VCRButton>, 3> vcrButtons;
    VCRButton* activeVCRButton = nullptr;
    float pauseColor = 0.0f;
    TweenHandle pauseColorTween;
    float vcrDropTimer = -1.0f;
    Vector2 offset;
    float width = 0.0f;
    bool isForcedHidden = false;
    Color32 discColor;
    Color32 handColor;
    Color32 ringColor;
    int slideKey = 0; // the key of the slide tweens (the radius tweens keep the widget's own)
};
