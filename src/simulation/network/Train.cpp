/*
 * Keeps one train: its place on a directed link, the cars it owns, the riders holding reservations
 * and the stop it stands at. A train is either restored whole from an archive, or made plain and
 * then put on the tracks by Start. Both ways settle link and distance first, then add cars through
 * AddRailcar with the locomotive in front. Line, city and colours are looked up through the link,
 * so a train without one has no line and shows white. Release and the destructor cancel the
 * reservations and take the train off its link, since riders and link both refer back to it.
 */
#include "simulation/network/Train.h"

#include "base/Constants.h"
#include "base/Debug.h"
#include "base/ExitSafePool.h"
#include "base/Format.h"
#include "content/CityDefinition.h"
#include "content/LocomotiveDefinition.h"
#include "content/Theme.h"
#include "content/TrainDatabase.h"
#include "content/TrainDefinition.h"
#include "engine/Easing.h"
#include "save/TrainArchive.h"
#include "simulation/City.h"
#include "simulation/Peep.h"
#include "simulation/Station.h"
#include "simulation/common/ICityGame.h"
#include "simulation/common/SimulationAudio.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/network/AssetDatabase.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"
#include "simulation/network/LinkStop.h"

#include <algorithm>
#include <array>
#include <cmath>

// A class derived from Train would inherit this pair of operators, so the requested size is passed
// on. The pair must stay matched: what Allocate hands out goes back through Deallocate.
void* Train::operator new(std::size_t size) {
    return ExitSafePool<Train>::Allocate(size);
}

void Train::operator delete(void* p, std::size_t size) noexcept {
    ExitSafePool<Train>::Deallocate(p, size);
}

namespace {

// The figures of a user-made locomotive that names none, one per locomotive kind (any other kind runs as a
// plain locomotive), for a train whose kind no train set knows.
const LocomotiveDefinition& FallbackDefinition(AssetType type) {
    // Built once, on first use, and kept until the program ends, so a train may hold a plain
    // pointer to an entry for its whole life.
    static const std::array<LocomotiveDefinition, 3> fallbacks = [] {
        std::array<LocomotiveDefinition, 3> kinds{LocomotiveDefinition(nullptr), LocomotiveDefinition(nullptr),
                                                  LocomotiveDefinition(nullptr)};
        // The order here must match the indices the switch below returns: 0 plain locomotive, 1
        // Shinkansen, 2 tram.
        const AssetType types[3] = {AssetType::Locomotive, AssetType::Shinkansen, AssetType::Tram};
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            kinds[i].SetType(types[i]);
            kinds[i].SetSpeed(LocomotiveDefinition::DefaultSpeed);
            kinds[i].SetAcceleration(LocomotiveDefinition::DefaultAcceleration);
            kinds[i].SetDeceleration(LocomotiveDefinition::DefaultDeceleration);
            kinds[i].SetCapacity(TrainDefinition::DefaultUgcCapacity);
        }
        return kinds;
    }();
    switch (type) {
    case AssetType::Shinkansen:
        return fallbacks[1];
    case AssetType::Tram:
        return fallbacks[2];
    default:
        return fallbacks[0];
    }
}

} // namespace

// A null `kind` takes the plain locomotive's figures, so `definition` is never null afterwards.
// The train has no cars and stands on no link until Start.
Train::Train(int trainId, const LocomotiveDefinition* kind)
    : definition(kind ? kind : &FallbackDefinition(AssetType::Locomotive)), id(trainId) {
    railcars.reserve(8);
    reservations.reserve(8);
}

Train::~Train() {
    // Riders holding a reservation here must not keep a dangling train.
    CancelAllReservations();
    // After Release the link is already null, so a released train is not taken off its link a
    // second time.
    if (::Link* on = link.GetLink()) {
        on->RemoveTrain(this);
    }
    // A plain pointer to the first car, which `railcars` owns; it is dropped before that car is
    // destroyed.
    locomotive = nullptr;
    railcars.clear();
}

// ---- Cars ----

