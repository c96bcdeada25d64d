/*
 * Derives a card's focus scale and docking progress from its distance to the focus and passes both
 * to OnFocusChanged. Two sources write the progress: the distance while an enabled card is away
 * from the focus, and Dock once it is there. Changes to either meet in UpdateFocus, which the
 * docking tween also reaches on each step through SetDockProgress.
 */
#include "ui/CityScreenButton.h"

#include "engine/PropertyTween.h"
#include "engine/TweenManager.h"

#include <algorithm>

namespace {

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

} // namespace

CityScreenButton::CityScreenButton(ButtonContext* context)
    : CityScreenButton(Rect(-35.0f, -390.0f, 280.0f, 550.0f), context) {}

CityScreenButton::CityScreenButton(Rect area, ButtonContext* context) : HitboxButton(area, 0.0f, context) {}

CityScreenButton::~CityScreenButton() {
    dockTween.Stop();
}

void CityScreenButton::SetFocalDistance(float value) {
    if (value == focalDistance) {
        return;
    }
    const float old = focalDistance;
    focalDistance = value;
    if (old == -1.0f || IsEnabled()) {
        UpdateFocus();
    }
}

void CityScreenButton::SetDockProgress(float value) {
    dockProgress = value;
    UpdateFocus();
}

// Losing the focus does not refresh the card; it only sets wasFocus, which UpdateFocus clears once
// the progress has faded out.
void CityScreenButton::SetIsFocus(bool value) {
    if (value == isFocus) {
        return;
    }
    isFocus = value;
    if (value) {
        UpdateFocus();
    } else {
        wasFocus = true;
    }
}

float CityScreenButton::AlphaScale() const {
    return focalDistance >= 0.0f ? 1.0f - Clamp01(focalDistance / 35.0f) : 1.0f;
}

void CityScreenButton::UpdateFocus() {
    float focalScale = 1.0f;
    if (focalDistance >= 0.0f) {
        const float a = 1.0f - Clamp01(focalDistance / 40.0f);
        focalScale = 1.0f - Clamp01(focalDistance / 100.0f);
        // A card within half a unit of the focus counts as at it (the distance of a card the carousel has
        // scrolled onto is rarely exactly 0 in float arithmetic), so that docking can finish.
        if (focalDistance > FocusTolerance && a < 1.0f && IsEnabled()) {
            // At distance 10 the progress is 0.75 and the focal scale 0.9. At 39.8 it would be
            // 0.005, which is cut to 0 and ends any docking tween. Within the tolerance the
            // progress is left alone for Dock to drive.
            dockProgress = a;
            if (a < 0.01f) {
                dockTween.Stop();
                dockProgress = 0.0f;
                wasFocus = false;
            }
        }
    }
    OnFocusChanged(focalScale, dockProgress);
}

// OnDocked runs on every call, even while a docking tween is already under way. OnDockCompleted
// comes only from the end of a tween, so an untweened dock does not call it.
void CityScreenButton::Dock(bool tween) {
    if (!tween) {
        dockTween.Stop();
        dockProgress = 1.0f;
        UpdateFocus();
    } else if (!dockTween.IsRunning()) {
        TweenConfig config;
        config.SetTarget(Watch(), this)
            .FloatProp([this] { return dockProgress; }, [this](float v) { SetDockProgress(v); }, 1.0f)
            .SetEaseType(EaseType::CubicInOut)
            .OnComplete([this] {
                // The handle is emptied before the hook, so OnDockCompleted sees no running tween
                // and may dock again.
                dockTween = TweenHandle();
                OnDockCompleted();
            });
        dockTween = TweenManager::Instance().Add(std::make_shared<PropertyTween>(DockDuration, std::move(config)));
    }
    OnDocked();
}
