// The city's questions about where links and runs of track cross water, and where track passes so close to a
// station not served by its line that a player could take it for a stop.

#include "simulation/City.h"

#include "content/CityDefinition.h"
#include "content/ObstacleHull.h"
#include "math/Circle.h"
#include "math/PlaneGeometry.h"
#include "simulation/Station.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"
#include "simulation/network/Track.h"

#include <algorithm>

namespace {

constexpr float MinCrossingLength = 40.0f;
// The smaller radius decides whether a station counts as passed closely at all; the larger one
// then decides how much of the track is reported.
constexpr float AmbiguousNearRadius = 27.0f;
constexpr float AmbiguousSectionRadius = 72.0f;
constexpr float TunnelPointDistanceFromStation = 75.0f;

} // namespace

// A city without a hull has no obstacles, so the answer is false.
bool City::IsPointInObstacle(Vector2 point) const {
    const ObstacleHull* hull = definition->GetObstacleHull();
    return hull && hull->IsPointInObstacle(point);
}

bool City::IsPointWithinDistanceToStation(Vector2 point, float distance) const {
    for (const auto& station : stations) {
        // Empty slots and stations that cannot be connected are ignored, and a point at exactly
        // the given distance does not count as within it.
        if (station && station->CanBeConnected() && Vector2::Distance(station->Position(), point) < distance) {
            return true;
        }
    }
    return false;
}

bool City::HasCrossingSection(std::span<const LineSegment> footprint, const Station* startStation,
                              const Station* endStation) const {
    // In this mode the footprint is not tested at all: the answer depends on whether either end
    // station lies inside an obstacle, and a missing station counts as outside.
    if (definition->IsUgc() && definition->RequireTunnelsInsideObstacles()) {
        return (startStation && startStation->IsInsideObstacle()) || (endStation && endStation->IsInsideObstacle());
    }
    ObstacleHull* hull = definition->GetObstacleHull();
    return hull && hull->DoesCross(footprint);
}

bool City::GetFirstCrossing(const LineSegment& line, float& position) const {
    // Preset so that the caller reads -1 when there is no hull.
    position = -1.0f;
    ObstacleHull* hull = definition->GetObstacleHull();
    return hull && hull->GetFirstCrossing(line, position);
}

bool City::GetFirstCrossing(std::span<const LineSegment> footprint, const Station* startStation,
                            const Station* endStation, bool reverse, Vector2& start) const {
    start = Vector2();
    ObstacleHull* hull = definition->GetObstacleHull();
    if (!hull) {
        return false;
    }
    bool startInside = startStation && startStation->IsInsideObstacle();
    bool endInside = endStation && endStation->IsInsideObstacle();
    if (definition->IsUgc() && definition->RequireTunnelsInsideObstacles() && (startInside || endInside) &&
        !footprint.empty()) {
        // The tunnel point goes to the middle of the longest segment of the footprint; on a tie
        // the earlier segment is kept.
        const LineSegment* longest = &footprint[0];
        for (const LineSegment& line : footprint) {
            if (line.Length() > longest->Length()) {
                longest = &line;
            }
        }
        start = (longest->Start() + longest->End()) * 0.5f;
        const Station* anchor = startStation ? startStation : endStation;
        if (anchor) {
            Vector2 away = start - anchor->Position();
            // A midpoint too close to the anchor station is pushed out along the same direction:
            // one 50 units away moves to 75. If it lies exactly on the station there is no
            // direction to normalise, so the segment's own direction is used.
            if (away.Magnitude() < TunnelPointDistanceFromStation) {
                Vector2 direction = away.Magnitude() > 0.0f ? away * (1.0f / away.Magnitude()) : longest->Direction();
                start = anchor->Position() + direction * TunnelPointDistanceFromStation;
            }
        }
        // With both ends inside, the hull is not asked and the point above is the answer. With one
        // end inside, the hull's crossing is still looked for below.
        if (startInside && endInside) {
            return true;
        }
    }
    Vector2 found;
    bool crossed = hull->GetFirstCrossing(footprint, reverse, found);
    // A result of (0, 0) is read as no point found, which keeps the tunnel point worked out above.
    // The return value still comes from the hull alone, so start can be set while the result is
    // false.
    if (found.x != 0.0f || found.y != 0.0f) {
        start = found;
    }
    return crossed;
}

