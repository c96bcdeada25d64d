#pragma once
// What the grid's obstacle mask needs of the game it is drawn for: a picture of the city's obstacles alone, seen
// from where the mask will lie. The game side (simulation/CityObstacleMask) hides for the span of one picture
// everything else the city layer shows, and puts it back. Main thread only.

#include "engine/Rect.h"

class IObstacleMaskSource {
public:
    // Hides every city layer but the obstacles', the city's own grid and the decorative obstacles (with
    // `exclusivelyInvertedObstacles`, every obstacle but the islands and the transitional ones), and moves the
    // view to the mask's zoom with no offset.
    virtual void BeginObstacleImage(bool exclusivelyInvertedObstacles) = 0;
    // Puts back what BeginObstacleImage hid or moved.
    virtual void EndObstacleImage() = 0;
    // Where the mask lies, in city units: what the view shows at that zoom.
    virtual Rect ObstacleMaskArea() const = 0;

protected:
    ~IObstacleMaskSource() = default;
};
