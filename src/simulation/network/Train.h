#pragma once
// One train of a line: a locomotive and its carriages, where it runs (a directed link and the distance along
// it), whether it stands at a stop, the boarding machine's bookkeeping, its passengers' seat reservations and
// the estimates that route finding reads. The line owns its trains and drives them every frame (the stop-or-
// pass decision, then the movement); a train owns its cars. Main thread only.

#include "audio/AudioEventType.h"
#include "base/ExitSafePool.h"
#include "content/AssetType.h"
#include "content/LineDirection.h"
#include "content/StationType.h"
#include "engine/Color.h"
#include "engine/LifeToken.h"
#include "engine/Vector2.h"
#include "save/RunningStateArchive.h"
#include "simulation/network/DirectedLink.h"
#include "simulation/network/Railcar.h"
#include "simulation/network/Track.h"
#include "simulation/network/TrackCursor.h"
#include "simulation/routes/AStarTrainEstimates.h"

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class City;
class Line;
class LinkStop;
class LocomotiveDefinition;
class Peep;
class Station;
class TimeInterval;
class TrainArchive;

class Train {
public:
    enum class EmbarkationStatus : int { NONE = 0, DISEMBARKING = 1, EMBARKING = 2 };

    // Drawing scale of the cars of a selected train.
    static constexpr float SELECTED_SCALE = 1.1f;
    static constexpr float SelectionTweenDuration = 0.45f;
    // Seconds a train that cancelled reservations at a stop waits there before leaving with free places.
    static constexpr float MinReservationWaitTime = 1.25f;

    // A train without cars of the given kind (null: the built-in figures of a user-made locomotive).
    Train(int id, const LocomotiveDefinition* definition);
    // The city's figures for a locomotive kind (its train set's, else the default set's, else the built-in
    // figures of a user-made locomotive of that kind); never null.
    static const LocomotiveDefinition* GetLocomotiveDefinition(const City& city, AssetType type);
    // A saved train on `line`. The line must hold the saved link or an ACTIVE link (the city's restore checks
    // it first); without either the train stands nowhere and has no cars.
    Train(Line& line, const TrainArchive& archive);
    ~Train();
    Train(const Train&) = delete;
    Train& operator=(const Train&) = delete;
    // Trains come from a pool of their own (base/ExitSafePool.h): a resumed game makes all of them at once.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    // ---- Life cycle ----
    // Places the train standing at the stop at `trackPosition`, running `direction`, and makes its locomotive;
    // nothing when it has one. `existingTrain`: the train whose cars move onto this one.
    void Start(const TrackPosition& trackPosition, LineDirection direction, bool tween, float delay,
               Train* existingTrain);
    // Appends a car the train takes ownership of.
    Railcar& AddRailcar(std::unique_ptr<Railcar> railcar, bool tween, float tweenInDelay);
    // A new carriage with the city's next railcar id; linked to `existingAsset` as its PENDING copy when given.
    Railcar* AddCarriage(bool tween, float tweenInDelay, Railcar* existingAsset);
    void MothballTrain();
    void Release(bool tween);
    bool ConsumeAssets(bool snap);
    void ResumeAudio();
    TrainArchive CreateArchive() const;
    // What the train record leaves out: its stop and boarding times, the seats reserved on it and the passengers
    // boarding or leaving each car. Restoring takes them back on a train made from its record; a stop, station,
    // car or passenger the state names that the train does not have is left out (and logged).
    RunningStateArchive::TrainState CreateRunningState() const;
    void RestoreRunningState(const RunningStateArchive::TrainState& state,
                             const std::function<Peep*(int id)>& findPassenger);

    // ---- Movement (every frame: UpdateLogic for all trains of a line, then UpdatePosition) ----
    void UpdateLogic(const TimeInterval& time);
    // False when the train is to be removed now.
    bool UpdatePosition(const TimeInterval& time);
    void RecalibrateDistance();
    void UpdateCarriagePositions();
    // The train leaves the stop it stands at: pending movements are cancelled and the cars' schedules cleared.
    void LeaveStop();
    // Along the line ahead to the next train with an ACTIVE locomotive running the same way; the whole walk
    // when there is none.
    float DistanceToNextTrain();
    // The target speed at the current position: slowed near crossings.
    float MaxSpeedAt() const;

    // ---- Boarding and alighting ----
    void ScheduleAudioEvents(float latency);
    bool WillAnyPeepsTransferAtStation(Station* upcomingStation, Station* subsequentStation);
    // Most scheduled free places first, then running order.
    static int RailcarSortDelegate(const Railcar* x, const Railcar* y);

    // ---- Connection estimates ----
    void UpdateConnectionEstimates();
    float TimeToCoverDistance(float distance) const;
    float EstimatedTimeAtStation(Station* station, int stationCount) const;
    float EstimatedCycleTime() const { return estimates.cycleTime; }
    int EstimatedCycleStationCount() const { return estimates.cycleStationCount; }
    // Whether the estimates of `frame` are written already, so that UpdateConnectionEstimates would do nothing.
    bool AreEstimatesCurrent(int frame) const { return estimates.frame == frame; }
    // The same facts in place, for the route search's hop table (lives as long as the train).
    const AStarTrainEstimates& Estimates() const { return estimates; }

