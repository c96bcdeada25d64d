#pragma once
// The number of passengers delivered, in the HUD's top-right corner beside the clock (every mode with a plain
// score). Condensed (this edition) it stands under the weekday without the passenger icon and waits for the HUD
// to bring it in with the clock; otherwise it slides in by itself at the first point. Hiding slides it off the
// top and keeps it marked shown until Reset.

#include "engine/Vector2.h"
#include "framework/FContainer.h"

#include <memory>

class FInstancedGeoSprite;
class Label;
class Theme;

class ScoreWidget : public FContainer {
public:
    static constexpr float offsetY = 38.2f;
    static constexpr float SlideInDuration = 0.65f;
    static constexpr float SlideOutDuration = 0.45f;

    // `rightMargin` is the room the clock takes from the right edge; `highScore` is not shown.
    ScoreWidget(const Theme* theme, bool isCondensed, float rightMargin, float deviceScale, int highScore);
    ~ScoreWidget() override;

    void Reset();
    void Show(bool snap);
    void Hide();
    // The tutorial reveals the score: it slides to its corner place.
    void SlideTo();
    void SetXPosition(float x);
    void OverridePosition(float x, float labelX);
    void HandleThemeChanged(const Theme* newTheme);
    void SetScore(int value);
    void SetMilestone(int value);

    bool IsShown() const { return isVisible(); }
    bool IsCondensed() const { return isCondensed; }
    const Label& ScoreLabel() const { return *scoreLabel; }
    Label& ScoreLabel() { return *scoreLabel; }
    FInstancedGeoSprite* ScoreIcon() const { return scoreIcon.get(); }

private:
    void UpdateText();
    void SlideY(float to, float duration, bool backOut);

    const Theme* theme;
    std::unique_ptr<FInstancedGeoSprite> scoreIcon;
    std::unique_ptr<Label> scoreLabel;
    int score = 0;
    int milestone = 0;
    float offsetX;
    bool isCondensed;
    int slideKey = 0;
};
