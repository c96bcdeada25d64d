#pragma once
// A round button of the upgrade toolbar: it follows the toolbar's raise height, can be raised on its own ahead
// of a lowered toolbar (forced up), can alert (beat on every audio pulse until told to stop), can be frozen
// while an upgrade flies towards it (count and colour changes wait), and can thump once. The raise coordinate
// is the button's y in the bottom toolbar and its x in a wing. Main thread only.

#include "engine/Easing.h"
#include "engine/TweenHandle.h"
#include "engine/Vector2.h"
#include "ingame/PulseAnimator.h"
#include "ui/CircleButton.h"

class AssetToolbar;
class AssetToolbarAtom;
class TimeInterval;

class AssetToolbarButton : public CircleButton {
public:
    static constexpr float UpTweenDuration = 0.75f;
    static constexpr float DownTweenDuration = 0.5f;

    // The toolbar owns the button and outlives it.
    AssetToolbarButton(AssetToolbar& toolbar, ButtonContext* buttonContext, bool onSecondRow);
    ~AssetToolbarButton() override;

    AssetToolbarAtom* Atom() const { return atom; }
    void SetAtom(AssetToolbarAtom* value) { atom = value; }
    AssetToolbar& Toolbar() const { return toolbar; }

    // The raise coordinate; writing sets the height without offset and places the button.
    float Height() const;
    void SetHeight(float value);
    float HeightOffset() const { return heightOffset; }
    void SetHeightOffset(float value) { heightOffset = value; }
    bool IsForcedUp() const { return isForcedUp; }
    void SetIsForcedUp(bool value);
    void SetIsForcedUp(bool forceUp, float panelHeight, float delay);
    bool IsAlerting() const { return isAlerting; }
    void SetIsAlerting(bool value);
    bool IsFrozen() const { return isFrozen; }
    void SetIsFrozen(bool value);
    bool IsUp() const;
    bool IsDown() const;
    // Seconds until a forced raise ends: -1 when not forced up, 0 without a running tween.
    float TimeUntilForcedUp() const;
    float AtomWidth() const { return atomWidth; }
    void SetAtomWidth(float value) { atomWidth = value; }
    bool OnSecondRow() const { return onSecondRow; }
    const PulseAnimator& AlertAnimator() const { return alertAnimator; }

    // Every frame after the update: follows the toolbar's raise height unless raised on its own.
    void UpdateHeight(bool isPanelUp, float panelHeight);
    // One beat now unless already beating.
    void Thump();
    // Schedules the alert's sound when a beat falls within `latency` seconds.
    void ScheduleAudioEvents(float latency);

    void Pulse() override;
    void HandleRadiusChanged() override;

    virtual void Restart();
    virtual void HideCount() {}
    virtual void ShowCount() {}
    virtual void Update(const TimeInterval& time);
    // Where an upgrade arriving at this button lands, in global coordinates.
    virtual Vector2 NewAssetPosition();
    virtual void OnThump() {}
    virtual void HandleFrozenChanged(bool frozen);
    virtual void HandleAlertChanged(bool alerting) { (void)alerting; }

protected:
    float RaiseCoordinate() const;
    void SetRaiseCoordinate(float value);
    // The toolbar's up position, less the atom's width on the second row.
    float ButtonUpY() const;
    void TweenHeight(float to, float duration, EaseType ease, float delay);
    void StopHeightTween();

    AssetToolbar& toolbar;
    bool isForcedUp = false;
    bool isAlerting = false;
    bool isFrozen = false;
    float height = 0.0f;
    float heightOffset = 0.0f;
    TweenHandle tween;
    float tweenDuration = 0.0f;
    float tweenDelay = 0.0f;
    float tweenClock = 0.0f; // seconds since the running tween began, delay included
    bool onSecondRow;
    AssetToolbarAtom* atom = nullptr; // owned by the toolbar
    PulseAnimator alertAnimator;
    float atomWidth = 0.0f;
};