std::optional<TrackSection> City::GetCrossingSection(Track* firstTrack, Track* lastTrack, bool reverse) const {
    ObstacleHull* hull = definition->GetObstacleHull();
    if (!hull || !firstTrack || !lastTrack) {
        return std::nullopt;
    }
    std::vector<TrackPosition> positions;
    if (!hull->GetCrossings(firstTrack, lastTrack, definition->RequireTunnelsInsideObstacles(), positions)) {
        return std::nullopt;
    }
    TrackSection section;
    section.SetIsCrossing(true);
    section.SetStart(reverse ? positions.back() : positions.front());
    // An odd number of crossings means the run starts or ends inside the obstacle, so the section
    // gets a start but no end. An even number spans from the first crossing to the last, including
    // any dry stretch between.
    if (positions.size() == 1 || positions.size() % 2 == 1) {
        return section;
    }
    section.SetEnd(reverse ? positions.front() : positions.back());
    float length = section.Length();
    if (length < MinCrossingLength) {
        // Half of the missing length goes to each side: a section of 30 is 10 short, so both ends
        // move out by 5. In reverse the start lies further along the track than the end, so the
        // sign flips to keep the moves outward.
        float d = (MinCrossingLength - length) / 2.0f * (reverse ? -1.0f : 1.0f);
        bool startExceeded = false;
        bool endExceeded = false;
        TrackPosition widenedStart =
            Track::GetTrackPositionForOffsetLimitedToLink(section.StartTrackPosition(), -d, startExceeded);
        TrackPosition widenedEnd =
            Track::GetTrackPositionForOffsetLimitedToLink(section.EndTrackPosition(), d, endExceeded);
        // The link has no room for the widened end, so the section is returned without one, as for
        // an odd number of crossings.
        if (endExceeded) {
            TrackSection open;
            open.SetIsCrossing(true);
            open.SetStart(widenedStart);
            return open;
        }
        section.SetStart(widenedStart);
        section.SetEnd(widenedEnd);
    }
    return section;
}

std::optional<std::vector<TrackSection>> City::GetAmbiguousSections(Track* firstTrack, Track* lastTrack,
                                                                    bool reverse) const {
    if (!firstTrack || !lastTrack) {
        return std::nullopt;
    }
    Link* link = firstTrack->GetLink();
    // The run's extent, widened by the nearness radius (and a unit against rounding): a station outside it is
    // near none of the run's pieces, so it is passed over without walking the run.
    Vector2 low = firstTrack->Line().Start();
    Vector2 high = low;
    // lastTrack must be reachable from firstTrack through NextTrack; otherwise the walk goes on
    // until the chain ends.
    for (Track* track = firstTrack; track; track = track->NextTrack()) {
        for (Vector2 p : {track->Line().Start(), track->Line().End()}) {
            low = Vector2(std::min(low.x, p.x), std::min(low.y, p.y));
            high = Vector2(std::max(high.x, p.x), std::max(high.y, p.y));
        }
        if (track == lastTrack) {
            break;
        }
    }
    const float reach = AmbiguousNearRadius + 1.0f;
    std::optional<std::vector<TrackSection>> combined;
    for (const auto& station : stations) {
        if (!station || !station->IsActive() || !station->IsVisible()) {
            continue;
        }
        const Vector2 at = station->Position();
        // With a run from x 0 to 100 and a reach of 28, a station at x 127 is still examined and
        // one at 130 is skipped.
        if (at.x < low.x - reach || at.x > high.x + reach || at.y < low.y - reach || at.y > high.y + reach) {
            continue;
        }
        // The link's own end stations are left out even when they do not report being on its line.
        // Without a link neither exclusion applies.
        if (link && (station->IsOnLine(*link->GetLine()) || station.get() == link->Start().GetStation() ||
                     station.get() == link->End().GetStation())) {
            continue;
        }
        std::optional<std::vector<TrackSection>> sections =
            station->GetAmbiguousSections(firstTrack, lastTrack, reverse);
        if (!sections) {
            continue;
        }
        // The first station's sections are taken as they are and later ones merged in, so the
        // result stays empty when no station is near.
        combined = combined ? TrackSection::Merge(*combined, *sections, reverse) : *sections;
    }
    return combined;
}

