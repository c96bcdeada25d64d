#pragma once
// One piece of a line between two link stops: the stretch a train runs from one station to the next, or, while
// the player drags, from a station to the finger. The link owns its two stops, its track pieces and its
// footprint; it keeps its state, holds the crossing asset (tunnel or bridge) when it has to pass an obstacle,
// records where it crosses other lines, knows the trains and railcars on it and forwards its editing errors to
// the city's error system. End bars (Terminator) are links too and override the virtual operations. Its drawing
// is a LinkSprite in the city layer's line layers, rebuilt in the late update after the tracks change. Main
// thread only.

#include "base/ExitSafePool.h"
#include "content/LinkState.h"
#include "content/LinkStopConfiguration.h"
#include "save/LinkArchive.h"
#include "simulation/common/IMessageAnchor.h"
#include "simulation/network/LinkConnection.h"
#include "simulation/network/LinkFootprint.h"
#include "simulation/network/LinkSprite.h"
#include "simulation/network/LinkStop.h"
#include "simulation/network/Track.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

inline const char* LinkTypeName(LinkType type) {
    return type == LinkType::Nautical ? "Nautical" : "Terrestrial";
}

class City;
class Line;
class LinkError;
class Railcar;
class Station;
class Train;
namespace Veldra {
class AssetDatabase;
}

class Link : public IMessageAnchor {
public:
    // Two line crossings closer than this along a link count as one (city units).
    static constexpr float CrossingReach = 30.0f;

    // A new DANGLING link of the line's type.
    Link(Line* line, int id);
    // `partitionId` -1: the scene's partition for a new link of `state` (dangling or preview, else static).
    Link(Line* line, LinkType type, LinkState state, int id, int partitionId = -1);
    // A saved link: type, state, id and crossing flag from the record, stops configured at their stations.
    // Connections are rebuilt by the line.
    Link(Line* line, const LinkArchive& archive);
    virtual ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;
    // Links (not end bars, which are bigger) come from a pool of their own (base/ExitSafePool.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    virtual bool IsTerminator() const { return false; }
    virtual std::string ToString() const;

    // ---- Stops, neighbours and shape ----
    LinkStop& Start() { return *stops[0]; }
    LinkStop& End() { return *stops[1]; }
    const LinkStop& Start() const { return *stops[0]; }
    const LinkStop& End() const { return *stops[1]; }
    LinkStop& GetStop(int index) { return *stops.at(static_cast<std::size_t>(index)); }
    const LinkStop& GetStop(int index) const { return *stops.at(static_cast<std::size_t>(index)); }
    // The first stop (start, then end) at the station, or null.
    LinkStop* GetStop(const Station* station);
    Link* PreviousLink() const;
    Link* NextLink() const;
    // Walks back (forward) along the own connections to the end of the run. Both walks stop at the loop
    // station of a looping line and never visit a link twice.
    Link* FirstLink();
    Link* LastLink();
    bool IsStraight() const;
    // DANGLING with the free end at the start.
    bool IsReversed() const;
    float Distance() const;
    // Summed track lengths; the straight distance between the stops while the link has no tracks. The sum is
    // kept, and read inline: trains and the route estimates ask for it many times a frame.
    float Length() const { return trackLength >= 0.0f && !tracks.empty() ? trackLength : SumLength(); }
    // Rebuilt from the stops on the first read after one of them changed (StopRevision).
    const LinkFootprint& Footprint() {
        if (footprintDirty && !footprint.IsBuiltFrom(this, stopRevision)) {
            footprint.Update(*this);
        }
        return footprint;
    }
    // Moves on whenever a stop's station, point, direction or platform may have changed, or the stops swapped.
    std::uint32_t StopRevision() const { return stopRevision; }
    void NoteStopChanged() { ++stopRevision; }

    // ---- Tracks ----
    // Appends a track piece after the last (the track generator lays them; tests hand them in).
    Track& AddTrack(const LineSegment& segment);
    void ClearTracks();
    Track* FirstTrack() const { return tracks.empty() ? nullptr : tracks.front().get(); }
    Track* LastTrack() const { return tracks.empty() ? nullptr : tracks.back().get(); }
    int TrackCount() const { return static_cast<int>(tracks.size()); }
    TrackPosition GetTrackPosition(float distance) const;
    // The same; `onChain` tells whether the point was found by walking the chain of pieces from the first one
    // (and not on an end piece of the whole line, which the line's loop and stations decide).
    TrackPosition GetTrackPosition(float distance, bool& onChain) const;
    TrackPosition GetClosestTrackPosition(Vector2 position) const;
    bool AreTracksDirty() const { return tracksDirty; }
    bool IsSpriteDirty() const { return spriteDirty; }