    // ---- Reactions to the link and the line ----
    void HandleLinkReversed();
    void HandleLinkTracksChanged() { recalibrateDistance = true; }
    void HandleThemeChanged();
    void UpdateColor(float duration);

    // ---- Reservations ----
    void MakeReservation(Peep& peep);
    void CancelReservation(const Peep& peep);
    // The reservations, less the given passenger's own (all of them with none).
    int NumReservations(const Peep* peep) const;
    void CancelAllReservations();
    const std::vector<Peep*>& Reservations() const { return reservations; }

    // ---- Selection ----
    bool IsSelected() const { return isSelected; }
    void SetIsSelected(bool value);
    float SelectionScale() const { return selectionScale; }
    void SetSelectionScale(float value) { selectionScale = value; }

    // ---- Properties and queries ----
    const LocomotiveDefinition& Definition() const { return *definition; }
    ::Locomotive* GetLocomotive() const { return locomotive; }
    int Id() const { return id; }
    // Whoever keeps a train it does not own (the developer train overlay) asks this first.
    LifeWatch Watch() const { return life.Watch(); }
    int Index() const { return index; }
    void SetIndex(int value);
    const DirectedLink& Link() const { return link; }
    LineDirection Direction() const { return link.Direction(); }
    float Distance() const { return distance; }
    void SetDistance(float value);
    ::Line* GetLine() const;
    ::City* GetCity() const;
    int RailcarCount() const { return static_cast<int>(railcars.size()); }
    Railcar* GetRailcar(int index) const;
    int PeepCount() const;
    int NumPeeps() const { return PeepCount(); }
    Peep* GetPeep(int index) const;
    int NumPeepsOfType(StationType type) const;
    bool ContainsPeep(const Peep& peep) const;
    int FreePeepCapacity() const;
    int ScheduledFreePeepCapacity() const;
    // Riders whose route leaves the train within one station while moving, at this stop while standing.
    int NumDisembarkingPassengersAtNextStation() const;
    // The station it stands at; null while it moves.
    Station* Stop() const;
    Station* CurrentStation() const;
    LinkStop* NextStop() const;
    Station* NextStation() const;
    Station* NextEmbarkingStation() const;
    bool IsOnMothballedTrack() const;
    bool HasMothballedRailcar() const;
    // A train without a locomotive, or whose locomotive is withdrawn.
    bool IsDefunct() const;
    ::Link* RearLink() const;
    Vector2 FrontPosition() const;
    // Smallest squared distance from the position's point to a car's centre; -1 without cars.
    float GetDistance(const TrackPosition& trackPosition) const;
    int LastPeepPulse() const;
    Color32 Color() const;
    Color32 MothballedColor() const;
    Color32 PeepColor() const;
    // A car of this train became ACTIVE: the music hears it start.
    void RaiseRailcarStarts(const Railcar& car);
    std::string PeepDebug() const;
    std::string ToString() const;

    bool IsAtStop() const { return atStop; }
    LinkStop* NextStopDecided() const { return nextStop; }
    LinkStop* LastCheckedStop() const { return lastCheckedStop; }
    LinkStop* NextStopOnLink() const { return nextStopOnLink; }
    float DistanceToNextStopOnLink() const { return distanceToNextStopOnLink; }
    bool AreDoorsOpening() const { return areDoorsOpening; }
    EmbarkationStatus GetEmbarkationStatus() const { return embarkationStatus; }
    void SetEmbarkationStatus(EmbarkationStatus value) { embarkationStatus = value; }
    float StopTime() const { return stopTime; }
    bool HadReservations() const { return hadReservations; }
    float DepartTime() const { return departTime; }
    float ReleaseTime() const { return releaseTime; }
    int LastPeepPulseScheduled() const { return lastPeepPulseScheduled; }
    bool PendingDeletion() const { return pendingDeletion; }
    bool IsOnWeld() const { return isOnWeld; }
    Vector2 Position() const { return position; }
    Station* LastVisitedStation() const { return lastVisitedStation; }

private:
    LifeToken life;
    // A train without cars with room for `carCount` cars and their reservations from the start, which adding
    // them would otherwise grow car by car (a saved train's).
    Train(int id, const LocomotiveDefinition* definition, std::size_t carCount);
    // Raises a railcar event for `car` at the audio clock's current time.
    void RaiseRailcarEvent(AudioEventType type, const Railcar& car, Station* station, bool arePeepsTransferring);
    void Arrive();
    void HandOver();
    void MoveToLink(const DirectedLink& next);
    void FindNextStopOnLink();
    void UpdateSelectionTween(float deltaTime);
    bool UpdateAtStop(const TimeInterval& time);

