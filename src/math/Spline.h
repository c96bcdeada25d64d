#pragma once
// A curve through or around a list of control points. Casteljau: one Bezier curve whose control points are
// all the points. CatmullRom: a curve through every point, parameterised by the length of the control
// polygon (kept up to date as points change); a looping one wraps its tangents around the ends.

#include "engine/Vector2.h"

#include <array>
#include <string>
#include <vector>

class Spline {
public:
    enum class Type : int { Casteljau = 0, CatmullRom = 1 };

    Spline(Type type, bool isLooping);

    void AddControlPoint(Vector2 point);
    void SetControlPoint(int index, Vector2 point);
    Vector2 GetControlPoint(int index) const { return Points()[index]; }
    int ControlPointCount() const { return count; }
    bool IsCatmullRom() const { return splineType == Type::CatmullRom; }
    bool IsLooping() const { return looping; }
    float TotalLength() const { return totalLength; }
    // Sum of the distances between consecutive points (the closing segment of a loop is not counted).
    void RecalculateTotalLength();

    // The point at t in 0..1; (0, 0) for a spline without points.
    Vector2 GetPointAt(float t) const;
    // `resolution` points from the first control point to the last (two for a resolution of 2 or less);
    // empty for a spline without points.
    std::vector<Vector2> GetPoints(int resolution) const;
    // Index of the polygon segment in which `distance` (from the first point) falls; 0 beyond the end.
    int IndexOfPointAtDistance(float distance) const;

    // The uniform Catmull-Rom polynomial between p1 (t = 0) and p2 (t = 1).
    static Vector2 CatmullRom(Vector2 p0, Vector2 p1, Vector2 p2, Vector2 p3, float t);

    std::string ToString() const;

private:
    Vector2 GetCasteljauPoint(float t) const;
    Vector2 GetCatmullRomPoint(float t) const;

    // The points are kept inline up to this many (a joint curve between two links has four, and the network
    // builds hundreds when a game is resumed); past it, all of them move to `morePoints`.
    static constexpr int InlinePoints = 4;
    // De Casteljau's working copy stays on the stack up to this many points.
    static constexpr int StackScratchPoints = 8;
    const Vector2* Points() const { return count <= InlinePoints ? inlinePoints.data() : morePoints.data(); }
    Vector2* Points() { return count <= InlinePoints ? inlinePoints.data() : morePoints.data(); }

    std::array<Vector2, InlinePoints> inlinePoints{};
    std::vector<Vector2> morePoints;
    int count = 0;
    float totalLength = 0.0f;
    Type splineType;
    bool looping;
    mutable std::vector<Vector2> scratch; // de Casteljau working copy of a longer curve, reused between calls
};
