// A train's run along its line: the stop-or-pass decision, the speed model around stops and crossings, the
// advance with its arrivals, hand-overs and turns, the cars hung behind the locomotive on the tracks, the
// re-projection after the tracks were rebuilt and the spacing to the train ahead.

#include "simulation/network/Train.h"

#include "base/Constants.h"
#include "content/LocomotiveDefinition.h"
#include "simulation/City.h"
#include "simulation/Peep.h"
#include "simulation/Station.h"
#include "simulation/common/SimulationAudio.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"
#include "simulation/network/LinkConnection.h"
#include "simulation/network/LinkStop.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Whether the position lies within reach of a crossing point of one of the line's links. Only the link under
// the position can answer yes, so it is asked first and the line's list is searched only to confirm that the
// link is one of the line's. A link without crossings answers no at once: that is read here, without the call.
bool IsPositionOnCrossing(const Line* line, const TrackPosition& position) {
    if (!line || position.IsNull()) {
        return false;
    }
    const Link* under = position.GetLink();
    if (!under || under->Crossings().empty() || !under->IsPositionOnCrossing(position)) {
        return false;
    }
    for (int i = 0; i < line->Count(); ++i) {
        if (line->GetItem(i) == under) {
            return true;
        }
    }
    return false;
}

// Hand-overs in one frame: more than this means a chain of links without length, which is left as it is.
constexpr int MaxHandOvers = 64;

} // namespace

// ---- Stop-or-pass decision ----

void Train::FindNextStopOnLink() {
    if (link.IsNull()) {
        nextStopOnLink = nullptr;
        distanceToNextStopOnLink = -1.0f;
        return;
    }
    TrackPosition here = PointAt(distance);
    float ahead = -1.0f;
    LinkStop* stop = nullptr;
    if (!here.IsNull()) {
        stop = link.Direction() == LineDirection::FORWARDS ? here.GetNextStop(ahead) : here.GetPreviousStop(ahead);
    }
    nextStopOnLink = stop;
    distanceToNextStopOnLink = stop ? ahead : -1.0f;
}

void Train::UpdateLogic(const TimeInterval&) {
    if (!locomotive) {
        return;
    }
    if (recalibrateDistance) {
        RecalibrateDistance();
        recalibrateDistance = false;
    }
    if (locomotive->State() == RailcarState::PENDING || atStop) {
        return;
    }
    FindNextStopOnLink();
    if (nextStopOnLink && nextStopOnLink != lastCheckedStop &&
        locomotive->StoppingDistance() >= distanceToNextStopOnLink) {
        LinkStop* ahead = nextStopOnLink;
        areDoorsOpening = false;
        Station* upcoming = ahead->GetStation();
        Station* subsequent = NextStation();
        const ::Line* line = GetLine();
        const LinkConnection* connection = ahead->Connection();
        bool alwaysStops =
            (line && line->IsMothballed()) || !connection || !connection->IsContinuous() || HasMothballedRailcar();
        bool stops = true;
        if (alwaysStops) {
            areDoorsOpening = WillAnyPeepsTransferAtStation(upcoming, subsequent);
        } else if (!upcoming || !subsequent || upcoming->IsGhost() ||
                   !WillAnyPeepsTransferAtStation(upcoming, subsequent)) {
            stops = false;
        } else {
            areDoorsOpening = true;
        }
        if (stops) {
            nextStop = ahead;
            RaiseRailcarEvent(AudioEventType::TrainStopping, *locomotive, upcoming, areDoorsOpening);
        }
        lastCheckedStop = ahead;
    }
    if (!nextStop) {
        distanceToNextStopOnLink = -1.0f;
    }
}

// ---- Speed ----

float Train::MaxSpeedAt() const {
    float cruising = definition->Speed();
    float slow = cruising * Constants::LINE_CROSSING_SPEED_SCALE;
    if (link.IsNull()) {
        return cruising;
    }
    const ::Line* line = GetLine();
    if (IsPositionOnCrossing(line, PointAt(distance))) {
        return slow;
    }
    float braking = locomotive ? locomotive->GetBrakingDistance(slow) : 0.0f;
    if (braking > 0.0f && IsPositionOnCrossing(line, link.GetTrackPosition(distance + braking))) {
        return slow;
    }
    return cruising;
}

