#pragma once
// A ZEN game's rolling score in the HUD's top-right corner. Condensed (this edition) it is a label under the
// weekday, "score / milestone"; otherwise a disc left of the clock fills clockwise from the top towards the next
// milestone, with the score beside it. It slides in once the score is above 0.

#include "framework/FContainer.h"

#include <memory>

class FGeoSprite;
class FInstancedGeoSprite;
class Label;
class Theme;

class ZenScoreWidget : public FContainer {
public:
    static constexpr float SlideInDuration = 0.65f;
    static constexpr float SlideOutDuration = 0.45f;

    ZenScoreWidget(const Theme* theme, bool isCondensed, float rightMargin, float deviceScale);
    ~ZenScoreWidget() override;

    void Reset();
    void Show(bool snap);
    void Hide();
    void OverridePosition(float x, float labelX);
    void HandleThemeChanged(const Theme* newTheme);
    // Every frame of a ZEN game: the rolling score between the previous and the next milestone.
    void Update(float score, int milestone, int lastMilestone);

    // The share of the disc filled, 0 to 1; -1 before the first update.
    float Completion() const { return scoreCompletion; }
    // The part of the disc shown for `score` between the milestones (1 when the next milestone is below 1).
    static float CompletionFor(float score, int milestone, int lastMilestone);
    bool IsShown() const { return isVisible(); }
    const Label& ScoreLabel() const { return *scoreLabel; }
    FGeoSprite* Arc() const { return scoreSprite.get(); }
    float InnerRadius() const { return innerRadius; }
    float OuterRadius() const { return outerRadius; }

private:
    void SlideY(float to, float duration, bool backOut);
    void BuildArc(float completion);

    const Theme* theme;
    float innerRadius;
    float outerRadius;
    float height = 0.0f;
    float offsetY = 0.0f;
    bool isCondensed;
    std::unique_ptr<Label> scoreLabel;
    FContainer scoreContainer;
    std::unique_ptr<FInstancedGeoSprite> backgroundSprite;
    std::unique_ptr<FGeoSprite> scoreSprite;
    float scoreCompletion = -1.0f;
    int slideKey = 0;
};