    // ---- State, type, visibility ----
    LinkState State() const { return state; }
    void SetState(LinkState value);
    LinkType Type() const { return type; }
    // Only while DANGLING; otherwise logged and kept.
    void SetType(LinkType value);
    int Id() const { return id; }
    Line* GetLine() const { return line; }
    City* GetCity() const;
    bool IsPendingMothball() const { return isPendingMothball; }
    void SetIsPendingMothball(bool value);
    bool IsVisible() const { return isVisible; }
    // Shows or hides the drawing.
    virtual void SetIsVisible(bool value);
    // Drawn in the line's mothballed colour.
    bool IsDrawnMothballed() const { return state == LinkState::MOTHBALLED || isPendingMothball; }
    // The line's mothballed colour while drawn mothballed, else the line's colour.
    Color32 Color() const;
    Color32 PeepColor() const;
    // Eases the drawing to Color() over `duration` seconds (at once for 0); an ACTIVE link that is not pending
    // mothball goes back to the static line partition when the tween ends.
    virtual void UpdateColor(float duration);
    // The drawing; null once the link is released.
    LinkSprite* Sprite() const { return sprite.get(); }
    // Every stroke of the drawing in one mesh, in the link's colour; null without strokes.
    std::shared_ptr<FGeo> CollatedGeo() const { return sprite ? sprite->CollatedGeo() : nullptr; }
    bool IsValid() const { return true; } // errors live in the city's error system
    // A tip pointing at the link: its drawing moves to the tip-target partition (above the tip's dimming) and
    // its end stations are marked as targets; hiding the tip puts the drawing back in the static line
    // partition and unmarks the stations marked.
    void OnMessageShow() override;
    void OnMessageHide() override;
    // Watched by what outlives an edit (the tips' remembered links and bubbles): it ends with the link.
    LifeWatch AnchorWatch() const override { return life.Watch(); }

    // ---- Trains and railcars ----
    void AddTrain(Train* train);
    void RemoveTrain(Train* train);
    int TrainCount() const { return static_cast<int>(trainsOnLink.size()); }
    void AddRailcar(Railcar* railcar) { railcarsOnLink.push_back(railcar); }
    void RemoveRailcar(Railcar* railcar);
    bool AreRailcarsOnLink() const { return !railcarsOnLink.empty(); }

    // ---- Errors (held by the city's error system) ----
    void AddError(std::unique_ptr<LinkError> error);
    void RemoveError(std::type_index errorType, const Station* station);
    void RemoveErrors(const Station* station);
    void RemoveAllErrors();
    bool HasAnyErrors() const;
    bool HasError(std::type_index errorType) const;
    LinkError* GetError(std::type_index errorType) const;
    LinkError* GetErrorForUnattachedStation() const;

    // ---- Crossing asset and line crossings ----
    bool HasCrossing() const { return hasCrossing; }
    // The link's crossing is paid for from the game's stock (false without a game, on a permanent line of a
    // user-made city, once returned, or while owed).
    bool IsCrossingPaid() const { return crossingPaid; }
    bool IsCrossingOwed() const { return crossingOwed; }
    bool ReserveCrossing();
    bool CanCross();
    void ReleaseCrossing();
    bool ConsumeAssets(bool snap);
    void UpdateCrossings();
    const std::vector<TrackPosition>& Crossings() const { return crossings; }
    bool IsPositionOnCrossing(const TrackPosition& position) const;
    bool GetCrossingPosition(Vector2& position) const;
    void SetCrossingPosition(std::optional<Vector2> value);

