/*
 * Keeps one passenger's state from creation to destruction: its wait at a station, its links to
 * railcars and a train, the stations it has visited, and its small animations. Starting an
 * animation clears the at-rest flag and wakes the container; later updates then compute the node's
 * offset, rotation and scale until nothing is left to play. Pop, shout and jump share one clock,
 * which each start resets. Arriving opens a wait and leaving closes it into a running total, so
 * the two calls go in pairs. Trains and railcars are told when the passenger goes away, since they
 * may still refer to it.
 */
#include "simulation/Peep.h"

#include "base/Constants.h"
#include "base/Debug.h"
#include "base/ExitSafePool.h"
#include "base/FixedBlockPool.h"
#include "base/Format.h"
#include "content/Theme.h"
#include "framework/KQRandom.h"
#include "framework/Tween.h"
#include "save/PeepArchive.h"
#include "simulation/City.h"
#include "simulation/PeepContainer.h"
#include "simulation/Station.h"
#include "simulation/common/DeveloperModes.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/network/Railcar.h"
#include "simulation/network/Train.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace {

// The passengers' three keyframe animations, shared by every passenger and built on first use. Each keyframe
// comes the given seconds after the one before (offset, rotation in degrees, scale).
struct Step {
    float after;
    TweenKeyframe pose;
};

Tween Build(std::span<const Step> steps) {
    Tween tween;
    for (const Step& step : steps) {
        tween.AddKeyframe(step.after, step.pose);
    }
    return tween;
}

// Grows from nothing, overshoots to 1.25 and wobbles with shrinking swings until it settles at
// scale 1, after 0.301 seconds in all.
const Tween& PopTween() {
    static const Step steps[] = {{0.0f, {0, 0, 0, 0}},       {0.067f, {0, 0, 20, 1.25f}}, {0.067f, {0, 0, -10, 0.9f}},
                                 {0.067f, {0, 0, 5, 1.05f}}, {0.067f, {0, 0, -2, 1}},     {0.033f, {0, 0, 0, 1}}};
    static const Tween tween = Build(steps);
    return tween;
}

// Two swells to 1.2, reached 0.033 and 0.333 seconds after the start. Animate starts the shout
// sprite at these same two moments, so a change to these times must be made there as well.
const Tween& ShoutTween() {
    static const Step steps[] = {{0.0f, {0, 0, 0, 1}},      {0.033f, {0, 0, 0, 1.2f}}, {0.067f, {0, 0, 0, 1.2f}},
                                 {0.1f, {0, 0, 0, 1}},      {0.1f, {0, 0, 0, 1}},      {0.033f, {0, 0, 0, 1.2f}},
                                 {0.067f, {0, 0, 0, 1.2f}}, {0.1f, {0, 0, 0, 1}}};
    static const Tween tween = Build(steps);
    return tween;
}

// Four hops of 5 units, tilted to alternating sides, each ending back at the resting place; about
// 1.07 seconds in all.
const Tween& JumpTween() {
    static const Step steps[] = {{0.0f, {0, 0, 0, 1}},   {0.134f, {0, 5, -6, 1}}, {0.133f, {0, 0, 0, 1}},
                                 {0.133f, {0, 5, 5, 1}}, {0.134f, {0, 0, 0, 1}},  {0.133f, {0, 5, -5, 1}},
                                 {0.133f, {0, 0, 0, 1}}, {0.134f, {0, 5, 5, 1}},  {0.133f, {0, 0, 0, 1}}};
    static const Tween tween = Build(steps);
    return tween;
}

} // namespace

// Stations of a long journey past the inline ones, a block at a time, chained in visiting order. Rare (a
// journey of more than VisitedStationsReserve stations), so a smaller pool of their own serves them.
struct Peep::VisitedStationsBlock {
    // Set to null on creation, but entries past the journey's count are not read.
    std::array<const Station*, VisitedStationsReserve> stations{};
    VisitedStationsBlock* next = nullptr;

