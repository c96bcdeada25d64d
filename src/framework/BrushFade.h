#pragma once
// The fade shared by the brushes: opacity 0..255 at distance s along a stroke.

#include "engine/Mathf.h"

struct BrushFade {
    float startFade;
    float fadeLength;

    int AlphaAt(float s) const {
        return static_cast<int>((1.0f - Mathf::Clamp01((s - startFade) / fadeLength)) * 255.0f);
    }
};