    // ---- Editing and per frame ----
    virtual bool Configure();
    void Reverse();
    // Every link of every line, twice a frame: the test for owed work is inline.
    void Update() {
        if (crossingOwed || tracksDirty) {
            UpdateOwedWork();
        }
    }
    void LateUpdate() {
        if (spriteDirty) {
            LateUpdateSprite();
        }
    }
    virtual void Remove(bool tween);
    virtual void Release(bool tween);
    bool IsReleased() const { return released; }
    void DirtyTracks() { tracksDirty = true; }
    void DirtyTracks(const LinkStop& dirtyStop);
    void DirtyFootprint() { footprintDirty = true; }
    void HandleStopStationChanged(LinkStop& stop);
    void HandleStopPositionChanged(LinkStop& stop);
    void HandleStopPlatformChanged(LinkStop& stop);
    void HandleStopDirectionChanged(LinkStop& stop);
    virtual void HandleStopConnectionChanged(LinkStop& stop);
    // Lays the straight pieces from the stops, cut back around each joint by its weld radius, and sets the
    // welds the joint curves are built from.
    virtual void GenerateTracks();
    // Adds the joint-curve pieces at both ends and marks the pieces at the stations; runs once every link of
    // the line has generated its straight pieces.
    void WeldTracks();
    // The link's stretches in walking order (from the end stop when the start is free), covering it whole:
    // crossing and near-station stretches with plain ones between. Nothing when the link has neither.
    std::optional<std::vector<TrackSection>> GenerateTrackSections();
    virtual void GenerateGeo(bool generateTunnels);

    // Nothing for a DANGLING or PENDING link.
    std::optional<LinkArchive> CreateArchive() const;

protected:
    // With a game: the upgrade stock of the link's city. Null in menu, preview and help cities.
    Veldra::AssetDatabase* Assets() const;
    // One crossing back to the stock when this link paid for one.
    void ReturnCrossing();
    // Takes one crossing from the stock for a link that holds the flag; false (and owed) when none is left.
    bool RetakeCrossing();

    bool spriteDirty = false;
    // The drawing, and a way to hand it on when it must outlive the link (a tweened removal).
    std::unique_ptr<LinkSprite> sprite;
    // The ids of the stations OnMessageShow marked: looked up again when unmarking, as a station may have left the
    // city meanwhile.
    std::vector<int> stationsWhenAnchoringMessage;
    void ReleaseSprite(std::unique_ptr<LinkSprite>& drawing, bool tween);

private:
    LifeToken life;
    // Update and LateUpdate with work to do.
    void UpdateOwedWork();
    void LateUpdateSprite();

    // Length() when the kept sum is not there (or is not a number).
    float SumLength() const;
    bool IsPermanentLine() const;
    // The polyline the tracks follow, into `trackPoints`; CutAndLayTracks lays the pieces along it.
    void BuildTrackPolyline(std::vector<Vector2>& trackPoints);
    void CutAndLayTracks(const std::vector<Vector2>& trackPoints);
    void WeldInbound(LinkStop& stop, float sign, float ownRadius);
    void SplitTrack(std::size_t index, Vector2 at);
    void AddWeldPieces(const Spline& curve, float from, int steps, bool atFront);
    // The most pieces a joint curve adds at one end (WeldTracks).
    static constexpr std::size_t MaxWeldPieces = 8;

    Line* line; // owns the link
    LinkType type;
    LinkState state;
    bool isPendingMothball = false;
    std::array<std::unique_ptr<LinkStop>, 2> stops;
    // The room a laying reserves comes from pooled blocks (base/ExitSafePool.h): a resumed game lays every link.
    std::vector<std::unique_ptr<Track>, RoomPoolAllocator<std::unique_ptr<Track>, 64>> tracks;
    // The summed lengths of `tracks` (a track's segment never changes, so only the list does); -1: sum again.
    mutable float trackLength = -1.0f;
    bool tracksDirty = true;
    LinkFootprint footprint;
    bool footprintDirty = true;
    std::uint32_t stopRevision = 0;
    bool isVisible = true;
    // Room for this many trains and cars is taken when the link is made, so that they come and go without the
    // heap; the room comes from a pool (RoomPoolAllocator, base/ExitSafePool.h).
    static constexpr std::size_t TrainRoom = 8;
    static constexpr std::size_t RailcarRoom = 32;
    std::vector<Train*, RoomPoolAllocator<Train*, TrainRoom>> trainsOnLink;         // not owned
    std::vector<Railcar*, RoomPoolAllocator<Railcar*, RailcarRoom>> railcarsOnLink; // not owned
    bool hasCrossing = false;
    bool crossingPaid = false;
    bool crossingOwed = false;
    bool hasCrossingPosition = false;
    Vector2 crossingPosition;
    std::vector<TrackPosition> crossings;
    int id;
    bool released = false;
};
