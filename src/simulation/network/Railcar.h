#pragma once
// One car of a train: its size on the tracks, where its bogies stand, its riders (a random-slot passenger
// container of the train's capacity), the boarding and alighting queued for it, its state while cars move
// between trains, its colour, its stereo place in the music and the touch that drags it onto another line.
// The body's drawing values (position, rotation, colour, scales, which body is shown) are kept here and copied
// each frame to the car's RailcarSprite in the city's train layer. The train owns its cars. Main thread only, except
// the pan info's gains, which the audio thread's mixer reads.

#include "audio/TWKDynamicPanInfo.h"
#include "content/AssetType.h"
#include "content/LineDirection.h"
#include "content/StationType.h"
#include "engine/Color.h"
#include "engine/Vector2.h"
#include "math/LineSegment.h"
#include "simulation/PeepContainer.h"
#include "simulation/common/ITouchable.h"
#include "simulation/network/DirectedTrack.h"
#include "simulation/network/RailcarState.h"
#include "simulation/network/Track.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class EngineRandom;
class City;
class ICityGame;
class Link;
class Peep;
class RailcarArchive;
class Station;
class TimeInterval;
class TrackCursor;
class Train;

// A drawn body of a car as the renderer reads it. `exists` is false until the body is made.
struct RailcarBody {
    bool exists = false;
    bool shown = false; // the body in the car's first child slot
    bool directional = false;
    Color32 color;      // the tint the body is drawn with now
    float scale = 1.0f; // the train's selection scale
    int sortOrder = 0;  // within the train partition
};

// A value eased from `from` to `to` over `duration` seconds of unscaled frame time, for the plain drawing
// values (colour, scale) that the renderer reads. Inactive once it has arrived or was killed.
struct RailcarTween {
    float elapsed = 0.0f;
    float duration = 0.0f;
    float delay = 0.0f;
    bool active = false;
};

class RailcarSprite;

class Railcar : public ITouchable {
public:
    // Sizes and spacings of a car, city units.
    static constexpr float RowSpacing = 13.0f; // the body length each passenger row adds, and the column spacing
    static constexpr float StandardLength = 52.0f;
    static constexpr float ShinkansenNoseScale = 1.8f;
    static constexpr float PeepBlockX = -6.5f;
    // Reaching past the end of the tracks by more than the rear bogie offset folds a car back onto them.

    // A car of `train` with the city-wide `id`, sized by the train's capacity (added to the train by the
    // caller).
    Railcar(Train* train, int id);
    // A saved car: its id and its riders in their saved seats.
    Railcar(Train* train, const RailcarArchive& archive);
    virtual ~Railcar();
    Railcar(const Railcar&) = delete;
    Railcar& operator=(const Railcar&) = delete;
    // Cars come from a pool of their own (base/ExitSafePool.h), locomotives too while they are the same size (a
    // bigger kind takes the heap): a resumed game makes all of them at once. A car is deleted through its
    // virtual destructor, which hands this the size of its own kind.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    // ---- Identity and life cycle ----
    int Id() const { return id; }
    Train* GetTrain() const { return train; }
    // The passengers per car of the train's locomotive kind.
    int Capacity() const;
    RailcarState State() const { return state; }
    void SetState(RailcarState value);
    Railcar* LinkedRailcar() const { return linkedRailcar; }
    void SetLinkedRailcar(Railcar* value) { linkedRailcar = value; }
    LineDirection Direction() const { return direction; }
    // Leaves the train (the train drops it from its list afterwards); with `tween` it scales out over 0.45 s
    // after `delay`. Activates or reactivates the counterpart of a move between trains.
    void Release(bool tween, float delay);
    bool IsReleased() const { return released; }
    virtual ::AssetType AssetType() const { return ::AssetType::Carriage; }
    virtual void HandleStateChanged(RailcarState newState);
    RailcarArchive CreateArchive() const;
    std::string PeepDebug() const;
    // The draw order key: unique across every car of the city and never negative (see the source).
    int SortOrder() const { return sortOrder; }
    void UpdateSortOrder();

    // ---- Size ----
    void SetCapacity(int capacity, float delay);
    float Length() const { return length; }
    void SetLength(float value);
    float PeepSeparation() const { return peepSeparation; }
    // Where the riders' container sits in the car: (-6.5, the half length of its rows).
    Vector2 RidersPosition() const;
    void SetPeepSeparation(float value);
    // Offset of the front bogie ahead of the car's centre (F), and of the rear bogie (-R).
    float FrontBogiePosition() const;
    float RearBogiePosition() const;

