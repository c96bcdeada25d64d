/*
 * Walks chains of track pieces, inside a link and over the joints to its neighbours, and cuts and
 * merges stretches of them. A TrackPosition is a piece with a distance along it; GetTrack carries
 * a distance that leaves its piece on to the piece it falls on, and GetPosition and the
 * link-limited offset build on that. TrackSection holds two such positions or bare points, and
 * Merge folds two ordered lists of sections into one. Making, unlinking or destroying a piece
 * calls NoteLayoutChange, since results of earlier walks may no longer hold.
 */
#include "simulation/network/Track.h"

#include "base/ExitSafePool.h"
#include "base/Format.h"
#include "engine/Mathf.h"
#include "math/PlaneGeometry.h"
#include "math/Vector2Extensions.h"
#include "simulation/network/Link.h"
#include "simulation/network/LinkConnection.h"

#include <algorithm>
#include <cmath>

::Line* TrackPosition::GetLine() const {
    Link* link = GetLink();
    return link ? link->GetLine() : nullptr;
}

float TrackPosition::LinkDistance() const {
    float distance = trackDistance;
    Link* link = GetLink();
    if (!link) {
        return distance;
    }
    // Adds the pieces before this one: 5 into the third piece, after pieces of 10 and 20, gives
    // 35.
    for (Track* t = link->FirstTrack(); t && t != track; t = t->NextTrackOnLink()) {
        distance += t->Length();
    }
    return distance;
}

LinkStop* TrackPosition::GetNextStop(float& distance) const {
    // Stays -1 on every path that returns null, so a caller can test either result.
    distance = -1.0f;
    if (!track) {
        return nullptr;
    }
    // Counts from the position to the end of the piece that carries the stop: 3 into a piece of
    // 10, with the stop at the end of the next piece of 20, gives 7 + 20 = 27.
    float along = track->Length() - trackDistance;
    const Track* t = track;
    // Bounded by the piece count of the line so a ring without markers still ends.
    for (int guard = 0; t && !t->EndStop(); ++guard) {
        t = t->NextTrack();
        // The comparison with the starting piece ends a full lap; the guard ends a walk caught in
        // a ring that does not pass through that piece.
        if (!t || t == track || guard > 100000) {
            return nullptr;
        }
        along += t->Length();
    }
    // Negative when the position lies past the end of its own piece and the stop is on that piece,
    // so the stop is already behind.
    if (!t || along < 0.0f) {
        return nullptr;
    }
    distance = along;
    return t->EndStop();
}

LinkStop* TrackPosition::GetPreviousStop(float& distance) const {
    distance = -1.0f;
    if (!track) {
        return nullptr;
    }
    // The mirror of GetNextStop: 3 into a piece, with the stop at the start of the previous piece
    // of 20, gives 23.
    float along = trackDistance;
    const Track* t = track;
    for (int guard = 0; t && !t->StartStop(); ++guard) {
        t = t->PreviousTrack();
        if (!t || t == track || guard > 100000) {
            return nullptr;
        }
        along += t->Length();
    }
    if (!t || along < 0.0f) {
        return nullptr;
    }
    distance = along;
    return t->StartStop();
}

// ---- Storage ----

void* Track::operator new(std::size_t size) {
    return ExitSafePool<Track>::Allocate(size);
}

void Track::operator delete(void* p, std::size_t size) noexcept {
    ExitSafePool<Track>::Deallocate(p, size);
}

Track::Track(Link* owner, Vector2 startPoint, Vector2 endPoint, bool weld)
    : link(owner), line(startPoint, endPoint), id(nextId++), isWeld(weld) {
    // Direction and length are copies taken from the segment, so anything that altered the segment
    // later would have to set both again.
    direction = line.Direction();
    length = line.Length();
    NoteLayoutChange();
}

Track::Track(Link* owner, const LineSegment& segment) : link(owner), line(segment), id(nextId++), isWeld(false) {
    direction = line.Direction();
    length = line.Length();
    NoteLayoutChange();
}

Track::~Track() {
    // A walk result may hold this piece's address: a later piece at the same address must not pass for it.
    NoteLayoutChange();
}

