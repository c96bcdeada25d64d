#pragma once
// One link of a line between two stations, with its two stops and its tracks. This is the network's link at its
// least: states, stops, neighbours in the line, tracks handed to it, and its record. Track generation, drawing
// and crossings' look belong to the network.

#include "network/LinkState.h"
#include "network/LinkStopConfiguration.h"
#include "network/Track.h"
#include "save/LinkArchive.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

class Line;
class Link;
class Station;

// One end of a link at a station. It registers with its station while it has one.
class LinkStop {
public:
    LinkStop(Link* owner, int stopIndex) : link(owner), index(stopIndex) {}
    ~LinkStop();
    LinkStop(const LinkStop&) = delete;
    LinkStop& operator=(const LinkStop&) = delete;

    Link* GetLink() const { return link; }
    int Index() const { return index; }
    Station* GetStation() const { return station; }
    // Attaches the stop (null: detaches); a link with both stops at stations stops dangling.
    void SetStation(Station* value);
    // The station's position, or where the loose end lies.
    Vector2 Position() const;
    void SetPosition(Vector2 value) { position = value; }
    const LinkStopConfiguration& Configuration() const { return configuration; }
    void SetConfiguration(const LinkStopConfiguration& value) { configuration = value; }
    CardinalDirection Direction() const { return configuration.Direction(); }
    int Platform() const { return configuration.Platform(); }
    // The stop of the neighbouring link this one is joined to, or null.
    LinkStop* Connection() const { return connection; }
    void SetConnection(LinkStop* value) { connection = value; }

private:
    Link* link; // owns the stop
    int index;  // 0 start, 1 end
    Station* station = nullptr;
    Vector2 position;
    LinkStopConfiguration configuration;
    LinkStop* connection = nullptr;
};

class LinkConnection {
public:
    // Joins x's end to y's start, or y's end to x's start, when those stops share a station.
    static bool Connect(Link& x, Link& y);
};

class Link {
public:
    Link(Line* line, int id, LinkState state);
    ~Link();

    int Id() const { return id; }
    Line* GetLine() const { return line; }
    LinkState State() const { return state; }
    void SetState(LinkState value) { state = value; }
    bool HasCrossing() const { return hasCrossing; }
    void SetHasCrossing(bool value) { hasCrossing = value; }
    LinkStop& Start() { return *stops[0]; }
    LinkStop& End() { return *stops[1]; }
    const LinkStop& Start() const { return *stops[0]; }
    const LinkStop& End() const { return *stops[1]; }
    LinkStop& GetStop(int index) { return *stops.at(static_cast<std::size_t>(index)); }
    Link* NextLink() const { return next; }
    Link* PreviousLink() const { return previous; }
    void SetNextLink(Link* value) { next = value; }
    void SetPreviousLink(Link* value) { previous = value; }
    bool IsPendingMothball() const { return isPendingMothball; }
    void SetIsPendingMothball(bool value) { isPendingMothball = value; }
    // The straight distance between its stops, or its tracks' length when it has tracks.
    float Length() const;

    // Tracks in order, chained to each other (the network generates them; tests hand them in).
    Track& AddTrack(const LineSegment& line);
    Track* FirstTrack() const { return tracks.empty() ? nullptr : tracks.front().get(); }
    Track* LastTrack() const { return tracks.empty() ? nullptr : tracks.back().get(); }

    // Takes the link out of its line (which releases it).
    void Remove(bool tween);
    // Nothing for a DANGLING or PENDING link.
    std::optional<LinkArchive> CreateArchive() const;

private:
    Line* line; // owns the link
    int id;
    LinkState state;
    bool hasCrossing = false;
    std::array<std::unique_ptr<LinkStop>, 2> stops;
    Link* next = nullptr;
    Link* previous = nullptr;
    bool isPendingMothball = false;
    std::vector<std::unique_ptr<Track>> tracks;
};
