#pragma once
// One passenger: the shape it travels to, where it waits or rides, its patience, its journey so far, its seat
// reservation and boarding times, and its small animations. Drawing comes later: the appearance is kept as
// plain values (its resting place, the animated node offset, rotation and scale, alpha, the shout sprite shown)
// that a renderer reads.
//
// A passenger is owned by the container holding it (a station's queue or a railcar); between containers it is
// handed over as a std::unique_ptr. Main thread only.
//
// Passengers come and go all game long: their storage comes from one process-wide pool of blocks rather than
// the heap, and a typical journey's stations are kept inline (a long one's in pooled blocks too), so that steady
// play allocates nothing for them.
//
// The game's touch routing finds passengers only while the developer route-search overlay is on; a tap on one
// makes that overlay follow it (or stop when it already does).

#include "content/CircadianColor.h"
#include "content/StationType.h"
#include "engine/Vector2.h"
#include "save/RunningStateArchive.h"
#include "simulation/common/ITouchable.h"
#include "simulation/routes/AStarSearchResult.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class FixedBlockPool;
class KQRandomSource;
class PeepArchive;
class PeepContainer;
class Railcar;
class Station;
class Theme;
class TimeInterval;
class Train;

enum class PeepComplaintAnimPhase : int { None = 0, Shout = 1, Jump = 2 };

class Peep final : public ITouchable {
public:
    static constexpr int ShoutFrameCount = 8;
    static constexpr int ShoutSpriteCount = 5;
    static constexpr std::array<int, ShoutFrameCount> ShoutFrameIndices = {0, 1, 2, 2, 2, 2, 3, 4};
    static constexpr float ShoutDuration = ShoutFrameCount * 0.033333335f;
    // Seconds; the jumps of a crowd are staggered by up to this.
    static constexpr float MaxJumpDelay = 0.06666667f;
    static constexpr float TouchRadius = 15.0f;

    // `random`: the source of its jump delay and its patience (its city's, City::SharedRandom; null: the
    // process's shared one); it must outlive the passenger.
    Peep(const Theme* theme, StationType type, int id, KQRandomSource* random = nullptr);
    // Type and id from the record, then its give-up time.
    Peep(const Theme* theme, const PeepArchive& archive, KQRandomSource* random = nullptr);
    // A saved game's waiting passenger, at `station` since `now` as arriving there leaves a new passenger, with
    // the record's give-up time in place of the one arriving would draw. Not yet in the station's queue. It
    // draws from the station's city.
    Peep(const Theme* theme, const PeepArchive& archive, Station& station, float now);
    ~Peep() override;
    Peep(const Peep&) = delete;
    Peep& operator=(const Peep&) = delete;

    static void* operator new(std::size_t size);
    static void operator delete(void* p) noexcept;
    static void operator delete(void* p, std::size_t size) noexcept;
    // The pool every passenger's storage comes from (made on the first passenger, destroyed at exit).
    static const FixedBlockPool& Storage();

    // `index`: -1 for a waiting passenger, the slot for a rider.
    PeepArchive CreateArchive(int index) const;

    int Id() const { return id; }
    StationType Type() const { return type; }
    StationTypeIndex TypeIndex() const { return typeIndex; }
    std::string ToString() const;

    // ---- Appearance ----
    // Resting place inside its container (container coordinates); also moves the node.
    Vector2 Position() const { return position; }
    void SetPosition(Vector2 value) {
        position = value;
        nodePosition = value;
    }
    // The drawn node: the resting place plus the animation's offset, its rotation in degrees.
    Vector2 NodePosition() const { return nodePosition; }
    float NodeRotation() const { return nodeRotation; }
    // The shape's scale: shout x pop x the container's zoom scale.
    float SpriteScale() const { return spriteScale; }
    const CircadianColor& Color() const { return color; }
    void SetColor(const CircadianColor& value) { color = value; }
    int Alpha() const { return alpha; }
    // 0..255. In a container, a passenger faded to 0 is no longer drawn (it stays in the container's list).
    void SetAlpha(int value);
    // Whether the node is among its container's drawn children.
    bool IsDrawn() const { return isDrawn; }
    // The shout sprite shown (0..4), -1 for none.
    int ShownShoutSprite() const { return shownShoutSprite; }
    bool IsPopping() const { return playingPopTween; }
    bool IsShouting() const { return playingShoutTween; }
    bool IsJumping() const { return playingJumpTween; }

    PeepContainer* Container() const { return peepContainer; }
    void SetPeepContainer(PeepContainer* value);

    // ---- Animation ----
    void Pop();
    // Leaving a container: not impatient, unrotated, unscaled, no animation.
    void Reset();
    bool IsAtRest() const { return atRest; }
    // Every frame. Most passengers play no animation: for them the update would change nothing, and it is
    // skipped without a call.
    void Update(const TimeInterval& time, float containerZoomScale) {
        if (atRest && zoomScale == containerZoomScale) {
            return;
        }
        Animate(time, containerZoomScale);
    }
    void UpdateComplaintAnim(const TimeInterval& time, PeepComplaintAnimPhase phase, bool isGamePaused);
    void Complain();
    bool IsImpatient() const { return isImpatient; }
    void SetIsImpatient(bool value);
    bool IsComplaintForced() const { return isComplaintForced; }
    void SetIsComplaintForced(bool value);
    bool IsComplaining() const { return isComplaining; }
    int ComplaintCount() const { return complaintCount; }
    float JumpDelay() const { return jumpDelay; }

