/*
 * Reduces a link, a pair of stations, or a station and a free point to a short chain of straight
 * segments, then answers crossing and distance questions on that chain. The Update overloads fill
 * the segments, two of them through Build, and finish by refreshing the bounds that MayCross reads
 * to turn down distant pairs cheaply. Only the overload that takes a link remembers what it built
 * from; the other two clear that mark so that the next link update cannot mistake their segments
 * for its own.
 */
#include "simulation/network/LinkFootprint.h"

#include "engine/Mathf.h"
#include "math/Direction.h"
#include "math/PlaneGeometry.h"
#include "simulation/Station.h"
#include "simulation/network/Link.h"

#include <algorithm>
#include <limits>

// Add does not check for room, and the longest layout just fits the array: a stub, two runs and a
// stub make 4 segments. The start platform, the runs and the end platform must be added in that
// order, because Start, End and IsPointBeforeCorner go by index.
void LinkFootprint::Build(Vector2 startPosition, Vector2 p0, CardinalDirection d0, int platform0, Vector2 endPosition,
                          Vector2 p1, CardinalDirection d1, int platform1) {
    lineCount = 0;
    startPlatformLine = platform0 != 0;
    if (startPlatformLine) {
        Add(startPosition, p0);
    }
    if (d0 == Direction::Opposite(d1)) {
        Add(p0, p1);
        corner = p1;
    } else {
        Vector2 x;
        bool met = Geometry::TryLineIntersection(p0, d0, p1, d1, x);
        // The corner must differ from both platform points, or one run would have no length. If x
        // equals p1 the smaller squared distance is 0 and a single run is used. Stops whose
        // direction lines do not meet take the same path, with the corner set to p1.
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
    // The city's crossing search reads every link's footprint once for each other link: while no stop has
    // changed since the last build, the segments stand.
    if (IsBuiltFrom(&from, from.StopRevision())) {
        return;
    }
    const LinkStop& s = from.Start();
    const LinkStop& e = from.End();
    // A stop that changed and changed back leaves the segments as they are.
    const std::array<StopValues, 2> values = {
        StopValues{s.Position(), s.PlatformPosition(), s.Direction(), s.Platform(), s.GetStation()},
        StopValues{e.Position(), e.PlatformPosition(), e.Direction(), e.Platform(), e.GetStation()}};
    // Recorded before the values are compared, so that a revision which left the values alone
    // passes the quick test on the next call.
    builtLink = &from;
    builtRevision = from.StopRevision();
    // The flag is needed because builtFrom keeps its old values after a free-standing update has
    // replaced the segments.
    if (isBuiltFromLink && values == builtFrom) {
        return;
    }
    Build(s.Position(), s.PlatformPosition(), s.Direction(), s.Platform(), e.Position(), e.PlatformPosition(),
          e.Direction(), e.Platform());
    startStation = s.GetStation();
    startDirection = s.Direction();
    endStation = e.GetStation();
    endDirection = e.Direction();
    UpdateBounds();
    builtFrom = values;
    isBuiltFromLink = true;
}

void LinkFootprint::Update(const Station& start, const Station& end) {
    Vector2 a = start.Position();
    Vector2 b = end.Position();
    CardinalDirection d = Direction::FromVector(b - a);
    // Opposite directions and platform 0 at both ends lead Build to its straight branch without
    // stubs, so the result is one segment from a to b.
    Build(a, a, d, 0, b, b, Direction::Opposite(d), 0);
    startStation = &start;
    startDirection = d;
    endStation = &end;
    endDirection = Direction::Opposite(d);
    UpdateBounds();
    isBuiltFromLink = false;
}

void LinkFootprint::Update(const Station& start, Vector2 end) {
    lineCount = 0;
    Add(start.Position(), end);
    startStation = &start;
    endStation = nullptr;
    UpdateBounds();
    isBuiltFromLink = false;
}

LinkFootprint::Box LinkFootprint::Box::Empty() {
    // The limits are reversed so that the first point replaces all four. The maxima need lowest(),
    // since min() is the smallest positive float and would hide negative coordinates.
    return Box{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
               std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
}

void LinkFootprint::Box::Extend(const Box& other) {
    minX = std::min(minX, other.minX);
    minY = std::min(minY, other.minY);
    maxX = std::max(maxX, other.maxX);
    maxY = std::max(maxY, other.maxY);
}

void LinkFootprint::UpdateBounds() {
    bounds = Box::Empty();
    for (const LineSegment& line : Lines()) {
        for (Vector2 p : {line.Start(), line.End()}) {
            bounds.minX = std::min(bounds.minX, p.x);
            bounds.minY = std::min(bounds.minY, p.y);
            bounds.maxX = std::max(bounds.maxX, p.x);
            bounds.maxY = std::max(bounds.maxY, p.y);
        }
    }
}

// Goes by the owner given at construction, not by the link last passed to Update.
const LinkStop* LinkFootprint::EndStop(int index) const {
    return link ? &link->GetStop(index) : nullptr;
}

int LinkFootprint::GetIntersections(const LinkFootprint& other, std::vector<Vector2>& intersections) const {
    // Every link of the city is tested against every other when a line is built or resumed.
    if (!MayCross(other)) {
        return 0;
    }
    struct CountedEnd {
        Vector2 point;
        bool counted;
    };
    auto ends = [](const LinkFootprint& f) {
        const LinkStop* s = f.EndStop(0);
        const LinkStop* e = f.EndStop(1);
        // An end counts, and so hides crossings next to it, when it has no stop or its stop has no
        // pending connection.
        return std::array<CountedEnd, 2>{CountedEnd{f.Start(), !s || !s->HasPendingConnection()},
                                         CountedEnd{f.End(), !e || !e->HasPendingConnection()}};
    };
    // Which ends count asks the stations about their other stops: only once a segment pair meets.
    std::array<CountedEnd, 2> mine{};
    std::array<CountedEnd, 2> theirs{};
    bool endsKnown = false;
    int appended = 0;
    for (int i = 0; i < lineCount; ++i) {
        for (int j = 0; j < other.lineCount; ++j) {
            Vector2 x;
            if (!Geometry::TryLineSegmentIntersection(GetLine(i), other.GetLine(j), x, false)) {
                continue;
            }
            if (!endsKnown) {
                mine = ends(*this);
                theirs = ends(other);
                endsKnown = true;
            }
            // Stays at the maximum when no end counts, so that no crossing is dropped then.
            float e = std::numeric_limits<float>::max();
            for (const auto* list : {&mine, &theirs}) {
                for (const CountedEnd& end : *list) {
                    if (end.counted) {
                        e = std::min(e, (x - end.point).SqrMagnitude());
                    }
                }
            }
            // Both sides are squared: a crossing 0.003 units from a counted end gives 0.000009 and
            // is skipped, one at 0.004 gives 0.000016 and is kept.
            if (e <= IntersectionTolerance) {
                continue;
            }
            // Two segments that share a corner can both report it. The search covers points the
            // caller already had in the list, so the returned number counts only new ones.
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
    if (runs < 2) {
        return true;
    }
    int k = startPlatformLine ? 1 : 0;
    // A point equally near both runs, such as the corner itself, counts as after the corner.
    return Geometry::GetDistance(GetLine(k), point) < Geometry::GetDistance(GetLine(k + 1), point);
}
