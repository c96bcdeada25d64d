#include "simulation/network/Railcar.h"

#include "audio/TWKInfo.h"
#include "base/Constants.h"
#include "base/Debug.h"
#include "base/ExitSafePool.h"
#include "base/Format.h"
#include "cityview/CityLayer.h"
#include "content/CityDefinition.h"
#include "content/LocomotiveDefinition.h"
#include "framework/FContainerExtensions.h"
#include "math/PlaneGeometry.h"
#include "save/RailcarArchive.h"
#include "simulation/City.h"
#include "simulation/Peep.h"
#include "simulation/common/DeveloperModes.h"
#include "simulation/common/IAssetBuilder.h"
#include "simulation/common/ICityGame.h"
#include "simulation/common/IStationEditor.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/network/Asset.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"
#include "simulation/network/NetworkScene.h"
#include "simulation/network/RailcarSprite.h"
#include "simulation/network/TrackCursor.h"
#include "simulation/network/Train.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

std::string JoinIds(const std::vector<Peep*>& peeps) {
    std::string text;
    for (std::size_t i = 0; i < peeps.size(); ++i) {
        if (i > 0) {
            text += ", ";
        }
        text += std::to_string(peeps[i]->Id());
    }
    return text;
}

} // namespace

void* Railcar::operator new(std::size_t size) {
    return ExitSafePool<Railcar>::Allocate(size);
}

void Railcar::operator delete(void* p, std::size_t size) noexcept {
    ExitSafePool<Railcar>::Deallocate(p, size);
}

Railcar::Railcar(Train* owner, int railcarId) : train(owner), id(railcarId) {
    // Boarding fills free places only and alighting empties the car at most: neither list outgrows the car.
    const auto places = static_cast<std::size_t>(std::max(0, Capacity()));
    scheduledEmbarks.reserve(places);
    scheduledDisembarks.reserve(places);
    UpdateSortOrder();
    SetCapacity(Capacity(), 0.0f);
}

Railcar::Railcar(Train* owner, const RailcarArchive& archive) : Railcar(owner, archive.Id()) {
    const Theme* theme = nullptr;
    KQRandomSource* random = nullptr;
    if (City* city = train ? train->GetCity() : nullptr) {
        theme = city->Definition().GetTheme();
        random = &city->SharedRandom();
    }
    // Made only by a restored train, which tints every rider once all its cars are in (Train::UpdateColor): the
    // riders go straight into the seats, laid out once.
    peeps->DeferLayout();
    for (int p = 0; p < archive.PeepCount(); ++p) {
        peeps->AddPeep(std::make_unique<Peep>(theme, archive.GetPeep(p), random), archive.GetPeep(p).Index());
    }
    peeps->EndDeferredLayout();
}

Railcar::~Railcar() {
    // Passengers still bound for or leaving this car must not keep it; riders go before the queues do.
    for (Peep* peep : scheduledEmbarks) {
        peep->ForgetRailcar(*this);
    }
    for (Peep* peep : scheduledDisembarks) {
        peep->ForgetRailcar(*this);
    }
    scheduledEmbarks.clear();
    scheduledDisembarks.clear();
    if (linkedRailcar && linkedRailcar->linkedRailcar == this) {
        linkedRailcar->linkedRailcar = nullptr;
    }
    SetFrontLink(nullptr);
    SetRearLink(nullptr);
    if (peeps) {
        peeps->Release();
    }
}

// ---- Identity and life cycle ----

int Railcar::Capacity() const {
    return train ? train->Definition().Capacity() : 0;
}

void Railcar::UpdateSortOrder() {
    // Lines, then trains by slot, then the cars of a train in id order. The car's rank among its train's cars
    // stands for its id, so that ids past 255 never run into the next train's block; a line or train without a
    // slot (-1) takes block 0, so that no key is negative.
    int rank = 0;
    int trainSlot = 0;
    int lineSlot = 0;
    if (train) {
        for (int i = 0; i < train->RailcarCount(); ++i) {
            const Railcar* other = train->GetRailcar(i);
            if (other != this && other->id < id) {
                ++rank;
            }
        }
        trainSlot = std::clamp(train->Index() + 1, 0, 255);
        if (const Line* line = train->GetLine()) {
            lineSlot = std::clamp(line->Index() + 1, 0, 8191);
        }
    }
    sortOrder = std::min(rank, 255) + 256 * trainSlot + 65536 * lineSlot;
    sprite.sortOrder = 2 * sortOrder + 1;
    directionalSprite.sortOrder = sprite.sortOrder;
}

