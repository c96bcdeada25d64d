#pragma once
// The joint between two link stops of one line at one station: the end stop of one link and the start stop of
// the next. It says whether a train runs through without reversing, how far back from the station the two
// tracks are cut for the curved joint (the weld radius), and carries the two cut segments (welds) from which
// that curve is built.
//
// Ownership: a connection is shared by its two stops; each refers to it as its own or lists it as inbound. It
// lives on the heap and frees itself once neither stop refers to it any more (Release, or both stops dropping
// it with LinkStop::RemoveConnection). Main thread only.

#include "math/LineSegment.h"
#include "math/Spline.h"
#include "simulation/network/Track.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>

class Link;
class LinkStop;

class LinkConnection {
public:
    // Weld radius of a curved joint, city units.
    static constexpr float CurvedWeldRadius = 30.0f;

    // Not attached: the caller sets it as a stop's connection or adds it as inbound.
    static LinkConnection* Create(LinkStop* stop0, LinkStop* stop1) { return new LinkConnection(stop0, stop1); }
    LinkConnection(const LinkConnection&) = delete;
    LinkConnection& operator=(const LinkConnection&) = delete;
    // Joints come from a pool of their own (base/ExitSafePool.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    LinkStop* GetStop(int i) const { return stops.at(static_cast<std::size_t>(i)); }
    int GetStopIndex(const LinkStop* stop) const;
    LinkStop* GetOtherStop(const LinkStop* stop) const;
    // The null segment for a stop that is not part of the connection.
    LineSegment GetWeld(const LinkStop* stop) const;
    void SetWeld(const LinkStop* stop, const LineSegment& weld);

    // A train runs through without reversing: the directions differ by more than one 45-degree step.
    bool IsContinuous() const;
    void SetIsContinuous(bool value) {
        forceDiscontinuous = !value;
        Track::NoteLayoutChange();
    }
    // Both stops hold it as their own.
    bool IsReciprocal() const;
    bool IsHeldBy(const LinkStop* stop) const;
    float WeldRadius() const;
    // The joint curve from the link of `start` to the other link; nothing while a weld is null.
    std::optional<Spline> GetWeldSpline(const LinkStop* start) const;

    // Joins x's start to y's end, or x's end to y's start, when those stops stand at the same station. The
    // running side keeps its joint while a new or edited piece attaches to it. False, and nothing made, when
    // they share no station.
    static bool Connect(Link& x, Link& y);

    // Detaches from both stops (each tells its link) and frees the connection.
    void Release();
    // Frees the connection once neither stop refers to it; LinkStop calls it after dropping it.
    void ReleaseIfUnheld();

    std::string ToString() const;

private:
    LinkConnection(LinkStop* stop0, LinkStop* stop1) : stops{stop0, stop1} { Track::NoteLayoutChange(); }
    ~LinkConnection() { Track::NoteLayoutChange(); }

    std::array<LinkStop*, 2> stops; // not owned
    bool forceDiscontinuous = false;
    std::array<LineSegment, 2> welds; // null until the link tracks are cut
    bool releasing = false;
};
