#pragma once
// A rectangle button that animates its scale and alpha as it is hovered, pressed or clicked, and as its
// neighbours in the same context are hovered or selected: the hovered button stays at full size while its
// neighbours shrink to 0.85 at alpha 191; with no hover a selected radio button rests at 1.19 and the others at
// 1.0 (or shrunk while another one is selected); a press grows it to 1.22; a click jumps to 1.3 and settles at
// 1.22. Content that must not grow with the animation goes into the unscaled container.
//
// Animations run on the tween manager and target the button weakly: they die with it.

#include "engine/Easing.h"
#include "engine/TweenConfig.h"
#include "engine/TweenHandle.h"
#include "ui/HitboxButton.h"

#include <array>

class AnimButton : public HitboxButton {
public:
    enum class AnimationPhase : int {
        NONE = 0,
        OVER = 1,
        OTHER_OVER = 2,
        NONE_OVER = 3,
        NONE_OVER_SELECTED = 4,
        PRESSED = 5,
        CLICK = 6
    };

    // One step of an animation: the scale it goes to, the alpha (-1: left alone) and the curve.
    struct AnimationStep {
        float scale;
        int alpha;
        EaseType ease;
    };
    static constexpr AnimationStep overAnimPrimary{1.0f, 255, EaseType::QuadIn};
    static constexpr AnimationStep overAnimSecondary{1.0f, -1, EaseType::QuadOut};
    static constexpr AnimationStep otherOverAnimPrimary{0.9f, 204, EaseType::QuadIn};
    static constexpr AnimationStep otherOverAnimSecondary{0.85f, 191, EaseType::QuadOut};
    static constexpr AnimationStep noneOverAnim{1.0f, 255, EaseType::QuadInOut};
    static constexpr AnimationStep noneOverSelectedAnimUpPrimary{1.175f, 255, EaseType::QuadIn};
    static constexpr AnimationStep noneOverSelectedAnimUpSecondary{1.19f, -1, EaseType::QuadOut};
    static constexpr AnimationStep noneOverSelectedAnimDownPrimary{1.205f, 255, EaseType::QuadIn};
    static constexpr AnimationStep noneOverSelectedAnimDownSecondary{1.19f, -1, EaseType::QuadOut};
    static constexpr AnimationStep pressedAnim{1.22f, -1, EaseType::QuadIn};
    static constexpr AnimationStep clickAnim{1.22f, -1, EaseType::QuadInOut};

    // By phase, NONE to CLICK.
    static constexpr std::array<float, 7> targetScales{-1.0f, 1.0f, 0.85f, 1.0f, 1.2f, 1.25f, 1.25f};
    static constexpr std::array<int, 7> targetAlphas{255, 255, 191, 255, 255, 255, 255};
    // The largest scale an animated button reaches; layouts that leave room for the animation read it.
    static constexpr float MaximumScale = 1.25f;

    explicit AnimButton(ButtonContext* context);
    ~AnimButton() override;

    float ButtonScale() const { return scale(); }
    void SetButtonScale(float value);
    void AddUnscaledChild(FNode* node) { unscaledContainer.AddChild(node); }
    FContainer& UnscaledContainer() { return unscaledContainer; }
    virtual int Alpha() const { return alpha(); }
    virtual void SetAlpha(int value) { FNode::SetAlpha(value); }

    // A bounce on top of whatever runs; the phase stays.
    virtual void Pulse();
    AnimationPhase Phase() const { return phase; }
    bool IsShrunk() const { return isShrunk; }
    bool IsAnimating() const { return currentTween.IsRunning(); }

    void HandleOverChanged(bool value) override;
    void HandlePressedChanged(bool value) override;
    void HandleClick() override;
    void HandleOverButtonChanged(UI::Button* overButton) override;
    void HandleSelectedButtonChanged(UI::Button* selectedButton) override;
    void CancelAnimation() override;

    std::string ToString() const override { return "[UI.AnimButton]"; }

protected:
    void StopAnim();

private:
    void PlayOver();
    void PlayOtherOver();
    void PlayNoneOver();
    void PlayPressed();
    void PlayClick();
    TweenConfig StepConfig(const AnimationStep& step);
    void Run(std::shared_ptr<TweenBase> tween, AnimationPhase newPhase);

    TweenHandle currentTween;
    bool isShrunk = false;
    AnimationPhase phase = AnimationPhase::NONE;
    FContainer unscaledContainer;
};
