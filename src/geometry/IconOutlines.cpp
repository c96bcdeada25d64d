/*
 * Computes the outlines as plain lists of points, each read as a closed loop whose last point
 * joins the first, except the open centre line given to Band. An Outline gathers corners and arc
 * points in call order, and Build turns them into points, rounding corners only then because a
 * corner needs both neighbours. The free functions take such lists and return new ones, so they
 * can be chained; FitGroup alone changes its argument in place. No state is shared between calls.
 */
#include "geometry/IconOutlines.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace IconOutlines {

namespace {

constexpr float Pi = 3.14159265f;

// A zero vector stays zero instead of dividing by zero, so a Capsule with equal centres gets angle
// 0 and becomes a circle.
Vector2 Normalised(Vector2 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 0.0f ? Vector2(v.x / length, v.y / length) : Vector2(0.0f, 0.0f);
}

} // namespace

Outline& Outline::Corner(float x, float y, float radius) {
    entries.push_back({Vector2(x, y), radius});
    return *this;
}

// Needs steps of at least 1, as it divides by it; steps + 1 points are added. Their radius of 0
// makes Build pass them through unchanged.
Outline& Outline::Arc(Vector2 centre, float radius, float a0, float a1, int steps) {
    for (int i = 0; i <= steps; ++i) {
        const float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps);
        entries.push_back({Vector2(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)), 0.0f});
    }
    return *this;
}

// Neighbours are the raw entries, wrapping at both ends, not the already rounded points. The
// tangent length is not limited to the edge, so a radius must leave room for its neighbour's
// rounding.
Points Outline::Build(int cornerSteps) const {
    Points out;
    const std::size_t n = entries.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Entry& e = entries[i];
        if (e.radius <= 0.0f || n < 3) {
            out.push_back(e.point);
            continue;
        }
        const Vector2 prev = entries[(i + n - 1) % n].point;
        const Vector2 next = entries[(i + 1) % n].point;
        const Vector2 d1 = Normalised(e.point - prev);
        const Vector2 d2 = Normalised(next - e.point);
        const float cross = d1.x * d2.y - d1.y * d2.x;
        // Rounding can push the dot product just past 1, for which acos would give NaN.
        const float dot = std::clamp(d1.x * d2.x + d1.y * d2.y, -1.0f, 1.0f);
        const float turn = std::acos(dot);
        // On a straight run there is no corner to round, and the side to turn to is undefined.
        if (turn < 1e-4f) {
            out.push_back(e.point);
            continue;
        }
        // Distance from the corner back to where the arc touches the edge: a right-angle turn with
        // radius 0.1 gives 0.1 * tan(45 degrees) = 0.1.
        const float t = e.radius * std::tan(turn * 0.5f);
        const Vector2 q1 = e.point - d1 * t;
        // The centre lies on the side the path turns to.
        const Vector2 normal = cross < 0.0f ? Vector2(d1.y, -d1.x) : Vector2(-d1.y, d1.x);
        const Vector2 centre = q1 + normal * e.radius;
        const float a0 = std::atan2(q1.y - centre.y, q1.x - centre.x);
        // The radius turns by the same angle as the path, so the arc ends on the outgoing edge.
        const float sweep = cross < 0.0f ? -turn : turn;
        for (int s = 0; s <= cornerSteps; ++s) {
            const float a = a0 + sweep * static_cast<float>(s) / static_cast<float>(cornerSteps);
            out.emplace_back(centre.x + e.radius * std::cos(a), centre.y + e.radius * std::sin(a));
        }
    }
    return out;
}

Points Circle(Vector2 centre, float radius, int count) {
    Points out;
    for (int i = 0; i < count; ++i) {
        // The minus sign makes it clockwise, and stopping before count avoids repeating the top
        // point. A unit circle of 4 gives (0,1), (1,0), (0,-1), (-1,0).
        const float a = Pi * 0.5f - 2.0f * Pi * static_cast<float>(i) / static_cast<float>(count);
        out.emplace_back(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
    }
    return out;
}

// Each end is a half circle, and the straight sides are just the joins between them. From (0,0) to
// (1,0) with half width 0.5, it runs from (1,0.5) round to (1,-0.5), then from (0,-0.5) round to
// (0,0.5). stepsPerEnd must be at least 2.
Points Capsule(Vector2 a, Vector2 b, float halfWidth, int stepsPerEnd) {
    const Vector2 d = Normalised(b - a);
    const float angle = std::atan2(d.y, d.x);
    Outline o;
    o.Arc(b, halfWidth, angle + Pi * 0.5f, angle - Pi * 0.5f, stepsPerEnd - 1);
    o.Arc(a, halfWidth, angle - Pi * 0.5f, angle - Pi * 1.5f, stepsPerEnd - 1);
    return o.Build();
}

// Clockwise only when y0 is the top and y1 the bottom, with x0 on the left.
Points Rectangle(float x0, float y0, float x1, float y1) {
    return {Vector2(x0, y0), Vector2(x1, y0), Vector2(x1, y1), Vector2(x0, y1)};
}

Points Fit(Points points, float x0, float x1, float y0, float y1) {
    std::vector<Points> one{std::move(points)};
    FitGroup(one, x0, x1, y0, y1);
    return std::move(one[0]);
}

Points StartAt(Points points, Vector2 first) {
    if (points.size() < 2) {
        return points;
    }
    // The edge nearest to the point: it goes in there (or takes the place of a corner it stands on).
    std::size_t best = 0;
    float bestDistance = std::numeric_limits<float>::max();
    float bestT = 0.0f;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vector2 a = points[i];
        const Vector2 b = points[(i + 1) % points.size()];
        const Vector2 ab = b - a;
        const float lengthSq = ab.SqrMagnitude();
        const float t = lengthSq > 0.0f ? std::clamp(Vector2::Dot(first - a, ab) / lengthSq, 0.0f, 1.0f) : 0.0f;
        const float d = (a + ab * t - first).SqrMagnitude();
        // The strict comparison keeps the first of equally near edges, so a corner is usually
        // found as the end of the edge before it, which is the case bestT >= 1 handles.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
            bestT = t;
        }
    }
    std::size_t at = best;
    if (bestT >= 1.0f) {
        at = (best + 1) % points.size();
        points[at] = first;
    } else if (bestT <= 0.0f) {
        points[at] = first;
    } else {
        // On the closing edge this equals the size, so the point is appended and then rotated to
        // the front.
        at = best + 1;
        points.insert(points.begin() + static_cast<std::ptrdiff_t>(at), first);
    }
    std::rotate(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(at), points.end());
    return points;
}