Railcar& Train::AddRailcar(std::unique_ptr<Railcar> railcar, bool tween, float tweenInDelay) {
    // The reference is taken before the pointer is moved into the list. It stays valid when the
    // list grows, as only the owning pointers move, not the cars. The first car added must be a
    // locomotive, otherwise the cast gives null and the assertion fails.
    Railcar& car = *railcar;
    if (railcars.empty()) {
        locomotive = dynamic_cast<::Locomotive*>(&car);
        Veldra::Debug::Assert(locomotive != nullptr, "Train {0}: the first car is not a locomotive.", id);
    }
    railcars.push_back(std::move(railcar));
    // Passengers reserve only the places free now and those the riders leave at the next stop, so the train holds
    // at most two reservations a seat: room for them now keeps the boarding passes off the heap.
    reservations.reserve(2 * railcars.size() * static_cast<std::size_t>(std::max(0, definition->Capacity())));
    // A car joining a pending locomotive becomes pending itself, and both wear the mothballed
    // colour. This is why Start sets the locomotive's state before it adds the carriages.
    if (locomotive && locomotive->State() == RailcarState::PENDING && &car != locomotive) {
        car.SetState(RailcarState::PENDING);
        car.SetColor(MothballedColor());
    } else if (&car == locomotive && locomotive->State() == RailcarState::PENDING) {
        car.SetColor(MothballedColor());
    } else {
        car.SetColor(Color());
    }
    // A restored train's cars take their draw order once all are in (the restore's constructor): nothing reads
    // it while they are being added.
    if (!isPlacingDeferred) {
        for (const auto& each : railcars) {
            each->UpdateSortOrder();
        }
    }
    // A negative delay suppresses the scale-in even when `tween` is set.
    if (tween && tweenInDelay >= 0.0f) {
        car.ScaleIn(tweenInDelay);
    }
    // Without a link there is nowhere to place the cars; during a restore the constructor places
    // them all at once afterwards.
    if (!link.IsNull() && !isPlacingDeferred) {
        UpdateCarriagePositions();
    }
    return car;
}

Railcar* Train::GetRailcar(int i) const {
    if (i < 0 || i >= RailcarCount()) {
        return nullptr;
    }
    return railcars[static_cast<std::size_t>(i)].get();
}

void Train::SetIndex(int value) {
    index = value;
    for (const auto& car : railcars) {
        car->UpdateSortOrder();
    }
}

// ---- Reservations ----

void Train::MakeReservation(Peep& peep) {
    // A rider is listed at most once, so asking again changes nothing and NumReservations can
    // count entries as riders.
    if (std::find(reservations.begin(), reservations.end(), &peep) == reservations.end()) {
        reservations.push_back(&peep);
    }
}

// The cast only matches the list's element type; pointers are compared and the rider is not
// changed. A rider who is not listed is ignored.
void Train::CancelReservation(const Peep& peep) {
    std::erase(reservations, const_cast<Peep*>(&peep));
}

// Leaves `peep`'s own reservation out of the count: with three reservations, one of them his, the
// answer for him is 2, and 3 for a null `peep`.
int Train::NumReservations(const Peep* peep) const {
    int count = static_cast<int>(reservations.size());
    if (peep && std::find(reservations.begin(), reservations.end(), peep) != reservations.end()) {
        --count;
    }
    return count;
}

void Train::CancelAllReservations() {
    // Cancelling through the rider calls back into this train and shrinks the list, so no iterator
    // is kept and the front is read anew each round. If the rider is still in front afterwards he
    // is erased here, so each round removes at least one entry and the loop ends.
    while (!reservations.empty()) {
        Peep* first = reservations.front();
        if (first->HasReservationOnTrain(this)) {
            first->CancelReservation(); // removes it through CancelReservation
        }
        if (!reservations.empty() && reservations.front() == first) {
            reservations.erase(reservations.begin());
        }
    }
}

// ---- Queries ----

::Line* Train::GetLine() const {
    return link.GetLink() ? link.GetLink()->GetLine() : nullptr;
}

::City* Train::GetCity() const {
    ::Line* line = GetLine();
    return line ? &line->GetCity() : nullptr;
}

int Train::PeepCount() const {
    int count = 0;
    for (const auto& car : railcars) {
        count += car->PeepCount();
    }
    return count;
}

// The index runs through the cars from front to back. With 4 riders in the first car and 3 in the
// second, index 5 becomes 5 - 4 = 1, the second car's rider 1; index 7 runs past both and gives
// null.
Peep* Train::GetPeep(int i) const {
    if (i < 0) {
        return nullptr;
    }
    for (const auto& car : railcars) {
        if (i < car->PeepCount()) {
            return car->GetPeep(i);
        }
        i -= car->PeepCount();
    }
    return nullptr;
}