    static void* operator new(std::size_t) { return ExitSafePool<VisitedStationsBlock>::Allocate(); }
    static void operator delete(void* p) noexcept { ExitSafePool<VisitedStationsBlock>::Deallocate(p); }
    static void operator delete(void* p, std::size_t) noexcept { ExitSafePool<VisitedStationsBlock>::Deallocate(p); }
};

// Peep is final: every size asked for here is sizeof(Peep), the pool's block size.
void* Peep::operator new(std::size_t) {
    return ExitSafePool<Peep>::Allocate();
}

void Peep::operator delete(void* p) noexcept {
    ExitSafePool<Peep>::Deallocate(p);
}

void Peep::operator delete(void* p, std::size_t) noexcept {
    ExitSafePool<Peep>::Deallocate(p);
}

const FixedBlockPool& Peep::Storage() {
    return ExitSafePool<Peep>::Pool();
}

// Draws one number from the random source, for the jump delay. Without a theme the colour keeps
// its default.
Peep::Peep(const Theme* theme, StationType peepType, int peepId, KQRandomSource* source)
    : type(peepType), typeIndex(StationTypes::GetIndexForStationType(peepType)), id(peepId),
      random(source ? source : &KQRandom::Shared()) {
    if (theme) {
        color = theme->PeepColor();
    }
    jumpDelay = random->Float(MaxJumpDelay);
    startWaitTime = -1.0f;
}

Peep::Peep(const Theme* theme, const PeepArchive& archive, KQRandomSource* source)
    : Peep(theme, archive.Type(), archive.Id(), source) {
    stationAbandonTime = archive.StationAbandonTime();
    // A passenger riding a train (a place in its car) boarded at a station the record does not name; it counts
    // as visited all the same, so that being picked up after a change of trains is not taken for a first
    // pickup (which raises the service).
    if (archive.Index() >= 0) {
        VisitStation(nullptr);
    }
}

// The station goes in as visited, so numStops goes up by one. ArriveAtStation is not called,
// because it would draw a new give-up time over the one from the record.
Peep::Peep(const Theme* theme, const PeepArchive& archive, Station& station, float now)
    : Peep(theme, archive, &station.GetCity().SharedRandom()) {
    VisitStation(&station);
    // What ArriveAtStation(now) leaves on a passenger that has not travelled, but for the drawn give-up time.
    startWaitTime = now;
}

Peep::~Peep() {
    // The developer views hear of it first, while the journey, reservation and railcar links are
    // still in place.
    if (IDeveloperViews* views = DeveloperViews::Installed()) {
        views->HandlePeepDestroyed(*this);
    }
    while (VisitedStationsBlock* block = visitedStationsOverflow) {
        visitedStationsOverflow = block->next;
        delete block;
    }
    // The train and the railcars were each handed this passenger, so they must drop it before its
    // storage returns to the pool.
    CancelReservation();
    if (embarkingToRailcar) {
        embarkingToRailcar->ForgetPeep(*this);
    }
    if (disembarkingFromRailcar) {
        disembarkingFromRailcar->ForgetPeep(*this);
    }
}

PeepArchive Peep::CreateArchive(int index) const {
    return PeepArchive(id, type, index, stationAbandonTime);
}

std::string Peep::ToString() const {
    return Veldra::FormatV("[Peep: Type={0}]", EnumName(type));
}

void Peep::SetAlpha(int value) {
    int previous = alpha;
    alpha = value;
    // Only a change to or from 0 matters here: 0 to 128 makes it drawn, 128 to 255 leaves the flag
    // as it was.
    if (peepContainer && (previous == 0) != (value == 0)) {
        isDrawn = value != 0;
    }
}

void Peep::SetPeepContainer(PeepContainer* value) {
    peepContainer = value;
    isDrawn = value && alpha != 0;
}

void Peep::StopAnimations() {
    playingPopTween = false;
    playingShoutTween = false;
    playingJumpTween = false;
}

void Peep::Pop() {
    StopAnimations();
    playingPopTween = true;
    tweenTime = 0.0f;
    // Both scales go to 0 at once, so that the passenger does not show at full size before the
    // next update samples the tween.
    popScale = 0.0f;
    spriteScale = 0.0f;
    Unsettle();
}

