#pragma once
// One stop of a city: a shape at a position with its waiting passengers, the link stops of the lines calling
// there, its overcrowding countdown and warnings, its service level and its ferry directions. The city owns its
// stations in 128 slots; a station's id is its slot and never changes.
//
// The simulation keeps its drawing state as plain values (on its layer or not, preview scale, scale factors,
// rotation, dimmed, alert count, warning state, highlight and pulses); a station of a city whose scene exists
// owns a StationAppearance that draws them on the city's layers after each update. Main thread only.

#include "audio/AudioEventType.h"
#include "base/CheckBuild.h"
#include "base/ExitSafePool.h"
#include "content/AssetType.h"
#include "content/StationType.h"
#include "engine/LifeToken.h"
#include "engine/Rect.h"
#include "engine/TweenHandle.h"
#include "engine/Vector2.h"
#include "math/CardinalDirection.h"
#include "simulation/PeepContainer.h"
#include "simulation/PeepSpawn.h"
#include "simulation/StationTimer.h"
#include "simulation/common/IMessageAnchor.h"
#include "simulation/common/ITouchable.h"
#include "simulation/routes/AStarConnection.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class City;
class FGeo;
class ITrainTimetable;
class Line;
class Link;
class LinkStop;
class Peep;
class StationAppearance;
class StationArchive;
class TimeInterval;
class Track;
class TrackSection;
class Train;
enum class PeepComplaintAnimPhase : int;

// What became of a passenger handed to a station (Station::AddPeep).
enum class PeepArrival {
    // It wanted the station's shape: its trip is recorded and it ends here.
    Delivered,
    // It waits in the station's queue.
    Queued,
    // A full station of a city without a game turned it away (or there was none); it ends here.
    Refused,
};

class Station : public ITouchable, public IMessageAnchor {
public:
    static constexpr float ExpiryDuration = 45.0f;
    static constexpr float ExpiryGracePeriod = 2.0f;
    static constexpr int InvincibleCapacity = 99999;
    static constexpr float UnconnectedWarningTime = 8.0f;
    static constexpr float InterchangeScaleValue = 1.5f;
    static constexpr float FerryProbeDistance = 12.0f;
    static constexpr float MinService = 0.3f;
    static constexpr float DecayBaseline = 0.9f;
    static constexpr float DecayFactor = 0.03f;
    static constexpr float TouchRadius = 25.0f;

    Station(City& city, StationType type, int id, int hour, bool tween, bool isGhost);
    // A station of a saved game. Tag, ghost flag, rotation and invincibility are not in the record; the city
    // restores them from its definition.
    Station(City& city, const StationArchive& archive);
    // As above, with the room its list of coming spawns takes from the start given: InitialSpawnRoom of the
    // record's original shape at this moment (a city's restore works it out once a shape).
    Station(City& city, const StationArchive& archive, std::size_t spawnRoom);
    // The room a new station of `type` takes for its coming spawns at the city's rates of the moment (its clock's
    // day and tension, the map's spawn scale): what the schedule of its shape keeps pending.
    static std::size_t InitialSpawnRoom(const City& city, StationType type);
    ~Station();
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;
    // Stations come from a pool of their own (base/ExitSafePool.h): a resumed game makes all of them at once.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    StationArchive CreateArchive() const;
    std::string ToString() const;

    // ---- Identity and place ----
    City& GetCity() const { return *city; }
    int Id() const { return id; }
    StationType Type() const { return type; }
    StationTypeIndex TypeIndex() const { return typeIndex; }
    StationType OriginalType() const { return originalType; }
    StationType ScheduledType() const { return scheduledType; }
    float ScheduledTypeChangeTime() const { return scheduledTypeChangeTime; }
    const std::string& Tag() const { return tag; }
    void SetTag(std::string value) { tag = std::move(value); }
    Vector2 Position() const { return position; }
    // Also recomputes centrality, inside-obstacle and (once) the ferry directions.
    void SetPosition(Vector2 value);
    float Rotation() const { return rotation; }
    void SetRotation(float degrees);
    float Centrality() const { return centrality; }
    bool IsGhost() const { return isGhost; }
    void SetIsGhost(bool value) { isGhost = value; }
    bool IsInvincible() const { return isInvincible; }
    void SetIsInvincible(bool value) { isInvincible = value; }
    // Only on a user-made map.
    bool IsInsideObstacle() const;
    bool IsInterchange() const { return isInterchange; }
    bool IsPort() const { return ferryDirections.has_value(); }
    const std::optional<std::vector<CardinalDirection>>& FerryDirections() const { return ferryDirections; }
    bool PendingDeletion() const { return pendingDeletion; }

