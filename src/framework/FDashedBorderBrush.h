#pragma once
// Dashes along a path (`dashLength` drawn, `gapLength` left out; a gap of 0 or less draws one continuous band),
// each dash either solid or, when `borderWidth` is below `width`, two border strips with an empty middle. Fades
// as FSolidBrush does.

#include "framework/FBrush.h"

class FDashedBorderBrush : public FBrush {
public:
    FDashedBorderBrush(float brushWidth, float border, float dash, float gap, float fadeStart, float fadeDistance)
        : width(brushWidth), borderWidth(border), dashLength(dash), gapLength(gap), startFade(fadeStart),
          fadeLength(fadeDistance) {}

    std::shared_ptr<FGeo> Stroke(const FPath& path, FStrokePosition strokePosition, bool addAlphaFringe, bool indexGeo,
                                 float previouslyStrokedLength) const override;

    float width;
    float borderWidth;
    float dashLength;
    float gapLength;
    float startFade;
    float fadeLength;
};