int Train::NumPeepsOfType(StationType type) const {
    int count = 0;
    for (const auto& car : railcars) {
        count += car->NumPeepsOfType(type);
    }
    return count;
}

bool Train::ContainsPeep(const Peep& peep) const {
    return std::any_of(railcars.begin(), railcars.end(),
                       [&](const std::unique_ptr<Railcar>& car) { return car->ContainsPeep(peep); });
}

int Train::FreePeepCapacity() const {
    int free = 0;
    for (const auto& car : railcars) {
        free += car->FreePeepCapacity();
    }
    return free;
}

int Train::ScheduledFreePeepCapacity() const {
    int free = 0;
    for (const auto& car : railcars) {
        free += car->ScheduledFreePeepCapacity();
    }
    return free;
}

int Train::NumDisembarkingPassengersAtNextStation() const {
    // The most stations a rider may still have before getting off and be counted: a rider with one
    // left counts while the train is running, but not while it stands at a stop.
    int limit = atStop ? 0 : 1;
    int count = 0;
    for (const auto& car : railcars) {
        const PeepContainer& seats = car->Peeps();
        for (int slot = 0; slot < seats.SlotCount(); ++slot) {
            const Peep* peep = seats.GetSlot(slot);
            // Seats are walked by slot, and an empty slot holds null.
            if (peep && peep->CurrentPath().StationsUntilDisembarkCount() <= limit) {
                ++count;
            }
        }
    }
    return count;
}

Station* Train::Stop() const {
    return atStop && nextStop ? nextStop->GetStation() : nullptr;
}

// Unlike Stop, this does not ask whether the train is standing there.
Station* Train::CurrentStation() const {
    return nextStop ? nextStop->GetStation() : nullptr;
}

// Standing at the very start of its link, the train has the link's end as its next stop. Otherwise
// that end counts as already dealt with and the stop after it is returned. On A-B followed by B-C,
// a train standing at A gets B and one under way gets C; if no link with a station at its end
// follows, it gets A.
LinkStop* Train::NextStop() const {
    if (link.IsNull()) {
        return nullptr;
    }
    if (atStop && distance == 0.0f) {
        return link.End();
    }
    DirectedLink next = link.NextLink();
    if (!next.IsNull() && next.End() && next.End()->GetStation()) {
        return next.End();
    }
    return link.Start();
}

Station* Train::NextStation() const {
    LinkStop* stop = NextStop();
    return stop ? stop->GetStation() : nullptr;
}

// Where riders can board next: the stop the train stands at, or the end of its link while it runs.
// Under way from A to B this gives B, where NextStop already looks past it.
Station* Train::NextEmbarkingStation() const {
    if (atStop) {
        return nextStop ? nextStop->GetStation() : nullptr;
    }
    LinkStop* end = link.IsNull() ? nullptr : link.End();
    return end ? end->GetStation() : nullptr;
}

bool Train::IsOnMothballedTrack() const {
    return link.GetLink() && link.GetLink()->State() == LinkState::MOTHBALLED;
}

bool Train::HasMothballedRailcar() const {
    return std::any_of(railcars.begin(), railcars.end(),
                       [](const auto& car) { return car->State() == RailcarState::MOTHBALLED; });
}

// A train without a locomotive counts as defunct too, so this holds before Start and after
// Release.
bool Train::IsDefunct() const {
    return !locomotive || locomotive->State() == RailcarState::MOTHBALLED;
}

::Link* Train::RearLink() const {
    // Looks from the last car forwards for the first one that knows its rear link. The locomotive
    // at index 0 is left out; if no carriage has an answer, the train's own link stands in.
    for (int i = RailcarCount() - 1; i >= 1; --i) {
        if (::Link* rear = railcars[static_cast<std::size_t>(i)]->RearLink()) {
            return rear;
        }
    }
    return link.GetLink();
}

// The result is the square of the distance to the nearest car, so callers must compare it with a
// squared limit: cars 3 and 5 units away give 9. It is -1 when there are no cars.
float Train::GetDistance(const TrackPosition& trackPosition) const {
    if (railcars.empty()) {
        return -1.0f;
    }
    Vector2 point = trackPosition.Position();
    float best = -1.0f;
    for (const auto& car : railcars) {
        float d = (car->Position() - point).SqrMagnitude();
        if (best < 0.0f || d < best) {
            best = d;
        }
    }
    return best;
}