    // ---- Opening ----
    bool IsActive() const { return isActive; }
    // Only inactive to active acts.
    void SetIsActive(bool value);
    int ActiveHour() const { return activeHour; }
    float ActiveTime() const { return activeTime; }
    void ForceActive(bool immediately);
    bool CanBeConnected() const { return isActive && !pendingDeletion; }

    // ---- Shape ----
    void SetType(StationType newType, bool tween);
    void ScheduleTypeChange(StationType newType, int hour);

    // ---- Assets and links ----
    bool ApplyAsset(AssetType assetType, bool quiet);
    bool ConsumeAssets(bool snap);
    bool AddLink(LinkStop& stop);
    void RemoveLink(LinkStop& stop);
    const std::vector<LinkStop*>& LinkStops() const { return linkStops; }
    bool IsOnLine(const Line& line) const;
    bool IsTrainAtStation() const;
    // The sandbox editor's delete.
    void RemoveStation();
    void Release();

    // ---- Capacity and overcrowding ----
    int PeepCapacity() const;
    int PeepCount() const { return peeps.Count(); }
    int NumPeepsOverCapacity() const;
    bool HasOvercrowded() const { return expiryTimer && expiryTimer->Expired(); }
    float ExpiryTimerCompletion() const { return expiryTimer ? expiryTimer->Completion() : 0.0f; }
    const StationTimer* ExpiryTimer() const { return expiryTimer.get(); }
    void ExtendExpiryTime(float minExpiryTime);
    void StopExpiryTimer();
    bool HasHadBreachTriggered() const { return hasHadBreachTriggered; }
    void SetHasHadBreachTriggered(bool value) { hasHadBreachTriggered = value; }
    bool WasOverCapacity() const { return wasOverCapacity; }
    // An open station rings its alert now; one not open yet rings it when it opens.
    void ScheduleAlert();
    // A one-shot ring in the theme's selection colour swells out of the station after `delay` seconds.
    void DoAlert(float delay);
    // The game-over burst: a black disc swelling out of the station and fading.
    void DoExplosion();
    int ExplosionCount() const { return explosionCount; }
    // The line's pulse ring plays at the station (on devices that have the ring).
    void PulseIn(const Line& line);
    bool AreEmbarksAllowed() const { return areEmbarksAllowed; }
    void SetAreEmbarksAllowed(bool value) { areEmbarksAllowed = value; }
    // The simulation's step (UpdateState), then the drawing.
    void Update(const TimeInterval& time);

