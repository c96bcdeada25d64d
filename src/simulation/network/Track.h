#pragma once
// One straight piece of a link's track, a position along tracks and a stretch of track between two positions.
// A link lays its pieces from its stops (Link::GenerateTracks); a line is one chain of pieces through its
// stations. Pieces belong to their link and are replaced wholesale when it regenerates. Main thread only.

#include "base/CheckBuild.h"
#include "engine/Mathf.h"
#include "engine/Vector2.h"
#include "math/LineSegment.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Line;
class Link;
class LinkStop;
class Track;

class TrackPosition {
public:
    TrackPosition() = default;
    TrackPosition(Track* onTrack, float distance) : track(onTrack), trackDistance(distance) {}
    // A point on the track's line (it may lie beyond the segment's ends), measured along the segment's main
    // axis.
    inline TrackPosition(Track* track, Vector2 point);

    Track* GetTrack() const { return track; }
    float TrackDistance() const { return trackDistance; }
    void SetTrackDistance(float value) { trackDistance = value; }
    bool IsNull() const { return track == nullptr; }
    // On the segment's extension when the distance lies outside it.
    inline Vector2 Position() const;
    inline Link* GetLink() const;
    ::Line* GetLine() const;
    // The distance from the start of the link's first piece.
    float LinkDistance() const;
    // The next (previous) stop marker along the chain and the distance to it; null and -1 when the chain ends
    // first or this position already lies beyond the marker.
    LinkStop* GetNextStop(float& distance) const;
    LinkStop* GetPreviousStop(float& distance) const;

    bool operator==(const TrackPosition& other) const {
        return track == other.track && trackDistance == other.trackDistance;
    }

private:
    Track* track = nullptr; // owned by its link
    float trackDistance = 0.0f;
};

class Track {
public:
    // The segment from `start` to `end`, no neighbours and no stop markers; takes the next id.
    Track(Link* owner, Vector2 start, Vector2 end, bool isWeld);
    // A piece along `segment`, which the link's laying has just built: its direction and length are taken over
    // (the same values the points give) rather than worked out again.
    Track(Link* owner, const LineSegment& segment);
    ~Track();
    Track(const Track&) = delete;
    Track& operator=(const Track&) = delete;

    // ---- Storage ----
    // Pieces come from one process-wide pool of sizeof(Track) blocks rather than a heap trip each: a resumed game
    // lays some seven hundred and the game it replaces frees as many. Ownership is unchanged (a link holds its
    // pieces in std::unique_ptr) and a piece keeps its address until it is deleted, as before. Main thread only.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    // Unlinks the same-link neighbours (a regeneration drops the piece).
    void Remove();

    Link* GetLink() const { return link; }
    const LineSegment& Line() const { return line; }
    // The segment's unit direction and length as Line() gives them, read without its recompute check: a
    // piece's segment is fixed when the piece is made (Line() hands out a const view only).
    Vector2 Direction() const { return direction; }
    float Length() const { return length; }
    int Id() const { return id; }
    // The piece belongs to a joint curve between two links.
    bool IsWeld() const { return isWeld; }
    void SetIsWeld(bool value) {
        isWeld = value;
        NoteLayoutChange();
    }

    // The neighbour along the line: the same-link neighbour, else across the joint into the previous (next) link;
    // at a branch the piece of that link that meets this one. Null at the ends of the line.
    Track* PreviousTrack() const { return previous ? previous : PreviousTrackAcrossJoint(); }
    Track* NextTrack() const { return next ? next : NextTrackAcrossJoint(); }
    // Same-link neighbours only.
    Track* PreviousTrackOnLink() const { return previous; }
    Track* NextTrackOnLink() const { return next; }
    // Across a joint only when that joint is continuous (a train runs through without reversing).
    Track* PreviousContinuousTrack() const { return previous ? previous : PreviousContinuousTrackAcrossJoint(); }
    Track* NextContinuousTrack() const { return next ? next : NextContinuousTrackAcrossJoint(); }
    void SetNextTrack(Track* value) {
        next = value;
        NoteLayoutChange();
    }
    void SetPreviousTrack(Track* value) {
        previous = value;
        NoteLayoutChange();
    }

    // The link stop reached at the start or end point of this piece, or null.
    LinkStop* StartStop() const { return start; }
    LinkStop* EndStop() const { return end; }
    void SetStartStop(LinkStop* value) {
        start = value;
        NoteLayoutChange();
    }
    void SetEndStop(LinkStop* value) {
        end = value;
        NoteLayoutChange();
    }
    void SetStops(LinkStop* startStop, LinkStop* endStop) {
        start = startStop;
        end = endStop;
        NoteLayoutChange();
    }

    // Walks the chain from this piece by `distance` (negative: backwards). Returns the piece reached with
    // `distance` left relative to its start, or null (and the remainder beyond the chain's end) when it ran out.
    Track* GetTrack(float& distance);
    // `distance` along the chain from this piece's start; past either end of the line the position lies on
    // the extension of the end piece.
    TrackPosition GetPosition(float distance);

