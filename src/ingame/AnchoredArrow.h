#pragma once
// A hand-drawn-looking arrow between two points: a small loop around the start, a bent stroke towards the end and
// a two-winged arrowhead. Show grows the three strokes one after the other (loop, stroke, head, 0.325 s each);
// Hide fades the whole arrow. A percentage moved by less than PERCENTAGE_CHANGE_TOLERANCE is ignored, so a full
// show rebuilds the mesh about twenty times a stroke and not every frame. The owner adds the arrow to a container
// and takes it out with Release. Main thread only.

#include "engine/TweenConfig.h"
#include "engine/Vector2.h"
#include "framework/FContainer.h"

#include <array>
#include <memory>

class FGeo;
class FGeoSprite;
class Spline;
class Theme;

class AnchoredArrow : public FContainer {
public:
    static constexpr float DEFAULT_WIDTH = 2.5f;
    static constexpr float DEFAULT_CIRCLE_RADIUS = 2.0f;
    static constexpr int DEFAULT_RESOLUTION = 20;
    static constexpr float DEFAULT_BEND_RATIO = 0.5f;
    static constexpr float LINE_START_PERCENTAGE = 0.05f;
    static constexpr float LINE_END_PERCENTAGE = 0.85f;
    static constexpr float PERCENTAGE_CHANGE_TOLERANCE = 0.05f;
    static constexpr float GrowDuration = 0.325f; // seconds, each of the three strokes
    static constexpr float ShowSoundDuration = 1.3f;
    // The loop's shape, in units of the loop radius around the start.
    static constexpr std::array<Vector2, 7> CIRCLE_SPLINE = {
        Vector2(4.5f, 6.38f),  Vector2(-2.5f, 8.0f), Vector2(-7.5f, 0.8f), Vector2(-1.2f, -8.08f),
        Vector2(6.2f, -6.82f), Vector2(6.97f, 0.7f), Vector2(5.5f, 2.57f)};

    // `theme` may be null (the colour then follows the palette's day or night).
    AnchoredArrow(const Theme* theme, int layer);
    ~AnchoredArrow() override;

    // Draws the arrow anew from nothing between `start` and `end` (the container's coordinates). Nothing while
    // disabled.
    void Show(Vector2 start, Vector2 end);
    // Fades out over `duration` (at once when <= 0); with `disable`, Show does nothing until Enable.
    void Hide(float duration, bool disable);
    void Enable() { enabled = true; }
    bool IsEnabled() const { return enabled; }
    void Release();
    void HandleThemeChanged(const Theme* newTheme);

    Vector2 Start() const { return start; }
    Vector2 End() const { return end; }
    const FGeoSprite* Sprite() const { return arrowGeo.get(); }

    // ---- Tweened properties, 0 to 1 ----
    float LineLengthPercentage() const { return lineLengthPercentage; }
    void SetLineLengthPercentage(float value);
    float CircleLengthPercentage() const { return circleLengthPercentage; }
    void SetCircleLengthPercentage(float value);
    float ArrowheadLengthPercentage() const { return arrowheadLengthPercentage; }
    void SetArrowheadLengthPercentage(float value);

    // Each stops every tween on the arrow, then describes a sine-in-out tween of its property to `value`.
    TweenConfig CircleLengthGoTweenConfig(float value);
    TweenConfig LineLengthGoTweenConfig(float value);
    TweenConfig ArrowheadLengthGoTweenConfig(float value);

    void BuildArrowGeometry();
    // The whole drawing, built: the stroke, its head and the loop, each drawn up to its stop distance (0 to 1).
    static std::shared_ptr<FGeo> CreateArrowGeometry(int resolution, Vector2 start, Vector2 end, float width,
                                                     float circleRadius, float bendRatio, float lineStopDistance,
                                                     float circleStopDistance, float arrowheadStopDistance);
    // A band of half-thickness `width` along the spline from t = 0 to `stopDistance`, its last sample tapered to
    // half; still being built. Empty (no triangles) when stopDistance <= 0.
    static std::shared_ptr<FGeo> CreateGeoForSpline(const Spline& spline, float width, int resolution,
                                                    float stopDistance);

private:
    // True when the value was taken (it moved by the tolerance or more).
    bool SetPercentage(float& field, float value);
    void StopTweens();

    std::unique_ptr<FGeoSprite> arrowGeo;
    const Theme* theme = nullptr;
    int layer = 0;
    bool enabled = true;
    Vector2 start;
    Vector2 end;
    float lineLengthPercentage = 1.0f;
    float circleLengthPercentage = 1.0f;
    float arrowheadLengthPercentage = 1.0f;
};
