#include "simulation/network/TrackCursor.h"

#include "base/Debug.h"
#include "math/Circle.h"
#include "math/PlaneGeometry.h"
#include "simulation/network/Link.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {
LineDirection Flip(LineDirection d) {
    return d == LineDirection::FORWARDS ? LineDirection::BACKWARDS : LineDirection::FORWARDS;
}

// The squared distance from `origin` within which both ends of a piece behind the cursor's own one must lie
// for the chord walk to pass over that piece; 0 (nothing passes) when the figures are out of the range the
// argument below covers. For such a piece, inside the circle (radius r) by the margin m below at both ends,
// the intersection cannot find a point on it: exact arithmetic puts its two candidates t - h and t + h
// (t: the origin's projection along the piece, h: half the chord's cut) at least m / 2 beyond the piece's
// ends, and h^2 >= r m. Its float results lie within 13 e S sqrt(r / m) + 12 e S of their exact values
// (e = 2^-24; S = |O.x| + |O.y| + the same of both ends + r, at most 3 (|O.x| + |O.y|) + 4 r for ends
// within r of O; the origin's distance from the piece's line enters h with the factor dist / h <= sqrt(r / m)).
// With m = 8 sqrt(e S r) and S <= 4096 r that error is under a seventh of m / 2, so both candidates stay off
// the piece, and the near-tangent case (a distance within 1e-6 r of r) cannot arise. NaN and infinite
// figures give 0.
float PassOverRadiusSquared(Vector2 origin, float radius) {
    float scale = 3.0f * (std::fabs(origin.x) + std::fabs(origin.y)) + 4.0f * radius;
    if (!(radius >= 1.0f) || !(scale <= 4096.0f * radius)) {
        return 0.0f;
    }
    float inside = radius - 8.0f * std::sqrt(scale * radius * (1.0f / 16777216.0f));
    return inside * inside;
}
} // namespace

void TrackCursor::CreateChain(const DirectedTrack& chainEnd, std::vector<DirectedTrack>& chain) const {
    chain.clear();
    DirectedTrack target(cursor.GetTrack(), direction);
    DirectedTrack current = chainEnd;
    while (!current.IsNull() && !(current == target)) {
        if (std::find(chain.begin(), chain.end(), current) != chain.end()) {
            chain.clear(); // the path loops: no usable record
            break;
        }
        chain.push_back(current);
        DirectedTrack next = current.NextTrack();
        if (next.IsNull()) {
            next = current;
            next.Reverse(); // a dead end: back along the same piece
        }
        current = next;
    }
    if (current.IsNull()) {
        chain.clear(); // never reached the cursor
    }
}

bool TrackCursor::IsOnMothballedLink(const DirectedTrack& track) {
    const Link* link = track.GetLink();
    return link && link->State() == LinkState::MOTHBALLED;
}

void TrackCursor::BuildChainIfMothballed(const DirectedTrack& lastKnownTrack, std::vector<DirectedTrack>& chain) const {
    chain.clear();
    Link* link = lastKnownTrack.GetLink();
    if (link && link->State() == LinkState::MOTHBALLED) {
        CreateChain(lastKnownTrack, chain);
    }
}

TrackPosition TrackCursor::MoveOffPiece(float distance, const DirectedTrack& lastKnownTrack, bool continuousOnly) {
    Track* track = cursor.GetTrack();
    if (!track) {
        return cursor;
    }
    // The path list is leased only off a mothballed link; elsewhere the walk records nothing, in a list that
    // stays empty and never takes room.
    std::optional<PathList::Lease> path;
    std::vector<DirectedTrack> none;
    std::vector<DirectedTrack>& chain = IsOnMothballedLink(lastKnownTrack) ? *path.emplace() : none;
    BuildChainIfMothballed(lastKnownTrack, chain);
    float a =
        direction == LineDirection::FORWARDS ? cursor.TrackDistance() - distance : cursor.TrackDistance() + distance;
    while (true) {
        bool before = a < 0.0f;
        bool beyond = a > track->Length();
        if (!before && !beyond) {
            break;
        }
        // Leaving through the start (before) or the end (beyond) of the piece.
        LineDirection leavingHeading = before ? LineDirection::FORWARDS : LineDirection::BACKWARDS;
        Track* next = nullptr;
        LineDirection nextHeading = direction;
        if (!chain.empty() && direction == leavingHeading) {
            DirectedTrack entry = chain.back();
            Track* joined = before ? (entry.GetTrack() ? entry.GetTrack()->NextContinuousTrack() : nullptr)
                                   : (entry.GetTrack() ? entry.GetTrack()->PreviousContinuousTrack() : nullptr);
            if (continuousOnly && (entry.Direction() != leavingHeading || joined != track)) {
                break;
            }
            chain.pop_back();
            next = entry.GetTrack();
            nextHeading = entry.Direction();
        } else {
            if (!chain.empty()) {
                chain.emplace_back(track, Flip(leavingHeading));
            }
            if (continuousOnly) {
                next = before ? track->PreviousContinuousTrack() : track->NextContinuousTrack();
            } else {
                next = before ? track->PreviousTrack() : track->NextTrack();
                if (!next) {
                    next = track; // a dead end: turn back
                    nextHeading = Flip(direction);
                }
            }
            if (!next) {
                break;
            }
        }
        if (!next) {
            break;
        }
        if (before) {
            a = nextHeading == direction ? a + next->Length() : -a;
        } else {
            a -= track->Length();
            if (nextHeading != direction) {
                a = next->Length() - a;
            }
        }
        track = next;
        direction = nextHeading;
    }
    cursor = TrackPosition(track, a);
    chain.clear();
    return cursor;
}