    // ---- Boarding ----
    void ScheduleEmbark(Railcar* railcar, float time);
    void ScheduleDisembark(Railcar* railcar, float time);
    // The railcar goes away: any boarding or alighting scheduled with it is dropped.
    void ForgetRailcar(const Railcar& railcar);
    bool IsEmbarking() const { return embarkTime != -1.0f && embarkingToRailcar; }
    Railcar* EmbarkingToRailcar() const { return embarkingToRailcar; }
    Train* EmbarkingToTrain() const;
    float EmbarkTime() const { return embarkTime; }
    bool IsDisembarking() const { return disembarkTime != -1.0f; }
    float DisembarkTime() const { return disembarkTime; }
    Railcar* DisembarkingFromRailcar() const { return disembarkingFromRailcar; }

    // ---- Reservations ----
    void MakeReservation(Train& train);
    void CancelReservation();
    bool HasReservation() const { return reservedTrain != nullptr; }
    bool HasReservationOnTrain(const Train* train) const { return reservedTrain && reservedTrain == train; }
    // Drops (and logs) a reservation on a defunct train first.
    bool HasReservationOnAnotherTrain(const Train* train);
    Train* ReservedTrain() const { return reservedTrain; }

    // ---- Journey ----
    void VisitStation(Station* station);
    bool HasVisitedStation(const Station* station) const;
    int VisitedStationsCount() const { return visitedStationsCount; }
    // The journey's `index`th station (0 .. VisitedStationsCount() - 1), null where it is not known.
    const Station* VisitedStation(int index) const;
    void RecordDistance(float distance) { distanceTravelled += distance; }
    float DistanceTravelled() const { return distanceTravelled; }
    int NumTransfers() const { return numTransfers; }
    int NumStops() const { return numStops; }
    void ArriveAtStation(float time);
    void LeaveStation(float time);
    // `fromTime` below 0: the start of the current wait.
    void ResetStationAbandonTime(float fromTime);
    // Clock seconds; -1 when none.
    float StationAbandonTime() const { return stationAbandonTime; }
    // A saved game's passenger keeps the moment it gives up, which arriving at its station would draw afresh.
    void RestoreStationAbandonTime(float value) { stationAbandonTime = value; }
    // A saved game's passenger takes back its journey as it stood: the stations visited (in order; null for one
    // not known), trips, stops, waits, distance and complaints. Draws nothing.
    void RestoreJourney(const RunningStateArchive::PassengerState& state, const std::vector<const Station*>& visited);
    RunningStateArchive::PassengerState CreateRunningState() const;
    float StartWaitTime() const { return startWaitTime; }
    float TotalWaitTime(float currentTime) const;
    void ResetTotalWaitTime(float currentTime);
    const AStarSearchResult& CurrentPath() const { return currentPathResult; }
    void SetPath(const AStarSearchResult& result) { currentPathResult = result; }

    // Distance from a point of the container's space to the passenger, less its touch radius, not below 0.
    float DistanceToPoint(Vector2 point) const;

    // ---- Touch (ITouchable) ----
    void HandleTouchBegan(ITouchGame&, Vector2) override {}
    void HandleTouchMoved(ITouchGame&, Vector2) override {}
    void HandleTouchEnded(ITouchGame&, Vector2) override {}
    void HandleTouchOver(ITouchGame&, Vector2) override {}
    void HandleTouchOut(ITouchGame&, Vector2) override {}
    void HandleSingleTap(ITouchGame& game) override;
    void HandleDoubleTap(ITouchGame&) override {}
    bool OnlyTouchOnMove() const override { return false; }

private:
    void Animate(const TimeInterval& time, float containerZoomScale);
    // Something starts animating: the next update runs, and so does the container's.
    void Unsettle();
    void DoShout();
    void StopAnimations();

    StationType type;
    StationTypeIndex typeIndex;
    float zoomScale = 1.0f;
    float popScale = 1.0f;
    float shoutScale = 1.0f;
    PeepContainer* peepContainer = nullptr; // the container that owns this passenger, or null
    Vector2 position;
    Vector2 nodePosition;
    float nodeRotation = 0.0f;
    float spriteScale = 1.0f;
    CircadianColor color;
    int alpha = 255;
    bool isDrawn = false;
    // The last update left nothing to animate: no tween or shout runs and the scales are settled, so the next
    // update at the same zoom would change nothing. Whatever starts an animation or unsettles a scale clears it.
    bool atRest = false;
    bool playingPopTween = false;
    bool playingShoutTween = false;
    bool playingJumpTween = false;
    float tweenTime = -1.0f;
    bool isImpatient = false;
    bool isComplaining = false;
    bool isComplaintForced = false;
    int complaintCount = 0;
    int shoutFrameCount = 0;
    float jumpDelay = 0.0f;
    float shoutTime = -1.0f;
    int shownShoutSprite = -1;
    float embarkTime = -1.0f;
    Railcar* embarkingToRailcar = nullptr;
    float disembarkTime = -1.0f;
    Railcar* disembarkingFromRailcar = nullptr;
    Train* reservedTrain = nullptr;
    // The journey's stations in visiting order, compared by address only: the first VisitedStationsReserve
    // inline, any after them in pooled blocks of as many (owned, freed with the passenger). Only the first
    // visitedStationsCount are set and ever read, so the inline ones are left unset until visited.
    static constexpr std::size_t VisitedStationsReserve = 16;
    struct VisitedStationsBlock;
    std::array<const Station*, VisitedStationsReserve> visitedStations;
    VisitedStationsBlock* visitedStationsOverflow = nullptr; // the first block, or null
    VisitedStationsBlock* visitedStationsTail = nullptr;     // the last block, or null
    int visitedStationsCount = 0;
    AStarSearchResult currentPathResult;
    float distanceTravelled = 0.0f;
    int numTransfers = 0;
    int numStops = 0;
    float totalWaitTime = 0.0f;
    float startWaitTime = -1.0f;
    float stationAbandonTime = 0.0f;
    int id;
    KQRandomSource* random; // never null
};