// ---- Advance and arrival ----

bool Train::UpdatePosition(const TimeInterval& time) {
    if (!locomotive) {
        return true;
    }
    bool frozen = locomotive->State() == RailcarState::PENDING;
    if (frozen) {
        const ::Line* line = GetLine();
        if (line && line->IsMothballed()) {
            return false;
        }
    } else {
        if (!atStop) {
            locomotive->UpdateSpeed(time, MaxSpeedAt(), distanceToNextStopOnLink);
            distance += locomotive->Speed() * time.ScaledDelta();
            if (nextStop) {
                FindNextStopOnLink();
                if (nextStopOnLink != nextStop) {
                    Arrive();
                }
            }
            if (!atStop) {
                HandOver();
            }
        }
        if (atStop && !UpdateAtStop(time)) {
            return false;
        }
    }
    // The cars hang from the same point as the train's own position: it is looked up once.
    TrackPosition here = link.IsNull() ? TrackPosition() : PointAt(distance);
    if (!here.IsNull() && !railcars.empty()) {
        PlaceCarriages(here);
    }
    if (!here.IsNull()) {
        position = here.Position();
        isOnWeld = here.GetTrack()->IsWeld();
    }
    UpdateSelectionTween(time.UnsyncedDelta());
    for (std::size_t i = 0; i < railcars.size(); ++i) {
        railcars[i]->Update(time);
    }
    return true;
}

void Train::Arrive() {
    locomotive->Stop();
    atStop = true;
    float length = link.Length();
    for (const auto& car : railcars) {
        car->RecordDistance(length);
    }
    RaiseRailcarEvent(AudioEventType::TrainArrives, *locomotive, nextStop ? nextStop->GetStation() : nullptr,
                      areDoorsOpening);
    embarkationStatus = EmbarkationStatus::DISEMBARKING;
    const ::City* city = GetCity();
    stopTime = city ? city->Clock().Time() : 0.0f;
    hadReservations = false;
    lastPeepPulseScheduled = LastPeepPulse();
    distance = std::clamp(distance, 0.0f, length);
}

void Train::HandOver() {
    for (int step = 0; step < MaxHandOvers && !link.IsNull(); ++step) {
        float length = link.Length();
        if (distance <= length) {
            return;
        }
        distance -= length;
        DirectedLink next = link.NextLink();
        if (next.IsNull() || !next.End() || !next.End()->GetStation()) {
            link.Reverse(); // a line end or a dangling link: back along the same link
        } else {
            DirectedTrack following = link.LastTrack().NextTrack();
            DirectedTrack first = next.FirstTrack();
            if (!following.IsNull() && !(following == first) && following.GetLink() == next.GetLink()) {
                // Welded into the next link: the train enters it part-way along.
                for (DirectedTrack t = first; !t.IsNull() && !(t == following); t = t.NextTrack()) {
                    distance += t.Length();
                    if (t.GetLink() != next.GetLink()) {
                        break;
                    }
                }
            }
            MoveToLink(next);
        }
        LinkStop* start = link.Start();
        Station* entered = start ? start->GetStation() : nullptr;
        if (entered != lastVisitedStation) {
            lastVisitedStation = entered;
            for (const auto& car : railcars) {
                car->VisitStation(entered);
            }
        }
        if (link.State() == LinkState::MOTHBALLED) {
            if (::City* city = GetCity()) {
                city->DirtyConnectivity();
            }
        }
    }
    distance = std::clamp(distance, 0.0f, link.IsNull() ? 0.0f : link.Length());
}

void Train::MoveToLink(const DirectedLink& next) {
    if (next.GetLink() != link.GetLink()) {
        if (::Link* old = link.GetLink()) {
            old->RemoveTrain(this);
        }
        if (next.GetLink()) {
            next.GetLink()->AddTrain(this);
        }
    }
    link = next;
}

