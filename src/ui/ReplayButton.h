#pragma once
// The replay button of the in-game screens' side panel: a film icon on a label button, with a "live" dot that pulses
// from dark to red and back once a second while a recording runs. A pulse that has begun always finishes its second;
// Snap stops it at once.

#include "engine/TweenHandle.h"
#include "ui/LabelButton.h"

#include <memory>

class FInstancedGeoSprite;

class ReplayButton : public LabelButton {
public:
    static constexpr Color32 deadColor{54, 50, 55, 255};
    static constexpr Color32 recordingColor{255, 86, 106, 255};

    ReplayButton(const Theme* theme, std::unique_ptr<Icon> icon, const CircadianColor& buttonColor, float anchorX,
                 float anchorY, ButtonContext* context);
    ~ReplayButton() override;

    bool IsLive() const { return isLive; }
    void SetIsLive(bool value);
    float LiveColor() const { return liveColor; }
    void SetLiveColor(float value);
    bool IsPulsing() const { return liveTween.IsRunning(); }
    void Snap();
    FInstancedGeoSprite& LiveDot() { return *liveDot; }

    float GetExtraWidth(Vector2 size) const override { return 0.6f * size.y; }

private:
    void StartLiveTween();

    std::unique_ptr<FInstancedGeoSprite> liveDot;
    float liveColor = 0.0f;
    bool isLive = false;
    TweenHandle liveTween;
};