// ---- Size ----

void Railcar::SetCapacity(int capacity, float) {
    int rows = std::max(1, (capacity + 1) / 2);
    float carLength =
        static_cast<float>(rows) * RowSpacing + (StandardLength - static_cast<float>(rows) * RowSpacing) / 2.0f;
    float separation = carLength / static_cast<float>(rows);
    if (!peeps) {
        peeps.emplace(std::max(0, capacity), Constants::PEEP_RAILCAR_COLUMNS,
                      Vector2(Constants::PEEP_RAILCAR_SEPARATION_X, separation), true, 2 * sortOrder);
        peeps->SetScale(Constants::PEEP_RAILCAR_SCALE);
        SetLength(carLength);
    } else {
        peeps->SetPeepSpacing(Vector2(Constants::PEEP_RAILCAR_SEPARATION_X, separation));
    }
    peepSeparation = separation;
}

void Railcar::SetLength(float value) {
    if (value == length) {
        return;
    }
    length = value;
    placementSettled = false; // the bogie offsets follow the length
    areBogiesKept = false;
    if (!sprite.exists) {
        MakeBodies();
    }
}

void Railcar::SetPeepSeparation(float value) {
    if (value == peepSeparation) {
        return;
    }
    peepSeparation = value;
    if (peeps) {
        peeps->SetPeepSpacing(Vector2(Constants::PEEP_RAILCAR_SEPARATION_X, value));
    }
}

void Railcar::MakeBodies() {
    sprite.exists = true;
    sprite.shown = true;
    sprite.sortOrder = 2 * sortOrder + 1;
    sprite.color = train ? train->Color() : Color32();
    colorFrom = colorTo = sprite.color;
    MakeDirectionalBody();
}

void Railcar::MakeDirectionalBody() {
    ::AssetType kind = AssetType();
    if (sprite.exists && !directionalSprite.exists && (kind == ::AssetType::Locomotive || kind == ::AssetType::Tram)) {
        directionalSprite.exists = true;
        directionalSprite.directional = true;
        directionalSprite.shown = false;
        directionalSprite.sortOrder = sprite.sortOrder;
        directionalSprite.color = sprite.color;
    }
}

float Railcar::FrontBogiePosition() const {
    float nose = AssetType() == ::AssetType::Shinkansen ? length * ShinkansenNoseScale : length;
    float front = (nose - Constants::DEFAULT_RAILCAR_WIDTH) / 2.0f;
    return front > 0.0f ? front : nose / 4.0f;
}

float Railcar::RearBogiePosition() const {
    float rear = (length - Constants::DEFAULT_RAILCAR_WIDTH) / 2.0f;
    return -(rear > 0.0f ? rear : length / 4.0f);
}

void Railcar::SetColor(Color32 value) {
    sprite.color = value;
    directionalSprite.color = value;
}

// ---- Passengers ----

void Railcar::AddPeep(std::unique_ptr<Peep> peep, int index) {
    if (!peep) {
        return;
    }
    std::erase(scheduledEmbarks, peep.get());
    if (train && train->GetLine()) {
        Color32 tint = train->PeepColor();
        peep->SetColor(CircadianColor(tint, tint));
    }
    peeps->AddPeep(std::move(peep), index);
}

std::unique_ptr<Peep> Railcar::RemovePeep(const Peep& peep) {
    std::erase(scheduledDisembarks, const_cast<Peep*>(&peep));
    return peeps->RemovePeep(peep);
}

const std::vector<Peep*>& Railcar::GetPeepsGoingToStationOnTrain(BoardingLists& lists, Station& current, Station* next,
                                                                 Train* onTrain, int max) {
    return peeps->GetPeepsGoingToStationOnTrain(lists, current, next, onTrain, nullptr, max);
}

const std::vector<Peep*>& Railcar::GetPeepsNotGoingToStationOnTrain(BoardingLists& lists, Station& current,
                                                                    Station* next, Train* onTrain, int max) {
    return peeps->GetPeepsNotGoingToStationOnTrain(lists, current, next, onTrain, max);
}

// ---- Boarding and alighting schedules ----

void Railcar::SchedulePeepEmbark(Peep& peep) {
    if (std::find(scheduledEmbarks.begin(), scheduledEmbarks.end(), &peep) != scheduledEmbarks.end()) {
        Veldra::Debug::LogWarning("Attempting to queue embark for peep {0} to railcar {1}, already queued.", peep.Id(),
                                  id);
        return;
    }
    scheduledEmbarks.push_back(&peep);
    peep.CancelReservation();
}