void Train::LeaveStop() {
    departTime = -1.0f;
    atStop = false;
    Station* station = nextStop ? nextStop->GetStation() : nullptr;
    nextStop = nullptr;
    CancelAllReservations();
    for (const auto& car : railcars) {
        for (int i = 0; i < car->PeepCount(); ++i) {
            Peep* rider = car->GetPeep(i);
            if (rider->IsDisembarking()) {
                rider->ScheduleDisembark(nullptr, -1.0f);
            }
        }
    }
    if (station) {
        for (int i = 0; i < station->PeepCount(); ++i) {
            Peep* waiting = station->GetPeep(i);
            if (waiting->IsEmbarking() && waiting->EmbarkingToTrain() == this) {
                waiting->ScheduleEmbark(nullptr, -1.0f);
            }
        }
    }
    for (const auto& car : railcars) {
        car->ClearSchedule();
    }
}

// ---- Car placement ----

void Train::UpdateCarriagePositions() {
    if (railcars.empty() || link.IsNull()) {
        return;
    }
    TrackPosition here = PointAt(distance);
    if (here.IsNull()) {
        return;
    }
    PlaceCarriages(here);
}

TrackPosition Train::LookUpPointAt(float at) const {
    ::Link* on = link.GetLink();
    if (!on) {
        return TrackPosition();
    }
    std::uint64_t revision = Track::LayoutRevision();
    PointMemo& last = pointMemo;
    // As DirectedLink::GetTrackPosition.
    float along = link.Direction() == LineDirection::FORWARDS ? at : on->Length() - at;
    bool onChain = false;
    TrackPosition point = on->GetTrackPosition(along, onChain);
    last.valid = onChain;
    last.revision = revision;
    last.link = on;
    last.direction = link.Direction();
    last.at = at;
    last.point = point;
    return point;
}

void Train::CheckKeptPoint() const {
    const PointMemo& last = pointMemo;
    ::Link* on = link.GetLink();
    float along = link.Direction() == LineDirection::FORWARDS ? last.at : on->Length() - last.at;
    bool onChain = false;
    TrackPosition point = on->GetTrackPosition(along, onChain);
    if (!onChain || point.GetTrack() != last.point.GetTrack() ||
        std::bit_cast<std::uint32_t>(point.TrackDistance()) !=
            std::bit_cast<std::uint32_t>(last.point.TrackDistance())) {
        // Written straight to the error stream: a test's log may discard its lines.
        std::fprintf(stderr,
                     "Train: train %d reused a point that its link no longer gives (layout revision %llu): a layout "
                     "change went unnoted\n",
                     id, static_cast<unsigned long long>(last.revision));
        std::abort();
    }
}

void Train::PlaceCarriages(const TrackPosition& here) {
    cursor = link.PrepareTrackCursor(here, LineDirection::FORWARDS);
    // A car that stands where it stood (the train at a stop) takes its last placement again: PlaceBehind
    // compares everything the placement reads. Only a train that did not advance this frame (at a stop, or
    // frozen while its cars move between trains) keeps its placements: a running train's next ones differ.
    bool remember = atStop || locomotive->State() == RailcarState::PENDING;
    const ::City* city = GetCity();
    std::size_t settled = remember ? TakeSettledPlacements(city) : 0;
    for (std::size_t i = settled; i < railcars.size(); ++i) {
        Railcar& car = *railcars[i];
        if (i == 0) {
            car.PlaceAsHead(cursor, remember, city); // railcars[0] is the locomotive
        } else {
            car.PlaceBehind(cursor, Constants::RAILCAR_SPACING, false, remember, city);
        }
    }
}

std::size_t Train::TakeSettledPlacements(const ::City* city) {
    // The loop above for the leading cars that would take their kept placements: each car's comparison is
    // answered by what stands proven about it (Railcar::IsPlacementSettled) with the cursor the car before it
    // leaves, which is that car's kept exit; the car is then left as PlaceBehind's kept branch leaves it. The
    // loop goes on from the first car that cannot be answered so, with the cursor that car would get.
    std::uint64_t revision = Track::LayoutRevision();
    TrackPosition entry = cursor.Position();
    LineDirection heading = cursor.Direction();
    std::size_t taken = 0;
    for (; taken < railcars.size(); ++taken) {
        Railcar& car = *railcars[taken];
        bool settled = taken == 0 ? car.IsHeadPlacementSettled(entry, heading, revision)
                                  : car.IsPlacementSettled(entry, heading, Constants::RAILCAR_SPACING, false, revision);
        if (!settled) {
            break;
        }
        car.TakeSettledPlacement(city);
        entry = car.ExitOfSettledPlacement();
        heading = car.ExitHeadingOfSettledPlacement();
    }
    if (taken > 0) {
        cursor = TrackCursor(entry, heading);
    }
    return taken;
}