    // ---- Car placement ----
    // Hangs the cars behind the locomotive from `here`, the train's own point on its link (not null).
    void PlaceCarriages(const TrackPosition& here);
    // PlaceCarriages' loop for its leading cars that would take their kept placements again; the count of them,
    // with `cursor` (prepared at the train's point) left where the next car's placement starts. `city`: GetCity().
    std::size_t TakeSettledPlacements(const ::City* city);
    // link.GetTrackPosition(at). The last point found along the link's chain of pieces is kept while the link,
    // its direction and the track layout revision are as they were: the stop search, the speed limit and the
    // car placement ask for the train's point several times a frame. The kept point is tested inline (most
    // asks find it); a valid one never names a null link, so a train off its link still gets the null point.
    TrackPosition PointAt(float at) const {
        const PointMemo& last = pointMemo;
        // The distance by its bits: -0 and +0 may reach different pieces.
        if (last.valid && last.revision == Track::LayoutRevision() && last.link == link.GetLink() &&
            last.direction == link.Direction() &&
            std::bit_cast<std::uint32_t>(last.at) == std::bit_cast<std::uint32_t>(at)) {
            if constexpr (Track::CheckKeptLayout) {
                CheckKeptPoint();
            }
            return last.point;
        }
        return LookUpPointAt(at);
    }
    // Check builds (Track::CheckKeptLayout): looks the kept point up again and stops the program when the
    // tracks no longer give it.
    void CheckKeptPoint() const;
    // PointAt without the kept point: looks it up along the link and keeps it.
    TrackPosition LookUpPointAt(float at) const;
    struct PointMemo {
        bool valid = false;
        std::uint64_t revision = 0;
        ::Link* link = nullptr; // compared only while the revision holds
        LineDirection direction = LineDirection::FORWARDS;
        float at = 0.0f;
        TrackPosition point;
    };
    mutable PointMemo pointMemo;

    // What one step of the boarding machine works on (ScheduleAudioEvents): the stop, the stop after it and
    // how the city lets passengers move.
    struct BoardingStep {
        City& city;
        Station& station;
        Station* next;
        Line* line;
        int pulse;
        bool lineMothballed;
        bool quick;    // everyone moves in one step (an interchange, or the city says so)
        bool parallel; // each car moves one passenger a step, not the train one
    };
    // The step's parts, each true when it moved someone or (ScheduleLeavingWhenEmpty) the step ends there.
    bool ScheduleAlighting(const BoardingStep& step);
    bool ScheduleLeavingWhenEmpty(const BoardingStep& step);
    bool ScheduleBoarding(const BoardingStep& step);
    void ScheduleDepartureWhenReady(const BoardingStep& step);


    const LocomotiveDefinition* definition; // owned by the content; outlives the train
    ::Locomotive* locomotive = nullptr;     // railcars[0] while there are cars
    // The room comes from pooled blocks (base/ExitSafePool.h): a resumed game makes every train at once.
    std::vector<std::unique_ptr<Railcar>, RoomPoolAllocator<std::unique_ptr<Railcar>, 8>> railcars;
    TrackCursor cursor{TrackPosition(), LineDirection::FORWARDS};
    bool pendingDeletion = false;
    // A restored train places its cars once all are added, not once per car (AddRailcar places them all).
    bool isPlacingDeferred = false;
    DirectedLink link;
    float distance = 0.0f; // along `link` in its direction, 0 .. its length
    LinkStop* nextStop = nullptr;
    LinkStop* lastCheckedStop = nullptr;
    bool atStop = false;
    float stopTime = 0.0f; // clock seconds of the last arrival
    bool hadReservations = false;
    EmbarkationStatus embarkationStatus = EmbarkationStatus::NONE;
    float departTime = -1.0f;  // clock seconds
    float releaseTime = -1.0f; // clock seconds
    int lastPeepPulseScheduled = -1;
    std::vector<Peep*> reservations; // not owned
    bool isOnWeld = false;
    Vector2 position;
    bool recalibrateDistance = false;
    float distanceToNextStopOnLink = -1.0f;
    LinkStop* nextStopOnLink = nullptr;
    Station* lastVisitedStation = nullptr;
    bool isSelected = false;
    float selectionScale = 1.0f;
    RailcarTween selectionScaleTween;
    int id;
    int index = -1;
    bool areDoorsOpening = false;
    AStarTrainEstimates estimates; // the frame of the last estimate walk and the cycle it found
    // The addresses of the connections the last estimate walk passed, in its order: the next walk mostly passes
    // the same ones, fetches them ahead from this list and writes its own over it. Only addresses: the
    // connections may be gone since.
    std::vector<std::uintptr_t> estimateWalkHint;
    bool distanceTraversalFoundTrain = false;
    float distanceTraversalDistanceToTrain = 0.0f;
    float distanceTraversalLinkOffset = 0.0f;

    float selectionScaleFrom = 1.0f;
    float selectionScaleTo = 1.0f;
};
