/*
 * Holds one end of a link: its station, position, direction and platform, and the connection
 * joining it to a stop of another link. A setter stores the new value first, then notes the change
 * for the link and the track layout, and where the link has a handler for it calls that last, so
 * the handler sees the finished state. A new station is first tried against the link's own layout
 * and undone if the link refuses. A connection sits either in the active slot or in the inbound
 * list, and moving it between the two is how mothballing parks it and brings it back.
 */
#include "simulation/network/LinkStop.h"

#include "base/Debug.h"
#include "base/ExitSafePool.h"
#include "engine/Engine.h"
#include "math/Direction.h"
#include "math/Vector2Extensions.h"
#include "simulation/Station.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"
#include "simulation/network/LinkConnection.h"

#include <algorithm>

// Must stay paired with the operator delete below, as both have to use the same pool.
void* LinkStop::operator new(std::size_t size) {
    return ExitSafePool<LinkStop>::Allocate(size);
}

void LinkStop::operator delete(void* p, std::size_t size) noexcept {
    ExitSafePool<LinkStop>::Deallocate(p, size);
}

LinkStop::~LinkStop() {
    Release();
}

int LinkStop::CurrentFrame() {
    return Engine::Get().Time().FrameCount();
}

// Due after a change to a value the footprint is built from, since LinkFootprint trusts the link's
// stop revision to tell it that its segments are out of date. It does nothing once the link is
// cleared.
void LinkStop::NoteValuesChanged() {
    if (link) {
        link->NoteStopChanged();
    }
}

void LinkStop::SetIndex(int value) {
    index = value;
    NoteValuesChanged();
    Track::NoteLayoutChange();
}

LinkStop* LinkStop::OtherStop() const {
    // The two stops of a link have the indices 0 and 1, so 1 - index names the other one.
    return link ? &link->GetStop(1 - index) : nullptr;
}

// Needs a station and a link, neither of which is checked here. The position and direction are
// saved before they are overwritten, and the other stop's configuration before Configure runs,
// because Rollback restores that too.
bool LinkStop::TryStation(Station* value, Trial& trial) {
    station = value;
    Track::NoteLayoutChange();
    trial.oldPosition = position;
    trial.oldDirection = configuration.Direction();
    configuration.SetPlatform(0);
    position = value->Position();
    NoteValuesChanged();
    positionInitialized = true;
    platformInitialized = false;
    if (LinkStop* other = OtherStop()) {
        trial.otherConfiguration = other->Configuration();
    }
    return link->Configure();
}

// The stop ends without a station, not with its former one, and on platform 0. Position and
// direction return to their saved values.
void LinkStop::Rollback(const Trial& trial) {
    station = nullptr;
    Track::NoteLayoutChange();
    position = trial.oldPosition;
    NoteValuesChanged();
    positionInitialized = true;
    SetDirection(trial.oldDirection);
    SetPlatform(0);
    platformInitialized = true;
    if (LinkStop* other = OtherStop()) {
        // Direction before platform, for the reason given at SetConfiguration.
        other->SetDirection(trial.otherConfiguration.Direction());
        other->SetPlatform(trial.otherConfiguration.Platform());
    }
}

void LinkStop::SetStation(Station* value) {
    if (value == station) {
        return;
    }
    // Leaves the old station before the new one is tried, so a refused move leaves the stop on
    // neither.
    if (station) {
        station->RemoveLink(*this);
    }
    if (!value || !link) {
        station = nullptr;
        NoteValuesChanged();
        Track::NoteLayoutChange();
        return;
    }
    Trial trial;
    if (!TryStation(value, trial)) {
        Rollback(trial);
        return;
    }
    // The station learns of the stop only after the link has accepted and handled the change; a
    // refused trial never reaches AddLink.
    link->HandleStopStationChanged(*this);
    configurationFrame = CurrentFrame();
    station->AddLink(*this);
}

