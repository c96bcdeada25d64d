/*
 * Moves and measures along chained tracks and builds sections on top of that. A position is a
 * track plus a distance from its start, and both walks follow the next and previous pointers while
 * adding up lengths. A section keeps a plain point and a track position for each end. Length and
 * Merge use the track positions through TrackDistanceBetween.
 */
#include "network/Track.h"

#include "math/Geometry.h"
#include "network/Link.h"

#include <algorithm>

TrackPosition::TrackPosition(Track* onTrack, Vector2 point) : track(onTrack) {
    if (track) {
        // The closest point is used as a fraction of the segment, hence the multiplication by its
        // length.
        trackDistance = Geometry::GetClosestPointOnLineSegment(track->Line(), point) * track->Length();
    }
}

Vector2 TrackPosition::Position() const {
    return track ? track->Line().GetPosition(trackDistance) : Vector2();
}

TrackPosition Track::GetTrackPositionForOffsetLimitedToLink(const TrackPosition& from, float delta,
                                                            bool& exceededLink) {
    exceededLink = false;
    Track* track = from.GetTrack();
    if (!track) {
        return from;
    }
    float distance = from.TrackDistance() + delta;
    // With tracks of 10 and 20 on one link, 8 on the first plus 5 is 13, which becomes 3 on the
    // second. A distance equal to the length stays on the current track.
    while (distance > track->Length()) {
        Track* next = track->NextTrack();
        if (!next || next->GetLink() != track->GetLink()) {
            exceededLink = true;
            return TrackPosition(track, track->Length());
        }
        distance -= track->Length();
        track = next;
    }
    while (distance < 0.0f) {
        Track* previous = track->PreviousTrack();
        if (!previous || previous->GetLink() != track->GetLink()) {
            exceededLink = true;
            return TrackPosition(track, 0.0f);
        }
        // Steps back before adding, since the previous track's length is the one that counts: -2
        // becomes 8 on a track of 10.
        track = previous;
        distance += track->Length();
    }
    return TrackPosition(track, distance);
}

std::optional<float> TrackDistanceBetween(const TrackPosition& a, const TrackPosition& b) {
    if (!a.GetTrack() || !b.GetTrack()) {
        return std::nullopt;
    }
    if (a.GetTrack() == b.GetTrack()) {
        return b.TrackDistance() - a.TrackDistance();
    }
    float forward = a.GetTrack()->Length() - a.TrackDistance();
    // The check against a's track ends the walk on a ring. There, a b on another track is found
    // going forward, so the result is not negative even where the way back is shorter.
    for (Track* t = a.GetTrack()->NextTrack(); t && t != a.GetTrack(); t = t->NextTrack()) {
        if (t == b.GetTrack()) {
            return forward + b.TrackDistance();
        }
        forward += t->Length();
    }
    float backward = a.TrackDistance();
    for (Track* t = a.GetTrack()->PreviousTrack(); t && t != a.GetTrack(); t = t->PreviousTrack()) {
        if (t == b.GetTrack()) {
            // From 3 on one track back to 8 on a previous track of 10: -(3 + 10 - 8) = -5.
            return -(backward + t->Length() - b.TrackDistance());
        }
        backward += t->Length();
    }
    return std::nullopt;
}

void TrackSection::SetStart(const TrackPosition& value) {
    startTrackPosition = value;
    startPosition = value.Position();
}

void TrackSection::SetStart(Vector2 value) {
    // Drops an earlier track position, so that Length measures straight from the new point.
    startTrackPosition = TrackPosition();
    startPosition = value;
}

void TrackSection::SetEnd(const TrackPosition& value) {
    endTrackPosition = value;
    endPosition = value.Position();
    isInfinite = false;
}

void TrackSection::SetEnd(Vector2 value) {
    endTrackPosition = TrackPosition();
    endPosition = value;
    isInfinite = false;
}

float TrackSection::Length() const {
    if (isInfinite) {
        return -1.0f;
    }
    if (startTrackPosition.IsNull() || endTrackPosition.IsNull()) {
        return Vector2::Distance(startPosition, endPosition);
    }
    std::optional<float> along = TrackDistanceBetween(startTrackPosition, endTrackPosition);
    return along ? std::abs(*along) : Vector2::Distance(startPosition, endPosition);
}

std::vector<TrackSection> TrackSection::Merge(const std::vector<TrackSection>& x, const std::vector<TrackSection>& y,
                                              bool reverse) {
    std::vector<TrackSection> merged;
    merged.reserve(x.size() + y.size());
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < x.size() && j < y.size()) {
        // y's section goes first when it starts before x's in travel order.
        std::optional<float> d = TrackDistanceBetween(x[i].StartTrackPosition(), y[j].StartTrackPosition());
        // Equal starts, or starts without a common chain, leave x's section first.
        bool yFirst = d && (reverse ? *d > 0.0f : *d < 0.0f);
        merged.push_back(yFirst ? y[j++] : x[i++]);
    }
    merged.insert(merged.end(), x.begin() + static_cast<std::ptrdiff_t>(i), x.end());
    merged.insert(merged.end(), y.begin() + static_cast<std::ptrdiff_t>(j), y.end());
    return merged;
}