    // ---- Passengers and service ----
    float Service() const { return service; }
    // A saved game's station takes back the service it had.
    void RestoreService(float value) { service = value; }
    // And the centrality it had: the starting stations' was worked out before the city centre was placed.
    void RestoreCentrality(float value) { centrality = value; }
    bool ArePeepSpawnsBoosted() const { return arePeepSpawnsBoosted; }
    void SetArePeepSpawnsBoosted(bool value) { arePeepSpawnsBoosted = value; }
    bool AreSpawnsSuppressed() const { return areSpawnsSuppressed; }
    // Suppressing drops the waiting passengers (all but two in a help-page game).
    void SetAreSpawnsSuppressed(bool value);
    // A passenger arriving or appearing here: delivered when it wants this shape, else queued. Without a game a
    // full station refuses it.
    PeepArrival AddPeep(std::unique_ptr<Peep> peep);
    // Every waiting passenger's patience starts again from `now` (the rules changed under them).
    void RestartPeepPatience(float now);
    std::unique_ptr<Peep> RemovePeep(const Peep& peep);
    // A train takes the passenger into the railcar it is boarding.
    void EmbarkPeep(const Peep& peep);
    Peep* GetPeep(int index) const { return peeps.GetPeep(index); }
    std::set<StationType> PeepTypes() const { return peeps.PeepTypes(); }
    bool ContainsPeep(const Peep& peep) const { return peeps.ContainsPeep(peep); }
    bool ContainsPeepOfType(StationType peepType) const { return peeps.ContainsPeepOfType(peepType); }
    PeepContainer& Peeps() { return peeps; }
    const PeepContainer& Peeps() const { return peeps; }
    const std::vector<Peep*>& GetPeepsGoingToStationOnTrain(BoardingLists& lists, Station& currentStation,
                                                            Station* nextStation, Train* train, int maxPeepCount);
    const std::vector<Peep*>& GetPeepsNotGoingToStationOnTrain(BoardingLists& lists, Station& currentStation,
                                                               Station* nextStation, Train* train, int maxPeepCount);
    void AdjustService(float delta);
    // The city's spawn scale x centrality, x the service (boosted in a sandbox) where the game lets service
    // drive spawning.
    float PeepSpawnScale() const;
    // The most PeepSpawnScale can be at the city's rates now, whatever the station's service: the rate its list of
    // coming spawns is given room for, so that the list does not take the heap as the service goes up and down.
    float PeepSpawnScaleCeiling() const;
    // For a station just restored (its ghost flag set): its coming spawns, which the record does not hold, made
    // back from its shape's schedule and the clock (StationSchedule::RestoreSpawns), and today's pass marked done,
    // as they stood in the game that was saved. The service is not in the record either: the rates are those
    // of a restored station's service.
    void RestorePendingSpawns();
    // Pending appearances, in the order they were made (closed up first).
    const std::vector<PeepSpawn>& PeepSpawns() const;
    void AddPeepSpawn(PeepSpawn spawn);
    // One more of the next due appearances is dropped.
    void StifleSpawn() { ++stifledSpawns; }
    int StifledSpawns() const { return stifledSpawns; }
    // A passenger for another shape of the city: now, or as an appearance at the start of the next hour.
    void AddRandomPeep(bool instantly);
    // Pending appearances (accepted or not) whose shape shares a flag with `peepType`.
    int GetPendingPeepCount(StationType peepType) const;
    // Distinct lines of the stops whose link is not mothballed, in the order of their first stop.
    std::vector<Line*> Lines() const;
    // Pushes the station one over capacity with new appearances and has as many stifled at its neighbours along
    // `line` (null: one of its lines at random).
    void TriggerBreach(Line* line);
    void UpdatePeepComplaintAnims(const TimeInterval& time, PeepComplaintAnimPhase phase);

    // ---- Audio ----
    // The events of the next `latency` clock seconds: opening, shape change, accepted appearances; once per
    // game hour the impatient passengers and the warning pulse.
    void ScheduleAudioEvents(float latency, bool scheduleImpatientPeepEvents, bool scheduleWarningEvents);
    // ---- The city's per-frame audio pass ----
    // ScheduleAudioEvents for a pass over the stations that worked out once, from the one clock and latency,
    // `horizon` (the clock time + latency) and `hour` (WholeHour of the clock's GetAbsoluteHour(latency)).
    // Inline: it returns at once when no step of ScheduleAudioEvents can act, as at most stations in most frames.
    void ScheduleDueAudioEvents(float latency, float horizon, int hour, bool scheduleImpatientPeepEvents,
                                bool scheduleWarningEvents) {
        if (MayScheduleAudioEvents(horizon, hour)) {
            ScheduleAudioEvents(latency, scheduleImpatientPeepEvents, scheduleWarningEvents);
        } else if constexpr (CheckFastPaths) {
            CheckNextSpawnAnnouncement();
        }
    }
    // The whole hour of an absolute hour in [0, 2^24), where every whole hour and the next are exact as floats;
    // -1 for any other (or NaN). An absolute hour lies in [h, h + 1) for a whole hour h in [0, 2^24) exactly when
    // h is its WholeHour: ScheduleAudioEvents' quick return within the hour last scheduled is that (IsHourScheduled).
    static int WholeHour(float absoluteHour) {
        return absoluteHour >= 0.0f && absoluteHour < static_cast<float>(1 << 24)
                   ? static_cast<int>(std::floor(absoluteHour))
                   : -1;
    }
    // False only when ScheduleAudioEvents would do nothing: one term a step, each the very test that step makes
    // (the hour's term is its quick return, negated). The appearances' term reads the kept first announcement
    // time, which the appearances' step tests before its own look at the list.
    bool MayScheduleAudioEvents(float horizon, int hour) const {
        return IsOpeningDue(horizon) || IsShapeChangeDue(horizon) || AreAppearancesDue(horizon) ||
               !IsHourScheduled(hour);
    }
    // The steps' tests, at `horizon` (the clock time + latency).
    bool IsOpeningDue(float horizon) const {
        return !isActive && !hasScheduledSpawnAudioEvent && activeTime <= horizon;
    }
    bool IsShapeChangeDue(float horizon) const {
        return scheduledType != StationType::NONE && !hasScheduledMutateAudioEvent &&
               scheduledTypeChangeTime <= horizon;
    }
    // True also, to no effect, without any to announce at an infinite or NaN horizon.
    bool AreAppearancesDue(float horizon) const { return !(nextSpawnAnnouncement > horizon); }
    // Whether the hourly step ran for `wholeHour` (WholeHour of the absolute hour) already.
    bool IsHourScheduled(int wholeHour) const { return wholeHour >= 0 && wholeHour == lastScheduledHour; }
    // The countdown music resumes after a pause.
    void ResumeAudio();
    bool HasScheduledSpawnAudioEvent() const { return hasScheduledSpawnAudioEvent; }
    float NextWarningTime() const { return nextWarningTime; }
    // The announcement time of the first spawn not yet announced (infinity when none is left).
    float NextSpawnAnnouncement() const { return nextSpawnAnnouncement; }