    // ---- Placement and drawing ----
    // Front bogie at the cursor; leaves the cursor at the rear bogie and returns that position.
    TrackPosition SetPosition(TrackCursor& cursor);
    // Moves the cursor `gap` back along the tracks (TrackCursor::Move with the car's last-known track, see
    // LastKnownTrack, and `continuousOnly`), then places the car there (SetPosition). When every input is as
    // at this car's last placement (the cursor, the gap and flag, the last-known track, the car's bogie offsets
    // and the track layout revision) the car and the cursor take that placement's result again; the sound
    // gains are worked out anew either way, as the listener may have moved. `remember`: a placement worked out
    // afresh is kept for that comparison; false (the train runs on, so the next inputs differ) keeps the one
    // kept before.
    void PlaceBehind(TrackCursor& cursor, float gap, bool continuousOnly, bool remember);
    // The head car of a train hung from the train's point: PlaceBehind with the gap -FrontBogiePosition() and
    // continuousOnly, the offset worked out once.
    void PlaceAsHead(TrackCursor& cursor, bool remember);
    // The same two with the car's city already looked up by the train for all its cars (`city`: GetCity() of
    // the car's train).
    void PlaceBehind(TrackCursor& cursor, float gap, bool continuousOnly, bool remember, const City* city);
    void PlaceAsHead(TrackCursor& cursor, bool remember, const City* city);
    // Where the car was last: the first piece (in its direction) of the link under its rear bogie, else under
    // its front bogie, else of its train's link; null without any of them.
    DirectedTrack LastKnownTrack() const;
    // The last PlaceBehind took the result of the one before it.
    bool WasPlacementReused() const { return placementReused; }
    // The next PlaceBehind works its result out afresh.
    void ForgetPlacement() {
        placement.valid = false;
        placementSettled = false;
    }
    // A standing train's cars, without the comparison PlaceBehind makes (Train::PlaceCarriages): whether a
    // PlaceBehind with these arguments (IsHeadPlacementSettled: PlaceAsHead) would take the kept placement
    // again, read from what stands proven (see placementSettled); false says nothing. The cursor after such a
    // placement: ExitOfSettledPlacement.
    bool IsPlacementSettled(const TrackPosition& entry, LineDirection entryHeading, float gap, bool continuousOnly,
                            std::uint64_t revision) const {
        return IsEntrySettled(entry, entryHeading, revision) && SameFloat(placement.gap, gap) &&
               placement.continuousOnly == continuousOnly;
    }
    // PlaceAsHead's gap is -FrontBogiePosition(), which is the kept `front` while the placement is settled.
    bool IsHeadPlacementSettled(const TrackPosition& entry, LineDirection entryHeading, std::uint64_t revision) const {
        return IsEntrySettled(entry, entryHeading, revision) && SameFloat(placement.gap, -placement.front) &&
               placement.continuousOnly;
    }
    const TrackPosition& ExitOfSettledPlacement() const { return placement.exit; }
    LineDirection ExitHeadingOfSettledPlacement() const { return placement.exitHeading; }
    // What PlaceBehind does when IsPlacementSettled holds, but for the cursor, which the caller moves to the
    // placement's exit: the car stands as it stood and the gains are worked out anew (unless the view they were
    // worked out for is as it was). `city`: the train's (GetCity()).
    void TakeSettledPlacement(const City* city);
    Vector2 Position() const { return position; }
    // Degrees, clockwise on screen from the y axis. Worked out from the heading on each read: most placements
    // are never drawn, and the arc tangent is a good part of a placement's cost.
    float Rotation() const;
    const LineSegment& Footprint() const { return footprint; }
    Link* FrontLink() const { return frontLink; }
    Link* RearLink() const { return rearLink; }
    // Most placements leave the links as they were: that test is inline.
    void SetFrontLink(Link* value) {
        if (value != frontLink) {
            ChangeFrontLink(value);
        }
    }
    void SetRearLink(Link* value) {
        if (value != rearLink) {
            ChangeRearLink(value);
        }
    }
    virtual void Update(const TimeInterval& time);
    Color32 Color() const { return sprite.color; }
    void SetColor(Color32 value);
    // Eases the body's colour to `target` over `duration` seconds (at once for 0).
    void TweenToColor(Color32 target, float duration);
    void OnColorTweenComplete();
    bool IsColorTweening() const { return colorTween.active; }
    // Scale of the whole car (scale-in when added, scale-out when released).
    float Scale() const { return scale; }
    void ScaleIn(float delay);
    void ScaleOut(float delay);
    // Still drawn (false once a released car has scaled out).
    bool IsInContainer() const { return inContainer; }
    const RailcarBody& Body() const { return sprite; }
    // The car on screen, made by the first Update that finds the body; null before and once released.
    const RailcarSprite* Drawing() const { return drawing.get(); }
    const RailcarBody& DirectionalBody() const { return directionalSprite; }
    float DistanceToPoint(Vector2 globalPoint) const;

