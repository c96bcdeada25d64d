#pragma once
// A solid band along a path with mitred joins and an optional fade-out: opaque up to `startFade` along the
// stroke, transparent at `startFade + fadeLength`. A `startFade` below 0 means no fade (callers pass -1 for both).
// Looping paths never fade.

#include "framework/FBrush.h"

class FSolidBrush : public FBrush {
public:
    FSolidBrush(float brushWidth, float fadeStart, float fadeDistance)
        : width(brushWidth), startFade(fadeStart), fadeLength(fadeDistance) {}

    std::shared_ptr<FGeo> Stroke(const FPath& path, FStrokePosition strokePosition, bool addAlphaFringe, bool indexGeo,
                                 float previouslyStrokedLength) const override;

    float width;
    float startFade;
    float fadeLength;
};
