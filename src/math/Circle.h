#pragma once
// A circle in the plane: centre and radius (city units).

#include "engine/Vector2.h"

#include <string>

class Circle {
public:
    Circle() = default;
    Circle(Vector2 centre, float circleRadius) : origin(centre), radius(circleRadius) {}

    Vector2 Origin() const { return origin; }
    float Radius() const { return radius; }

    std::string ToString() const;

private:
    Vector2 origin;
    float radius = 0.0f;
};