void Peep::Reset() {
    isImpatient = false;
    nodeRotation = 0.0f;
    nodePosition = position;
    popScale = 1.0f;
    shoutScale = 1.0f;
    spriteScale = 1.0f;
    // The sprite scale was just set without the container's zoom, so an update has to run to
    // multiply it in again.
    Unsettle();
    StopAnimations();
}

void Peep::Animate(const TimeInterval& time, float containerZoomScale) {
    float dt = time.UnpausedScaledDelta();
    if (playingPopTween) {
        tweenTime += dt;
        const TweenKeyframe k = PopTween().Sample(tweenTime);
        nodePosition = position + k.position;
        nodeRotation = k.rotation;
        popScale = k.scale;
        if (tweenTime >= PopTween().Duration()) {
            playingPopTween = false;
        }
    } else {
        // Exactly 1, not a sampled value close to it: the at-rest test below compares scales for
        // equality.
        popScale = 1.0f;
    }
    if (playingShoutTween) {
        tweenTime += dt;
        shoutScale = ShoutTween().Sample(tweenTime).scale;
        // shoutFrameCount tells how many of the two shouts have started, so that each starts once
        // per tween. At most one starts per update.
        if (shoutFrameCount == 0 && tweenTime >= 0.033f) {
            ++shoutFrameCount;
            DoShout();
        } else if (shoutFrameCount == 1 && tweenTime >= 0.333f) {
            ++shoutFrameCount;
            DoShout();
        }
        if (tweenTime >= ShoutTween().Duration()) {
            playingShoutTween = false;
        }
    } else {
        shoutScale = 1.0f;
    }
    if (playingJumpTween) {
        tweenTime += dt;
        const TweenKeyframe k = JumpTween().Sample(tweenTime);
        nodePosition = position + k.position;
        nodeRotation = k.rotation;
        if (tweenTime >= JumpTween().Duration()) {
            playingJumpTween = false;
        }
    }
    zoomScale = containerZoomScale;
    spriteScale = shoutScale * popScale * zoomScale;
    // The sprite runs on its own time, apart from the tween's, and may outlast it; below 0 means
    // no sprite is running.
    if (shoutTime >= 0.0f) {
        shoutTime += time.UnsyncedDelta();
        if (shoutTime > ShoutDuration) {
            shoutTime = -1.0f;
            shownShoutSprite = -1;
        } else {
            // Each frame lasts a thirtieth of a second: at 0.15 the quotient is 4.5, so frame 4,
            // which shows sprite 2. The clamp matters at exactly ShoutDuration, where the quotient
            // could reach 8, one past the table.
            int frame = std::clamp(static_cast<int>(std::floor(shoutTime / (ShoutDuration / ShoutFrameCount))), 0,
                                   ShoutFrameCount - 1);
            shownShoutSprite = ShoutFrameIndices[static_cast<std::size_t>(frame)];
        }
    }
    // Checked last, after a shout may have started above. An animation that ends in this update
    // can leave its scale short of 1; the passenger then stays awake for another update, which
    // sets it to exactly 1.
    atRest = !playingPopTween && !playingShoutTween && !playingJumpTween && shoutTime < 0.0f && popScale == 1.0f &&
             shoutScale == 1.0f && spriteScale == zoomScale;
}

void Peep::Unsettle() {
    atRest = false;
    if (peepContainer) {
        peepContainer->WakeAnimations();
    }
}

void Peep::DoShout() {
    Unsettle();
    shoutTime = 0.0f;
    shownShoutSprite = 0;
}

// Plays nothing itself: the flag lets the next Shout or Jump phase through in UpdateComplaintAnim.
void Peep::Complain() {
    isComplaining = true;
    ++complaintCount;
}