void Track::Remove() {
    // Clears this piece's own pointers only; neighbours that point to it are left as they are.
    previous = nullptr;
    next = nullptr;
    NoteLayoutChange();
}

namespace {
// Compared with squared distances, so joint points count as the same when less than 0.00001 apart.
constexpr float SameJointPointSquared = 1e-10f;

bool IsReciprocal(const LinkConnection* connection) {
    // A missing connection counts as not reciprocal, which sends the joint walks into their search
    // by point.
    return connection && connection->IsReciprocal();
}
} // namespace

Track* Track::PreviousTrackAcrossJoint() const {
    if (!link || link->FirstTrack() != this) {
        return nullptr;
    }
    Link* before = link->PreviousLink();
    if (!before || !before->LastTrack()) {
        return nullptr;
    }
    if (!IsReciprocal(link->Start().Connection())) {
        // A branch: the piece of the main link that ends where this one starts.
        for (Track* t = before->LastTrack(); t; t = t->previous) {
            if ((t->Line().End() - line.Start()).SqrMagnitude() < SameJointPointSquared) {
                return t;
            }
        }
    }
    // Used for a reciprocal joint, and also for a branch when no piece ends at the joint point.
    return before->LastTrack();
}

Track* Track::NextTrackAcrossJoint() const {
    if (!link || link->LastTrack() != this) {
        return nullptr;
    }
    Link* after = link->NextLink();
    if (!after || !after->FirstTrack()) {
        return nullptr;
    }
    // At a joint that is not reciprocal this link may meet the next one partway along, so the
    // piece starting at this end point is looked for first; without a match the next link's first
    // piece is used.
    if (!IsReciprocal(link->End().Connection())) {
        for (Track* t = after->FirstTrack(); t; t = t->next) {
            if ((t->Line().Start() - line.End()).SqrMagnitude() < SameJointPointSquared) {
                return t;
            }
        }
    }
    return after->FirstTrack();
}

Track* Track::PreviousContinuousTrackAcrossJoint() const {
    if (link && link->FirstTrack() == this) {
        const LinkConnection* joint = link->Start().Connection();
        // A stricter step than PreviousTrackAcrossJoint: a joint with no connection, or one not
        // marked continuous, ends the walk even if a link lies beyond.
        if (joint && joint->IsContinuous()) {
            return PreviousTrackAcrossJoint();
        }
    }
    return nullptr;
}

Track* Track::NextContinuousTrackAcrossJoint() const {
    if (link && link->LastTrack() == this) {
        const LinkConnection* joint = link->End().Connection();
        if (joint && joint->IsContinuous()) {
            return NextTrackAcrossJoint();
        }
    }
    return nullptr;
}

// Changes `distance` as it walks, so on return it is relative to the returned piece. From a piece
// of 10 followed by one of 20, 25 becomes 15 on the second. When the chain runs out the result is
// null and `distance` keeps what was left over: positive past the end, negative before the start.
Track* Track::GetTrack(float& distance) {
    Track* track = this;
    while (track && distance < 0.0f) {
        track = track->PreviousTrack();
        if (track) {
            // Going back, -4 with a previous piece of 8 becomes 4 on that piece.
            distance += track->Length();
        }
    }
    // A distance equal to the length stays on this piece, so a position at a joint reached going
    // forwards belongs to the earlier piece.
    while (track && distance > track->Length()) {
        distance -= track->Length();
        track = track->NextTrack();
    }
    return track;
}

TrackPosition Track::GetPosition(float distance) {
    float remaining = distance;
    if (Track* reached = GetTrack(remaining)) {
        return TrackPosition(reached, remaining);
    }
    if (!link) {
        return TrackPosition(this, distance);
    }
    // The sign left by GetTrack tells which end was passed. Running 5 over a last piece of 20
    // gives 25 on that piece, so the overshoot is kept and not clamped.
    if (remaining > 0.0f) {
        Track* last = link->LastLink()->LastTrack();
        return last ? TrackPosition(last, last->Length() + remaining) : TrackPosition();
    }
    Track* first = link->FirstLink()->FirstTrack();
    return first ? TrackPosition(first, remaining) : TrackPosition();
}

