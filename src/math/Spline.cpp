#include "math/Spline.h"

#include "base/Debug.h"
#include "base/Format.h"
#include "math/Vector2Extensions.h"

Spline::Spline(Type type, bool isLooping) : splineType(type), looping(isLooping) {}

void Spline::AddControlPoint(Vector2 point) {
    if (IsCatmullRom() && !controlPoints.empty()) {
        totalLength += Vector2::Distance(controlPoints.back(), point);
    }
    controlPoints.push_back(point);
}

void Spline::SetControlPoint(int index, Vector2 point) {
    if (index < 0 || index >= ControlPointCount()) {
        Veldra::Debug::Assert(false, "Spline: no control point {0}", index);
        return;
    }
    controlPoints[static_cast<std::size_t>(index)] = point;
    if (IsCatmullRom()) {
        RecalculateTotalLength();
    }
}

void Spline::RecalculateTotalLength() {
    totalLength = 0.0f;
    for (std::size_t i = 1; i < controlPoints.size(); ++i) {
        totalLength += Vector2::Distance(controlPoints[i - 1], controlPoints[i]);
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
    const std::size_t n = controlPoints.size();
    if (n == 0) {
        return Vector2();
    }
    scratch.assign(controlPoints.begin(), controlPoints.end());
    for (std::size_t level = 0; level + 1 < n; ++level) {
        for (std::size_t j = 0; j + 1 < n - level; ++j) {
            scratch[j] = scratch[j + 1] * t + scratch[j] * (1.0f - t);
        }
    }
    return scratch[0];
}

Vector2 Spline::GetCatmullRomPoint(float t) const {
    const int n = ControlPointCount();
    if (n == 0) {
        return Vector2();
    }
    const float target = totalLength * t;
    int segment = -1;
    float before = 0.0f;
    float segmentLength = 0.0f;
    int lastSegment = -1;
    float lastBefore = 0.0f;
    float lastLength = 0.0f;
    float walked = 0.0f;
    for (int i = 0; i + 1 < n; ++i) {
        float d = Vector2::Distance(controlPoints[static_cast<std::size_t>(i)],
                                    controlPoints[static_cast<std::size_t>(i + 1)]);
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
    if (segment < 0) {
        if (lastSegment < 0) {
            return controlPoints[0];
        }
        segment = lastSegment;
        before = lastBefore;
        segmentLength = lastLength;
    }
    auto point = [this](int index) { return controlPoints[static_cast<std::size_t>(index)]; };
    Vector2 p0 = segment > 0 ? point(segment - 1) : (looping ? point(n - 1) : point(0));
    Vector2 p1 = point(segment);
    Vector2 p2 = point((segment + 1) % n);
    Vector2 p3 = (segment + 1 < n - 1 || looping) ? point((segment + 2) % n) : p2;
    return CatmullRom(p0, p1, p2, p3, (target - before) / segmentLength);
}

std::vector<Vector2> Spline::GetPoints(int resolution) const {
    std::vector<Vector2> points;
    if (controlPoints.empty()) {
        return points;
    }
    points.reserve(static_cast<std::size_t>(resolution > 2 ? resolution : 2));
    points.push_back(controlPoints.front());
    for (int k = 1; k < resolution - 1; ++k) {
        points.push_back(GetPointAt(static_cast<float>(k) / static_cast<float>(resolution - 1)));
    }
    points.push_back(controlPoints.back());
    return points;
}

int Spline::IndexOfPointAtDistance(float distance) const {
    if (distance > totalLength) {
        return 0;
    }
    float left = distance;
    for (std::size_t i = 0; i + 1 < controlPoints.size(); ++i) {
        float d = Vector2::Distance(controlPoints[i], controlPoints[i + 1]);
        if (d > left) {
            return static_cast<int>(i);
        }
        left -= d;
    }
    return 0;
}

Vector2 Spline::CatmullRom(Vector2 p0, Vector2 p1, Vector2 p2, Vector2 p3, float t) {
    float t2 = t * t;
    float t3 = t2 * t;
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
           0.5f;
}

std::string Spline::ToString() const {
    std::string joined;
    for (std::size_t i = 0; i < controlPoints.size(); ++i) {
        if (i > 0) {
            joined += ", ";
        }
        joined += Vector2Extensions::ToString(controlPoints[i]);
    }
    return Veldra::FormatV("[Spline: Points={0}]", joined);
}
