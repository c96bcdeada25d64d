#pragma once
// The simplified layout of a link as at most four straight segments in link order: a stub from a station to
// its platform point at each end that uses a side platform, and between the platform points one straight run
// or two runs meeting at the corner where the stop directions cross. It exists before any track does and
// answers where a link crosses other links or obstacles, how far a point is from it and which half of a bent
// link a point is on. Main thread only.

#include "engine/Vector2.h"
#include "math/CardinalDirection.h"
#include "math/LineSegment.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class Link;
class LinkStop;
class Station;

class LinkFootprint {
public:
    // Squared distance from a footprint end within which a crossing does not count.
    static constexpr float IntersectionTolerance = 1e-5f;
    // Map units by which two rectangles may lie apart and still be tested: far more than the segment test's
    // tolerance at a segment's ends.
    static constexpr float BoxMargin = 1.0f;

    // The rectangle around the segments, in map units; an empty one (no segments) has its minimum above its
    // maximum.
    struct Box {
        float minX = 0.0f;
        float minY = 0.0f;
        float maxX = 0.0f;
        float maxY = 0.0f;
        static Box Empty();
        // Grows to take in `other` (an empty one changes nothing).
        void Extend(const Box& other);
    };

    LinkFootprint() = default;
    explicit LinkFootprint(Link* owner) : link(owner) {}

    void Update(Link& from);
    // Whether the segments are those of `from` as its stops stood at `revision` (Link::StopRevision).
    bool IsBuiltFrom(const Link* from, std::uint32_t revision) const {
        return isBuiltFromLink && builtLink == from && builtRevision == revision;
    }
    // A free-standing footprint between two stations (their current link stops are not consulted).
    void Update(const Station& start, const Station& end);
    // One segment from the station to the point; stubs, corner and directions keep their earlier values.
    void Update(const Station& start, Vector2 end);

    Link* GetLink() const { return link; }
    Vector2 Start() const { return lines[0].Start(); }
    Vector2 End() const { return lineCount > 0 ? lines[static_cast<std::size_t>(lineCount - 1)].End() : Vector2(); }
    const Station* StartStation() const { return startStation; }
    const Station* EndStation() const { return endStation; }
    CardinalDirection StartDirection() const { return startDirection; }
    CardinalDirection EndDirection() const { return endDirection; }
    Vector2 Corner() const { return corner; }
    int LineCount() const { return lineCount; }
    const LineSegment& GetLine(int lineIndex) const { return lines.at(static_cast<std::size_t>(lineIndex)); }
    std::span<const LineSegment> Lines() const { return {lines.data(), static_cast<std::size_t>(lineCount)}; }
    bool HasStartPlatformLine() const { return startPlatformLine; }
    bool HasEndPlatformLine() const { return endPlatformLine; }

    // False when the two cannot cross: one has no segments, or their rectangles lie apart (most pairs of a
    // city's links do).
    bool MayCross(const LinkFootprint& other) const {
        const Box& a = bounds;
        const Box& b = other.bounds;
        return lineCount != 0 && other.lineCount != 0 &&
               !(a.minX > b.maxX + BoxMargin || b.minX > a.maxX + BoxMargin || a.minY > b.maxY + BoxMargin ||
                 b.minY > a.maxY + BoxMargin);
    }
    const Box& Bounds() const { return bounds; }
    // False when this footprint's rectangle lies apart from `box`: then MayCross is false against every
    // footprint whose rectangle lies within `box` (the same margin, tested against a larger rectangle).
    bool MayCross(const Box& box) const {
        const Box& a = bounds;
        return lineCount != 0 && !(a.minX > box.maxX + BoxMargin || box.minX > a.maxX + BoxMargin ||
                                   a.minY > box.maxY + BoxMargin || box.minY > a.maxY + BoxMargin);
    }
    // Appends where the two footprints cross, away from their ends (ends at a stop with a pending connection
    // excepted), each point once. Returns how many were appended.
    int GetIntersections(const LinkFootprint& other, std::vector<Vector2>& intersections) const;
    // -1 without segments.
    float DistanceToPoint(Vector2 point) const;
    // True when the point is nearer the run from the start than the run after the corner (always true without
    // a corner).
    bool IsPointBeforeCorner(Vector2 point) const;

private:
    void Build(Vector2 startPosition, Vector2 p0, CardinalDirection d0, int platform0, Vector2 endPosition, Vector2 p1,
               CardinalDirection d1, int platform1);
    void Add(Vector2 from, Vector2 to) { lines[static_cast<std::size_t>(lineCount++)] = LineSegment(from, to); }
    // The link stop at the footprint's start (end), or null for a free-standing footprint.
    const LinkStop* EndStop(int index) const;
    void UpdateBounds();

    // What a link's footprint is built from; a read that finds the same values keeps the segments it has.
    struct StopValues {
        Vector2 position;
        Vector2 platformPosition;
        CardinalDirection direction = CardinalDirection::NONE;
        int platform = 0;
        const Station* station = nullptr;
        bool operator==(const StopValues&) const = default;
    };
    Link* link = nullptr; // the link it describes, not owned
    std::array<LineSegment, 4> lines;
    Vector2 corner;
    int lineCount = 0;
    bool startPlatformLine = false;
    bool endPlatformLine = false;
    const Station* startStation = nullptr;
    const Station* endStation = nullptr;
    CardinalDirection startDirection = CardinalDirection::NONE;
    CardinalDirection endDirection = CardinalDirection::NONE;
    Box bounds;
    std::array<StopValues, 2> builtFrom;
    bool isBuiltFromLink = false;    // the segments are `builtFrom`'s
    const Link* builtLink = nullptr; // the link read last, and its stops' revision then
    std::uint32_t builtRevision = 0;
};