    // ---- Sound ----
    // 0 left .. 1 right.
    float Pan() const;
    float Gain() const;
    const Tonwerk::TWKDynamicPanInfo& PanInfo() const { return panInfo; }

    // ---- Passengers ----
    PeepContainer& Peeps() { return *peeps; }
    const PeepContainer& Peeps() const { return *peeps; }
    // Takes a boarding passenger: drops it from the scheduled boardings and seats it at `index` (-1: any).
    void AddPeep(std::unique_ptr<Peep> peep, int index);
    // Drops it from the scheduled alightings and takes it out of the car.
    std::unique_ptr<Peep> RemovePeep(const Peep& peep);
    bool ContainsPeep(const Peep& peep) const { return peeps->ContainsPeep(peep); }
    std::vector<Peep*> PeepList() const { return peeps->Peeps(); }
    Peep* RandomPeep(EngineRandom& random) const { return peeps->RandomPeep(random); }
    Peep* GetPeep(int index) const { return peeps->GetPeep(index); }
    int GetPeepIndex(const Peep& peep) const { return peeps->GetPeepIndex(peep); }
    int GetPeepOrder(const Peep& peep) const { return peeps->GetPeepOrder(peep); }
    int PeepCount() const { return peeps->Count(); }
    int NumPeepsOfType(StationType type) const { return peeps->PeepTypeCount(type); }
    int FreePeepCapacity() const { return peeps->FreeCapacity(); }
    void VisitStation(Station* station) { peeps->VisitStation(station); }
    void RecordDistance(float distance) { peeps->RecordDistance(distance); }
    const std::vector<Peep*>& GetPeepsGoingToStationOnTrain(BoardingLists& lists, Station& current, Station* next,
                                                            Train* onTrain, int max);
    const std::vector<Peep*>& GetPeepsNotGoingToStationOnTrain(BoardingLists& lists, Station& current, Station* next,
                                                               Train* onTrain, int max);

    // ---- Boarding and alighting schedules ----
    // Queues a boarding and cancels the passenger's seat reservation; a passenger already queued is warned of.
    void SchedulePeepEmbark(Peep& peep);
    void SchedulePeepDisembark(Peep& peep);
    const std::vector<Peep*>& ScheduledEmbarks() const { return scheduledEmbarks; }
    const std::vector<Peep*>& ScheduledDisembarks() const { return scheduledDisembarks; }
    int ScheduledEmbarkCount() const { return static_cast<int>(scheduledEmbarks.size()); }
    int ScheduledDisembarkCount() const { return static_cast<int>(scheduledDisembarks.size()); }
    // Cancels every queued boarding and alighting that still names this car.
    void ClearSchedule();
    void ScheduleRelease(float time) { releaseTime = time; }
    float ReleaseTime() const { return releaseTime; }
    bool IsReleaseScheduled() const { return releaseTime >= 0.0f; }
    // Riders + scheduled boardings - scheduled alightings.
    int ScheduledPeepCount() const;
    // Free places + scheduled alightings - scheduled boardings.
    int ScheduledFreePeepCapacity() const;
    // A passenger that is going away is dropped from both queues.
    void ForgetPeep(const Peep& peep);