void Railcar::SchedulePeepDisembark(Peep& peep) {
    if (std::find(scheduledDisembarks.begin(), scheduledDisembarks.end(), &peep) != scheduledDisembarks.end()) {
        Veldra::Debug::LogWarning("Attempting to queue disembark for peep {0} to railcar {1}, already queued.",
                                  peep.Id(), id);
        return;
    }
    scheduledDisembarks.push_back(&peep);
}

void Railcar::ClearSchedule() {
    // Cancelling calls back into ForgetPeep, which edits the lists: walk copies held in place by swapping out.
    while (!scheduledEmbarks.empty()) {
        Peep* peep = scheduledEmbarks.back();
        scheduledEmbarks.pop_back();
        if (peep->EmbarkingToRailcar() == this) {
            peep->ScheduleEmbark(nullptr, -1.0f);
        }
    }
    while (!scheduledDisembarks.empty()) {
        Peep* peep = scheduledDisembarks.back();
        scheduledDisembarks.pop_back();
        if (peep->IsDisembarking()) {
            peep->ScheduleDisembark(nullptr, -1.0f);
        }
    }
}

int Railcar::ScheduledPeepCount() const {
    return PeepCount() + ScheduledEmbarkCount() - ScheduledDisembarkCount();
}

int Railcar::ScheduledFreePeepCapacity() const {
    return FreePeepCapacity() + ScheduledDisembarkCount() - ScheduledEmbarkCount();
}

void Railcar::ForgetPeep(const Peep& peep) {
    std::erase(scheduledEmbarks, const_cast<Peep*>(&peep));
    std::erase(scheduledDisembarks, const_cast<Peep*>(&peep));
}

RailcarArchive Railcar::CreateArchive() const {
    RailcarArchive archive;
    archive.SetId(id);
    for (int slot = 0; slot < peeps->SlotCount(); ++slot) {
        if (const Peep* peep = peeps->GetSlot(slot)) {
            archive.AddPeep(peep->CreateArchive(slot));
        }
    }
    return archive;
}

std::string Railcar::PeepDebug() const {
    // Built by appending: g++ 12 warns (-Wrestrict, wrongly) on a literal joined to a temporary string.
    std::string text = "(";
    text += JoinIds(peeps->Peeps());
    text += ')';
    if (!scheduledEmbarks.empty()) {
        text += " +(";
        text += JoinIds(scheduledEmbarks);
        text += ')';
    }
    if (!scheduledDisembarks.empty()) {
        text += " -(";
        text += JoinIds(scheduledDisembarks);
        text += ')';
    }
    return text;
}

// ---- State and release ----

void Railcar::SetState(RailcarState value) {
    const Line* line = train ? train->GetLine() : nullptr;
    // A car of a train whose locomotive waits is frozen too; the locomotive goes by its own new state.
    const Railcar* head = train ? train->GetLocomotive() : nullptr;
    bool frozen = value == RailcarState::PENDING || (head && head != this && head->State() == RailcarState::PENDING);
    if (value == state) {
        // Only the colour is repaired.
        if (!train) {
            return;
        }
        Color32 target = value == RailcarState::ACTIVE && !frozen ? train->Color() : train->MothballedColor();
        if (sprite.color == target) {
            return;
        }
        if (frozen) {
            colorTween.active = false;
            SetColor(target);
        } else {
            TweenToColor(target, Constants::COLOR_TWEEN_DURATION);
        }
        return;
    }
    colorTween.active = false;
    state = value;
    if (train) {
        if (frozen) {
            SetColor(train->MothballedColor());
        } else if (value == RailcarState::ACTIVE) {
            TweenToColor(train->Color(), Constants::COLOR_TWEEN_DURATION);
            train->RaiseRailcarStarts(*this);
        } else if (value == RailcarState::MOTHBALLED) {
            TweenToColor(train->MothballedColor(), Constants::COLOR_TWEEN_DURATION);
        }
        if (line) {
            line->GetCity().DirtyConnectivity();
        }
    }
    HandleStateChanged(value);
}

void Railcar::HandleStateChanged(RailcarState) {}

void Railcar::ChangeFrontLink(Link* value) {
    placementSettled = false;
    if (frontLink && frontLink != rearLink) {
        frontLink->RemoveRailcar(this);
    }
    frontLink = value;
    if (frontLink && frontLink != rearLink) {
        frontLink->AddRailcar(this);
    }
}

