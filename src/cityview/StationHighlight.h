#pragma once
// The ring in a line's colour round a station that a line gesture touches. The container scales in when made
// (0.65 s, elastic out) and out when released with a tween (0.45 s, back in; it leaves its parent when done);
// the ring inside follows the station's own scale (UpdateScale), so the container's scale stays free for those.

#include "content/StationType.h"
#include "engine/Color.h"
#include "engine/TweenHandle.h"
#include "engine/Vector2.h"
#include "framework/FContainer.h"

#include <memory>

class FInstancedGeoSprite;

class StationHighlight : public FContainer {
public:
    static constexpr float ScaleInTime = 0.65f;
    static constexpr float ScaleOutTime = 0.45f;

    // Added to `layer` (the city's station-highlight layer).
    StationHighlight(FContainer& layer, StationType type, Vector2 position, int lineIndex, Color32 lineColor);
    ~StationHighlight() override;

    int LineIndex() const { return lineIndex; }
    // The station's scale: tween x warning x ((interchange - 1) x 0.71 + 1) x the city's station zoom scale.
    static float HighlightScale(float tweenScale, float warningScale, float interchangeScale, float zoomScale) {
        return tweenScale * warningScale * ((interchangeScale - 1.0f) * 0.71f + 1.0f) * zoomScale;
    }
    void UpdateScale(float stationScale);
    float RingScale() const;
    // At once, or scaling out and leaving its parent at the end.
    void Release(bool tween);

private:
    std::unique_ptr<FInstancedGeoSprite> ring;
    int lineIndex;
    TweenHandle scaleTween;
};