// Shoelace sum: a unit square listed clockwise gives -1.
float SignedArea(const Points& points) {
    float area = 0.0f;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vector2& a = points[i];
        const Vector2& b = points[(i + 1) % points.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area * 0.5f;
}

// Reversing also changes which point comes first, so apply StartAt afterwards if the start
// matters.
Points Clockwise(Points points) {
    if (SignedArea(points) > 0.0f) {
        std::reverse(points.begin(), points.end());
    }
    return points;
}

Points ClampToCircle(Points points, Vector2 centre, float radius) {
    Points out;
    for (const Vector2& p : points) {
        const Vector2 d = p - centre;
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        const Vector2 q = length > radius ? centre + d * (radius / length) : p;
        // Points on one ray outside the circle land on the same spot; those within 0.0001 of the
        // last kept point are dropped, and the loop below does the same across the seam.
        if (out.empty() || (out.back() - q).SqrMagnitude() > 1e-8f) {
            out.push_back(q);
        }
    }
    while (out.size() > 1 && (out.back() - out.front()).SqrMagnitude() <= 1e-8f) {
        out.pop_back();
    }
    return out;
}

// Positive angles turn counter-clockwise: (1,0) by a quarter turn becomes (0,1). The winding is
// unchanged.
Points Rotated(Points points, float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    for (Vector2& p : points) {
        p = Vector2(p.x * c - p.y * s, p.x * s + p.y * c);
    }
    return points;
}

} // namespace IconOutlines

namespace IconOutlines {

void FitGroup(std::vector<Points>& outlines, float x0, float x1, float y0, float y1) {
    Points all;
    for (const Points& o : outlines) {
        all.insert(all.end(), o.begin(), o.end());
    }
    if (all.empty()) {
        return;
    }
    float minX = all[0].x, maxX = all[0].x, minY = all[0].y, maxY = all[0].y;
    for (const Vector2& p : all) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // A set with no extent on an axis keeps scale 1 there and lands on x0 or y0, avoiding a
    // division by zero.
    const float sx = maxX > minX ? (x1 - x0) / (maxX - minX) : 1.0f;
    const float sy = maxY > minY ? (y1 - y0) / (maxY - minY) : 1.0f;
    for (Points& o : outlines) {
        for (Vector2& p : o) {
            p = Vector2(x0 + (p.x - minX) * sx, y0 + (p.y - minY) * sy);
        }
    }
}

Points ClipLeftOf(const Points& points, Vector2 a, Vector2 b) {
    const Vector2 d = b - a;
    // Positive on the left of the line and 0 on it; points on the line are kept.
    auto side = [&](Vector2 p) { return d.x * (p.y - a.y) - d.y * (p.x - a.x); };
    Points out;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vector2 p = points[i];
        const Vector2 q = points[(i + 1) % points.size()];
        const float sp = side(p);
        const float sq = side(q);
        if (sp >= 0.0f) {
            out.push_back(p);
        }
        if ((sp >= 0.0f) != (sq >= 0.0f)) {
            // The two sides differ here, so the divisor is never 0. With sp = 3 and sq = -1 the
            // crossing lies 0.75 of the way from p to q.
            const float t = sp / (sp - sq);
            out.push_back(p + (q - p) * t);
        }
    }
    return out;
}

// Needs at least two points, since the first point takes its direction from the second. Both ends
// are cut square, without extending past the end points.
Points Band(const Points& centreLine, float halfWidth) {
    const std::size_t n = centreLine.size();
    Points left, right;
    for (std::size_t i = 0; i < n; ++i) {
        const Vector2 dIn =
            i > 0 ? Normalised(centreLine[i] - centreLine[i - 1]) : Normalised(centreLine[1] - centreLine[0]);
        const Vector2 dOut = i + 1 < n ? Normalised(centreLine[i + 1] - centreLine[i]) : dIn;
        const Vector2 nIn(-dIn.y, dIn.x);
        const Vector2 nOut(-dOut.y, dOut.x);
        Vector2 miter = Normalised(nIn + nOut);
        const float cosHalf = Vector2::Dot(miter, nIn);
        // Lengthening the mitre keeps the band's width constant through a bend: a right angle
        // gives cosHalf 0.707 and about 1.41 * halfWidth. Very sharp bends fall back to halfWidth,
        // so a spike stays below 5 * halfWidth.
        const float length = cosHalf > 0.2f ? halfWidth / cosHalf : halfWidth;
        left.push_back(centreLine[i] + miter * length);
        right.push_back(centreLine[i] - miter * length);
    }
    Points out(left.begin(), left.end());
    // The right side is added backwards so that the outline runs out along one side and returns
    // along the other without crossing itself at the ends.
    out.insert(out.end(), right.rbegin(), right.rend());
    return Clockwise(out);
}

} // namespace IconOutlines