// Goes link by link from the line's first link, so the station returned belongs to the earliest
// link with a close pass; within one link the order of the city's station list decides.
Station* City::GetFirstAmbiguousStation(const Line& line) const {
    Link* first = line.FirstLink();
    for (Link* link = first; link;) {
        for (const auto& station : stations) {
            if (!station || !station->IsActive() || !station->IsVisible() || station->IsOnLine(line) ||
                station.get() == link->Start().GetStation() || station.get() == link->End().GetStation()) {
                continue;
            }
            std::optional<std::vector<TrackSection>> sections =
                station->GetAmbiguousSections(link->FirstTrack(), link->LastTrack(), false);
            if (sections && !sections->empty()) {
                return station.get();
            }
        }
        link = link->NextLink();
        // The links may form a loop, and coming back to the first one ends the walk. An open line
        // ends on a null link instead.
        if (link == first) {
            break;
        }
    }
    return nullptr;
}

// Reports the parts of the run inside the larger circle, provided some piece comes nearer than the
// smaller radius. A straight track passing 20 units away gives a section about 138 long (twice the
// root of 72² - 20²); one passing 40 away gives nothing, although it cuts the larger circle.
std::optional<std::vector<TrackSection>> Station::GetAmbiguousSections(Track* firstTrack, Track* lastTrack,
                                                                       bool reverse) const {
    if (!firstTrack || !lastTrack) {
        return std::nullopt;
    }
    // Whether any piece of the run passes near, asked before the run is gathered (most stations are far).
    bool near = false;
    for (Track* track = firstTrack; track && !near; track = track->NextTrack()) {
        // Both sides are squared, which spares a square root; a pass at exactly 27 is not near.
        near = Geometry::GetSquaredDistance(track->Line(), position) < AmbiguousNearRadius * AmbiguousNearRadius;
        if (track == lastTrack) {
            break;
        }
    }
    if (!near) {
        return std::nullopt;
    }
    // The run from its start towards its end, in walking order.
    std::vector<Track*> run;
    for (Track* track = firstTrack; track; track = track->NextTrack()) {
        run.push_back(track);
        if (track == lastTrack) {
            break;
        }
    }
    if (reverse) {
        // Only the order of the pieces is turned round. Positions on each piece are still measured
        // from that piece's own start, which is why the ends and the hit order below depend on
        // reverse too.
        std::reverse(run.begin(), run.end());
    }
    Circle circle(position, AmbiguousSectionRadius);
    std::vector<TrackSection> sections;
    std::optional<TrackSection> open;
    TrackPosition runStart = reverse ? TrackPosition(lastTrack, lastTrack->Length()) : TrackPosition(firstTrack, 0.0f);
    TrackPosition runEnd = reverse ? TrackPosition(firstTrack, 0.0f) : TrackPosition(lastTrack, lastTrack->Length());
    // A run that begins inside the circle has no entry hit, so its section is opened by hand;
    // otherwise the first exit would be taken for an entry.
    if ((runStart.Position() - position).SqrMagnitude() < AmbiguousSectionRadius * AmbiguousSectionRadius) {
        open.emplace();
        open->SetStart(runStart);
    }
    for (Track* track : run) {
        Geometry::CircleLineIntersection hits = Geometry::TryCircleLineSegmentIntersection(circle, track->Line());
        if (hits.count == 2) {
            TrackPosition a(track, hits.first);
            TrackPosition b(track, hits.second);
            // Puts the two hits in walking order. For hits at 10 and 90 on a piece, a is 10 going
            // forwards and 90 in reverse.
            bool swap = reverse ? a.TrackDistance() < b.TrackDistance() : a.TrackDistance() > b.TrackDistance();
            if (swap) {
                std::swap(a, b);
            }
            if (open) {
                open->SetEnd(a);
                sections.push_back(*open);
                open.emplace();
                open->SetStart(b);
            } else {
                TrackSection section;
                section.SetStart(a);
                section.SetEnd(b);
                sections.push_back(section);
            }
        } else if (hits.count == 1) {
            // A single hit means the run passes the circle's edge: it closes the open section or
            // opens one. Pieces without a hit leave this state alone, so a section can span
            // several pieces.
            TrackPosition at(track, hits.first);
            if (open) {
                open->SetEnd(at);
                sections.push_back(*open);
                open.reset();
            } else {
                open.emplace();
                open->SetStart(at);
            }
        }
    }
    // The run stopped while still inside the circle, so its own end closes the section.
    if (open) {
        open->SetEnd(runEnd);
        sections.push_back(*open);
    }
    // A ghost or a station awaiting deletion still yields its sections, but without the mark.
    bool marked = !pendingDeletion && !isGhost;
    for (TrackSection& section : sections) {
        section.SetIsNearUnconnectedStation(marked);
    }
    return sections;
}
