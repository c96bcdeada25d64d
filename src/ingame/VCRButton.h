#pragma once
// A speed (playback) button: a round button that shows only its icon (pause, play, fast forward, or the replay's
// skips), black while enabled and the theme's interface grey while disabled. The clock folds three of them out
// below itself; the replay screen uses them too.

#include "engine/TweenHandle.h"
#include "geometry/IconFactory.h"
#include "ui/CircleButton.h"

#include <memory>

class VCRButton : public CircleButton {
public:
    static constexpr float ColorTweenDuration = 0.2f;

    // `reverse` turns the icon half round (the replay's skip back); `applyAudioProfiles` gives pause, play and
    // fast forward their own interface sounds; `tweenColor` eases theme and enable recolouring.
    VCRButton(VCRButtonType type, bool reverse, const Theme* theme, ButtonContext* buttonContext, float scale,
              int layer, bool applyAudioProfiles, bool tweenColor);
    ~VCRButton() override;

    VCRButtonType Type() const { return type; }
    bool IsSuppressingNextEvent() const { return isSuppressingNextEvent; }
    void SetIsSuppressingNextEvent(bool value) { isSuppressingNextEvent = value; }
    FInstancedGeoSprite* Icon() const { return icon.get(); }
    // The key of the tweens that move the button (folding), apart from its radius and colour tweens.
    const void* MotionKey() const { return &motionKey; }
    // The colour the icon shows once any tween has ended.
    Color32 TargetIconColor() const;

    void HandleThemeChanged(const Theme* newTheme) override;
    void HandleEnabledChanged(bool value) override;
    // Nothing is hit while the button is not in a container.
    bool ContainsPoint(Vector2 localPoint) override;
    // Swallows exactly one sound event of any type after IsSuppressingNextEvent is set.
    bool IsEventSuppressed(UIEventType type) const override;
    std::string ToString() const override;

private:
    void UpdateColor(bool tween);

    std::unique_ptr<FInstancedGeoSprite> icon;
    VCRButtonType type;
    bool tweenColor;
    TweenHandle iconColorTween;
    mutable bool isSuppressingNextEvent = false;
    int motionKey = 0;
};