    // ---- Touch ----
    void HandleTouchBegan(ICityGame* game, Vector2 globalPosition);
    void HandleTouchMoved(ICityGame* game, Vector2 globalPosition);
    void HandleTouchEnded(ICityGame*, Vector2) {}
    void HandleTouchOver(ICityGame*, Vector2) {}
    void HandleTouchOut(ICityGame*, Vector2) {}
    void HandleSingleTap(ICityGame*) {}
    void HandleDoubleTap(ICityGame*) {}
    bool OnlyTouchOnMove() const override { return false; }
    // ITouchable: the game's touch routing (screen positions).
    void HandleTouchBegan(ITouchGame& game, Vector2 position) override;
    void HandleTouchMoved(ITouchGame& game, Vector2 position) override;
    void HandleTouchEnded(ITouchGame&, Vector2) override {}
    void HandleTouchOver(ITouchGame&, Vector2) override {}
    void HandleTouchOut(ITouchGame&, Vector2) override {}
    // The developer train overlay examines this car's train, or stops when it already does.
    void HandleSingleTap(ITouchGame& game) override;
    void HandleDoubleTap(ITouchGame&) override {}
    bool IsTouched() const { return isTouched; }

protected:
    // The pointed body of a rectangular locomotive kind (known only once the locomotive is built).
    void MakeDirectionalBody();

private:
    void MakeBodies();
    void AdvanceTweens(float deltaTime);
    // While paused the pointed body of a rectangular locomotive replaces the plain one.
    void ChooseShownBody();
    void SyncDrawing();
    void ActivateLinkedCounterpart();
    // SetPosition with the bogie offsets already worked out: `front` ahead of the centre, `rear` behind it
    // (both as FrontBogiePosition and -RearBogiePosition give them).
    // `lastKnown`: LastKnownTrack() as it was before the move.
    // `city`: the train's, for the gains.
    TrackPosition PlaceAt(TrackCursor& cursor, float front, float rear, const DirectedTrack& lastKnown,
                          const City* city);
    // What a placement writes of the car: its direction, centre, heading, the footprint's ends and its links.
    struct PlacedBody {
        LineDirection direction = LineDirection::FORWARDS;
        Vector2 position;
        Vector2 heading;
        Vector2 frontPoint;
        Vector2 rearPoint;
        Link* frontLink = nullptr;
        Link* rearLink = nullptr;

        // Equal bit for bit (the kept placements' check).
        bool SameAs(const PlacedBody& other) const;
    };
    // Writes `body` into the car (not its gains), in the order every placement writes it.
    void TakeBody(const PlacedBody& body) {
        direction = body.direction;
        position = body.position;
        heading = body.heading;
        SetFrontLink(body.frontLink);
        SetRearLink(body.rearLink);
        SetFootprint(body.frontPoint, body.rearPoint);
    }
    // What PlaceAt writes, worked out without writing it; `rearPosition` is what PlaceAt returns.
    struct FreshPlacement {
        PlacedBody body;
        TrackPosition rearPosition;
    };
    static FreshPlacement WorkOutPlacement(TrackCursor& cursor, float front, float rear,
                                           const DirectedTrack& lastKnown);
    // Check builds (Track::CheckKeptLayout): works the kept placement out again from its inputs and stops the
    // program, naming the car, when the tracks no longer give it.
    void CheckKeptPlacement() const;
    // PlaceBehind with the bogie offsets already worked out (FrontBogiePosition, RearBogiePosition).
    void PlaceBehind(TrackCursor& cursor, float gap, bool continuousOnly, bool remember, float front, float rear,
                     const City* city);
    void ChangeFrontLink(Link* value);
    void ChangeRearLink(Link* value);
    // The footprint's direction and length are worked out when it is first read (touches only); a footprint
    // without length is still reported here, as building it at once would. Inline: every placement sets it.
    void SetFootprint(Vector2 frontPoint, Vector2 rearPoint) {
        footprint.SetStart(frontPoint);
        footprint.SetEnd(rearPoint);
        if (!((rearPoint - frontPoint).SqrMagnitude() > 0.0f) && !footprint.IsNull()) {
            footprint.Update();
        }
    }