bool LinkStop::PseudoStationSet(Station* value) {
    if (!value || !link) {
        return false;
    }
    Trial trial;
    // Runs the same trial as SetStation but undoes it whatever the outcome, and never registers
    // the stop with the station.
    bool configured = TryStation(value, trial);
    Rollback(trial);
    return configured;
}

// Takes a saved state as given: the link is neither asked to lay itself out nor called through its
// handlers, unlike in SetStation. The stop joins the station last, when its position and
// configuration are in place. Without a station the position stays as it was.
void LinkStop::Configure(Station* value, const LinkStopConfiguration& savedConfiguration) {
    if (station) {
        station->RemoveLink(*this);
    }
    station = value;
    configuration = savedConfiguration;
    NoteValuesChanged();
    Track::NoteLayoutChange();
    if (station) {
        position = station->Position();
        NoteValuesChanged();
        station->AddLink(*this);
    }
    positionInitialized = true;
    platformInitialized = true;
    configurationFrame = CurrentFrame();
}

// There is no test for an equal value, so setting the same position still makes the link configure
// itself again.
void LinkStop::SetPosition(Vector2 value) {
    position = value;
    NoteValuesChanged();
    Track::NoteLayoutChange();
    positionInitialized = true;
    if (link) {
        link->HandleStopPositionChanged(*this);
        link->Configure();
    }
}

void LinkStop::SetConfiguration(const LinkStopConfiguration& value) {
    // The order matters because a changed direction resets the platform to 0. Going from platform
    // 2 in one direction to platform 2 in another, SetPlatform finds 0 and puts 2 back; the other
    // way round the stop would end on 0.
    SetDirection(value.Direction());
    SetPlatform(value.Platform());
}

void LinkStop::SetDirection(CardinalDirection value) {
    if (value == configuration.Direction()) {
        return;
    }
    configuration.SetDirection(value);
    // A platform is an offset sideways to the direction, so the old number means nothing in the
    // new one. It counts as unset until SetPlatform runs.
    configuration.SetPlatform(0);
    NoteValuesChanged();
    platformInitialized = false;
    Track::NoteLayoutChange();
    if (link) {
        link->HandleStopDirectionChanged(*this);
    }
}

void LinkStop::SetPlatform(int value) {
    // Set before the comparison, so that confirming platform 0 also counts as choosing it.
    platformInitialized = true;
    if (value == configuration.Platform()) {
        return;
    }
    configuration.SetPlatform(value);
    NoteValuesChanged();
    Track::NoteLayoutChange();
    if (link) {
        link->HandleStopPlatformChanged(*this);
    }
}

Vector2 LinkStop::PlatformPosition() const {
    if (configuration.Platform() == 0 || configuration.Direction() == CardinalDirection::NONE) {
        return position;
    }
    // The offset runs along the tangent of the direction: platform 2 with a line width of 12 moves
    // the point by 24 times the tangent. Without a direction there is no tangent, so the bare
    // position was returned above.
    Vector2 tangent = Vector2Extensions::GetTangent(Direction::ToVector(configuration.Direction()));
    return position + tangent * (static_cast<float>(configuration.Platform()) * Line::LineWidth);
}

void LinkStop::SetConnection(LinkConnection* value) {
    LinkConnection* previous = connection;
    connection = value;
    // A connection that becomes the active one must not also remain parked in the list.
    std::erase(inboundConnections, value);
    Track::NoteLayoutChange();
    if (link) {
        link->HandleStopConnectionChanged(*this);
    }
    // The former connection is asked to go only after this stop has let go of it. Setting the same
    // one again must not release it.
    if (previous && previous != value) {
        previous->ReleaseIfUnheld();
    }
}

LinkStop* LinkStop::ConnectedStop() const {
    return connection ? connection->GetOtherStop(this) : nullptr;
}