// A complaint is a shout followed by a jump. The Shout phase leaves isComplaining set so that the
// jump can follow; the Jump phase clears it, and later phases do nothing until Complain is called
// again. Each call with a phase restarts its tween, so passing one on every frame would hold the
// animation at its start.
void Peep::UpdateComplaintAnim(const TimeInterval&, PeepComplaintAnimPhase phase, bool isGamePaused) {
    if (!isComplaining || isGamePaused) {
        return;
    }
    Unsettle();
    if (phase == PeepComplaintAnimPhase::Shout) {
        playingJumpTween = false;
        playingShoutTween = true;
        tweenTime = 0.0f;
        shoutFrameCount = 0;
    } else if (phase == PeepComplaintAnimPhase::Jump) {
        playingShoutTween = false;
        playingJumpTween = true;
        // Starting below zero delays this passenger's jump by its own jumpDelay, so a crowd does
        // not hop in step.
        tweenTime = -jumpDelay;
        isComplaining = false;
        isComplaintForced = false;
    }
}

void Peep::SetIsImpatient(bool value) {
    if (value == isImpatient) {
        return;
    }
    isImpatient = value;
    // Needs no Unsettle: a running shout or jump has already cleared atRest, so the next update
    // still runs and brings the shout scale back to 1. A pop is left to finish.
    if (!value) {
        playingShoutTween = false;
        playingJumpTween = false;
        nodeRotation = 0.0f;
        nodePosition = position;
        shoutTime = -1.0f;
        shownShoutSprite = -1;
    }
}

// Forcing a complaint also makes the passenger impatient; lifting it leaves the impatience as it
// is.
void Peep::SetIsComplaintForced(bool value) {
    isComplaintForced = value;
    if (value) {
        isImpatient = true;
    }
}

// A null railcar with time -1 clears the schedule, and the railcar is not told in that case.
void Peep::ScheduleEmbark(Railcar* railcar, float time) {
    if (railcar && time >= 0.0f) {
        railcar->SchedulePeepEmbark(*this);
    }
    embarkingToRailcar = railcar;
    embarkTime = time;
}

void Peep::ScheduleDisembark(Railcar* railcar, float time) {
    if (railcar && time >= 0.0f) {
        railcar->SchedulePeepDisembark(*this);
    }
    // Replacing one set time with another is reported, but the new time is still stored. Setting
    // -1 in between avoids the report.
    if (time != -1.0f && disembarkTime != -1.0f) {
        Veldra::Debug::Assert(false, "Peep {0} overwriting disembark ({1}) with ({2})", id, disembarkTime, time);
    }
    disembarkingFromRailcar = railcar;
    disembarkTime = time;
}

// Does not call back into the railcar, which is the one going away.
void Peep::ForgetRailcar(const Railcar& railcar) {
    if (embarkingToRailcar == &railcar) {
        embarkingToRailcar = nullptr;
        embarkTime = -1.0f;
    }
    if (disembarkingFromRailcar == &railcar) {
        disembarkingFromRailcar = nullptr;
        disembarkTime = -1.0f;
    }
}

Train* Peep::EmbarkingToTrain() const {
    return embarkingToRailcar ? embarkingToRailcar->GetTrain() : nullptr;
}

void Peep::MakeReservation(Train& train) {
    if (train.IsDefunct()) {
        Veldra::Debug::Assert(false, "Peep ignoring reservation on defunct train {0}", train.Id());
        return;
    }
    if (reservedTrain == &train) {
        return;
    }
    // At most one train holds a seat for the passenger, so the old one is released before the new
    // one is asked.
    CancelReservation();
    train.MakeReservation(*this);
    reservedTrain = &train;
}

void Peep::CancelReservation() {
    if (reservedTrain) {
        Train* train = reservedTrain;
        // Cleared before the train is told, so a call that came back here would find nothing left
        // to cancel.
        reservedTrain = nullptr;
        train->CancelReservation(*this);
    }
}

// With a null `train`, a reservation on any train that is not defunct counts as another.
bool Peep::HasReservationOnAnotherTrain(const Train* train) {
    if (reservedTrain && reservedTrain->IsDefunct()) {
        Veldra::Debug::Log("Peep has reservation on defunct train {0}, resetting to null", reservedTrain->Id());
        CancelReservation();
        return false;
    }
    return reservedTrain && reservedTrain != train;
}

