/*
 * Reduces a link, or a line between two stations or from a station to a point, to a few straight
 * segments and answers geometric questions about them. Each Update refills the segments, so it
 * must run before a query. Crossing tests first compare bounding rectangles, then each pair of
 * segments, and drop meetings at the footprints' own ends. The distance and corner queries walk
 * the same segments.
 */
#include "network/LinkFootprint.h"

#include "engine/Mathf.h"
#include "math/Direction.h"
#include "math/Geometry.h"
#include "network/Link.h"
#include "simulation/Station.h"

#include <algorithm>
#include <limits>

// Lays at most four segments in travel order: a platform line at the start, one or two runs, and a
// platform line at the end. Platform 0 has no platform line. IsPointBeforeCorner relies on this
// order and on the two flags.
void LinkFootprint::Build(Vector2 startPosition, Vector2 p0, CardinalDirection d0, int platform0, Vector2 endPosition,
                          Vector2 p1, CardinalDirection d1, int platform1) {
    lineCount = 0;
    startPlatformLine = platform0 != 0;
    if (startPlatformLine) {
        Add(startPosition, p0);
    }
    // Ends that face each other need no bend, so the corner falls on p1.
    if (d0 == Direction::Opposite(d1)) {
        Add(p0, p1);
        corner = p1;
    } else {
        Vector2 x;
        bool met = Geometry::TryLineIntersection(p0, d0, p1, d1, x);
        // Squared distances cannot be negative, so this catches a meeting point lying exactly on
        // p0 or p1, which would give a run of no length. With p0 (0,0) heading along x and p1
        // (10,5) heading along y, x is (10,0), the smaller square is 25, and two runs are laid
        // through (10,0).
        if (!met || std::min((p0 - x).SqrMagnitude(), (p1 - x).SqrMagnitude()) <= 0.0f) {
            Add(p0, p1);
            corner = p1;
        } else {
            Add(p0, x);
            Add(x, p1);
            corner = x;
        }
    }
    endPlatformLine = platform1 != 0;
    if (endPlatformLine) {
        Add(p1, endPosition);
    }
}

void LinkFootprint::Update(Link& from) {
    const LinkStop& s = from.Start();
    const LinkStop& e = from.End();
    Build(s.Position(), s.PlatformPosition(), s.Direction(), s.Platform(), e.Position(), e.PlatformPosition(),
          e.Direction(), e.Platform());
    startStation = s.GetStation();
    startDirection = s.Direction();
    endStation = e.GetStation();
    endDirection = e.Direction();
}

void LinkFootprint::Update(const Station& start, const Station& end) {
    Vector2 a = start.Position();
    Vector2 b = end.Position();
    CardinalDirection d = Direction::FromVector(b - a);
    // Opposite directions and platform 0 make Build lay exactly one segment between the stations,
    // whatever its angle.
    Build(a, a, d, 0, b, b, Direction::Opposite(d), 0);
    startStation = &start;
    startDirection = d;
    endStation = &end;
    endDirection = Direction::Opposite(d);
}

void LinkFootprint::Update(const Station& start, Vector2 end) {
    lineCount = 0;
    Add(start.Position(), end);
    startStation = &start;
    endStation = nullptr;
}

const LinkStop* LinkFootprint::EndStop(int index) const {
    return link ? &link->GetStop(index) : nullptr;
}