    // What the last PlaceBehind read and what it produced. The pointers are compared or reused only while the
    // layout revision is the one recorded: a piece or link freed since would have changed it.
    struct Placement {
        bool valid = false;
        std::uint64_t revision = 0;
        TrackPosition entry;
        LineDirection entryHeading = LineDirection::FORWARDS;
        float gap = 0.0f;
        bool continuousOnly = false;
        DirectedTrack lastKnown;
        float front = 0.0f; // FrontBogiePosition
        float rear = 0.0f;  // RearBogiePosition
        TrackPosition exit;
        LineDirection exitHeading = LineDirection::FORWARDS;
        PlacedBody body;
    };
    Placement placement;
    bool placementReused = false;
    // The car stands as `placement` left it and LastKnownTrack() gives the `lastKnown` it was kept with, so that a
    // PlaceBehind whose cursor, gap, flag and layout revision are the kept ones passes its whole comparison (the
    // bogie offsets follow from the length and the kind, which a car in a train keeps; a new length clears this).
    // Set where the placement was taken or kept; cleared by everything else that moves the car or changes its
    // links (PlaceAt, ChangeFrontLink, ChangeRearLink, SetLength, ForgetPlacement).
    bool placementSettled = false;
    // Whether LastKnownTrack() gives the kept placement's `lastKnown` from the car's own links.
    bool IsLastKnownTrackKept() const;
    bool IsEntrySettled(const TrackPosition& entry, LineDirection entryHeading, std::uint64_t revision) const {
        const Placement& last = placement;
        return placementSettled && last.revision == revision && last.entry.GetTrack() == entry.GetTrack() &&
               SameFloat(last.entry.TrackDistance(), entry.TrackDistance()) && last.entryHeading == entryHeading;
    }
    static bool SameFloat(float a, float b) {
        return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
    }
    // FrontBogiePosition() and RearBogiePosition() as the placements read them, worked out at the first one: they
    // follow from the length and the kind, and a car's kind is fixed while it has its train (a locomotive's is
    // its train's). SetLength and Release drop them.
    void KeepBogies() {
        if (!areBogiesKept) {
            keptFrontBogie = FrontBogiePosition();
            keptRearBogie = RearBogiePosition();
            areBogiesKept = true;
        }
    }
    float keptFrontBogie = 0.0f;
    float keptRearBogie = 0.0f;
    bool areBogiesKept = false;
    // Works out the gains from the car's position (`city`: the train's); it forgets the kept view.
    void UpdatePanGains(const City* city);
    // The same, keeping the view the gains were worked out for (a standing car's).
    void UpdateAndKeepPanGains(const City* city);
    // While `kept`: what the gains were last worked out from besides the car's position, which has not been
    // written since (every write of it is followed by UpdatePanGains, which clears `kept`): the city, the x and
    // width of its visible rectangle (all City::GetPan reads besides the position; City::GetGain reads nothing)
    // and the channel count the pan info stores. A car that finds them as they were would store the same gains.
    struct PanView {
        bool kept = false;
        const City* city = nullptr;
        float x = 0.0f;
        float width = 0.0f;
        int channels = 0;
    };
    PanView panView;
    bool IsPanViewKept(const City* city) const;

    Train* train; // owns this car; null after Release
    RailcarState state = RailcarState::ACTIVE;
    float length = 0.0f;         // along the track
    float peepSeparation = 0.0f; // between passenger rows
    RailcarBody sprite;
    RailcarBody directionalSprite; // rectangular locomotives only, shown while paused
    std::unique_ptr<RailcarSprite> drawing;
    // Made by the first SetCapacity (the constructor's); held in place rather than on the heap.
    std::optional<PeepContainer> peeps;
    std::vector<Peep*> scheduledEmbarks;               // not owned
    std::vector<Peep*> scheduledDisembarks;            // not owned
    float releaseTime = -1.0f;                         // clock seconds; -1: none
    Link* frontLink = nullptr;                         // under the front bogie; owned by the line
    Link* rearLink = nullptr;                          // under the rear bogie
    LineDirection direction = LineDirection::FORWARDS; // on the track under the rear bogie
    LineSegment footprint;                             // front bogie point to rear bogie point
    Vector2 touchPosition;
    bool isTouched = false;
    RailcarTween colorTween;
    Railcar* linkedRailcar = nullptr; // the counterpart while moving between trains, both ways
    int id;
    Tonwerk::TWKDynamicPanInfo panInfo{true};
    int sortOrder = 0;

    // Drawing values.
    Vector2 position;
    Vector2 heading{0.0f, 1.0f}; // unit vector from the rear bogie to the front one (rotation 0 before placement)
    Color32 colorFrom;
    Color32 colorTo;
    float scale = 1.0f;
    RailcarTween scaleTween;
    bool scalingOut = false;
    bool inContainer = true;
    bool released = false;
};

// The car at the head of a train: it carries the train's speed and brakes for the stops.
class Locomotive : public Railcar {
public:
    Locomotive(Train* owner, int railcarId) : Railcar(owner, railcarId) { MakeDirectionalBody(); }
    Locomotive(Train* owner, const RailcarArchive& archive) : Railcar(owner, archive) { MakeDirectionalBody(); }

    ::AssetType AssetType() const override;
    void HandleStateChanged(RailcarState newState) override;

    // City units per clock second.
    float Speed() const { return speed; }
    void SetSpeed(float value) { speed = value; }
    void Stop() { speed = 0.0f; }
    // Distance to slow from the current speed to `targetSpeed` at the kind's deceleration; 0 when already
    // at or below it.
    float GetBrakingDistance(float targetSpeed) const;
    float StoppingDistance() const { return GetBrakingDistance(0.0f); }
    // One frame of the speed model: brakes for a stop `distanceToNextStop` ahead (none when not positive),
    // else slows to `maxSpeed`, else accelerates up to the kind's speed.
    void UpdateSpeed(const TimeInterval& time, float maxSpeed, float distanceToNextStop);

private:
    float speed = 0.0f;
};
