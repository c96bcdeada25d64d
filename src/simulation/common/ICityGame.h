#pragma once
// What a city and its stations ask of the game that owns them: the rules that differ by mode, the game's state
// and its handlers. The game session implements it; cities of the front end, previews and help pages have no
// game and fall back to fixed values. The game releases its city (City::Release) before it goes itself, since
// a city tells its game of the lines it closes. Main thread only.

#include "content/AssetType.h"
#include "content/GameMode.h"
#include "content/LinkState.h"

class Line;
class Link;
class LinkError;
class Station;
class TimeScale;
namespace Veldra {
class AssetDatabase;
}

class ICityGame {
public:
    virtual ~ICityGame() = default;

    virtual GameMode Mode() const = 0;
    virtual bool IsOver() const = 0;
    virtual bool IsPaused() const = 0;
    virtual const TimeScale& CurrentTimeScale() const = 0;
    // The game's audio is locked to the pulse.
    virtual bool IsAudioSynced() const = 0;
    virtual bool IsAudioMuted() const = 0;
    virtual bool IsSchedulingAudioEvents() const = 0;

    // ---- Rules by mode ----
    virtual bool DoStationsOvercrowd() const = 0;
    // The stations' warning sounds are scheduled (off in the help pages' games, whose stations still overcrowd).
    virtual bool DoStationsDoWarnings() const = 0;
    virtual bool DoPeepsExpire() const = 0;
    virtual bool AreSpawnsRestricted() const = 0;
    virtual bool IsStationCapacityLimited() const = 0;
    virtual int MaxStationOverflow() const = 0;
    virtual bool DoCarriagesEmbarkInParallel() const = 0;
    virtual bool ArePeepsVerbose() const = 0;
    virtual bool DoesServiceAffectPeepSpawns() const = 0;
    virtual bool DoesPeepPickupAffectService() const = 0;
    virtual int MaxLocomotivesPerRoute() const = 0;
    // Clock seconds before its opening that a station shows its growing preview; 0: none.
    virtual float StationSpawnPreviewTime() const = 0;
    // The planner places the game's stations over time (off in scripted games).
    virtual bool SpawnNewStations() const = 0;
    // Scenarios switch automatic passenger spawning off; due appearances are then dropped unless forced.
    virtual bool IsAutoPassengerSpawningEnabled() const = 0;
    // The planner's passenger spawn boost per boost reached (and per 6 clock seconds past its last station).
    virtual float PassengerSpawnBoost() const = 0;
    // Whether the planner's spawn scale grows past its last planned station.
    virtual bool DoesPeepSpawnScale() const = 0;
    // Stations stay inside the default-aspect view (daily challenges, foreign archives).
    virtual bool IsPlayableAreaLimited() const = 0;

    // ---- Automatic zoom-out ----
    // The view's zoom at a clock time (1: the world's native scale; smaller shows more).
    virtual float GetZoomAtTime(float time) const = 0;
    // Clock time from which the view stops growing.
    virtual float ZoomEndTime() const = 0;

    // The upgrade inventory.
    virtual Veldra::AssetDatabase& Assets() = 0;

    // ---- Handlers ----
    virtual void IncreaseScore() = 0;
    // The station's overcrowding timer has started: the game runs its breach control (SpawnController).
    virtual void HandleStationOverflowStart(Station& station) = 0;
    virtual void HandleStationOverflowEnd(Station& station) = 0;
    virtual void HandleLineOpened(Line& line) = 0;
    virtual void HandleLineClosed(Line& line) = 0;
    virtual void HandleLineMothballed(Line& line) = 0;
    // A link error was added (not one merged into an error already listed): the tip system shows its tip once.
    virtual void HandleLinkErrorAdded(LinkError&) {}
    // A shown link error that an upgrade would solve lights that upgrade's toolbar button, and its hide puts it out.
    virtual void SetAssetAlert(AssetType, bool) {}
    // A link of the city changed state (the last step of the change): the tip system's tips hear of it.
    virtual void HandleLinkStateChanged(Link&, LinkState) {}

    // ---- What a touch on a train asks of the game ----
    // Input is locked (a cut scene, a screen in front).
    virtual bool IsLocked() const { return false; }
    // False only in the extreme mode: upgrades stay where they were put.
    virtual bool CanMoveAssets() const { return true; }

    // ---- The sandbox's editing grid ----
    // A station left the city: the editing grid's circles follow the stations.
    virtual void RegenerateEditModeGridCircles() {}
};