    // ---- Appearance ----
    bool IsOnLayer() const { return isOnLayer; }
    bool IsPreviewOnLayer() const { return isPreviewOnLayer; }
    float PreviewScale() const { return previewScale; }
    bool IsShowingPreview() const { return isShowingPreview; }
    bool HasSprite() const { return !isGhost; }
    bool IsDimmed() const { return isDimmed; }
    int AlertCount() const { return alertCount; }
    float InterchangeScale() const { return interchangeScale; }
    void SetInterchangeScale(float value);
    float TweenScale() const { return tweenScale; }
    void SetTweenScale(float value);
    float WarningScale() const { return warningScale; }
    void SetWarningScale(float value);
    // The station sprite's scale: tween x interchange x warning x the city's station zoom scale.
    float Scale() const { return geoScale; }
    Vector2 PeepContainerPosition() const;
    bool IsVisible() const { return isVisible; }
    void SetIsVisible(bool value);
    // Whether its waiting passengers are shown (the city hides them with its game overlays).
    bool ArePeepsShown() const { return arePeepsShown; }
    void SetIsGameVisible(bool value) { arePeepsShown = value; }
    bool IsDisabled() const { return isDisabled; }
    void SetIsDisabled(bool value) { isDisabled = value; }
    bool IsWarningActive() const { return warningActive; }
    bool IsWarningOffScreen() const { return warningOffScreen; }
    float WarningDistanceScale() const { return warningDistanceScale; }
    int WarningPeriod() const { return warningPeriod; }
    bool IsUnconnectedWarning() const { return unconnectedWarning; }
    int CalculatePeepAlpha(int peepIndex) const;
    void RecalculatePeepAlphas(int startingIndex);
    // The simulation's scale is whole at once; the drawing scales the station in (elastic, 0.65 s) for each
    // TweenIn, and a shape replaced with it scales out (back in, 0.45 s).
    void TweenIn();
    int TweenInSerial() const { return tweenInSerial; }
    void TweenOut();
    float DistanceToPoint(Vector2 point) const;
    // The line-colour highlight: the index of the line it shows (-1: none); a pulse ring plays in or out for
    // the line with `doPulse`.
    void ShowHighlight(const Line& line, bool doPulse);
    // Line null: whichever shows.
    void HideHighlight(const Line* line, bool doPulse);
    int HighlightLineIndex() const { return highlightLineIndex; }
    enum class PulsePhase : int { None, In, Out };
    PulsePhase LastPulse() const { return lastPulse; }
    int LastPulseLineIndex() const { return lastPulseLineIndex; }
    // Counts the pulses played (in or out), so that a drawing sees each one.
    int PulseSerial() const { return pulseSerial; }
    // Counts the warning's pulses on the music (each time its warning event comes due).
    int WarningPulseSerial() const { return warningPulseSerial; }
    // The drawing of the station; null for a station of a city without a scene (headless games and tests).
    StationAppearance* Appearance() const { return appearance.get(); }
    // Makes the drawing now when there is a scene and none exists yet.
    void AttachAppearance();
    // The city's theme or its day/night colours changed: the drawing takes them.
    void HandleThemeChanged();
    // The inside and the outline of the station's shape in the city's theme, placed, turned and scaled as the
    // station stands (new meshes; a map preview collates them). Null for a ghost or without a theme.
    std::shared_ptr<FGeo> FillGeo() const;
    std::shared_ptr<FGeo> OutlineGeo() const;
    // ---- Touches (StationTouch.cpp) ----
    // Passed to the installed line editor (LineEditing): a touch on the station starts a line edit, and the
    // finger entering and leaving it drives the edit. The sandbox's station editor and the upgrade drag are not
    // built, so edit mode and dragged upgrades do not divert them yet. `screenPosition` on the screen.
    void HandleTouchBegan(Vector2 screenPosition);
    void HandleTouchOver();
    void HandleTouchOut();
    // ITouchable: the game's touch routing (screen positions).
    void HandleTouchBegan(ITouchGame& game, Vector2 position) override;
    void HandleTouchMoved(ITouchGame&, Vector2) override {}
    void HandleTouchEnded(ITouchGame&, Vector2) override {}
    void HandleTouchOver(ITouchGame& game, Vector2 position) override;
    void HandleTouchOut(ITouchGame& game, Vector2 position) override;
    // With Shift held (left or right) the developer station overlay examines this station, or stops when it
    // already does; other taps do nothing here.
    void HandleSingleTap(ITouchGame& game) override;
    void HandleDoubleTap(ITouchGame&) override {}
    bool OnlyTouchOnMove() const override { return false; }