int Train::LastPeepPulse() const {
    const ::City* city = GetCity();
    return city ? city->GetLatentPeepPulse(0.0f) : 0;
}

Color32 Train::Color() const {
    // Awaiting deletion outranks the line's colour, so any later recolouring keeps the train
    // looking mothballed.
    if (pendingDeletion) {
        return MothballedColor();
    }
    const ::Line* line = GetLine();
    return line ? line->Color() : Color32(255, 255, 255, 255);
}

Color32 Train::MothballedColor() const {
    const ::Line* line = GetLine();
    return line ? line->MothballedColor() : Color32(255, 255, 255, 255);
}

Color32 Train::PeepColor() const {
    const ::Link* on = link.GetLink();
    const ::Line* line = GetLine();
    const Theme* theme = line ? line->GetCity().Definition().GetTheme() : nullptr;
    // The theme is null whenever the line is, so testing it first keeps the line from being read
    // through a null pointer.
    if (!theme || line->ColorIndex() < 0) {
        return Color32(255, 255, 255, 255);
    }
    return theme->GetPeepColor(line->ColorIndex(), on && on->IsDrawnMothballed()).ToColor32();
}

std::string Train::PeepDebug() const {
    std::string text;
    for (const auto& car : railcars) {
        text += car->PeepDebug();
    }
    text += "; ";
    if (!reservations.empty()) {
        text += " reservations: +(";
        for (std::size_t i = 0; i < reservations.size(); ++i) {
            if (i > 0) {
                text += ", ";
            }
            text += std::to_string(reservations[i]->Id());
        }
        text += ")";
    }
    return text;
}

std::string Train::ToString() const {
    std::string cars;
    for (std::size_t i = 0; i < railcars.size(); ++i) {
        if (i > 0) {
            cars += ", ";
        }
        cars += std::to_string(railcars[i]->Id());
    }
    return Veldra::Format("[Train: Id={0}, Locomotive={1}, Railcars=({2})]",
                          {id, locomotive ? locomotive->Id() : -1, cars});
}

TrainArchive Train::CreateArchive() const {
    TrainArchive archive;
    archive.SetId(id);
    archive.SetLinkId(link.GetLink() ? link.GetLink()->Id() : -1);
    archive.SetLinkDirection(link.Direction());
    // Measured along the directed link, so it means the right place only together with the
    // direction saved above.
    archive.SetLinkDistance(distance);
    archive.SetAssetType(locomotive ? locomotive->AssetType() : definition->Type());
    archive.SetSpeed(locomotive ? locomotive->Speed() : 0.0f);
    archive.SetPendingDeletion(pendingDeletion);
    for (const auto& car : railcars) {
        // Pending cars are not saved. A train made only of them is archived without cars and comes
        // back without a locomotive.
        if (car->State() != RailcarState::PENDING) {
            archive.AddRailcar(car->CreateArchive());
        }
    }
    return archive;
}

void Train::RaiseRailcarStarts(const Railcar& car) {
    RaiseRailcarEvent(AudioEventType::RailcarStarts, car, nullptr, false);
}

// ---- Life cycle ----

namespace {

// How near an end of its link a train put down by Start stands at that end's stop (world units).
constexpr float StopTolerance = 1e-3f;

// The "default" set is asked only when the city has no train set at all. A city's set that lacks
// the kind leads straight to the fallback figures, so the result is never null.
const LocomotiveDefinition* LocomotiveKind(const Line& line, AssetType type) {
    const TrainDefinition* set = line.GetCity().Definition().TrainDefinition();
    const LocomotiveDefinition* kind = nullptr;
    if (set) {
        kind = set->GetLocomotiveDefinition(type, true);
    } else if (const TrainDefinition* fallback = TrainDatabase::Instance().Item("default")) {
        kind = fallback->GetLocomotiveDefinition(type, nullptr);
    }
    return kind ? kind : &FallbackDefinition(type);
}

// A NaN passes through std::clamp unchanged, as every comparison with it is false. Saved figures
// are therefore made finite before they are limited; an infinite distance becomes 0, not the
// link's length.
float Finite(float value) {
    return std::isfinite(value) ? value : 0.0f;
}

} // namespace