TrackPosition TrackCursor::MoveAlongChord(float length, const DirectedTrack& lastKnownTrack) {
    return MoveAlongChord(length, lastKnownTrack, cursor.Position());
}

TrackPosition TrackCursor::MoveAlongChord(float length, const DirectedTrack& lastKnownTrack, Vector2 origin) {
    Track* track = cursor.GetTrack();
    if (!track) {
        return cursor;
    }
    Circle circle(origin, length);
    // The path list is leased only off a mothballed link; elsewhere the walk records nothing, in a list that
    // stays empty and never takes room.
    std::optional<PathList::Lease> path;
    std::vector<DirectedTrack> none;
    std::vector<DirectedTrack>& chain = IsOnMothballedLink(lastKnownTrack) ? *path.emplace() : none;
    BuildChainIfMothballed(lastKnownTrack, chain);
    bool own = true;
    float passOver = -1.0f; // PassOverRadiusSquared, worked out once a piece behind the own one is reached
    // The first piece behind which the next one does not join on (a link whose tracks are not laid yet keeps
    // a provisional piece that ends elsewhere): past it the pieces say nothing of where the chord ends.
    Track* beforeGap = nullptr;
    const TrackPosition start = cursor;
    int steps = 0;
    while (true) {
        // On a bend of short pieces the chord passes over whole pieces inside its circle.
        bool inside = false;
        if (!own) {
            if (passOver < 0.0f) {
                passOver = PassOverRadiusSquared(origin, length);
            }
            const LineSegment& segment = track->Line();
            inside = (segment.Start() - origin).SqrMagnitude() < passOver &&
                     (segment.End() - origin).SqrMagnitude() < passOver;
        }
        if (!inside) {
            Geometry::CircleLineIntersection hit = Geometry::TryCircleLineSegmentIntersection(
                circle, track->Line().Start(), track->Direction(), track->Length());
            for (int i = 0; i < hit.count; ++i) {
                Vector2 point = hit.GetIntersection(i);
                if (own) {
                    float ahead = Vector2::Dot(track->Direction(), point - origin);
                    if (direction == LineDirection::FORWARDS ? ahead > 0.0f : ahead < 0.0f) {
                        continue;
                    }
                }
                cursor = TrackPosition(track, point);
                chain.clear();
                return cursor;
            }
        }
        own = false;
        Track* next = nullptr;
        if (!chain.empty()) {
            DirectedTrack entry = chain.back();
            Track* leads = entry.GetTrack() == nullptr             ? nullptr
                           : direction == LineDirection::BACKWARDS ? entry.GetTrack()->PreviousContinuousTrack()
                                                                   : entry.GetTrack()->NextContinuousTrack();
            if (leads == track && entry.Direction() == direction) {
                chain.pop_back();
                next = entry.GetTrack();
            }
        } else {
            next =
                direction == LineDirection::BACKWARDS ? track->NextContinuousTrack() : track->PreviousContinuousTrack();
        }
        if (!next || ++steps > MaxChordSteps) {
            break;
        }
        if (!beforeGap) {
            // Heading forwards the rear lies towards the pieces' starts: the next piece's end meets this start.
            const Vector2 rearEnd = direction == LineDirection::BACKWARDS ? track->Line().End() : track->Line().Start();
            const Vector2 joined = direction == LineDirection::BACKWARDS ? next->Line().Start() : next->Line().End();
            if ((rearEnd - joined).SqrMagnitude() > JoinToleranceSquared) {
                beforeGap = track;
            }
        }
        track = next;
    }
    // Past the last piece (or the last that joins on): on its extension beyond the rear end.
    for (Track* last : {beforeGap, track}) {
        if (!last) {
            continue;
        }
        const LineSegment& segment = last->Line();
        Vector2 d = segment.Direction();
        LineSegment extension = direction == LineDirection::BACKWARDS
                                    ? LineSegment(segment.End(), segment.End() + d * (2.0f * length))
                                    : LineSegment(segment.Start() - d * (2.0f * length), segment.Start());
        Geometry::CircleLineIntersection hit = Geometry::TryCircleLineSegmentIntersection(circle, extension);
        if (hit.count > 0) {
            cursor = TrackPosition(last, hit.first);
            chain.clear();
            return cursor;
        }
    }
    // Nothing reached (only a walk cut short by its bound can get here): the rear goes the length along the pieces.
    chain.clear();
    cursor = start;
    return Move(length, lastKnownTrack, true);
}
