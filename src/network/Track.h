#pragma once
// One straight piece of a link's track, a position along tracks and a stretch of track between two positions.
// These are the network's track types at their least: what the city's crossing and ambiguous-section queries
// read. Generating tracks from a link's stops belongs to the network.

#include "engine/Vector2.h"
#include "math/LineSegment.h"

#include <optional>
#include <vector>

class Link;
class LinkStop;
class Track;

class TrackPosition {
public:
    TrackPosition() = default;
    TrackPosition(Track* onTrack, float distance) : track(onTrack), trackDistance(distance) {}
    // The projection of `point` onto the track's segment.
    TrackPosition(Track* track, Vector2 point);

    Track* GetTrack() const { return track; }
    float TrackDistance() const { return trackDistance; }
    bool IsNull() const { return track == nullptr; }
    Vector2 Position() const;

private:
    Track* track = nullptr; // owned by its link
    float trackDistance = 0.0f;
};

class Track {
public:
    Track(Link* owner, const LineSegment& segment) : link(owner), line(segment) {}

    Link* GetLink() const { return link; }
    const LineSegment& Line() const { return line; }
    float Length() const { return line.Length(); }
    Track* NextTrack() const { return next; }
    Track* PreviousTrack() const { return previous; }
    void SetNextTrack(Track* value) { next = value; }
    void SetPreviousTrack(Track* value) { previous = value; }
    // The link stop reached at the start or end of this track, or null.
    LinkStop* StartStop() const { return start; }
    LinkStop* EndStop() const { return end; }
    void SetStops(LinkStop* startStop, LinkStop* endStop) {
        start = startStop;
        end = endStop;
    }
    TrackPosition GetPosition(float distance) { return TrackPosition(this, distance); }

    // `delta` further along the tracks from `from`, clamped to the first or last track of from's link (then
    // `exceededLink` is true).
    static TrackPosition GetTrackPositionForOffsetLimitedToLink(const TrackPosition& from, float delta,
                                                                bool& exceededLink);

private:
    Link* link;
    LineSegment line;
    Track* next = nullptr;
    Track* previous = nullptr;
    LinkStop* start = nullptr;
    LinkStop* end = nullptr;
};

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

    // Both lists ordered along the tracks (backwards with `reverse`); the result keeps that order.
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
