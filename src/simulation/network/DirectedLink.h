#pragma once
// A link as travelled in one direction: FORWARDS from its start stop to its end stop, BACKWARDS the reverse.
// A plain value; the link belongs to its line. Traverse follows the line onward from one directed link,
// turning back at the line's ends (never stepping onto an end bar), until the search succeeds or the walk
// would repeat itself. Main thread only: the walks without a caller's list share one list.

#include "content/LineDirection.h"
#include "content/LinkState.h"
#include "simulation/network/DirectedTrack.h"
#include "simulation/network/TrackCursor.h"

#include <functional>
#include <string>
#include <vector>

class Line;
class Link;
class LinkStop;

enum class LinkTraversalResult : int { Continue = 0, Success = 1, Fallback = 2 };

class DirectedLink {
public:
    using LinkPredicate = std::function<LinkTraversalResult(const DirectedLink&)>;

    DirectedLink() = default;
    DirectedLink(Link* onLink, LineDirection travel) : link(onLink), direction(travel) {}
    static DirectedLink Null() { return DirectedLink(); }
    bool IsNull() const { return link == nullptr; }

    Link* GetLink() const { return link; }
    void SetLink(Link* value) { link = value; }
    LineDirection Direction() const { return direction; }
    void SetDirection(LineDirection value) { direction = value; }
    ::Line* GetLine() const;
    LinkState State() const;
    void SetState(LinkState value);

    // The stops where the traveller enters and leaves the link.
    LinkStop* Start() const;
    LinkStop* End() const;
    DirectedLink NextLink() const;
    DirectedLink PreviousLink() const;
    DirectedLink FirstLink() const;
    DirectedLink LastLink() const;
    DirectedTrack FirstTrack() const;
    DirectedTrack LastTrack() const;
    DirectedLink CreateDirectedLink(Link* other) const { return other ? DirectedLink(other, direction) : Null(); }
    DirectedTrack CreateDirectedTrack(Track* track) const {
        return track ? DirectedTrack(track, direction) : DirectedTrack::Null();
    }

    float Length() const;
    // `distance` from this directed link's start stop.
    TrackPosition GetTrackPosition(float distance) const;
    // A cursor whose heading is `heading` taken relative to this directed link.
    TrackCursor PrepareTrackCursor(const TrackPosition& origin, LineDirection heading) const;

    void Reverse() {
        direction = direction == LineDirection::FORWARDS ? LineDirection::BACKWARDS : LineDirection::FORWARDS;
    }
    // Removes the link from its line.
    void Remove();
    // A new DANGLING link continuing the line beyond this one's end in travel order.
    DirectedLink AppendLink(bool connectLink) const;

    // Walks from this directed link, appending every directed link visited to `links` (a list of the walk's
    // own when null). True when `search` answers Success (the list ends there) or, once the walk would repeat itself,
    // when it answered Fallback earlier (the list is cut back to end there); false otherwise.
    bool Traverse(std::vector<DirectedLink>* links, const LinkPredicate& search) const;
    bool TraverseAll(std::vector<DirectedLink>* links) const;

    bool operator==(const DirectedLink& other) const {
        return link ? (link == other.link && direction == other.direction) : other.link == nullptr;
    }
    // The link's id, negated for BACKWARDS; requires a link.
    int GetHashCode() const;
    std::string ToString() const;

private:
    Link* link = nullptr; // owned by its line
    LineDirection direction = LineDirection::FORWARDS;
};