    // An interchange dragged over a plain station grows it (tweened) and shrinks it again when it leaves.
    void OnInterchangeTouchOver();
    void OnInterchangeTouchOut();
    static constexpr float InterchangeHoverScale = 1.65f;
    // A shown tip points at the station.
    void OnMessageShow() override { isTipTarget = true; }
    void OnMessageHide() override { isTipTarget = false; }
    LifeWatch AnchorWatch() const override { return Watch(); }
    bool IsTipTarget() const { return isTipTarget; }
    LifeWatch Watch() const { return life.Watch(); }

    // ---- Route network: the hops of the running trains leaving here, and the route search's heuristic ----
    // (StationConnections.cpp). The city's rebuild fills the connections; they stay sorted by their order.
    void ClearConnections();
    AStarConnection* AddConnection(Station* end, ::Link* link, Train* train);
    int ConnectionCount() const { return static_cast<int>(outboundConnections.size()); }
    AStarConnection* GetConnection(int index) const {
        return outboundConnections.at(static_cast<std::size_t>(index)).get();
    }
    // The same connections in the same order, laid out for the route search.
    const AStarHops& Hops() const { return hops; }
    // The lowest-id connection to `toStation` (or on `onLink`) made by `onTrain`; null when none.
    AStarConnection* GetConnection(const Station* toStation, const Train* onTrain) const;
    AStarConnection* GetConnection(const ::Link* onLink, const Train* onTrain) const;
    // The distinct end stations of the connections, in connection order.
    std::vector<Station*> Neighbours() const;
    bool IsConnectedToLine(const Line& line) const;
    // Distinct lines among the stops whose link is not mothballed.
    int LineCount() const;
    void DebugLogConnections() const {}
    // Towards the shape of index `goalType` (1 to 10): the cached value when there is one, else computed.
    float GetHeuristic(int goalType) const {
        if (goalType >= 1 && static_cast<std::size_t>(goalType) <= cachedHeuristicValues.size()) {
            return cachedHeuristicValues[static_cast<std::size_t>(goalType - 1)];
        }
        return UncachedHeuristic(goalType);
    }
    // 0 at a station of that shape, -1 when the city has none open; else the straight distance to the nearest
    // open one over the top speed of the fastest train calling here (the squared distance when none calls).
    float CalculateHeuristic(int goalType, const ITrainTimetable& timetable) const;
    void UpdateHeuristicCache(const ITrainTimetable& timetable);
    // GetHeuristic past the cache: computed over the network's own trains.
    float UncachedHeuristic(int goalType) const;

