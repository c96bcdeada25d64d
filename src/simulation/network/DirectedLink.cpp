/*
 * Answers questions about a link from the point of view of a traveller on it. Going BACKWARDS
 * swaps start with end, next with previous and first with last, while results keep the traveller's
 * direction, so callers can step along a line without testing it. With no link the accessors give
 * a null, zero or DANGLING result instead of failing. Traverse builds on NextLink to walk the
 * line.
 */
#include "simulation/network/DirectedLink.h"

#include "base/Debug.h"
#include "base/Format.h"
#include "base/ScratchList.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"

#include <algorithm>

namespace {
// The list of a walk given none: only its answer is wanted.
struct WalkTag;
using WalkList = ScratchList<DirectedLink, WalkTag>;

bool Forwards(LineDirection d) {
    return d == LineDirection::FORWARDS;
}
} // namespace

Line* DirectedLink::GetLine() const {
    return link ? link->GetLine() : nullptr;
}

LinkState DirectedLink::State() const {
    return link ? link->State() : LinkState::DANGLING;
}

void DirectedLink::SetState(LinkState value) {
    if (link) {
        link->SetState(value);
    }
}

LinkStop* DirectedLink::Start() const {
    return link ? &(Forwards(direction) ? link->Start() : link->End()) : nullptr;
}

LinkStop* DirectedLink::End() const {
    return link ? &(Forwards(direction) ? link->End() : link->Start()) : nullptr;
}

DirectedLink DirectedLink::NextLink() const {
    return link ? CreateDirectedLink(Forwards(direction) ? link->NextLink() : link->PreviousLink()) : Null();
}

DirectedLink DirectedLink::PreviousLink() const {
    return link ? CreateDirectedLink(Forwards(direction) ? link->PreviousLink() : link->NextLink()) : Null();
}

DirectedLink DirectedLink::FirstLink() const {
    return link ? CreateDirectedLink(Forwards(direction) ? link->FirstLink() : link->LastLink()) : Null();
}

DirectedLink DirectedLink::LastLink() const {
    return link ? CreateDirectedLink(Forwards(direction) ? link->LastLink() : link->FirstLink()) : Null();
}

DirectedTrack DirectedLink::FirstTrack() const {
    return link ? CreateDirectedTrack(Forwards(direction) ? link->FirstTrack() : link->LastTrack())
                : DirectedTrack::Null();
}

DirectedTrack DirectedLink::LastTrack() const {
    return link ? CreateDirectedTrack(Forwards(direction) ? link->LastTrack() : link->FirstTrack())
                : DirectedTrack::Null();
}

float DirectedLink::Length() const {
    return link ? link->Length() : 0.0f;
}

TrackPosition DirectedLink::GetTrackPosition(float distance) const {
    if (!link) {
        return TrackPosition();
    }
    // Link distances run from its start stop, so a BACKWARDS distance is mirrored: 3 along a link
    // of length 10 becomes 7.
    return link->GetTrackPosition(Forwards(direction) ? distance : link->Length() - distance);
}

// Two reversals cancel: a BACKWARDS heading on a BACKWARDS link gives a FORWARDS cursor. The
// origin is already a place on the track and is passed on unchanged.
TrackCursor DirectedLink::PrepareTrackCursor(const TrackPosition& origin, LineDirection heading) const {
    if (!Forwards(direction)) {
        heading = Forwards(heading) ? LineDirection::BACKWARDS : LineDirection::FORWARDS;
    }
    return TrackCursor(origin, heading);
}

void DirectedLink::Remove() {
    if (link) {
        link->Remove(true);
    }
}

DirectedLink DirectedLink::AppendLink(bool connectLink) const {
    Line* line = GetLine();
    if (!line) {
        return Null();
    }
    return CreateDirectedLink(line->AppendLink(link, direction, connectLink));
}

// The list doubles as the record of visited links, so entries already in a caller's list also stop
// the walk. From the first of two links on an open line it visits 1 forwards, 2 forwards, 2
// backwards, 1 backwards, and ends when 1 forwards comes up again; a closed loop ends after one
// lap without turning.
bool DirectedLink::Traverse(std::vector<DirectedLink>* links, const LinkPredicate& search) const {
    std::optional<WalkList::Lease> own;
    if (!links) {
        own.emplace();
    }
    std::vector<DirectedLink>& list = links ? *links : **own;
    DirectedLink current = *this;
    list.push_back(current);
    long mark = -1;
    while (true) {
        LinkTraversalResult result = search(current);
        if (result == LinkTraversalResult::Success) {
            return true;
        }
        if (result == LinkTraversalResult::Fallback && mark == -1) {
            // Only the first Fallback counts. The size includes the current link, so a Fallback at
            // the second entry gives 2, and cutting the list to 2 makes that link the last.
            mark = static_cast<long>(list.size());
        }
        DirectedLink next = current.NextLink();
        if (next.IsNull() || next.GetLink()->IsTerminator()) {
            next = current;
            next.Reverse(); // the end of the line: back along the same link
        }
        if (std::find(list.begin(), list.end(), next) != list.end()) {
            if (mark <= 0 || static_cast<long>(list.size()) < mark) {
                return false;
            }
            list.resize(static_cast<std::size_t>(mark));
            return true;
        }
        list.push_back(next);
        current = next;
    }
}

// The search never answers Success or Fallback, so the result is always false; the filled list is
// what a caller gets from it.
bool DirectedLink::TraverseAll(std::vector<DirectedLink>* links) const {
    static const LinkPredicate always = [](const DirectedLink&) { return LinkTraversalResult::Continue; };
    return Traverse(links, always);
}

int DirectedLink::GetHashCode() const {
    Veldra::Debug::Assert(link != nullptr, "DirectedLink: hash of the null directed link");
    if (!link) {
        return 0;
    }
    return Forwards(direction) ? link->Id() : -link->Id();
}

std::string DirectedLink::ToString() const {
    return Veldra::FormatV("[DirectedLink: Link={0}, Direction={1}]", link ? link->ToString() : std::string("null"),
                           Forwards(direction) ? "FORWARDS" : "BACKWARDS");
}