// `carCount` only sizes the lists; no car is made here.
Train::Train(int trainId, const LocomotiveDefinition* kind, std::size_t carCount)
    : definition(kind ? kind : &FallbackDefinition(AssetType::Locomotive)), id(trainId) {
    // As the plain train's room, then as AddRailcar's for the last of `carCount` cars: the same room they end
    // with, had at once.
    railcars.reserve(std::max<std::size_t>(8, carCount));
    // Three cars with a capacity of 6 need 2 * 3 * 6 = 36 places. A negative capacity counts as 0
    // and leaves the minimum of 8.
    reservations.reserve(
        std::max<std::size_t>(8, 2 * carCount * static_cast<std::size_t>(std::max(0, definition->Capacity()))));
}

// Once the constructor delegated to has finished, the object counts as constructed, so an
// exception further down still runs the destructor, which takes the train off its link again.
Train::Train(Line& line, const TrainArchive& archive)
    : Train(archive.Id(), LocomotiveKind(line, archive.AssetType()), static_cast<std::size_t>(archive.RailcarCount())) {
    index = -1;
    ::Link* on = line.GetLinkById(archive.LinkId());
    // A saved link that the line no longer has is replaced by the line's first active link, from
    // its start.
    if (on) {
        link = DirectedLink(on, archive.LinkDirection());
        // The link must be set first, as its present length is the limit: a saved distance of 120
        // on a link now 100 long becomes 100, its end.
        distance = std::clamp(Finite(archive.LinkDistance()), 0.0f, link.Length());
    } else if (::Link* first = line.FirstActiveLink()) {
        link = DirectedLink(first, LineDirection::FORWARDS);
        distance = 0.0f;
    } else {
        Veldra::Debug::LogWarning("Train {0}: no link to stand on; the train is left without cars.", id);
        return;
    }
    link.GetLink()->AddTrain(this);
    TrackPosition here = link.GetTrackPosition(distance);
    if (!here.IsNull()) {
        position = here.Position();
    }
    // A car's place depends only on the train's and those of the cars ahead, and a placement reads nothing the
    // next car's making changes: one placement of the whole train gives every car the place the last of the
    // per-car placements would.
    isPlacingDeferred = true;
    for (int c = 0; c < archive.RailcarCount(); ++c) {
        std::unique_ptr<Railcar> car;
        // The archive's first car becomes the locomotive, as AddRailcar demands.
        if (c == 0) {
            car = std::make_unique<::Locomotive>(this, archive.GetRailcar(c));
        } else {
            car = std::make_unique<Railcar>(this, archive.GetRailcar(c));
        }
        AddRailcar(std::move(car), false, 0.0f);
    }
    for (const auto& each : railcars) {
        each->UpdateSortOrder(); // as the last AddRailcar would have
    }
    isPlacingDeferred = false;
    UpdateCarriagePositions();
    if (!locomotive) {
        return;
    }
    locomotive->SetSpeed(std::max(0.0f, Finite(archive.Speed())));
    pendingDeletion = archive.PendingDeletion();
    // Done once the cars are in and before UpdateColor, because the mothballing needs the
    // locomotive and Color reads the pending flag.
    if (pendingDeletion) {
        MothballTrain();
    }
    UpdateColor(Constants::COLOR_TWEEN_DURATION); // the riders' tint too (the restored cars leave it to this)
    // Only a train saved at rest is put back at a stop. On a link 100 long, distance 0 gives the
    // start stop and 100 the end stop; at 40 it is left between them. The clamp above makes exact
    // comparison enough.
    if (locomotive->Speed() <= 0.0f) {
        if (distance <= 0.0f) {
            nextStop = link.Start();
        } else if (distance >= link.Length()) {
            nextStop = link.End();
        }
        if (nextStop) {
            atStop = true;
            // CreateArchive does not save how far the stop had got, so it begins again with the
            // riders getting off.
            embarkationStatus = EmbarkationStatus::DISEMBARKING;
            // The decision for this stop is taken: leaving it must not stop the train at it again.
            lastCheckedStop = nextStop;
        }
    }
}