    // Stretches of the run of tracks within 72 of this station, when the run comes within 27 of it.
    std::optional<std::vector<TrackSection>> GetAmbiguousSections(Track* firstTrack, Track* lastTrack,
                                                                  bool reverse) const;

private:
    // The plain station, with the room for coming spawns given.
    Station(City& city, StationType type, int id, int hour, bool tween, bool isGhost, std::size_t spawnRoom);
    // False when the station removed itself from the city (it is freed then).
    bool UpdateState(const TimeInterval& time);
    void StartExpiryTimer(bool setTime, float time);
    void UpdateWarning(const TimeInterval& time);
    void UpdateScale();
    void UpdatePeepContainer();
    void ComputeFerryDirections();
    void Activate();
    void RaiseAudioEvent(AudioEventType eventType, StationType overrideType) const;
    void RaiseAudioEvent(AudioEventType eventType, StationType overrideType, double dspTime) const;
    void RaisePeepEvent(AudioEventType eventType, const Peep& peep) const;
    void UpdatePeepSpawns();
    // The appearances' step of ScheduleAudioEvents, at `horizon` (the clock time + latency).
    void SchedulePeepSpawns(float horizon);
    // Check builds (CheckFastPaths): stops the program when the kept first announcement time is not the
    // list's, which the audio pass's quick return relies on.
    void CheckNextSpawnAnnouncement() const;
    // The per-frame spawn passes above return at once while nothing is due; their work is apart from them, so
    // that their quick return stays cheap: the day's new spawns, those whose time has come to appear, and the
    // announcements that come due before `horizon` (clock seconds).
    void CreateDaySpawns();
    // PeepSpawnScale for the city's spawn scale `cityScale`.
    float SpawnScaleFor(float cityScale) const;
    void AppearDueSpawns();
    void ScheduleDueSpawns(float horizon);
    // ScheduleAudioEvents' steps of a new game hour, apart for the same reason.
    void ScheduleHourlyAudioEvents(int hour, bool scheduleImpatientPeepEvents, bool scheduleWarningEvents);
    // Update's giving-up pass, apart for the same reason.
    void GiveUpWaiting(float now);