// Calling again for the station it is already at changes nothing, so A, A, B, A is kept as A, B, A
// and counts three stops.
void Peep::VisitStation(Station* station) {
    const auto count = static_cast<std::size_t>(visitedStationsCount);
    if (count > 0) {
        const Station* last = count <= VisitedStationsReserve
                                  ? visitedStations[count - 1]
                                  : visitedStationsTail->stations[(count - 1) % VisitedStationsReserve];
        if (last == station) {
            return;
        }
    }
    if (count < VisitedStationsReserve) {
        visitedStations[count] = station;
    } else {
        // The inline array or the last block is full at 16, 32 and so on, so a new block is
        // chained there. The 17th station (count 16) goes to place 0 of the first block.
        if (count % VisitedStationsReserve == 0) {
            auto* block = new VisitedStationsBlock();
            (visitedStationsTail ? visitedStationsTail->next : visitedStationsOverflow) = block;
            visitedStationsTail = block;
        }
        visitedStationsTail->stations[count % VisitedStationsReserve] = station;
    }
    ++visitedStationsCount;
    ++numStops;
}

// Replaces whatever the constructor recorded. It fills the list itself because VisitStation would
// drop the second of two unknown stations in a row, both null, and would also raise numStops.
void Peep::RestoreJourney(const RunningStateArchive::PassengerState& state,
                          const std::vector<const Station*>& visited) {
    while (VisitedStationsBlock* block = visitedStationsOverflow) {
        visitedStationsOverflow = block->next;
        delete block;
    }
    // The tail pointed into a block just freed; left as it was, the next new block would be linked
    // to that one.
    visitedStationsTail = nullptr;
    visitedStationsCount = 0;
    for (const Station* station : visited) {
        const auto count = static_cast<std::size_t>(visitedStationsCount);
        if (count < VisitedStationsReserve) {
            visitedStations[count] = station;
        } else {
            if (count % VisitedStationsReserve == 0) {
                auto* block = new VisitedStationsBlock();
                (visitedStationsTail ? visitedStationsTail->next : visitedStationsOverflow) = block;
                visitedStationsTail = block;
            }
            visitedStationsTail->stations[count % VisitedStationsReserve] = station;
        }
        ++visitedStationsCount;
    }
    numTransfers = state.transfers;
    numStops = state.stops;
    startWaitTime = state.startWaitTime;
    totalWaitTime = state.totalWaitTime;
    distanceTravelled = state.distanceTravelled;
    complaintCount = state.complaintCount;
    SetIsImpatient(state.isImpatient);
    // Set directly, since SetIsComplaintForced would also turn on impatience and override the
    // saved value.
    isComplaintForced = state.isComplaintForced;
    // What the trains read of the route until the passenger searches it again (it holds no states, so the next
    // search does not take it as found).
    currentPathResult = AStarSearchResult();
    currentPathResult.SetReachedGoal(state.routeReachesGoal);
    currentPathResult.SetStationsUntilDestinationCount(state.stationsUntilDestination);
    currentPathResult.SetStationsUntilDisembarkCount(state.stationsUntilDisembark);
}

// The counterpart of RestoreJourney. The give-up time is not included; CreateArchive carries it.
RunningStateArchive::PassengerState Peep::CreateRunningState() const {
    RunningStateArchive::PassengerState state;
    state.id = id;
    state.transfers = numTransfers;
    state.stops = numStops;
    state.complaintCount = complaintCount;
    state.startWaitTime = startWaitTime;
    state.totalWaitTime = totalWaitTime;
    state.distanceTravelled = distanceTravelled;
    state.isImpatient = isImpatient;
    state.isComplaintForced = isComplaintForced;
    state.routeReachesGoal = currentPathResult.DidReachGoal();
    state.stationsUntilDestination = currentPathResult.StationsUntilDestinationCount();
    state.stationsUntilDisembark = currentPathResult.StationsUntilDisembarkCount();
    state.visitedStations.reserve(static_cast<std::size_t>(visitedStationsCount));
    for (int i = 0; i < visitedStationsCount; ++i) {
        const Station* station = VisitedStation(i);
        // An unknown station is written as -1, keeping its place in the order.
        state.visitedStations.push_back(station ? station->Id() : -1);
    }
    return state;
}