void Railcar::ChangeRearLink(Link* value) {
    placementSettled = false;
    if (rearLink && rearLink != frontLink) {
        rearLink->RemoveRailcar(this);
    }
    rearLink = value;
    if (rearLink && rearLink != frontLink) {
        rearLink->AddRailcar(this);
    }
}

void Railcar::Release(bool tween, float delay) {
    if (released) {
        return;
    }
    released = true;
    if (drawing) {
        Line* owner = train ? train->GetLine() : nullptr;
        if (tween && owner && NetworkScene::CanTweenOut()) {
            FContainerExtensions::ScaleOut(*drawing, Constants::RAILCAR_SCALE_OUT_DURATION, delay);
            owner->RetireDrawing(std::move(drawing));
        } else {
            drawing->RemoveFromContainer();
            drawing.reset();
        }
    }
    train = nullptr;
    areBogiesKept = false; // a locomotive's kind was its train's
    ForgetPlacement();
    SetFrontLink(nullptr);
    SetRearLink(nullptr);
    if (tween) {
        ScaleOut(delay);
    } else {
        inContainer = false;
    }
    ActivateLinkedCounterpart();
    panInfo.SetActive(false);
}

void Railcar::ActivateLinkedCounterpart() {
    Railcar* other = linkedRailcar;
    if (!other) {
        return;
    }
    if (Train* otherTrain = other->GetTrain()) {
        if (state == RailcarState::MOTHBALLED) {
            // Moved away: the copy takes over (a whole train when a locomotive was moved).
            if (dynamic_cast<Locomotive*>(other)) {
                for (int i = 0; i < otherTrain->RailcarCount(); ++i) {
                    otherTrain->GetRailcar(i)->SetState(RailcarState::ACTIVE);
                }
            } else {
                other->SetState(RailcarState::ACTIVE);
            }
        } else if (state == RailcarState::PENDING) {
            // A dropped copy: what it would have replaced runs again.
            for (int i = 0; i < otherTrain->RailcarCount(); ++i) {
                Railcar* car = otherTrain->GetRailcar(i);
                if (car->linkedRailcar == this) {
                    car->SetState(RailcarState::ACTIVE);
                }
            }
        }
    }
    if (other->linkedRailcar == this) {
        other->linkedRailcar = nullptr;
    }
    linkedRailcar = nullptr;
}

// ---- Drawing values ----

void Railcar::TweenToColor(Color32 target, float duration) {
    if (duration <= 0.0f) {
        colorTween.active = false;
        SetColor(target);
        return;
    }
    colorFrom = sprite.color;
    colorTo = target;
    colorTween.elapsed = 0.0f;
    colorTween.delay = 0.0f;
    colorTween.duration = duration;
    colorTween.active = true;
}

void Railcar::OnColorTweenComplete() {
    colorTween.active = false;
}

void Railcar::ScaleIn(float delay) {
    scale = 0.0f;
    scalingOut = false;
    scaleTween.elapsed = 0.0f;
    scaleTween.delay = std::max(0.0f, delay);
    scaleTween.duration = Constants::RAILCAR_SCALE_IN_DURATION;
    scaleTween.active = true;
}

void Railcar::ScaleOut(float delay) {
    scalingOut = true;
    scaleTween.elapsed = 0.0f;
    scaleTween.delay = std::max(0.0f, delay);
    scaleTween.duration = Constants::RAILCAR_SCALE_OUT_DURATION;
    scaleTween.active = true;
}

namespace {

// Advances a tween; the eased progress 0..1 after its delay, or -1 while it waits.
float Advance(RailcarTween& tween, float deltaTime) {
    if (tween.delay > 0.0f) {
        tween.delay -= deltaTime;
        if (tween.delay > 0.0f) {
            return -1.0f;
        }
        deltaTime = -tween.delay;
        tween.delay = 0.0f;
    }
    tween.elapsed += deltaTime;
    float t = tween.duration > 0.0f ? std::min(1.0f, tween.elapsed / tween.duration) : 1.0f;
    if (t >= 1.0f) {
        tween.active = false;
    }
    return t;
}

std::uint8_t Mix(std::uint8_t a, std::uint8_t b, float t) {
    float v = static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t;
    return static_cast<std::uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
}

} // namespace