    City* city; // owns this station
    StationType type;
    StationTypeIndex typeIndex;
    bool isInterchange = false;
    StationType scheduledType = StationType::NONE;
    float scheduledTypeChangeTime = -1.0f;
    bool hasScheduledMutateAudioEvent = false;
    StationType originalType;
    int activeHour;
    float activeTime = -1.0f;
    bool isActive = false;
    bool isAlertScheduled = false;
    bool isShowingPreview = false;
    Vector2 position;
    float rotation = 0.0f;
    float interchangeScale = 1.0f;
    float warningScale = 1.0f;
    float tweenScale = 1.0f;
    float geoScale = 1.0f;
    std::vector<LinkStop*> linkStops; // the stops register and unregister themselves
    static constexpr std::size_t RestoredLinkStopReserve = 4;
    std::optional<std::vector<CardinalDirection>> ferryDirections;
    bool isVisible = true;
    bool isDisabled = false;
    bool arePeepsShown = true;
    bool isGhost;
    bool isInsideObstacle = false;
    bool isOnLayer = false;
    bool isPreviewOnLayer = false;
    float previewScale = 0.0f;
    bool isDimmed = false;
    int alertCount = 0;
    int explosionCount = 0;
    int tweenInSerial = 0;
    PeepContainer peeps;
    // No waiting passenger gives up before this clock time: a lower bound, lowered by every passenger added and
    // set by each pass over the queue, so that the pass is skipped while nobody can give up. Whatever changes a
    // waiting passenger's patience must lower it (to -infinity: look again).
    float earliestPeepAbandonTime = -std::numeric_limits<float>::infinity();
    float centrality = 1.0f;
    float service = 1.0f;
    bool areSpawnsSuppressed = false;
    int currentDay = -1;
    // Room for a long queue up front, so that a crowding station takes nothing from the heap: spawning stops at
    // PEEP_STATION_MAX_COUNT, transfers can add a trainload more. A longer queue grows the buffer once and keeps it.
    static constexpr int QueueReserve = 64;
    // The coming appearances in the order they were made, which is the order both per-frame passes meet them
    // in. A busy station holds days of them and a pass only wants the few that come due, so they are found
    // through two lists of places in `peepSpawns`: `spawnsByDueTime`, those not yet announced, by announcement
    // time and then place, and `scheduledSpawns`, those announced and still to appear, by place. A spent spawn
    // stays in place, marked, until there are as many spent as live ones; then the list is closed up and the
    // places renumbered. Mutable so that reading the list can close it up first.
    mutable std::vector<PeepSpawn> peepSpawns;
    // Their room comes from pooled blocks (base/ExitSafePool.h): a resumed game makes every station's at once.
    using SpawnPlaces = std::vector<std::uint32_t, RoomPoolAllocator<std::uint32_t, 256>>;
    mutable SpawnPlaces spawnsByDueTime;
    mutable SpawnPlaces scheduledSpawns;
    // Announced spawns wait at most the audio latency to appear: a few at a time even at a busy station.
    static constexpr std::size_t ScheduledSpawnReserve = 64;
    mutable std::size_t spentSpawns = 0;
    float nextSpawnToAppear = std::numeric_limits<float>::infinity(); // of the announced ones
    // Files the spawns from `first` on (appended) under the lists.
    void IndexNewSpawns(std::size_t first);
    void MarkSpawnSpent(std::uint32_t place);
    void CloseUpSpawns() const;
    // Both lists made afresh from the spawns (after a spawn was put in the middle).
    void ReindexSpawns();
    void NoteNextSpawnToAppear();
    // spawnsByDueTime's first announcement time, read through two lists by the city's audio pass over every
    // station each frame, kept here: set by every writer of that list (IndexNewSpawns, ScheduleDueSpawns, SetType);
    // closing the list up leaves it, as its spawns keep their times. Infinity while the list is empty.
    float nextSpawnAnnouncement = std::numeric_limits<float>::infinity();
    void NoteNextSpawnAnnouncement() {
        nextSpawnAnnouncement = spawnsByDueTime.empty() ? std::numeric_limits<float>::infinity()
                                                        : peepSpawns[spawnsByDueTime.front()].AudioScheduleTime();
    }
    int stifledSpawns = 0;
    bool hasScheduledSpawnAudioEvent = false;
    int lastScheduledHour = 0;
    int warningPulses = 0;
    bool hasHadBreachTriggered = false;
    bool wasOverCapacity = false;
    bool areEmbarksAllowed = true;
    std::unique_ptr<StationTimer> expiryTimer;
    bool warningActive = false;
    bool hasWarning = false;
    bool warningOffScreen = false;
    float warningDistanceScale = 0.0f;
    int warningPeriod = 1;
    float warningTimer = UnconnectedWarningTime;
    bool unconnectedWarning = false;
    float nextWarningTime = -1.0f;
    bool pendingDeletion = false;
    std::string tag;
    int id;
    bool isInvincible = false;
    bool arePeepSpawnsBoosted = false;
    bool released = false;
    int highlightLineIndex = -1;
    PulsePhase lastPulse = PulsePhase::None;
    int lastPulseLineIndex = -1;
    bool isTipTarget = false;
    int pulseSerial = 0;
    int warningPulseSerial = 0;
    std::unique_ptr<StationAppearance> appearance; // released and destroyed before the rest of the station
    // Route network (StationConnections.cpp).
    std::vector<std::unique_ptr<AStarConnection>> outboundConnections; // sorted by AStarConnection::CompareTo
    AStarHops hops;                                                    // in step with outboundConnections
    std::vector<float> cachedHeuristicValues;                          // position k: towards shape index k + 1
    TweenHandle interchangeScaleTween;
    LifeToken life; // tweens of this station end with it

    // Zero at the baseline count; the constant is worked out once a process (the same for every game).
    static float DecayFunction(float x) {
        static const float decayConstant = -(DecayFactor * std::sqrt(DecayBaseline));
        return DecayFactor * std::sqrt(x) + decayConstant;
    }
};