const Station* Peep::VisitedStation(int index) const {
    if (index < 0 || index >= visitedStationsCount) {
        return nullptr;
    }
    auto at = static_cast<std::size_t>(index);
    if (at < VisitedStationsReserve) {
        return visitedStations[at];
    }
    const VisitedStationsBlock* block = visitedStationsOverflow;
    // Index 40 lies in the second block: 40 / 16 - 1 = 1 block to skip, then place 40 % 16 = 8.
    for (std::size_t skip = at / VisitedStationsReserve - 1; skip > 0 && block; --skip) {
        block = block->next;
    }
    return block ? block->stations[at % VisitedStationsReserve] : nullptr;
}

// Searches no further than the count, because unvisited inline places hold no set value. With 20
// stations it looks at 16 inline and 4 in the first block.
bool Peep::HasVisitedStation(const Station* station) const {
    auto remaining = static_cast<std::size_t>(visitedStationsCount);
    std::size_t inBlock = std::min(remaining, VisitedStationsReserve);
    if (std::find(visitedStations.begin(), visitedStations.begin() + inBlock, station) !=
        visitedStations.begin() + inBlock) {
        return true;
    }
    remaining -= inBlock;
    for (const VisitedStationsBlock* block = visitedStationsOverflow; block && remaining > 0; block = block->next) {
        inBlock = std::min(remaining, VisitedStationsReserve);
        if (std::find(block->stations.begin(), block->stations.begin() + inBlock, station) !=
            block->stations.begin() + inBlock) {
            return true;
        }
        remaining -= inBlock;
    }
    return false;
}

void Peep::ArriveAtStation(float time) {
    startWaitTime = time;
    // A passenger that has not ridden yet is new here, not changing trains, so no transfer is
    // counted and a forced complaint stays.
    if (distanceTravelled > 0.0f) {
        ++numTransfers;
        isComplaintForced = false;
    }
    isComplaining = false;
    complaintCount = 0;
    // Must come after startWaitTime is set, because -1 makes it count from that moment.
    ResetStationAbandonTime(-1.0f);
}

void Peep::ResetStationAbandonTime(float fromTime) {
    float from = fromTime < 0.0f ? startWaitTime : fromTime;
    // With no wait running there is nothing to give up on, and no random number is drawn.
    if (from < 0.0f) {
        stationAbandonTime = -1.0f;
        return;
    }
    stationAbandonTime = from + random->Range(Constants::MinPeepWaitTime, Constants::MaxPeepWaitTime);
}

// Needs a running wait: one begun at 30 and left at 50 adds 20 to the total.
void Peep::LeaveStation(float time) {
    totalWaitTime += time - startWaitTime;
    startWaitTime = -1.0f;
    stationAbandonTime = -1.0f;
}

// Includes the wait still running: 12 seconds saved up and a wait begun at 30 give 17 at time 35.
float Peep::TotalWaitTime(float currentTime) const {
    return startWaitTime >= 0.0f ? totalWaitTime + (currentTime - startWaitTime) : totalWaitTime;
}

void Peep::ResetTotalWaitTime(float currentTime) {
    totalWaitTime = 0.0f;
    // A wait in progress goes on but counts from now; the give-up time does not move.
    if (startWaitTime >= 0.0f) {
        startWaitTime = currentTime;
    }
}

// Measured from the animated node, so it follows a jump. With a radius of 15, a point 20 away
// gives 5 and one 10 away gives 0.
float Peep::DistanceToPoint(Vector2 point) const {
    return std::max(0.0f, (point - nodePosition).Magnitude() - TouchRadius);
}

void Peep::HandleSingleTap(ITouchGame& game) {
    if (IDeveloperViews* views = DeveloperViews::Installed()) {
        views->HandlePeepTapped(game.TouchedGame(), *this);
    }
}