void Railcar::AdvanceTweens(float deltaTime) {
    if (colorTween.active) {
        float t = Advance(colorTween, deltaTime);
        if (t >= 0.0f) {
            SetColor(Color32(Mix(colorFrom.r, colorTo.r, t), Mix(colorFrom.g, colorTo.g, t),
                             Mix(colorFrom.b, colorTo.b, t), Mix(colorFrom.a, colorTo.a, t)));
            if (!colorTween.active) {
                OnColorTweenComplete();
            }
        }
    }
    if (scaleTween.active) {
        float t = Advance(scaleTween, deltaTime);
        if (t >= 0.0f) {
            scale = scalingOut ? 1.0f - t : t;
            if (!scaleTween.active && scalingOut) {
                inContainer = false;
            }
        }
    }
}

void Railcar::Update(const TimeInterval& time) {
    AdvanceTweens(time.UnsyncedDelta());
    float bodyScale = train ? train->SelectionScale() : 1.0f;
    sprite.scale = bodyScale;
    directionalSprite.scale = bodyScale;
    peeps->Update(time, 1.0f);
    ChooseShownBody();
    SyncDrawing();
}

void Railcar::ChooseShownBody() {
    if (!directionalSprite.exists || !train) {
        return;
    }
    const Line* line = train->GetLine();
    const ICityGame* game = line ? line->GetCity().Game() : nullptr;
    if (!game) {
        return;
    }
    // Paused (and not locked): the pointed body shows which way the train runs; running: the plain one.
    bool paused = game->IsPaused();
    if (paused && !game->IsLocked()) {
        directionalSprite.shown = true;
        sprite.shown = false;
    } else if (!paused) {
        directionalSprite.shown = false;
        sprite.shown = true;
    }
}

void Railcar::SyncDrawing() {
    if (!drawing) {
        // A game without a scene (the headless player) draws nothing: no drawing is made or kept up to date.
        if (!train || !sprite.exists || !Scene::Current()) {
            return;
        }
        City* city = train->GetCity();
        if (!city) {
            return;
        }
        drawing = std::make_unique<RailcarSprite>(&city->GetCityLayer().TrainLayer(), AssetType(), Capacity(),
                                                  NetworkScene::Partition(&Scene::TrainPartitionId));
    }
    drawing->Sync(sprite, directionalSprite, position, Rotation(), scale);
    const City* city = train ? train->GetCity() : nullptr;
    drawing->SyncRiders(*peeps, city ? city->Definition().GetTheme() : nullptr, RidersPosition(), 2 * sortOrder);
}

Vector2 Railcar::RidersPosition() const {
    // Two columns either side of the car's axis, the first row at the front: the block centred on the car.
    const int rows = std::max(1, (Capacity() + 1) / 2);
    return {-Constants::PEEP_RAILCAR_SEPARATION_X / 2.0f, peepSeparation * static_cast<float>(rows - 1) / 2.0f};
}

// ---- Locomotive ----

::AssetType Locomotive::AssetType() const {
    return GetTrain() ? GetTrain()->Definition().Type() : ::AssetType::Locomotive;
}

void Locomotive::HandleStateChanged(RailcarState newState) {
    Train* owner = GetTrain();
    if (!owner) {
        return;
    }
    if (newState == RailcarState::MOTHBALLED) {
        owner->CancelAllReservations();
    }
    for (int i = 1; i < owner->RailcarCount(); ++i) {
        Railcar* car = owner->GetRailcar(i);
        if (car->LinkedRailcar()) {
            continue;
        }
        if (newState == RailcarState::ACTIVE && car->State() != RailcarState::ACTIVE) {
            car->SetState(RailcarState::ACTIVE);
        } else if (newState == RailcarState::MOTHBALLED && car->State() == RailcarState::ACTIVE) {
            car->SetState(RailcarState::MOTHBALLED);
        }
    }
}

float Locomotive::GetBrakingDistance(float targetSpeed) const {
    if (speed <= targetSpeed) {
        return 0.0f;
    }
    float deceleration = GetTrain() ? GetTrain()->Definition().Deceleration() : 0.0f;
    if (deceleration <= 0.0f) {
        return 0.0f;
    }
    return (targetSpeed * targetSpeed - speed * speed) / (-2.0f * deceleration);
}

void Locomotive::UpdateSpeed(const TimeInterval& time, float maxSpeed, float distanceToNextStop) {
    if (!GetTrain()) {
        return;
    }
    const LocomotiveDefinition& kind = GetTrain()->Definition();
    float dt = time.ScaledDelta();
    float needed = distanceToNextStop > 0.0f ? speed * speed / (2.0f * distanceToNextStop) : 0.0f;
    if (distanceToNextStop > 0.0f && needed >= kind.Deceleration()) {
        speed = std::max(0.0f, speed - std::max(kind.Deceleration(), needed) * dt);
    } else if (speed > maxSpeed) {
        speed = std::max(maxSpeed, speed - kind.Deceleration() * dt);
    } else {
        speed = std::min(kind.Speed(), speed + kind.Acceleration() * dt);
    }
}