void Train::Start(const TrackPosition& trackPosition, LineDirection direction, bool tween, float delay,
                  Train* existingTrain) {
    // Works once per train: with a locomotive already in place, or a position on no link, nothing
    // happens.
    if (locomotive || trackPosition.IsNull() || !trackPosition.GetLink()) {
        return;
    }
    MoveToLink(DirectedLink(trackPosition.GetLink(), direction));
    ::Link* on = link.GetLink();
    TrackPosition at = trackPosition;
    float linkDistance = at.LinkDistance();
    float length = on->Length();
    const Station* startStation = on->Start().GetStation();
    const Station* endStation = on->End().GetStation();
    // An end with a ghost station is swapped for the link's other end, provided the link has a
    // piece there to stand on.
    if (linkDistance == 0.0f && startStation && startStation->IsGhost() && on->LastTrack()) {
        at = TrackPosition(on->LastTrack(), on->LastTrack()->Length());
    } else if (std::abs(linkDistance - length) < StopTolerance && endStation && endStation->IsGhost() &&
               on->FirstTrack()) {
        at = TrackPosition(on->FirstTrack(), 0.0f);
    }
    // Read again, as the position may just have moved to the other end.
    linkDistance = at.LinkDistance();
    // Turns the distance from the link's first piece into one along the directed link: 30 on a
    // link 100 long stays 30 forwards and becomes 70 backwards.
    distance = std::clamp(direction == LineDirection::BACKWARDS ? length - linkDistance : linkDistance, 0.0f, length);
    position = at.Position();
    // Put down at an end of its link (the start of its directed link, or the far end when the start was a ghost
    // station), the train stands at that stop and takes its passengers on. Put down between the two it is on its
    // way: it decides at the stop ahead as any running train does.
    if (distance <= StopTolerance || length <= 0.0f) {
        nextStop = link.Start();
    } else if (distance >= length - StopTolerance) {
        nextStop = link.End();
    } else {
        nextStop = nullptr;
    }
    atStop = nextStop != nullptr;
    embarkationStatus = atStop ? EmbarkationStatus::EMBARKING : EmbarkationStatus::NONE;
    lastPeepPulseScheduled = LastPeepPulse();
    lastCheckedStop = nextStop;
    ::City* city = GetCity();
    int railcarId = city ? city->NextRailcarId() : 0;
    AddRailcar(std::make_unique<::Locomotive>(this, railcarId), tween, delay);
    // The new train takes over from an existing one: each new car and its counterpart point at
    // each other. The new locomotive turns pending before the carriages are added, so AddRailcar
    // makes them pending as well.
    if (existingTrain && existingTrain->locomotive) {
        locomotive->SetLinkedRailcar(existingTrain->locomotive);
        existingTrain->locomotive->SetLinkedRailcar(locomotive);
        locomotive->SetState(RailcarState::PENDING);
        for (int i = 1; i < existingTrain->RailcarCount(); ++i) {
            Railcar* old = existingTrain->GetRailcar(i);
            // A carriage that already has a counterpart is not given a second one.
            if (!old->LinkedRailcar()) {
                // The carriages appear one after another: with a delay of 0.5, the second carriage
                // waits 2 * 0.2 + 0.5 = 0.9.
                AddCarriage(tween, static_cast<float>(i) * 0.2f + delay, old);
            }
        }
    }
}

// The train owns the returned car, so the pointer is good only until the train releases its cars.
// With `existingAsset` the new car is pending and linked to it in both directions.
Railcar* Train::AddCarriage(bool tween, float tweenInDelay, Railcar* existingAsset) {
    ::City* city = GetCity();
    int railcarId = city ? city->NextRailcarId() : 0;
    Railcar& car = AddRailcar(std::make_unique<Railcar>(this, railcarId), tween, tweenInDelay);
    if (existingAsset) {
        car.SetState(RailcarState::PENDING);
        car.SetLinkedRailcar(existingAsset);
        existingAsset->SetLinkedRailcar(&car);
    }
    return &car;
}

// Only the locomotive changes state, which is enough for IsDefunct; the carriages keep theirs.
// Recolouring is left to the caller, as the restoring constructor does with UpdateColor.
void Train::MothballTrain() {
    if (locomotive) {
        locomotive->SetState(RailcarState::MOTHBALLED);
    }
    pendingDeletion = true;
}