bool LinkStop::HasPendingConnection() const {
    if (connection) {
        return true;
    }
    if (!station || !link) {
        return false;
    }
    for (const LinkStop* other : station->LinkStops()) {
        const Link* otherLink = other->GetLink();
        // Only a stop of the same line with the other index can join this one: a stop with index 1
        // looks for one with index 0.
        if (other == this || !otherLink || otherLink->GetLine() != link->GetLine() || other->Index() == index) {
            continue;
        }
        // Links that are about to be mothballed, and terminators, are not going to be joined.
        // GetIntersections uses the answer to decide whether crossings next to this end are
        // hidden.
        if (HasAnyFlag(otherLink->State(), LinkState::CONCRETE) && !otherLink->IsPendingMothball() &&
            !otherLink->IsTerminator()) {
            return true;
        }
    }
    return false;
}

float LinkStop::WeldRadius() const {
    return connection ? connection->WeldRadius() : 0.0f;
}

void LinkStop::RemoveConnection(LinkConnection* value) {
    if (!value) {
        return;
    }
    bool held = connection == value;
    auto at = std::find(inboundConnections.begin(), inboundConnections.end(), value);
    bool inbound = at != inboundConnections.end();
    if (held) {
        connection = nullptr;
    }
    if (inbound) {
        inboundConnections.erase(at);
    }
    Track::NoteLayoutChange();
    if (link) {
        link->HandleStopConnectionChanged(*this);
    }
    // Released last, when neither place refers to it any more. A connection this stop did not have
    // is left alone, although the link is still notified.
    if (held || inbound) {
        value->ReleaseIfUnheld();
    }
}

// Parks the connection without releasing it, so that RestoreMothballedConnection can return it to
// the active slot.
void LinkStop::MothballConnection() {
    if (!connection) {
        return;
    }
    inboundConnections.push_back(connection);
    connection = nullptr;
    Track::NoteLayoutChange();
    if (link) {
        link->HandleStopConnectionChanged(*this);
    }
}

void LinkStop::RestoreMothballedConnection() {
    if (inboundConnections.empty()) {
        return;
    }
    // Takes the one parked last. The slot must be empty beforehand, as its content is overwritten
    // without a release; HandleLinkStateChanged checks that.
    connection = inboundConnections.back();
    inboundConnections.pop_back();
    Track::NoteLayoutChange();
}

// On activation a connection held on one side only is shared with the other stop, provided that
// stop's link is active too. On mothballing, say stops A and B hold the same connection: when A's
// link goes, B parks it and A keeps it. If B's link follows while B's slot is still empty, B takes
// it back.
void LinkStop::HandleLinkStateChanged(LinkState newState) {
    if (newState == LinkState::ACTIVE) {
        if (connection && !connection->IsReciprocal()) {
            LinkStop* other = connection->GetOtherStop(this);
            if (other && other->GetLink() && other->GetLink()->State() == LinkState::ACTIVE) {
                Veldra::Debug::Assert(other->Connection() == nullptr,
                                      "LinkStop: the joined stop already holds a connection of its own.");
                other->SetConnection(connection);
            }
        }
    } else if (newState == LinkState::MOTHBALLED) {
        if (!connection) {
            RestoreMothballedConnection();
        } else if (LinkStop* other = connection->GetOtherStop(this);
                   other && other->GetLink() && other->GetLink()->State() != LinkState::MOTHBALLED &&
                   other->Connection() == connection) {
            other->MothballConnection();
        }
    }
}

void LinkStop::Release() {
    // Has to come before the link is cleared, or the link would not hear of the change.
    NoteValuesChanged();
    link = nullptr; // the owner is going: only the neighbours are told
    Track::NoteLayoutChange();
    if (station) {
        station->RemoveLink(*this);
        station = nullptr;
    }
    if (connection) {
        connection->Release();
    }
    while (!inboundConnections.empty()) {
        LinkConnection* inbound = inboundConnections.back();
        // Taken off the list before Release is called, so whatever that call does to the list
        // cannot upset the loop.
        inboundConnections.pop_back();
        Track::NoteLayoutChange();
        inbound->Release();
    }
}