namespace {

// The rectangle around a footprint's segments, in map units.
struct Box {
    // Starting inside out lets the first point set all four sides. Without segments the box stays
    // that way and MayMeet rejects it.
    float minX = std::numeric_limits<float>::max();
    float minY = std::numeric_limits<float>::max();
    float maxX = std::numeric_limits<float>::lowest();
    float maxY = std::numeric_limits<float>::lowest();
};

Box Bounds(std::span<const LineSegment> lines) {
    Box box;
    for (const LineSegment& line : lines) {
        for (Vector2 p : {line.Start(), line.End()}) {
            box.minX = std::min(box.minX, p.x);
            box.minY = std::min(box.minY, p.y);
            box.maxX = std::max(box.maxX, p.x);
            box.maxY = std::max(box.maxY, p.y);
        }
    }
    return box;
}

// Map units by which two boxes may lie apart and still be tested: far more than the segment test's tolerance
// at a segment's ends.
constexpr float BoxMargin = 1.0f;

bool MayMeet(const Box& a, const Box& b) {
    // Boxes overlap only when they do so on both axes. If a ends at x 10, a box starting at 10.8
    // still passes and one starting at 11.5 does not.
    return a.minX <= b.maxX + BoxMargin && b.minX <= a.maxX + BoxMargin && a.minY <= b.maxY + BoxMargin &&
           b.minY <= a.maxY + BoxMargin;
}

} // namespace

int LinkFootprint::GetIntersections(const LinkFootprint& other, std::vector<Vector2>& intersections) const {
    // Every link of the city is tested against every other when a line is built or resumed; most pairs lie
    // apart, and footprints whose rectangles do not meet cannot cross.
    if (!MayMeet(Bounds(Lines()), Bounds(other.Lines()))) {
        return 0;
    }
    struct CountedEnd {
        Vector2 point;
        bool counted;
    };
    // An end whose stop has a pending connection is not counted, so crossings close to it are
    // kept. Without a link there is no stop to ask, and both ends count.
    auto ends = [](const LinkFootprint& f) {
        const LinkStop* s = f.EndStop(0);
        const LinkStop* e = f.EndStop(1);
        return std::array<CountedEnd, 2>{CountedEnd{f.Start(), !s || !s->HasPendingConnection()},
                                         CountedEnd{f.End(), !e || !e->HasPendingConnection()}};
    };
    std::array<CountedEnd, 2> mine = ends(*this);
    std::array<CountedEnd, 2> theirs = ends(other);
    int appended = 0;
    for (int i = 0; i < lineCount; ++i) {
        for (int j = 0; j < other.lineCount; ++j) {
            Vector2 x;
            if (!Geometry::TryLineSegmentIntersection(GetLine(i), other.GetLine(j), x, false)) {
                continue;
            }
            float e = std::numeric_limits<float>::max();
            for (const auto* list : {&mine, &theirs}) {
                for (const CountedEnd& end : *list) {
                    if (end.counted) {
                        e = std::min(e, (x - end.point).SqrMagnitude());
                    }
                }
            }
            // The tolerance is compared with a squared distance. Footprints that merely touch at a
            // counted end, such as two links leaving one station, therefore yield no crossing
            // there.
            if (e <= IntersectionTolerance) {
                continue;
            }
            // A crossing at a corner is found on both segments that meet there. The check also
            // covers points the caller already had in the list, so the result counts only the new
            // ones.
            bool known = std::any_of(intersections.begin(), intersections.end(), [x](Vector2 p) {
                return Mathf::Approximately(p.x, x.x) && Mathf::Approximately(p.y, x.y);
            });
            if (!known) {
                intersections.push_back(x);
                ++appended;
            }
        }
    }
    return appended;
}

float LinkFootprint::DistanceToPoint(Vector2 point) const {
    if (lineCount == 0) {
        // Negative means there are no segments; a caller looking for the nearest footprint must
        // rule it out before comparing.
        return -1.0f;
    }
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i < lineCount; ++i) {
        best = std::min(best, Geometry::GetDistance(GetLine(i), point));
    }
    return best;
}

bool LinkFootprint::IsPointBeforeCorner(Vector2 point) const {
    int runs = lineCount - (startPlatformLine ? 1 : 0) - (endPlatformLine ? 1 : 0);
    // A single run has no bend, so every point counts as before it.
    if (runs < 2) {
        return true;
    }
    // Skips the start platform line: with four segments, 1 and 2 are compared. A point equally far
    // from both runs counts as after the corner.
    int k = startPlatformLine ? 1 : 0;
    return Geometry::GetDistance(GetLine(k), point) < Geometry::GetDistance(GetLine(k + 1), point);
}
