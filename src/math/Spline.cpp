/*
 * Stores control points and evaluates one of two curves over them. GetPointAt picks the evaluator
 * by type, and GetPoints samples it at even steps of t. The Catmull-Rom evaluator turns t into a
 * distance along the control polygon, so totalLength has to match the points before sampling; both
 * mutators maintain it for that type. Evaluating a longer Casteljau curve writes the shared
 * scratch buffer although the method is const, so concurrent evaluations of one object need
 * outside locking.
 */
#include "math/Spline.h"

#include "base/Debug.h"
#include "base/Format.h"
#include "math/Vector2Extensions.h"

#include <algorithm>

Spline::Spline(Type type, bool isLooping) : splineType(type), looping(isLooping) {}

void Spline::AddControlPoint(Vector2 point) {
    if (IsCatmullRom() && count > 0) {
        totalLength += Vector2::Distance(Points()[count - 1], point);
    }
    if (count < InlinePoints) {
        inlinePoints[static_cast<std::size_t>(count)] = point;
    } else {
        if (count == InlinePoints) {
            // Reached once, on the fifth point: the four inline points are copied over so that the
            // vector holds the whole list, not just the overflow.
            morePoints.assign(inlinePoints.begin(), inlinePoints.end());
        }
        morePoints.push_back(point);
    }
    // Raised last because Points() picks its storage by count. Raised earlier, the fifth point
    // would make Points() look in morePoints before it is filled.
    ++count;
}

void Spline::SetControlPoint(int index, Vector2 point) {
    if (index < 0 || index >= ControlPointCount()) {
        Veldra::Debug::Assert(false, "Spline: no control point {0}", index);
        return;
    }
    Points()[index] = point;
    if (IsCatmullRom()) {
        RecalculateTotalLength();
    }
}

void Spline::RecalculateTotalLength() {
    totalLength = 0.0f;
    const Vector2* points = Points();
    for (int i = 1; i < count; ++i) {
        totalLength += Vector2::Distance(points[i - 1], points[i]);
    }
}

Vector2 Spline::GetPointAt(float t) const {
    switch (splineType) {
    case Type::Casteljau:
        return GetCasteljauPoint(t);
    case Type::CatmullRom:
        return GetCatmullRomPoint(t);
    }
    Veldra::Debug::Assert(false, "Spline: Unspecified type!");
    return Vector2();
}

Vector2 Spline::GetCasteljauPoint(float t) const {
    const std::size_t n = static_cast<std::size_t>(count);
    if (n == 0) {
        return Vector2();
    }
    const Vector2* points = Points();
    std::array<Vector2, StackScratchPoints> onStack;
    Vector2* work = onStack.data();
    if (n > onStack.size()) {
        scratch.assign(points, points + n);
        work = scratch.data();
    } else {
        std::copy(points, points + n, work);
    }
    // Each level replaces the remaining points by interpolations between neighbours, one fewer
    // each time. Ascending j allows this in place, as work[j + 1] still holds the previous level's
    // value. With x values 0, 10, 20 and t = 0.5, the levels give 5, 15 and then 10.
    for (std::size_t level = 0; level + 1 < n; ++level) {
        for (std::size_t j = 0; j + 1 < n - level; ++j) {
            work[j] = work[j + 1] * t + work[j] * (1.0f - t);
        }
    }
    return work[0];
}

Vector2 Spline::GetCatmullRomPoint(float t) const {
    const int n = ControlPointCount();
    if (n == 0) {
        return Vector2();
    }
    // With segments of length 3 and 1 and t = 0.5, target is 2, which falls in segment 0 at a
    // local parameter of 2/3.
    const float target = totalLength * t;
    int segment = -1;
    float before = 0.0f;
    float segmentLength = 0.0f;
    int lastSegment = -1;
    float lastBefore = 0.0f;
    float lastLength = 0.0f;
    float walked = 0.0f;
    const Vector2* points = Points();
    for (int i = 0; i + 1 < n; ++i) {
        float d = Vector2::Distance(points[i], points[i + 1]);
        // Coincident neighbours are passed over, since their zero length would become the divisor
        // at the end.
        if (d == 0.0f) {
            continue;
        }
        if (walked + d > target) {
            segment = i;
            before = walked;
            segmentLength = d;
            break;
        }
        lastSegment = i;
        lastBefore = walked;
        lastLength = d;
        walked += d;
    }
    // At t = 1 no segment reaches past target, so the last one with a length is used, at a local
    // parameter of about 1. If none has a length, the points all coincide or there is just one.
    if (segment < 0) {
        if (lastSegment < 0) {
            return points[0];
        }
        segment = lastSegment;
        before = lastBefore;
        segmentLength = lastLength;
    }
    auto point = [this](int index) { return Points()[index]; };
    // An open curve repeats its end points as the missing outer neighbours. A looping one takes
    // the last point before the first segment, and the modulo brings p3 back to point 0 after the
    // last.
    Vector2 p0 = segment > 0 ? point(segment - 1) : (looping ? point(n - 1) : point(0));
    Vector2 p1 = point(segment);
    Vector2 p2 = point((segment + 1) % n);
    Vector2 p3 = (segment + 1 < n - 1 || looping) ? point((segment + 2) % n) : p2;
    return CatmullRom(p0, p1, p2, p3, (target - before) / segmentLength);
}

std::vector<Vector2> Spline::GetPoints(int resolution) const {
    std::vector<Vector2> points;
    if (count == 0) {
        return points;
    }
    points.reserve(static_cast<std::size_t>(resolution > 2 ? resolution : 2));
    points.push_back(Points()[0]);
    // Only the inner samples are evaluated; the ends are copied so that they are exact. A
    // resolution of 5 gives t = 0.25, 0.5 and 0.75 here.
    for (int k = 1; k < resolution - 1; ++k) {
        points.push_back(GetPointAt(static_cast<float>(k) / static_cast<float>(resolution - 1)));
    }
    points.push_back(Points()[count - 1]);
    return points;
}

int Spline::IndexOfPointAtDistance(float distance) const {
    if (distance > totalLength) {
        return 0;
    }
    float left = distance;
    const Vector2* points = Points();
    for (int i = 0; i + 1 < count; ++i) {
        float d = Vector2::Distance(points[i], points[i + 1]);
        // The comparison is strict, so a joint belongs to the segment it starts: with lengths 3
        // and 4, distance 3 gives index 1.
        if (d > left) {
            return static_cast<int>(i);
        }
        left -= d;
    }
    return 0;
}

// At t = 0 just p1 remains, and at t = 1 the terms sum to twice p2, which the final half undoes.
// The slope at p1 is half of p2 - p0, so adjoining segments meet with equal slopes in t.
Vector2 Spline::CatmullRom(Vector2 p0, Vector2 p1, Vector2 p2, Vector2 p3, float t) {
    float t2 = t * t;
    float t3 = t2 * t;
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
           0.5f;
}

std::string Spline::ToString() const {
    std::string joined;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            joined += ", ";
        }
        joined += Vector2Extensions::ToString(Points()[i]);
    }
    return Veldra::FormatV("[Spline: Points={0}]", joined);
}