    // `delta` further along the tracks from `from`, clamped to the first or last track of from's link (then
    // `exceededLink` is true).
    static TrackPosition GetTrackPositionForOffsetLimitedToLink(const TrackPosition& from, float delta,
                                                                bool& exceededLink);

    std::string ToString() const;

    // ---- Layout revision ----
    // Counts the changes to everything a walk along the tracks meets: pieces made, dropped or relinked, a
    // link's list of pieces, its stops and its state, a stop's joints, direction and station, a joint's
    // continuity. Whatever was worked out by a walk still holds while the revision is the one it was worked
    // out at (car placements are kept that way). Every writer of those fields notes its change; noting more
    // often than needed only costs a walk.
    // Debug and sanitizer builds work every kept placement and point out again when they reuse it, and stop
    // the program if it differs: a writer that failed to note its change is found by every test that runs trains.
    static constexpr bool CheckKeptLayout = CheckFastPaths;
    static std::uint64_t LayoutRevision() { return layoutRevision; }
    static void NoteLayoutChange() { ++layoutRevision; }

private:
    // The neighbour walks past the link's own pieces: only the link's first (last) piece has any. Out of line,
    // as every car placement walks the same-link neighbours many times a frame.
    Track* PreviousTrackAcrossJoint() const;
    Track* NextTrackAcrossJoint() const;
    Track* PreviousContinuousTrackAcrossJoint() const;
    Track* NextContinuousTrackAcrossJoint() const;

    // The thread's (a game lives on one thread): two games played on two threads share neither.
    static inline thread_local int nextId = 1;
    static inline thread_local std::uint64_t layoutRevision = 0;

    Link* link; // owns the piece
    LineSegment line;
    Vector2 direction; // line.Direction() and line.Length(), copied once the segment is made
    float length = 0.0f;
    Track* previous = nullptr;
    Track* next = nullptr;
    LinkStop* start = nullptr;
    LinkStop* end = nullptr;
    int id;
    bool isWeld;
};

inline TrackPosition::TrackPosition(Track* onTrack, Vector2 point) : track(onTrack) {
    if (!track) {
        return;
    }
    const LineSegment& segment = track->Line();
    Vector2 direction = track->Direction();
    if (std::abs(direction.x) > std::abs(direction.y) && !Mathf::Approximately(direction.x, 0.0f)) {
        trackDistance = (point.x - segment.Start().x) / direction.x;
    } else if (Mathf::Approximately(direction.y, 0.0f)) {
        trackDistance = 0.0f;
    } else {
        trackDistance = (point.y - segment.Start().y) / direction.y;
    }
}

inline Vector2 TrackPosition::Position() const {
    // As LineSegment::GetPosition, with the piece's fixed direction.
    return track ? track->Line().Start() + track->Direction() * trackDistance : Vector2();
}

inline Link* TrackPosition::GetLink() const {
    return track ? track->GetLink() : nullptr;
}

class TrackSection {
public:
    TrackSection() = default;

    Vector2 StartPosition() const { return startPosition; }
    Vector2 EndPosition() const { return endPosition; }
    const TrackPosition& StartTrackPosition() const { return startTrackPosition; }
    const TrackPosition& EndTrackPosition() const { return endTrackPosition; }
    void SetStart(const TrackPosition& value);
    void SetStart(Vector2 value);
    // Setting an end clears the open-ended flag.
    void SetEnd(const TrackPosition& value);
    void SetEnd(Vector2 value);
    bool IsInfinite() const { return isInfinite; }
    bool IsValid() const { return isValid; }
    bool IsCrossing() const { return isCrossing; }
    void SetIsCrossing(bool value) { isCrossing = value; }
    bool IsNearUnconnectedStation() const { return isNearUnconnectedStation; }
    void SetIsNearUnconnectedStation(bool value) { isNearUnconnectedStation = value; }
    // -1 when open-ended; straight distance between plain points; along the tracks otherwise.
    float Length() const;

    // From `from` (this section's start when absent) to `to` (this section's end, or open-ended when this one
    // is, when absent), with the default flags; nothing when the two ends coincide.
    std::optional<TrackSection> GetSubsection(const std::optional<TrackPosition>& from,
                                              const std::optional<TrackPosition>& to) const;
    // Both lists of one link ordered by distance into the link (descending with `reverse`); the result is one
    // ordered list without overlaps: a crossing keeps its whole stretch, sections with the same flags join.
    static std::vector<TrackSection> Merge(const std::vector<TrackSection>& x, const std::vector<TrackSection>& y,
                                           bool reverse);

private:
    Vector2 startPosition;
    Vector2 endPosition;
    TrackPosition startTrackPosition;
    TrackPosition endTrackPosition;
    bool isInfinite = true;
    bool isValid = true;
    bool isCrossing = false;
    bool isNearUnconnectedStation = false;
};

// Distance along the tracks from `a` to `b` (negative when b lies before a); nullopt when the two are not on
// one chain of tracks.
std::optional<float> TrackDistanceBetween(const TrackPosition& a, const TrackPosition& b);