// Empties the train but does not delete it. The link is cleared last, since it is still needed to
// take the train off its list, and the destructor then finds nothing left to undo.
void Train::Release(bool tween) {
    for (const auto& car : railcars) {
        car->Release(tween, 0.0f);
    }
    railcars.clear();
    locomotive = nullptr;
    CancelAllReservations();
    if (::Link* on = link.GetLink()) {
        on->RemoveTrain(this);
    }
    link = DirectedLink::Null();
}

bool Train::ConsumeAssets(bool snap) {
    ::City* city = GetCity();
    ICityGame* game = city ? city->Game() : nullptr;
    if (!game) {
        return true;
    }
    bool all = true;
    for (const auto& car : railcars) {
        ::AssetType kind = car.get() == locomotive ? locomotive->AssetType() : ::AssetType::Carriage;
        // The call stands before `&& all` so that it runs for every car; the other way round, the
        // first failure would keep the remaining cars' assets from being consumed.
        all = game->Assets().ConsumeAsset(kind, snap) && all;
    }
    return all;
}

void Train::ResumeAudio() {
    // A train standing at a stop raises nothing; one under way raises its departure again.
    if (locomotive && !atStop) {
        RaiseRailcarEvent(AudioEventType::TrainDeparts, *locomotive, nullptr, false);
    }
}

// ---- Reactions ----

void Train::HandleLinkReversed() {
    link.Reverse();
    distance = std::clamp(link.Length() - distance, 0.0f, link.Length());
}

void Train::HandleThemeChanged() {
    UpdateColor(Constants::THEME_TWEEN_DURATION);
}

void Train::UpdateColor(float duration) {
    Color32 tint = Color();
    Color32 riders = PeepColor();
    for (const auto& car : railcars) {
        car->TweenToColor(tint, duration);
        for (int i = 0; i < car->PeepCount(); ++i) {
            // The riders change colour at once, while the cars fade over `duration`.
            car->GetPeep(i)->SetColor(CircadianColor(riders, riders));
        }
    }
}

void Train::SetDistance(float value) {
    // An unchanged distance skips placing the cars. The value is not limited to the link's length
    // here, so that is up to the caller.
    if (value == distance) {
        return;
    }
    distance = value;
    UpdateCarriagePositions();
}

Vector2 Train::FrontPosition() const {
    if (!locomotive) {
        return position;
    }
    // The drawing rotation turns clockwise from the y axis.
    float radians = locomotive->Rotation() * 3.14159265f / 180.0f;
    // Sine goes with x and cosine with y because of that rotation: 0 degrees puts the front 25
    // units up the y axis, 90 degrees 25 units along x.
    return position + Vector2(std::sin(radians), std::cos(radians)) * 25.0f;
}

// ---- Selection ----

void Train::SetIsSelected(bool value) {
    if (value == isSelected) {
        return;
    }
    isSelected = value;
    // Starts from the scale shown now, so a change of selection in the middle of a tween does not
    // make the train jump.
    selectionScaleFrom = selectionScale;
    selectionScaleTo = value ? SELECTED_SCALE : 1.0f;
    selectionScaleTween.elapsed = 0.0f;
    selectionScaleTween.delay = 0.0f;
    selectionScaleTween.duration = SelectionTweenDuration;
    selectionScaleTween.active = true;
}

void Train::UpdateSelectionTween(float deltaTime) {
    if (!selectionScaleTween.active) {
        return;
    }
    selectionScaleTween.elapsed += deltaTime;
    float t = std::min(1.0f, selectionScaleTween.elapsed / selectionScaleTween.duration);
    float eased = Easing::Evaluate(isSelected ? EaseType::ElasticOut : EaseType::BackIn, t);
    // The easing may overshoot, so the scale can pass its target on the way.
    selectionScale = selectionScaleFrom + (selectionScaleTo - selectionScaleFrom) * eased;
    if (t >= 1.0f) {
        // Sets the target itself, so no rounding from the easing stays behind.
        selectionScale = selectionScaleTo;
        selectionScaleTween.active = false;
    }
}

// Unlike LocomotiveKind, this does not try the "default" set: without a set in the city it goes
// straight to the fallback figures. The result is never null.
const LocomotiveDefinition* Train::GetLocomotiveDefinition(const City& city, AssetType type) {
    const TrainDefinition* set = city.Definition().TrainDefinition();
    const LocomotiveDefinition* kind = set ? set->GetLocomotiveDefinition(type, true) : nullptr;
    return kind ? kind : &FallbackDefinition(type);
}
