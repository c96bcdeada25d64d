#pragma once
// The drawing kit of the interface pictograms: outlines made of corners (each optionally rounded) and arcs, in
// unit coordinates, y up, listed clockwise. An outline is drawn in a design frame and then fitted exactly to the
// bounds its icon must keep, so that the drawings stay readable as code and the bounds stay exact.

#include "engine/Vector2.h"

#include <vector>

namespace IconOutlines {

using Points = std::vector<Vector2>;

// An outline under construction. Corners with a radius above 0 are rounded with `cornerSteps` points by an arc
// tangent to both neighbouring edges; arc points are kept as they are.
class Outline {
public:
    Outline& Corner(float x, float y, float radius = 0.0f);
    // Points on the circle from angle a0 to a1 (radians; a1 < a0 runs clockwise), both ends included.
    Outline& Arc(Vector2 centre, float radius, float a0, float a1, int steps);
    Points Build(int cornerSteps = 4) const;

private:
    struct Entry {
        Vector2 point;
        float radius;
    };
    std::vector<Entry> entries;
};

// A clockwise circle of `count` points starting at the top.
Points Circle(Vector2 centre, float radius, int count);
// A clockwise stadium between two centres.
Points Capsule(Vector2 a, Vector2 b, float halfWidth, int stepsPerEnd);
// A clockwise rectangle from its top-left corner.
Points Rectangle(float x0, float y0, float x1, float y1);
// Scales and moves the points so that their bounds are exactly x0 .. x1 by y0 .. y1.
Points Fit(Points points, float x0, float x1, float y0, float y1);
// Puts `first` on the nearest edge (or in place of the corner it is nearest to) and turns the list so that it
// comes first.
Points StartAt(Points points, Vector2 first);
// Fits several outlines together: the bounds of all of them become x0 .. x1 by y0 .. y1.
void FitGroup(std::vector<Points>& outlines, float x0, float x1, float y0, float y1);
// The part of a convex or concave outline on the left of the directed line a -> b (one pass of polygon clipping).
Points ClipLeftOf(const Points& points, Vector2 a, Vector2 b);
// A band of `halfWidth` about an open polyline (mitred joints), clockwise.
Points Band(const Points& centreLine, float halfWidth);
// Signed area (positive counter-clockwise).
float SignedArea(const Points& points);
// Clockwise order whatever the drawing's.
Points Clockwise(Points points);
// Every point moved radially onto the circle when it lies outside it.
Points ClampToCircle(Points points, Vector2 centre, float radius);
// Each point mapped through a rotation about the origin.
Points Rotated(Points points, float radians);

} // namespace IconOutlines