// ---- Placement ----

TrackPosition Railcar::SetPosition(TrackCursor& cursor) {
    return PlaceAt(cursor, FrontBogiePosition(), -RearBogiePosition(), LastKnownTrack(),
                   train ? train->GetCity() : nullptr);
}

DirectedTrack Railcar::LastKnownTrack() const {
    Link* known = rearLink ? rearLink : frontLink ? frontLink : (train ? train->Link().GetLink() : nullptr);
    if (!known) {
        return DirectedTrack();
    }
    return DirectedTrack(direction == LineDirection::FORWARDS ? known->FirstTrack() : known->LastTrack(), direction);
}

// Inlined into PlaceAt and the kept placements' check: a fresh placement of a running car is the frame's most
// frequent placement. Reads nothing of the car; moves `cursor` on to the rear bogie.
[[gnu::always_inline]] inline Railcar::FreshPlacement
Railcar::WorkOutPlacement(TrackCursor& cursor, float front, float rear, const DirectedTrack& lastKnown) {
    FreshPlacement result;
    float span = front + rear;
    TrackPosition frontPosition = cursor.Position();
    Vector2 frontPoint = frontPosition.Position();
    TrackPosition rearPosition = cursor.MoveAlongChord(span, lastKnown, frontPoint);
    result.body.direction = cursor.Direction();
    if (const Track* track = rearPosition.GetTrack()) {
        float along = rearPosition.TrackDistance();
        if (along < -rear || along > track->Length() + rear) {
            // Reached past the end of the tracks: fold back onto them and hang the car ahead of that point.
            rearPosition = cursor.Move(0.0f, lastKnown, false);
            TrackCursor ahead = cursor;
            frontPosition = ahead.Move(-span, lastKnown, true);
            frontPoint = frontPosition.Position();
            result.body.direction = cursor.Direction();
        }
    }
    Vector2 rearPoint = rearPosition.Position();
    Vector2 u = span > 0.0f ? (frontPoint - rearPoint) / span : Vector2(0.0f, 1.0f);
    result.body.position = rearPoint + u * rear;
    result.body.heading = u;
    result.body.frontPoint = frontPoint;
    result.body.rearPoint = rearPoint;
    result.body.frontLink = frontPosition.GetLink();
    result.body.rearLink = rearPosition.GetLink();
    result.rearPosition = rearPosition;
    return result;
}

// Inlined into its two callers.
[[gnu::always_inline]] inline TrackPosition Railcar::PlaceAt(TrackCursor& cursor, float front, float rear,
                                                             const DirectedTrack& lastKnown, const City* city) {
    placementSettled = false;
    const FreshPlacement fresh = WorkOutPlacement(cursor, front, rear, lastKnown);
    TakeBody(fresh.body);
    UpdatePanGains(city);
    return fresh.rearPosition;
}

bool Railcar::PlacedBody::SameAs(const PlacedBody& other) const {
    auto same = [](Vector2 a, Vector2 b) { return SameFloat(a.x, b.x) && SameFloat(a.y, b.y); };
    return direction == other.direction && same(position, other.position) && same(heading, other.heading) &&
           same(frontPoint, other.frontPoint) && same(rearPoint, other.rearPoint) && frontLink == other.frontLink &&
           rearLink == other.rearLink;
}

void Railcar::CheckKeptPlacement() const {
    // What PlaceBehind would work out afresh from the kept inputs: the kept result must be it, bit for bit, or a
    // writer of the track layout failed to note its change (Track::NoteLayoutChange).
    const Placement& kept = placement;
    TrackCursor cursor(kept.entry, kept.entryHeading);
    cursor.Move(kept.gap, kept.lastKnown, kept.continuousOnly);
    const FreshPlacement fresh = WorkOutPlacement(cursor, kept.front, -kept.rear, kept.lastKnown);
    bool matches = cursor.Position().GetTrack() == kept.exit.GetTrack() &&
                   SameFloat(cursor.Position().TrackDistance(), kept.exit.TrackDistance()) &&
                   cursor.Direction() == kept.exitHeading && fresh.body.SameAs(kept.body);
    if (!matches) {
        // Written straight to the error stream too: a test's log may discard its lines.
        std::fprintf(stderr,
                     "Railcar: car %d reused a placement that its tracks no longer give (layout revision %llu): a "
                     "layout change went unnoted\n",
                     id, static_cast<unsigned long long>(kept.revision));
        std::abort();
    }
}