std::string Track::ToString() const {
    return Veldra::FormatV("[Track: Start={0}, End={1}]", Vector2Extensions::ToString(line.Start()),
                           Vector2Extensions::ToString(line.End()));
}

TrackPosition Track::GetTrackPositionForOffsetLimitedToLink(const TrackPosition& from, float delta,
                                                            bool& exceededLink) {
    exceededLink = false;
    Track* track = from.GetTrack();
    if (!track) {
        return from;
    }
    float distance = from.TrackDistance() + delta;
    // Past the link's end or its start: the remainder relative to a neighbouring link's piece is never
    // negative, so the side comes from the offset itself.
    bool forwards = distance > 0.0f;
    Track* reached = track->GetTrack(distance);
    if (reached && reached->GetLink() == track->GetLink()) {
        return TrackPosition(reached, distance);
    }
    exceededLink = true;
    Link* own = track->GetLink();
    // Clamps to the link: on a single piece of 30, from 25, an offset of 10 gives 30 and one of
    // -40 gives 0, both with exceededLink set.
    if (forwards) {
        Track* last = own ? own->LastTrack() : track;
        return TrackPosition(last, last->Length());
    }
    return TrackPosition(own ? own->FirstTrack() : track, 0.0f);
}

// The result is signed, positive when `b` lies ahead of `a`, and empty when either has no piece or
// no chain joins them. Forwards is tried first, so on a ring a `b` on another piece is reported
// ahead even if the way back is shorter.
std::optional<float> TrackDistanceBetween(const TrackPosition& a, const TrackPosition& b) {
    if (!a.GetTrack() || !b.GetTrack()) {
        return std::nullopt;
    }
    if (a.GetTrack() == b.GetTrack()) {
        return b.TrackDistance() - a.TrackDistance();
    }
    float forward = a.GetTrack()->Length() - a.TrackDistance();
    for (Track* t = a.GetTrack()->NextTrack(); t && t != a.GetTrack(); t = t->NextTrack()) {
        if (t == b.GetTrack()) {
            return forward + b.TrackDistance();
        }
        forward += t->Length();
    }
    float backward = a.TrackDistance();
    for (Track* t = a.GetTrack()->PreviousTrack(); t && t != a.GetTrack(); t = t->PreviousTrack()) {
        if (t == b.GetTrack()) {
            // With `a` 3 into its piece and `b` at 15 on the previous piece of 20, this gives -(3
            // + 20 - 15) = -8.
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
    // A bare point has no place on the track, so the old position is dropped and Length falls back
    // to the straight distance.
    startTrackPosition = TrackPosition();
    startPosition = value;
}

void TrackSection::SetEnd(const TrackPosition& value) {
    endTrackPosition = value;
    endPosition = value.Position();
    // Setting an end is what makes a section finite; SetStart leaves this flag alone.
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
    // The sign is dropped because a section may run against the track; ends that no chain joins
    // are measured in a straight line.
    return along ? std::abs(*along) : Vector2::Distance(startPosition, endPosition);
}

namespace {
// `p` comes before `q` in list order: by distance into the link, descending when the link is walked from its end.
bool Before(const TrackPosition& p, const TrackPosition& q, bool reverse) {
    // Link distances count from the start of each position's own link, so the order means
    // something only for positions on the same link.
    float a = p.LinkDistance();
    float b = q.LinkDistance();
    return reverse ? a > b : a < b;
}
} // namespace

std::optional<TrackSection> TrackSection::GetSubsection(const std::optional<TrackPosition>& from,
                                                        const std::optional<TrackPosition>& to) const {
    TrackPosition s = from ? *from : startTrackPosition;
    std::optional<TrackPosition> e = to ? to : (isInfinite ? std::nullopt : std::optional(endTrackPosition));
    // Equal bounds would give an empty part, so none is returned; Merge relies on this when a
    // crossing shares an end with the section around it.
    if (e && s == *e) {
        return std::nullopt;
    }
    TrackSection part;
    part.SetStart(s);
    if (!from) {
        // The section's own start may be a bare point, which the track position passed to SetStart
        // cannot carry, so the point is copied too.
        part.startPosition = startPosition;
    }
    if (e) {
        part.SetEnd(*e);
        if (!to) {
            part.endPosition = endPosition;
        }
    }
    // The validity, crossing and station flags are not copied here; Merge sets the ones it needs
    // on the part.
    return part;
}

// Expects both lists sorted by start in the order Before gives. Each round takes the earlier front
// section as `a` and settles it against the front of the other list until it is finished or cut.
std::vector<TrackSection> TrackSection::Merge(const std::vector<TrackSection>& x, const std::vector<TrackSection>& y,
                                              bool reverse) {
    // Works on copies because the starts of waiting sections are moved below.
    std::vector<TrackSection> xs = x;
    std::vector<TrackSection> ys = y;
    std::vector<TrackSection> merged;
    merged.reserve(x.size() + y.size() + 2);
    std::size_t i = 0;
    std::size_t j = 0;
    while (true) {
        if (i >= xs.size() || j >= ys.size()) {
            merged.insert(merged.end(), xs.begin() + static_cast<std::ptrdiff_t>(i), xs.end());
            merged.insert(merged.end(), ys.begin() + static_cast<std::ptrdiff_t>(j), ys.end());
            return merged;
        }
        bool fromX = Before(xs[i].StartTrackPosition(), ys[j].StartTrackPosition(), reverse);
        TrackSection a = fromX ? xs[i++] : ys[j++];
        std::vector<TrackSection>& other = fromX ? ys : xs;
        std::size_t& k = fromX ? j : i;
        while (true) {
            if (k >= other.size() ||
                (!a.isInfinite && !Before(other[k].StartTrackPosition(), a.EndTrackPosition(), reverse))) {
                merged.push_back(a);
                break;
            }
            TrackSection& b = other[k];
            // Equal ends count as within, and an endless `a` holds whatever starts after it.
            bool within =
                a.isInfinite || (!b.isInfinite && !Before(a.EndTrackPosition(), b.EndTrackPosition(), reverse));
            if (within) {
                // Copied before the index moves on. For a plain `a` of 0 to 100 and a crossing of
                // 40 to 60, the output gets 0 to 40 and 40 to 60, and 60 to 100 goes on as the new
                // `a`.
                TrackSection inner = b;
                ++k;
                if (a.isCrossing || !inner.isCrossing) {
                    continue; // absorbed by a
                }
                // A crossing inside a stretch that is not: a goes on either side of it, keeping its flags.
                if (std::optional<TrackSection> head = a.GetSubsection(std::nullopt, inner.StartTrackPosition())) {
                    head->isValid = a.isValid;
                    head->isNearUnconnectedStation = a.isNearUnconnectedStation;
                    merged.push_back(*head);
                }
                inner.isNearUnconnectedStation = inner.isNearUnconnectedStation || a.isNearUnconnectedStation;
                merged.push_back(inner);
                if (inner.isInfinite) {
                    break; // the crossing runs on to the end: nothing of a is left after it
                }
                std::optional<TrackSection> tail = a.GetSubsection(inner.EndTrackPosition(), std::nullopt);
                if (!tail) {
                    break;
                }
                tail->isValid = a.isValid;
                tail->isNearUnconnectedStation = a.isNearUnconnectedStation;
                // The rest goes round again, since further sections of the other list may lie in
                // it.
                a = *tail;
                continue;
            }
            // Overlapping, b reaching further.
            if (a.isCrossing == b.isCrossing && a.isNearUnconnectedStation == b.isNearUnconnectedStation) {
                // For `a` 0 to 50 and `b` 30 to 80 with the same flags, `b` grows to 0 to 80 and
                // `a` is not output; the next round takes `b` up again, so it can go on growing.
                b.SetStart(a.StartTrackPosition());
            } else if (a.isCrossing) {
                merged.push_back(a);
                // A crossing keeps its full stretch, so with the same numbers `b` is left with 50
                // to 80.
                b.SetStart(a.EndTrackPosition());
            } else {
                // Here `a` is no crossing and gives way: it is cut to 0 to 30, and `b` keeps 30 to
                // 80.
                a.SetEnd(b.StartTrackPosition());
                merged.push_back(a);
            }
            break;
        }
    }
}
