#include "simulation/City.h"

#include <algorithm>

float City::GetPan(Vector2 position) const {
    // The visible rectangle is the screen in city units, so the screen x over the screen width is the point's
    // place across the rectangle.
    if (visibleRect.width <= 0.0f) {
        return 0.5f;
    }
    return std::clamp((position.x - visibleRect.xMin()) / visibleRect.width, 0.0f, 1.0f);
}

float City::GetGain(Vector2, float, float) const {
    return 1.0f;
}