void Railcar::UpdatePanGains(const City* city) {
    // Gain() and Pan(), asking for the city once.
    float gain = city ? city->GetGain(position, -1.0f, -1.0f) : 1.0f;
    float pan = city ? city->GetPan(position) : 0.5f;
    panInfo.SetStereoGains(gain * (1.0f - pan), gain * pan);
    panView.kept = false; // a moving car's view is not worth keeping: it is worked out again next frame anyway
}

void Railcar::UpdateAndKeepPanGains(const City* city) {
    UpdatePanGains(city);
    panView.kept = true;
    panView.city = city;
    panView.x = city ? city->VisibleRect().x : 0.0f;
    panView.width = city ? city->VisibleRect().width : 0.0f;
    panView.channels = Tonwerk::TWKInfo::NbOfChannels();
}

bool Railcar::IsPanViewKept(const City* city) const {
    const PanView& view = panView;
    return view.kept && view.city == city && view.channels == Tonwerk::TWKInfo::NbOfChannels() &&
           (!city || (SameFloat(view.x, city->VisibleRect().x) && SameFloat(view.width, city->VisibleRect().width)));
}

namespace {
// Floats are compared by their bits: -0 and +0 may lead to different angles, and a NaN input gives the same
// NaN result again.
bool SameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

bool SamePosition(const TrackPosition& a, const TrackPosition& b) {
    return a.GetTrack() == b.GetTrack() && SameBits(a.TrackDistance(), b.TrackDistance());
}
} // namespace

void Railcar::PlaceBehind(TrackCursor& cursor, float gap, bool continuousOnly, bool remember) {
    PlaceBehind(cursor, gap, continuousOnly, remember, train ? train->GetCity() : nullptr);
}

void Railcar::PlaceAsHead(TrackCursor& cursor, bool remember) {
    PlaceAsHead(cursor, remember, train ? train->GetCity() : nullptr);
}

void Railcar::PlaceBehind(TrackCursor& cursor, float gap, bool continuousOnly, bool remember, const City* city) {
    KeepBogies();
    PlaceBehind(cursor, gap, continuousOnly, remember, keptFrontBogie, keptRearBogie, city);
}

void Railcar::PlaceAsHead(TrackCursor& cursor, bool remember, const City* city) {
    KeepBogies();
    PlaceBehind(cursor, -keptFrontBogie, true, remember, keptFrontBogie, keptRearBogie, city);
}

void Railcar::PlaceBehind(TrackCursor& cursor, float gap, bool continuousOnly, bool remember, float front, float rear,
                          const City* city) {
    // Read once: the move below leaves the car as it is.
    DirectedTrack lastKnownTrack = LastKnownTrack();
    std::uint64_t revision = Track::LayoutRevision();
    Placement& last = placement;
    if (last.valid && last.revision == revision && SamePosition(last.entry, cursor.Position()) &&
        last.entryHeading == cursor.Direction() && SameBits(last.gap, gap) && last.continuousOnly == continuousOnly &&
        last.lastKnown == lastKnownTrack && SameBits(last.front, front) && SameBits(last.rear, rear)) {
        if constexpr (Track::CheckKeptLayout) {
            CheckKeptPlacement();
        }
        cursor = TrackCursor(last.exit, last.exitHeading);
        TakeBody(last.body);
        UpdatePanGains(city);
        placementReused = true;
        placementSettled = IsLastKnownTrackKept();
        return;
    }
    placementReused = false;
    // Without `remember` what was kept before still holds for its own inputs: only this result goes unrecorded.
    TrackPosition entry = cursor.Position();
    LineDirection entryHeading = cursor.Direction();
    cursor.Move(gap, lastKnownTrack, continuousOnly);
    PlaceAt(cursor, front, -rear, lastKnownTrack, city);
    if (!remember) {
        return;
    }
    last.entry = entry;
    last.entryHeading = entryHeading;
    last.valid = true;
    last.revision = revision;
    last.gap = gap;
    last.continuousOnly = continuousOnly;
    last.lastKnown = lastKnownTrack;
    last.front = front;
    last.rear = rear;
    last.exit = cursor.Position();
    last.exitHeading = cursor.Direction();
    last.body = {direction, position, heading, footprint.Start(), footprint.End(), frontLink, rearLink};
    placementSettled = IsLastKnownTrackKept();
}