// ---- Re-projection ----

void Train::RecalibrateDistance() {
    ::Link* on = link.GetLink();
    if (!on || !on->FirstTrack()) {
        return;
    }
    TrackPosition best = on->GetClosestTrackPosition(position);
    if (isOnWeld) {
        if (LinkStop* start = link.Start()) {
            float bestDistance = best.IsNull() ? -1.0f : (best.Position() - position).SqrMagnitude();
            for (int i = 0; i < start->InboundConnectionCount(); ++i) {
                LinkConnection* connection = start->GetInboundConnection(i);
                LinkStop* other = connection ? connection->GetOtherStop(start) : nullptr;
                ::Link* otherLink = other ? other->GetLink() : nullptr;
                if (!otherLink || !otherLink->FirstTrack()) {
                    continue;
                }
                TrackPosition candidate = otherLink->GetClosestTrackPosition(position);
                if (candidate.IsNull()) {
                    continue;
                }
                float d = (candidate.Position() - position).SqrMagnitude();
                if (bestDistance < 0.0f || d < bestDistance) {
                    best = candidate;
                    bestDistance = d;
                }
            }
        }
    }
    if (best.IsNull()) {
        return;
    }
    if (best.GetLink() && best.GetLink() != on) {
        MoveToLink(DirectedLink(best.GetLink(), link.Direction()));
    }
    float length = link.Length();
    float along = best.LinkDistance();
    distance = std::clamp(link.Direction() == LineDirection::FORWARDS ? along : length - along, 0.0f, length);
}

// ---- Spacing ----

float Train::DistanceToNextTrain() {
    distanceTraversalFoundTrain = false;
    distanceTraversalDistanceToTrain = 0.0f;
    distanceTraversalLinkOffset = distance;
    const ::Line* line = GetLine();
    if (link.IsNull() || !line) {
        return 0.0f;
    }
    link.Traverse(nullptr, [this, line](const DirectedLink& visited) {
        distanceTraversalDistanceToTrain += visited.Length() - distanceTraversalLinkOffset;
        for (int i = 0; i < line->TrainCount(); ++i) {
            const Train* other = line->GetTrain(i);
            if (other == this || !other->locomotive || other->locomotive->State() != RailcarState::ACTIVE) {
                continue;
            }
            if (!(other->link == visited)) {
                continue;
            }
            if (visited == link && distanceTraversalLinkOffset >= other->distance) {
                continue; // behind on the own link
            }
            distanceTraversalFoundTrain = true;
            distanceTraversalDistanceToTrain -= visited.Length() - other->distance;
            return LinkTraversalResult::Success;
        }
        distanceTraversalLinkOffset = 0.0f;
        return LinkTraversalResult::Continue;
    });
    if (!distanceTraversalFoundTrain) {
        distanceTraversalDistanceToTrain += distance;
    }
    return distanceTraversalDistanceToTrain;
}

// ---- Sound ----

void Train::RaiseRailcarEvent(AudioEventType type, const Railcar& car, Station* station, bool arePeepsTransferring) {
    SimulationAudioEvent event;
    event.type = type;
    const ::City* city = GetCity();
    event.dspTime = city ? city->AudioDspTime() : SimulationAudio::DspTime();
    event.clockTime = city ? city->Clock().Time() : 0.0f;
    event.pan = car.Pan();
    event.gain = car.Gain();
    event.station = station;
    event.line = GetLine();
    event.railcar = &car;
    event.trainIndex = index;
    event.arePeepsTransferring = arePeepsTransferring;
    if (station) {
        event.isOverCapacity = station->NumPeepsOverCapacity() > 0;
        event.isInterchange = station->IsInterchange();
    }
    if (city) {
        city->ScheduleAudioEvent(event);
    } else {
        SimulationAudio::ScheduleEvent(event);
    }
}
