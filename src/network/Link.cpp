/*
 * Keeps the two stops of a link, their stations and their neighbours in step while a line is
 * drawn, joined and torn down. Attaching a stop registers it with its station and, once both ends
 * have one, moves a DANGLING link to PENDING. Connections are plain pointers held on both sides,
 * so destroying a link clears the partner's pointer before its own stops go and leave their
 * stations.
 */
#include "network/Link.h"

#include "network/Line.h"
#include "simulation/Station.h"

LinkStop::~LinkStop() {
    SetStation(nullptr);
}

void LinkStop::SetStation(Station* value) {
    if (station == value) {
        return;
    }
    if (station) {
        station->RemoveLink(*this);
    }
    station = value;
    if (station) {
        station->AddLink(*this);
        // The place is kept so that a stop detached later still reports where its last station
        // stood.
        position = station->Position();
        // Detaching never reverses this: a PENDING link that loses a station stays PENDING.
        if (link->State() == LinkState::DANGLING && link->Start().GetStation() && link->End().GetStation()) {
            link->SetState(LinkState::PENDING);
        }
    }
}

Vector2 LinkStop::Position() const {
    return station ? station->Position() : position;
}

bool LinkConnection::Connect(Link& x, Link& y) {
    if (x.End().GetStation() && x.End().GetStation() == y.Start().GetStation()) {
        x.End().SetConnection(&y.Start());
        y.Start().SetConnection(&x.End());
        return true;
    }
    // Reached only when x's end does not meet y's start, so for links A-B and B-A only the stops
    // at B are joined.
    if (y.End().GetStation() && y.End().GetStation() == x.Start().GetStation()) {
        y.End().SetConnection(&x.Start());
        x.Start().SetConnection(&y.End());
        return true;
    }
    return false;
}

Link::Link(Line* owner, int linkId, LinkState linkState) : line(owner), id(linkId), state(linkState) {
    stops[0] = std::make_unique<LinkStop>(this, 0);
    stops[1] = std::make_unique<LinkStop>(this, 1);
}

Link::~Link() {
    for (auto& stop : stops) {
        // A partner that has since been joined to another stop keeps its newer connection.
        if (stop->Connection() && stop->Connection()->Connection() == stop.get()) {
            stop->Connection()->SetConnection(nullptr);
        }
    }
}

float Link::Length() const {
    if (!tracks.empty()) {
        float length = 0.0f;
        for (const auto& track : tracks) {
            length += track->Length();
        }
        return length;
    }
    return Vector2::Distance(Start().Position(), End().Position());
}

Track& Link::AddTrack(const LineSegment& segment) {
    auto track = std::make_unique<Track>(this, segment);
    if (!tracks.empty()) {
        tracks.back()->SetNextTrack(track.get());
        track->SetPreviousTrack(tracks.back().get());
    }
    tracks.push_back(std::move(track));
    return *tracks.back();
}

void Link::Remove(bool) {
    if (line) {
        // The line frees this link here, so no member may be touched afterwards.
        line->RemoveLink(this);
    }
}

std::optional<LinkArchive> Link::CreateArchive() const {
    if (state == LinkState::DANGLING || state == LinkState::PENDING) {
        return std::nullopt;
    }
    LinkArchive archive;
    archive.SetId(id);
    archive.SetState(state);
    archive.SetHasCrossing(hasCrossing);
    for (int i = 0; i < 2; ++i) {
        const LinkStop& stop = *stops[static_cast<std::size_t>(i)];
        LinkStopArchive stopArchive;
        // In the record, 0 stands for no station and -1 for no connected link.
        stopArchive.SetStationId(stop.GetStation() ? stop.GetStation()->Id() : 0);
        stopArchive.SetConfiguration(stop.Configuration());
        stopArchive.SetConnectedLinkId(stop.Connection() ? stop.Connection()->GetLink()->Id() : -1);
        archive.SetStop(i, stopArchive);
    }
    return archive;
}