bool Railcar::IsLastKnownTrackKept() const {
    // Without links LastKnownTrack() reads the train's link, which moves on its own: not proven then.
    return (rearLink || frontLink) && LastKnownTrack() == placement.lastKnown;
}

void Railcar::TakeSettledPlacement(const City* city) {
    if constexpr (Track::CheckKeptLayout) {
        CheckKeptPlacement();
    }
    // The rest of what PlaceBehind's kept branch writes (direction, position, heading, links, footprint) holds
    // those values already, as placementSettled says; the position among them, so the gains are as they were
    // unless the view moved.
    if (!IsPanViewKept(city)) {
        UpdateAndKeepPanGains(city);
    }
    placementReused = true;
}

float Railcar::Rotation() const {
    return std::atan2(heading.x, heading.y) * 180.0f / 3.14159265f;
}

float Railcar::DistanceToPoint(Vector2 globalPoint) const {
    return std::max(0.0f, Geometry::GetDistance(footprint, globalPoint) - Constants::DEFAULT_RAILCAR_WIDTH / 2.0f);
}

void Railcar::HandleTouchBegan(ITouchGame& game, Vector2 screenPosition) {
    // In the sandbox's edit mode a train opens its line's menu, and is not picked up.
    if (game.IsEditModeActive() && game.GetStationEditor()) {
        if (Link* link = frontLink ? frontLink : rearLink) {
            game.GetStationEditor()->HandleLinkTouchBegan(*link);
        }
        return;
    }
    HandleTouchBegan(&game.CityGame(), screenPosition);
}

void Railcar::HandleSingleTap(ITouchGame& game) {
    if (IDeveloperViews* views = DeveloperViews::Installed(); views && train) {
        views->HandleTrainTapped(game.TouchedGame(), *train);
    }
}

void Railcar::HandleTouchMoved(ITouchGame& game, Vector2 screenPosition) {
    const bool wasTouched = isTouched;
    HandleTouchMoved(&game.CityGame(), screenPosition);
    IAssetBuilder* builder = game.GetAssetBuilder();
    if (!wasTouched || isTouched || !builder || !train) {
        return;
    }
    // The finger moved on the car: the train's locomotive, or its last carriage, is picked up and dragged.
    const Line* line = train->GetLine();
    if (!line || line->IsMothballed()) {
        return;
    }
    Railcar* moved = nullptr;
    for (int i = 0; i < train->RailcarCount(); ++i) {
        Railcar* car = train->GetRailcar(i);
        if (car->State() == RailcarState::PENDING) {
            return;
        }
        if (car->AssetType() == ::AssetType::Carriage && car->State() == RailcarState::ACTIVE) {
            moved = car;
        }
    }
    if (Asset::IsLocomotive(AssetType())) {
        moved = state == RailcarState::MOTHBALLED ? nullptr : this;
    }
    if (moved) {
        builder->NewAsset(moved->AssetType(), moved->Capacity(), screenPosition, moved);
    }
}

// ---- Sound ----

float Railcar::Pan() const {
    const City* city = train ? train->GetCity() : nullptr;
    return city ? city->GetPan(position) : 0.5f;
}

float Railcar::Gain() const {
    const City* city = train ? train->GetCity() : nullptr;
    // The line's own gain comes from the city's audio environment; without one it is 1.
    return city ? city->GetGain(position, -1.0f, -1.0f) : 1.0f;
}

// ---- Touch ----

void Railcar::HandleTouchBegan(ICityGame* game, Vector2 globalPosition) {
    if (!train) {
        return;
    }
    bool canMove = !game || game->CanMoveAssets();
    const City* city = train->GetCity();
    const Line* line = train->GetLine();
    const std::vector<bool>* editable = city ? city->Definition().CanEditTrains() : nullptr;
    if (editable) {
        int lineIndex = line ? line->Index() : -1;
        bool allowed = lineIndex >= 0 && lineIndex < static_cast<int>(editable->size()) &&
                       (*editable)[static_cast<std::size_t>(lineIndex)];
        if (!canMove || !allowed) {
            return; // the tips that explain why are the game's
        }
    } else if (!canMove) {
        return;
    }
    touchPosition = globalPosition;
    isTouched = true;
}

void Railcar::HandleTouchMoved(ICityGame*, Vector2 globalPosition) {
    if (!isTouched || (globalPosition - touchPosition).SqrMagnitude() < 9.9999994e-11f) {
        return;
    }
    // Dragging the train or a carriage onto a line is the game's upgrade drag (the overload above).
    isTouched = false;
}
