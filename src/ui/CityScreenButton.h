#pragma once
// The base of every carousel card: it turns the card's distance from the carousel's focus into a focus scale, an
// alpha scale and a docking progress. The carousel sets the distance every frame; a card close to the focus
// follows it with its docking progress (1 - distance / 40) while enabled, `Dock` brings it to 1, and moving
// away lowers it again until it falls below 0.01 and the card forgets that it was the focus. Derived cards draw
// what these values say in `OnFocusChanged`.

#include "content/GameMode.h"
#include "engine/TweenHandle.h"
#include "ui/HitboxButton.h"

class CityDefinition;
class Locale;

class CityScreenButton : public HitboxButton {
public:
    static constexpr float DockDuration = 0.15f; // seconds
    static constexpr float DockedProgress = 0.999f;
    static constexpr float FocusTolerance = 0.5f; // units from the focus that count as at it

    explicit CityScreenButton(ButtonContext* context);
    // A card of another size: `area` is its touch area in its own units.
    CityScreenButton(Rect area, ButtonContext* context);
    ~CityScreenButton() override;

    float FocalDistance() const { return focalDistance; }
    // A changed value refreshes the focus when the old one was unset (-1) or the card is enabled.
    void SetFocalDistance(float value);
    float DockProgress() const { return dockProgress; }
    void SetDockProgress(float value);
    bool IsFocus() const { return isFocus; }
    void SetIsFocus(bool value);
    bool WasFocus() const { return wasFocus; }
    void SetWasFocus(bool value) { wasFocus = value; }
    // 1 at the focus, 0 from 35 units away; 1 while the distance is unset.
    float AlphaScale() const;
    bool IsDocked() const { return dockProgress >= DockedProgress; }
    bool IsDockTweenRunning() const { return dockTween.IsRunning(); }

    // To progress 1 at once, or tweened in 0.15 s when no docking tween runs yet; OnDocked follows at once.
    void Dock(bool tween);
    void UpdateFocus();
    // Stops a docking tween where it stands.
    void StopDocking() { dockTween.Stop(); }

    virtual bool HasCity(const CityDefinition& city) const {
        (void)city;
        return false;
    }
    virtual void SwitchCity() {}
    virtual bool SelectCity(const CityDefinition& city) {
        (void)city;
        return false;
    }
    virtual const CityDefinition* City() const { return nullptr; }
    virtual bool IsAlternate() const { return false; }
    virtual bool HasAlternate() const { return false; }
    virtual void HandleProfileChanged() {}
    virtual void HandleLocaleChanged(const Locale& locale) { (void)locale; }
    virtual void HandleTransitionIn(GameMode gameMode) { (void)gameMode; }
    virtual void HandleTransitionedIn() {}
    virtual void HandleTransitionOut() {}
    virtual void OnDocked() {}
    virtual void OnDockCompleted() {}
    virtual void OnFocusChanged(float focalScale, float progress) {
        (void)focalScale;
        (void)progress;
    }

    std::string ToString() const override { return "[UI.CityScreenButton]"; }

private:
    bool isFocus = false;
    bool wasFocus = false;
    float focalDistance = -1.0f;
    TweenHandle dockTween;
    float dockProgress = 0.0f;
};
