#include "simulation/Station.h"
#include "simulation/network/LineEditing.h"
#include "simulation/network/LinkStop.h"
#include "simulation/network/Track.h"

#include "base/Constants.h"
#include "base/Debug.h"
#include "base/ExitSafePool.h"
#include "base/Format.h"
#include "base/ScratchList.h"
#include "content/CityDefinition.h"
#include "content/Theme.h"
#include "engine/Engine.h"
#include "engine/TweenManager.h"
#include "framework/FGeo.h"
#include "framework/KQRandom.h"
#include "framework/Scene.h"
#include "geometry/GeoFactory.h"
#include "math/Direction.h"
#include "math/Vector2Extensions.h"
#include "save/StationArchive.h"
#include "simulation/City.h"
#include "simulation/DeviceClass.h"
#include "simulation/Peep.h"
#include "simulation/StationAppearance.h"
#include "simulation/StationDatabase.h"
#include "simulation/StationSchedule.h"
#include "simulation/common/ICityGame.h"
#include "simulation/common/SimulationAudio.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/network/AssetDatabase.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"
#include "simulation/routes/PeepRouteFinder.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <limits>

void* Station::operator new(std::size_t size) {
    return ExitSafePool<Station>::Allocate(size);
}

void Station::operator delete(void* p, std::size_t size) noexcept {
    ExitSafePool<Station>::Deallocate(p, size);
}

namespace {

int ContainerColumns(const City& city) {
    int capacity = city.Definition().StationCapacity();
    int columns = SimulationDevice::IsPhone() ? capacity * 3 / 4 : capacity;
    return std::clamp(columns, 1, Constants::PEEP_STATION_COLUMNS);
}

// Scratch of the passes over a station's spawn lists (the places coming due, new places to file, old places to
// new ones), shared by every station of the thread: a pass leases it only while it runs, and it grows to the
// most room any station's list holds.
struct SpawnScratchTag;
using SpawnScratch = ScratchList<std::uint32_t, SpawnScratchTag>;
// The new places to file as sort keys: due time above, place below (see DueKey).
struct SpawnKeyScratchTag;
using SpawnKeyScratch = ScratchList<std::uint64_t, SpawnKeyScratchTag>;

// A key whose order is that of (due time, place): the time's bits made to order as unsigned integers (a negative
// time's bits inverted, a positive one's sign bit set; -0 counts as 0, as it compares). Sorting the keys needs no
// look-up into the list, which a resume's long lists of coming spawns made the larger part of its time.
std::uint64_t DueKey(float time, std::uint32_t place) {
    std::uint32_t bits = std::bit_cast<std::uint32_t>(time + 0.0f);
    bits = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
    return (static_cast<std::uint64_t>(bits) << 32) | place;
}

// AdjustService's rare step past both ceilings, apart from its per-frame steps below.
[[gnu::noinline]] float ServiceUnderCeiling(float service, const City& city) {
    return std::clamp(service, Station::MinService, city.MaxService());
}

// The service after a change of `delta`: a fall slows as it nears the floor, and the result is held between the
// floor and the city's ceiling. Inlined into the station pass, which decays every station's service each frame.
[[gnu::always_inline]] inline float AdjustedService(float service, float delta, const City& city) {
    if (delta >= 0.0f) {
        service += delta;
    } else {
        float k = std::clamp(service - Station::MinService, 0.0f, 1.0f);
        service += k * k * delta;
    }
    // The city's ceiling is one of the two maxima, by the game's mode: at or below both, it cannot bound the
    // service and the mode is not asked. (A NaN service fails the test and is clamped as before.)
    if (service <= std::min(Constants::MaxService, Constants::MaxServiceSandbox)) {
        return std::max(service, Station::MinService);
    }
    return ServiceUnderCeiling(service, city);
}

} // namespace

std::size_t Station::InitialSpawnRoom(const City& city, StationType type) {
    return StationDatabase::Instance().GetStationSchedule(type).HeldSpawns(city,
                                                                           city.Definition().PassengerSpawnScale());
}

Station::Station(City& owner, StationType stationType, int stationId, int hour, bool tween, bool ghost)
    : Station(owner, stationType, stationId, hour, tween, ghost, InitialSpawnRoom(owner, stationType)) {}

Station::Station(City& owner, StationType stationType, int stationId, int hour, bool tween, bool ghost,
                 std::size_t spawnRoom)
    : city(&owner), type(stationType), typeIndex(StationTypes::GetIndexForStationType(stationType)),
      originalType(stationType), activeHour(hour), isGhost(ghost),
      peeps(-1, ContainerColumns(owner),
            Vector2(Constants::PEEP_STATION_SEPARATION_X, Constants::PEEP_STATION_SEPARATION_Y), false, 0),
      id(stationId) {
    // Room for the coming spawns the station holds at the map's rates, so that it opens without the heap; the
    // day's pass (StationSchedule::CreateSpawns) gives more as the rates rise, and the lists of places follow.
    peepSpawns.reserve(spawnRoom);
    scheduledSpawns.reserve(ScheduledSpawnReserve);
    IndexNewSpawns(0);
    peeps.Reserve(QueueReserve);
    activeTime = hour == 0
                     ? 0.0f
                     : city->SyncTimeWithAudio(hour, AudioPulseType::Master, AudioEventType::StationSpawn, type, false);
    isActive = activeTime <= city->Clock().Time();
    UpdatePeepContainer();
    UpdateScale();
    if (isActive) {
        isOnLayer = true;
        if (tween) {
            TweenIn();
        }
    }
    AttachAppearance();
}

void Station::HandleThemeChanged() {
    if (appearance) {
        appearance->HandleThemeChanged();
    }
}

namespace {

std::shared_ptr<FGeo> PlacedStationGeo(const Station& station, bool fill) {
    const Theme* theme = station.GetCity().Definition().GetTheme();
    if (station.IsGhost() || !theme) {
        return nullptr;
    }
    const GeoFactory::StationThemeGeo* geo = GeoFactory::Instance().GetStationThemeGeo(*theme, station.Type());
    const std::shared_ptr<FGeo>& shape = geo ? (fill ? geo->InternalGeo : geo->OutlineGeo) : nullptr;
    if (!shape) {
        return nullptr;
    }
    // Node rotations turn clockwise in degrees, a copy counter-clockwise in radians about the origin after
    // moving: turned about the shape's centre first, then moved.
    const Color32 white(255, 255, 255, 255);
    if (station.Rotation() == 0.0f) {
        return shape->Duplicate(station.Position(), station.Scale(), white, 0.0f);
    }
    const float radians = -station.Rotation() * 3.14159265358979f / 180.0f;
    return shape->Duplicate(Vector2::Zero(), station.Scale(), white, radians)
        ->Duplicate(station.Position(), 1.0f, white, 0.0f);
}

} // namespace

std::shared_ptr<FGeo> Station::FillGeo() const {
    return PlacedStationGeo(*this, true);
}

std::shared_ptr<FGeo> Station::OutlineGeo() const {
    return PlacedStationGeo(*this, false);
}

void Station::AttachAppearance() {
    if (!appearance && !released && Scene::Current()) {
        appearance = std::make_unique<StationAppearance>(*this);
    }
}

Station::Station(City& owner, const StationArchive& archive)
    : Station(owner, archive, InitialSpawnRoom(owner, archive.OriginalType())) {}

Station::Station(City& owner, const StationArchive& archive, std::size_t spawnRoom)
    : Station(owner, archive.OriginalType(), archive.Id(), archive.ActiveHour(), false, false, spawnRoom) {
    // The city's lines are restored next and their stops register here at once: room for two lines through the
    // station, rather than growing stop by stop.
    linkStops.reserve(RestoredLinkStopReserve);
    SetPosition(archive.Position());
    isInterchange = archive.IsInterchange();
    if (isInterchange) {
        SetInterchangeScale(InterchangeScaleValue);
    }
    if (archive.FerryDirections()) {
        ferryDirections = *archive.FerryDirections();
    }
    ICityGame* game = city->Game();
    float now = city->Clock().Time();
    if (!isActive && game && game->StationSpawnPreviewTime() > 0.0f &&
        now >= activeTime - game->StationSpawnPreviewTime()) {
        isPreviewOnLayer = true;
        previewScale = (1.0f - (activeTime - now) / game->StationSpawnPreviewTime()) * Constants::STATION_PREVIEW_SIZE;
    }
    if (archive.IsOvercrowding()) {
        StartExpiryTimer(true, archive.OvercrowdTimer());
    }
    arePeepSpawnsBoosted = archive.ArePeepSpawnsBoosted();
    SetAreSpawnsSuppressed(archive.AreSpawnsSuppressed());
    scheduledType = archive.ScheduledType();
    scheduledTypeChangeTime = archive.ScheduledTypeChangeTime();
    if (scheduledType != StationType::NONE && scheduledTypeChangeTime < now) {
        SetType(scheduledType, false);
        hasScheduledMutateAudioEvent = true;
    }
    pendingDeletion = archive.PendingDeletion();
    isDimmed = pendingDeletion;
    // The waiting passengers go straight into the queue, as AddPeep would put them there but for the give-up
    // time, which is the record's: a passenger of the station's own shape is not kept (it would have arrived),
    // and without a game the queue keeps no more than the capacity. Neither the capacity (isInvincible is set
    // only once the station is made) nor the theme changes while they go in.
    const Theme* theme = city->Definition().GetTheme();
    const int capacity = PeepCapacity();
    const bool isCapped = !game && capacity != -1;
    peeps.DeferLayout();
    for (int i = 0; i < archive.PeepCount(); ++i) {
        const PeepArchive& record = archive.GetPeep(i);
        if (record.Type() == type || (isCapped && peeps.Count() >= capacity)) {
            continue;
        }
        auto peep = std::make_unique<Peep>(theme, record, *this, now);
        Peep& added = *peep;
        peeps.AddPeep(std::move(peep), -1);
        // Within the capacity a passenger keeps the full alpha it was made with; only those past it fade.
        if (capacity >= 1 && peeps.Count() > capacity) {
            added.SetAlpha(CalculatePeepAlpha(peeps.Count() - 1));
        }
        earliestPeepAbandonTime = -std::numeric_limits<float>::infinity();
    }
    areEmbarksAllowed = true;
    UpdatePeepContainer(); // may set the rows, which lays the queue out again: the deferred layout is that one
    peeps.EndDeferredLayout();
    UpdateScale();
}

Station::~Station() {
    Release();
    appearance.reset();
}

StationArchive Station::CreateArchive() const {
    StationArchive archive;
    archive.SetId(id);
    archive.SetOriginalType(originalType);
    archive.SetScheduledType(scheduledType);
    archive.SetScheduledTypeChangeTime(scheduledTypeChangeTime);
    archive.SetPosition(position);
    archive.SetPendingDeletion(pendingDeletion);
    archive.SetArePeepSpawnsBoosted(arePeepSpawnsBoosted);
    archive.SetAreSpawnsSuppressed(areSpawnsSuppressed);
    if (expiryTimer) {
        archive.SetIsOvercrowding(true);
        archive.SetOvercrowdTimer(expiryTimer->Time());
    }
    ICityGame* game = city->Game();
    archive.SetActiveHour(game && game->Mode() == GameMode::SANDBOX ? -1 : activeHour);
    archive.SetIsInterchange(isInterchange);
    for (int i = 0; i < peeps.Count(); ++i) {
        archive.AddPeep(peeps.GetPeep(i)->CreateArchive(-1));
    }
    if (ferryDirections) {
        for (CardinalDirection direction : *ferryDirections) {
            archive.AddFerryDirection(direction);
        }
    }
    return archive;
}

std::string Station::ToString() const {
    return Veldra::FormatV("[Station: Type={0}, Position={1}]", EnumName(type),
                           Veldra::FormatV("({0:F1}, {1:F1})", position.x, position.y));
}

// ---- Place ----

void Station::SetPosition(Vector2 value) {
    position = value;
    float r = std::sqrt((city->CityCentre() - position).Magnitude());
    r = std::clamp(r, Constants::StationMinCentrality, Constants::StationMaxCentrality);
    centrality = Constants::StationMinCentralityScale +
                 (Constants::StationMaxCentralityScale - Constants::StationMinCentralityScale) *
                     (r - Constants::StationMinCentrality) /
                     (Constants::StationMaxCentrality - Constants::StationMinCentrality);
    if (city->Definition().IsUgc()) {
        isInsideObstacle = city->IsPointInObstacle(position);
    }
    if (!ferryDirections && city->Definition().HasFerries()) {
        ComputeFerryDirections();
    }
}

void Station::ComputeFerryDirections() {
    for (int d = 0; d < 8; ++d) {
        auto direction = static_cast<CardinalDirection>(d);
        Vector2 probe = position + Direction::ToVector(direction) * FerryProbeDistance;
        if (!city->IsPointInObstacle(probe)) {
            continue;
        }
        bool blocked = false;
        for (int step : {-1, 1}) {
            Vector2 side = position + Direction::ToVector(Direction::Rotate(direction, step)) * FerryProbeDistance;
            float crossing = -1.0f;
            if (city->GetFirstCrossing(LineSegment(probe, side), crossing) && crossing < 0.5f) {
                blocked = true;
            }
        }
        if (!blocked) {
            if (!ferryDirections) {
                ferryDirections.emplace();
            }
            ferryDirections->push_back(direction);
        }
    }
}

void Station::SetRotation(float degrees) {
    rotation = degrees;
    UpdateScale();
}

bool Station::IsInsideObstacle() const {
    return isInsideObstacle && city->Definition().IsUgc();
}

// ---- Opening ----

void Station::SetIsActive(bool value) {
    if (value && !isActive) {
        Activate();
    }
}

void Station::Activate() {
    isActive = true;
    isOnLayer = true;
    isShowingPreview = false;
    isPreviewOnLayer = false;
    TweenIn();
    DoAlert(0.0f);
}

void Station::ForceActive(bool immediately) {
    if (isActive) {
        return;
    }
    if (immediately) {
        Activate();
    } else {
        activeHour = static_cast<int>(std::ceil(city->Clock().GetAbsoluteHour(0.0f))) + city->SharedRandom().Int(4);
        activeTime = static_cast<float>(activeHour) * Constants::HOUR_LENGTH;
    }
    if (scheduledTypeChangeTime != -1.0f) {
        scheduledTypeChangeTime = activeTime + 1.0f;
    }
}

// ---- Shape ----

void Station::SetType(StationType newType, bool tween) {
    if (newType == type) {
        return;
    }
    peeps.RemovePeepsOfType(newType);
    peepSpawns.clear();
    spawnsByDueTime.clear();
    NoteNextSpawnAnnouncement();
    scheduledSpawns.clear();
    spentSpawns = 0;
    nextSpawnToAppear = std::numeric_limits<float>::infinity();
    type = newType;
    typeIndex = StationTypes::GetIndexForStationType(newType);
    if (tween && isActive) {
        TweenIn();
        DoAlert(0.35999998f);
    }
    if (currentDay == city->Clock().Day()) {
        currentDay = city->Clock().Day() - 1;
    }
    city->DirtyConnectivity();
}

void Station::ScheduleTypeChange(StationType newType, int hour) {
    float at = city->SyncTimeWithAudio(hour, AudioPulseType::Master, AudioEventType::StationMutate, newType, false);
    if (at <= city->Clock().Time()) {
        SetType(newType, true);
        scheduledType = newType;
        scheduledTypeChangeTime = -1.0f;
        RaiseAudioEvent(AudioEventType::StationMutate, newType);
        hasScheduledMutateAudioEvent = true;
    } else {
        scheduledType = newType;
        scheduledTypeChangeTime = at;
    }
}

// ---- Assets and links ----

bool Station::ApplyAsset(AssetType assetType, bool quiet) {
    if (assetType != AssetType::Interchange) {
        return false;
    }
    if (ICityGame* game = city->Game(); game && !game->Assets().ConsumeAsset(AssetType::Interchange, quiet)) {
        return false;
    }
    isInterchange = true;
    interchangeScaleTween.Stop();
    SetInterchangeScale(InterchangeScaleValue);
    if (!quiet) {
        RaiseAudioEvent(AudioEventType::InterchangePlaced, StationType::NONE);
    }
    UpdatePeepContainer();
    RecalculatePeepAlphas(0);
    peeps.RepositionPeeps();
    return true;
}

bool Station::ConsumeAssets(bool snap) {
    ICityGame* game = city->Game();
    if (game && isInterchange) {
        return game->Assets().ConsumeAsset(AssetType::Interchange, snap);
    }
    return true;
}

bool Station::AddLink(LinkStop& stop) {
    linkStops.push_back(&stop);
    return true;
}

void Station::RemoveLink(LinkStop& stop) {
    std::erase(linkStops, &stop);
}

bool Station::IsOnLine(const Line& line) const {
    return std::any_of(linkStops.begin(), linkStops.end(), [&](const LinkStop* stop) {
        return stop->GetLink()->GetLine() == &line && stop->GetLink()->State() != LinkState::MOTHBALLED;
    });
}

bool Station::IsTrainAtStation() const {
    return std::any_of(linkStops.begin(), linkStops.end(), [this](const LinkStop* stop) {
        return stop->GetLink()->GetLine() && stop->GetLink()->GetLine()->IsTrainAtStation(*this);
    });
}

void Station::RemoveStation() {
    if (!isActive) {
        isPreviewOnLayer = false;
        city->RemoveStation(*this);
        return;
    }
    // Each line through the station is re-routed around it as a player would: a middle edit of its link here,
    // pulled over the station and out again. A line that cannot be mended so is deleted. The station then waits,
    // dimmed and without passengers, until no link stop is left (the per-frame update removes it).
    if (ILineEditor* editor = city->LineEditor()) {
        std::vector<Link*> through;
        for (LinkStop* stop : linkStops) {
            Link* link = stop->GetLink();
            if (!link || link->State() != LinkState::ACTIVE) {
                continue;
            }
            const bool seen = std::any_of(through.begin(), through.end(),
                                          [link](const Link* l) { return l->GetLine() == link->GetLine(); });
            if (!seen) {
                through.push_back(link);
            }
        }
        for (Link* link : through) {
            Line* line = link->GetLine();
            const TrackPosition middle = link->GetTrackPosition(link->Length() / 2.0f);
            const Vector2 point = middle.IsNull() ? position : middle.Position();
            editor->HandleLinkTouchBegan(*link, point);
            editor->HandleStationTouchOver(*this);
            editor->HandleStationTouchOut(*this);
            if (!editor->HandleTouchEnded() && line) {
                line->Mothball();
            }
        }
    }
    isDimmed = true;
    SetAreSpawnsSuppressed(true);
    pendingDeletion = true;
}

void Station::Release() {
    if (released) {
        return;
    }
    released = true;
    if (appearance) {
        appearance->Release();
    }
    isOnLayer = false;
    isPreviewOnLayer = false;
    peeps.Release();
    hasWarning = false;
    warningActive = false;
    StopExpiryTimer();
    // Link stops that still name this station must not keep it.
    std::vector<LinkStop*> stops = linkStops;
    for (LinkStop* stop : stops) {
        stop->SetStation(nullptr);
    }
}

// ---- Capacity and overcrowding ----

int Station::PeepCapacity() const {
    if (isInvincible) {
        return InvincibleCapacity;
    }
    return isInterchange ? city->Definition().InterchangeCapacity() : city->Definition().StationCapacity();
}

int Station::NumPeepsOverCapacity() const {
    return std::max(0, peeps.Count() - PeepCapacity());
}

void Station::ExtendExpiryTime(float minExpiryTime) {
    if (expiryTimer) {
        expiryTimer->ExtendTimer(minExpiryTime);
    }
}

void Station::StopExpiryTimer() {
    if (expiryTimer) {
        expiryTimer->Release();
        expiryTimer.reset();
    }
    peeps.SetIsOvercrowded(false);
}

void Station::StartExpiryTimer(bool setTime, float time) {
    if (expiryTimer) {
        return;
    }
    expiryTimer =
        std::make_unique<StationTimer>(*this, ExpiryDuration, ExpiryGracePeriod, setTime ? time : ExpiryDuration);
}

void Station::ScheduleAlert() {
    if (isActive) {
        DoAlert(0.0f);
    } else {
        isAlertScheduled = true;
    }
}

void Station::DoAlert(float delay) {
    ++alertCount;
    if (appearance && !released) {
        appearance->DoAlert(delay);
    }
}

void Station::DoExplosion() {
    ++explosionCount;
    if (appearance && !released) {
        appearance->DoExplosion();
    }
}

void Station::PulseIn(const Line& line) {
    if (line.Index() == -1) {
        return;
    }
    lastPulse = PulsePhase::In;
    lastPulseLineIndex = line.Index();
    ++pulseSerial;
}

void Station::Update(const TimeInterval& time) {
    if (!UpdateState(time)) {
        return; // removed from the city, and freed with its slot
    }
    if (appearance && !released) {
        appearance->Update(time.UnpausedScaledDelta());
    }
}

bool Station::UpdateState(const TimeInterval& time) {
    float dt = time.ScaledDelta();
    ICityGame* game = city->Game();
    float now = city->Clock().Time();
    // 1. Opening.
    if (!isActive && activeTime <= now) {
        if (city->ActivateStation(*this)) {
            SetIsActive(true);
            if (isAlertScheduled) {
                DoAlert(0.0f);
            }
        }
    }
    // 2. Preview.
    if (!isActive && !isShowingPreview && game && game->StationSpawnPreviewTime() > 0.0f &&
        now >= activeTime - game->StationSpawnPreviewTime()) {
        isShowingPreview = true;
        isPreviewOnLayer = true;
        previewScale = (1.0f - (activeTime - now) / game->StationSpawnPreviewTime()) * Constants::STATION_PREVIEW_SIZE;
    }
    if (isShowingPreview && game) {
        // The preview grows to its full size at the opening, at the game's speed.
        previewScale = std::min(Constants::STATION_PREVIEW_SIZE,
                                previewScale + dt * Constants::STATION_PREVIEW_SIZE / game->StationSpawnPreviewTime());
    }
    // 3.
    if (!isActive) {
        return true;
    }
    // 4. Scheduled shape.
    if (scheduledType != StationType::NONE && scheduledType != type && now >= scheduledTypeChangeTime) {
        SetType(scheduledType, true);
    }
    // 5. Warning pulse.
    if (nextWarningTime >= 0.0f && nextWarningTime <= now) {
        nextWarningTime = -1.0f;
        ++warningPulseSerial;
    }
    // 6. Overcrowding. The capacity is read again after the calls out of an overcrowding station (the countdown
    // sound, the game's overflow start and end), which may change it.
    int capacity = PeepCapacity();
    // Over capacity where the game's rules let no station overcrowd: no warning is wanted for being over.
    bool overWithoutWarning = false;
    if (game) {
        bool over = capacity != -1 && peeps.Count() > capacity;
        bool overcrowded = false;
        const bool overcrowds = over && game->DoStationsOvercrowd();
        overWithoutWarning = over && !overcrowds;
        if (overcrowds) {
            if (!wasOverCapacity) {
                RaiseAudioEvent(AudioEventType::StationCountdown, StationType::NONE);
                wasOverCapacity = true;
            }
            if (!expiryTimer) {
                StartExpiryTimer(false, 0.0f);
                hasHadBreachTriggered = false;
                game->HandleStationOverflowStart(*this);
            } else if (!IsTrainAtStation() && !expiryTimer->Expired()) {
                expiryTimer->SetTime(expiryTimer->Time() - dt);
                if (expiryTimer->Expired()) {
                    game->HandleStationOverflowEnd(*this);
                }
            }
            overcrowded = true;
            capacity = PeepCapacity();
        } else {
            wasOverCapacity = false;
            if (expiryTimer) {
                expiryTimer->SetTime(std::max(0.0f, expiryTimer->Time()) + dt);
                if (expiryTimer->Completion() <= 0.0f) {
                    StopExpiryTimer();
                }
            }
            overcrowded = over;
        }
        if (overcrowded) {
            if (!peeps.IsOvercrowded() && game->IsAudioSynced()) {
                peeps.SetIsOvercrowded(true);
            }
        } else if (peeps.IsOvercrowded()) {
            peeps.SetIsOvercrowded(false);
        }
        if (pendingDeletion && linkStops.empty()) {
            TweenOut();
            city->RemoveStation(*this);
            return false; // freed: nothing further, not even a member read
        }
    }
    // 7. Unconnected warning.
    if (peeps.Count() == 0 || !linkStops.empty()) {
        warningTimer = UnconnectedWarningTime;
        unconnectedWarning = false;
    } else if (!warningActive) {
        warningTimer -= dt;
        if (warningTimer <= 0.0f) {
            warningTimer = 0.0f;
            unconnectedWarning = true;
        }
    }
    // 8. Without a reason for a warning (over capacity where the rules let stations overcrowd, or unconnected)
    // the warning's update only clears warningActive: while that is clear too, it would change nothing. Nothing
    // since step 6 changed the count, the capacity or the game's rules, and being over here (capacity >= 1) is
    // being over there.
    if (warningActive || unconnectedWarning || (capacity >= 1 && peeps.Count() > capacity && !overWithoutWarning)) {
        UpdateWarning(time);
    }
    // 9. Giving up.
    if (now >= earliestPeepAbandonTime && city->DoPeepsExpire()) {
        GiveUpWaiting(now);
    } else if constexpr (CheckFastPaths) {
        // The pass is skipped only while nobody waiting is due: one that the pass would let go now had its
        // patience changed past the station (a patience change goes through RestartPeepPatience or AddPeep).
        if (city->DoPeepsExpire()) {
            for (int i = 0; i < peeps.SlotCount(); ++i) {
                const Peep* peep = peeps.GetSlot(i);
                if (peep != nullptr && peep->StationAbandonTime() <= now && !peep->IsEmbarking()) {
                    std::fprintf(stderr,
                                 "Station: station %d keeps %g as its earliest give-up time, passenger %d gave up "
                                 "at %g (patience changed past the station)\n",
                                 id, static_cast<double>(earliestPeepAbandonTime), peep->Id(),
                                 static_cast<double>(peep->StationAbandonTime()));
                    std::abort();
                }
            }
        }
    }
    // 10. Service decay and passenger spawns.
    if (!isGhost) {
        service =
            AdjustedService(service, -std::max(0.0f, DecayFunction(static_cast<float>(peeps.Count())) * dt), *city);
        UpdatePeepSpawns();
    }
    // 11.
    peeps.Update(time, city->PeepZoomScale());
    UpdateScale();
    return true;
}

void Station::GiveUpWaiting(float now) {
    // The queue has no holes, so a slot is also the passenger's place in it.
    int firstRemoved = -1;
    float earliest = std::numeric_limits<float>::infinity();
    for (int i = 0; i < peeps.SlotCount();) {
        Peep* peep = peeps.GetSlot(i);
        if (peep->StationAbandonTime() <= now && !peep->IsEmbarking()) {
            firstRemoved = firstRemoved == -1 ? i : firstRemoved;
            std::unique_ptr<Peep> gone = peeps.RemovePeep(*peep);
            AdjustService(Constants::PeepAbandonStationServiceDelta);
        } else {
            earliest = std::min(earliest, peep->StationAbandonTime());
            ++i;
        }
    }
    earliestPeepAbandonTime = earliest;
    if (firstRemoved != -1) {
        RecalculatePeepAlphas(firstRemoved);
    }
}

void Station::UpdateWarning(const TimeInterval&) {
    int capacity = PeepCapacity();
    bool over = capacity >= 1 && peeps.Count() > capacity;
    ICityGame* game = city->Game();
    bool wanted = (over || unconnectedWarning) && (!game || game->DoStationsOvercrowd());
    if (wanted) {
        warningPeriod = over ? 1 : 6;
        hasWarning = true;
        const Rect& visible = city->VisibleRect();
        if (visible.Contains(position)) {
            warningOffScreen = false;
        } else {
            warningOffScreen = true;
            warningDistanceScale = 0.75f * Vector2::Distance(visible.Center(), position);
        }
        warningActive = true;
    } else if (hasWarning) {
        warningActive = false;
    }
}

// ---- Passengers and service ----

void Station::SetAreSpawnsSuppressed(bool value) {
    areSpawnsSuppressed = value;
    if (value) {
        int keep = city->IsStationCapacityLimited() ? 2 : 0;
        while (peeps.Count() > keep) {
            peeps.RemoveFront();
        }
    }
}

PeepArrival Station::AddPeep(std::unique_ptr<Peep> peep) {
    if (!peep) {
        return PeepArrival::Refused;
    }
    float now = city->Clock().Time();
    if (peep->Type() == type) {
        city->RecordTrip(peep->DistanceTravelled(), peep->TotalWaitTime(now), peep->NumTransfers());
        return PeepArrival::Delivered;
    }
    peep->VisitStation(this);
    peep->ArriveAtStation(now);
    if (!city->Game() && PeepCapacity() != -1 && peeps.Count() >= PeepCapacity()) {
        return PeepArrival::Refused;
    }
    Peep& added = *peep;
    if (city->Definition().GetTheme()) {
        added.SetColor(city->Definition().GetTheme()->PeepColor());
    }
    peeps.AddPeep(std::move(peep), -1);
    added.SetAlpha(CalculatePeepAlpha(peeps.Count() - 1));
    earliestPeepAbandonTime = std::min(earliestPeepAbandonTime, added.StationAbandonTime());
    return PeepArrival::Queued;
}

void Station::RestartPeepPatience(float now) {
    for (int i = 0; i < peeps.Count(); ++i) {
        peeps.GetSlot(i)->ResetStationAbandonTime(now);
    }
    earliestPeepAbandonTime = -std::numeric_limits<float>::infinity();
}

std::unique_ptr<Peep> Station::RemovePeep(const Peep& peep) {
    int index = peeps.GetPeepOrder(peep);
    std::unique_ptr<Peep> removed = peeps.RemovePeep(peep);
    if (removed) {
        removed->SetAlpha(255);
        removed->LeaveStation(city->Clock().Time());
        RecalculatePeepAlphas(index);
    }
    return removed;
}

void Station::EmbarkPeep(const Peep& peep) {
    std::unique_ptr<Peep> removed = RemovePeep(peep);
    if (!removed) {
        return;
    }
    int visited = removed->VisitedStationsCount();
    if (Railcar* railcar = removed->EmbarkingToRailcar()) {
        removed->ScheduleEmbark(nullptr, -1.0f);
        railcar->AddPeep(std::move(removed), -1);
    }
    ICityGame* game = city->Game();
    if (!game || game->DoesPeepPickupAffectService()) {
        AdjustService(visited <= 1 ? Constants::PeepFirstPickupServiceDelta
                                   : Constants::PeepSubsequentPickupServiceDelta);
    }
}

const std::vector<Peep*>& Station::GetPeepsGoingToStationOnTrain(BoardingLists& lists, Station& currentStation,
                                                                 Station* nextStation, Train* train, int maxPeepCount) {
    return peeps.GetPeepsGoingToStationOnTrain(lists, currentStation, nextStation, train, nullptr, maxPeepCount);
}

const std::vector<Peep*>& Station::GetPeepsNotGoingToStationOnTrain(BoardingLists& lists, Station& currentStation,
                                                                    Station* nextStation, Train* train,
                                                                    int maxPeepCount) {
    return peeps.GetPeepsNotGoingToStationOnTrain(lists, currentStation, nextStation, train, maxPeepCount);
}

void Station::AdjustService(float delta) {
    service = AdjustedService(service, delta, *city);
}

// ---- Spawning ----

float Station::PeepSpawnScale() const {
    return SpawnScaleFor(city->PeepSpawnScale());
}

float Station::SpawnScaleFor(float cityScale) const {
    float scale = cityScale * centrality;
    if (city->DoesServiceAffectPeepSpawns()) {
        float boost = arePeepSpawnsBoosted ? Constants::SandboxBoostedPeepSpawnMultiplier() : 0.0f;
        scale *= service + boost;
    }
    return scale;
}

float Station::PeepSpawnScaleCeiling() const {
    float scale = city->PeepSpawnScale() * centrality;
    if (city->DoesServiceAffectPeepSpawns()) {
        float boost = arePeepSpawnsBoosted ? Constants::SandboxBoostedPeepSpawnMultiplier() : 0.0f;
        scale *= std::max(service, city->MaxService()) + boost;
    }
    return scale;
}

void Station::AddPeepSpawn(PeepSpawn spawn) {
    spawn.IsSpent = false;
    peepSpawns.push_back(std::move(spawn));
    IndexNewSpawns(peepSpawns.size() - 1);
}

const std::vector<PeepSpawn>& Station::PeepSpawns() const {
    CloseUpSpawns();
    return peepSpawns;
}

int Station::GetPendingPeepCount(StationType peepType) const {
    return static_cast<int>(std::count_if(peepSpawns.begin(), peepSpawns.end(), [peepType](const PeepSpawn& spawn) {
        return !spawn.IsSpent && (spawn.PeepType() & peepType) != StationType::NONE;
    }));
}

// ---- The spawn lists ----

void Station::IndexNewSpawns(std::size_t first) {
    // The places are kept below 2^32: a list that long could not be held anyway.
    spawnsByDueTime.reserve(peepSpawns.capacity());
    SpawnScratch::Lease lease;
    std::vector<std::uint32_t>& spawnScratch = *lease;
    // The scratch grows with the lists' room, not with the longest list so far, which takes a while to reach it.
    spawnScratch.reserve(peepSpawns.capacity());
    auto earlierDue = [this](std::uint32_t a, std::uint32_t b) {
        const float ta = peepSpawns[a].AudioScheduleTime();
        const float tb = peepSpawns[b].AudioScheduleTime();
        return ta < tb || (ta == tb && a < b);
    };
    // The new unannounced ones, in due order, merged in from the back; they come after every spawn announced at
    // the same time, as they come later in the list.
    spawnScratch.clear();
    {
        SpawnKeyScratch::Lease keyLease;
        std::vector<std::uint64_t>& keys = *keyLease;
        keys.reserve(peepSpawns.capacity());
        for (std::size_t i = first; i < peepSpawns.size(); ++i) {
            const auto place = static_cast<std::uint32_t>(i);
            const PeepSpawn& spawn = peepSpawns[i];
            if (spawn.IsScheduled) {
                scheduledSpawns.push_back(place); // the last place: the list stays in order
                nextSpawnToAppear = std::min(nextSpawnToAppear, spawn.Time());
            } else {
                keys.push_back(DueKey(spawn.AudioScheduleTime(), place));
            }
        }
        std::sort(keys.begin(), keys.end());
        for (const std::uint64_t key : keys) {
            spawnScratch.push_back(static_cast<std::uint32_t>(key));
        }
        keys.clear();
    }
    std::size_t old = spawnsByDueTime.size();
    std::size_t added = spawnScratch.size();
    spawnsByDueTime.resize(old + added);
    while (added > 0) {
        if (old > 0 && earlierDue(spawnScratch[added - 1], spawnsByDueTime[old - 1])) {
            spawnsByDueTime[old + added - 1] = spawnsByDueTime[old - 1];
            --old;
        } else {
            spawnsByDueTime[old + added - 1] = spawnScratch[added - 1];
            --added;
        }
    }
    spawnScratch.clear();
    NoteNextSpawnAnnouncement();
}

void Station::MarkSpawnSpent(std::uint32_t place) {
    peepSpawns[place].IsSpent = true;
    ++spentSpawns;
}

void Station::CloseUpSpawns() const {
    if (spentSpawns == 0) {
        return;
    }
    SpawnScratch::Lease lease;
    std::vector<std::uint32_t>& spawnScratch = *lease;
    // Spent spawns are in neither list, so each list only needs its places renumbered.
    spawnScratch.resize(peepSpawns.size());
    std::uint32_t kept = 0;
    for (std::size_t i = 0; i < peepSpawns.size(); ++i) {
        if (peepSpawns[i].IsSpent) {
            continue;
        }
        spawnScratch[i] = kept;
        if (kept != i) {
            peepSpawns[kept] = std::move(peepSpawns[i]);
        }
        ++kept;
    }
    for (std::uint32_t& place : spawnsByDueTime) {
        place = spawnScratch[place];
    }
    for (std::uint32_t& place : scheduledSpawns) {
        place = spawnScratch[place];
    }
    peepSpawns.erase(peepSpawns.begin() + static_cast<std::ptrdiff_t>(kept), peepSpawns.end());
    spentSpawns = 0;
}

void Station::ReindexSpawns() {
    CloseUpSpawns();
    spawnsByDueTime.clear(); // IndexNewSpawns notes the first announcement again
    scheduledSpawns.clear();
    nextSpawnToAppear = std::numeric_limits<float>::infinity();
    IndexNewSpawns(0);
}

void Station::NoteNextSpawnToAppear() {
    nextSpawnToAppear = std::numeric_limits<float>::infinity();
    for (std::uint32_t place : scheduledSpawns) {
        nextSpawnToAppear = std::min(nextSpawnToAppear, peepSpawns[place].Time());
    }
}

void Station::UpdatePeepSpawns() {
    if (areSpawnsSuppressed) {
        return;
    }
    const Clock& clock = city->Clock();
    if (currentDay < clock.Day()) {
        CreateDaySpawns();
    }
    if (clock.Time() >= nextSpawnToAppear) {
        AppearDueSpawns();
    }
}

void Station::CreateDaySpawns() {
    currentDay = city->Clock().Day();
    CloseUpSpawns();
    const std::size_t first = peepSpawns.size();
    StationDatabase::Instance().GetStationSchedule(type).CreateSpawns(*city, PeepSpawnScale(), peepSpawns,
                                                                      PeepSpawnScaleCeiling());
    IndexNewSpawns(first);
}

void Station::RestorePendingSpawns() {
    // A station that has not opened, or whose spawning is off, has made nothing yet today: its first pass makes
    // the rest of the day, as in the saved game.
    const Clock& clock = city->Clock();
    if (!isActive || isGhost || areSpawnsSuppressed) {
        return;
    }
    currentDay = clock.Day();
    // The list was begun when the station opened, and begun again at its last change of shape (kept in the
    // record with its time; one made at once keeps no time and counts from the opening).
    float since = activeTime;
    if (scheduledType != StationType::NONE && scheduledType == type && scheduledTypeChangeTime >= 0.0f &&
        scheduledTypeChangeTime <= clock.Time()) {
        since = std::max(since, scheduledTypeChangeTime);
    }
    CloseUpSpawns();
    const std::size_t first = peepSpawns.size();
    StationDatabase::Instance().GetStationSchedule(type).RestoreSpawns(
        *city, since, [this](float t) { return SpawnScaleFor(city->PeepSpawnScaleAt(t)); }, peepSpawns);
    IndexNewSpawns(first);
}

void Station::AppearDueSpawns() {
    const float now = city->Clock().Time();
    // The announced spawns whose time has come appear in list order.
    std::size_t kept = 0;
    for (std::size_t k = 0; k < scheduledSpawns.size(); ++k) {
        const std::uint32_t place = scheduledSpawns[k];
        PeepSpawn& spawn = peepSpawns[place];
        if (spawn.Time() > now) {
            scheduledSpawns[kept++] = place;
            continue;
        }
        std::unique_ptr<Peep> peep = spawn.TakePeep(*city);
        MarkSpawnSpent(place);
        peep->Pop();
        AddPeep(std::move(peep));
        city->RecordPeepSpawn();
    }
    scheduledSpawns.resize(kept);
    NoteNextSpawnToAppear();
    if (spentSpawns * 2 > peepSpawns.size()) {
        CloseUpSpawns();
    }
}

void Station::CheckNextSpawnAnnouncement() const {
    const float first = spawnsByDueTime.empty() ? std::numeric_limits<float>::infinity()
                                                : peepSpawns[spawnsByDueTime.front()].AudioScheduleTime();
    if (std::bit_cast<std::uint32_t>(first) != std::bit_cast<std::uint32_t>(nextSpawnAnnouncement)) {
        std::fprintf(stderr, "Station: station %d keeps %g as its first announcement, its list says %g\n", id,
                     static_cast<double>(nextSpawnAnnouncement), static_cast<double>(first));
        std::abort();
    }
}

void Station::SchedulePeepSpawns(float horizon) {
    if constexpr (CheckFastPaths) {
        CheckNextSpawnAnnouncement();
    }
    if (!AreAppearancesDue(horizon) || spawnsByDueTime.empty() ||
        peepSpawns[spawnsByDueTime.front()].AudioScheduleTime() > horizon) {
        return; // nothing comes due
    }
    ScheduleDueSpawns(horizon);
}

void Station::ScheduleDueSpawns(float horizon) {
    ICityGame* game = city->Game();
    bool manual = game && !game->IsAutoPassengerSpawningEnabled();
    bool restricted = city->AreSpawnsRestricted();
    int capacity = city->IsStationCapacityLimited() ? 2 : PeepCapacity();
    int overflow = city->MaxStationOverflow();
    int count = peeps.Count();
    std::optional<SpawnScratch::Lease> lease(std::in_place);
    std::vector<std::uint32_t>& spawnScratch = **lease;
    // The spawns that come due, met in list order; each counts the announced spawns before it in the list, as
    // a walk down the whole list would have counted them.
    std::size_t due = 0;
    while (due < spawnsByDueTime.size() && peepSpawns[spawnsByDueTime[due]].AudioScheduleTime() <= horizon) {
        ++due;
    }
    spawnScratch.assign(spawnsByDueTime.begin(), spawnsByDueTime.begin() + static_cast<std::ptrdiff_t>(due));
    spawnsByDueTime.erase(spawnsByDueTime.begin(), spawnsByDueTime.begin() + static_cast<std::ptrdiff_t>(due));
    NoteNextSpawnAnnouncement();
    std::sort(spawnScratch.begin(), spawnScratch.end());
    for (const std::uint32_t place : spawnScratch) {
        PeepSpawn& spawn = peepSpawns[place];
        const auto before = std::lower_bound(scheduledSpawns.begin(), scheduledSpawns.end(), place);
        const int accepted = static_cast<int>(before - scheduledSpawns.begin());
        bool skip = (!spawn.IsForced && (manual || !city->AnyStationsOfType(spawn.PeepType()))) ||
                    count + accepted >= Constants::PEEP_STATION_MAX_COUNT;
        bool drop = skip;
        int excess = count + accepted + 1 - capacity;
        if (restricted && capacity >= 1 && overflow >= 0 && excess >= 1) {
            drop = excess > overflow || skip ||
                   city->EngineRandomSource().Range(0.0f, 1.0f) <
                       static_cast<float>(excess) / static_cast<float>(overflow + 1);
        }
        if (!drop && stifledSpawns > 0) {
            --stifledSpawns;
            drop = true;
        }
        if (drop) {
            MarkSpawnSpent(place);
            continue;
        }
        Peep& peep = spawn.GetPeep(*city);
        if (IPeepRouteFinder* finder = city->RouteFinder()) {
            finder->UpdateConnectivity(*city);
        }
        RaisePeepEvent(AudioEventType::PeepAppears, peep);
        spawn.IsScheduled = true;
        scheduledSpawns.insert(before, place);
        nextSpawnToAppear = std::min(nextSpawnToAppear, spawn.Time());
    }
    lease.reset(); // the closing up below takes the list again
    if (spentSpawns * 2 > peepSpawns.size()) {
        CloseUpSpawns();
    }
}

void Station::AddRandomPeep(bool instantly) {
    StationType peepType = StationDatabase::Instance().GetStationSchedule(type).WeightedRandomPeepType(*city);
    if (peepType == StationType::NONE) {
        std::vector<StationType> others;
        for (int slot = 0; slot < City::MAX_STATION_COUNT; ++slot) {
            const Station* other = city->GetSlot(slot);
            if (other && other->type != type) {
                others.push_back(other->type);
            }
        }
        if (others.empty()) {
            return;
        }
        peepType = others[static_cast<std::size_t>(city->SharedRandom().Int(static_cast<int>(others.size())))];
    }
    if (instantly) {
        AddPeep(
            std::make_unique<Peep>(city->Definition().GetTheme(), peepType, city->NextPeepId(), &city->SharedRandom()));
        return;
    }
    int hour = static_cast<int>(std::ceil(city->Clock().GetAbsoluteHour(0.0f))) + 1;
    float at = static_cast<float>(hour) * Constants::HOUR_LENGTH;
    CloseUpSpawns();
    auto before = std::find_if(peepSpawns.begin(), peepSpawns.end(),
                               [at](const PeepSpawn& spawn) { return spawn.AudioScheduleTime() >= at; });
    peepSpawns.insert(before, PeepSpawn(*city, peepType, hour));
    ReindexSpawns();
}

std::vector<Line*> Station::Lines() const {
    std::vector<Line*> found;
    for (const LinkStop* stop : linkStops) {
        const Link* link = stop->GetLink();
        Line* line = link->GetLine();
        if (line && link->State() != LinkState::MOTHBALLED &&
            std::find(found.begin(), found.end(), line) == found.end()) {
            found.push_back(line);
        }
    }
    return found;
}

void Station::TriggerBreach(Line* line) {
    int capacity = PeepCapacity();
    if (capacity < 0) {
        return;
    }
    hasHadBreachTriggered = true;
    const Clock& clock = city->Clock();
    float now = clock.Time();
    int imminent = static_cast<int>(std::count_if(peepSpawns.begin(), peepSpawns.end(), [now](const PeepSpawn& spawn) {
        return !spawn.IsSpent && spawn.Time() < now + 3.0f;
    }));
    int needed = capacity + 1 - peeps.Count() - imminent;
    const StationSchedule& schedule = StationDatabase::Instance().GetStationSchedule(type);
    for (int n = 1; n <= needed; ++n) {
        StationType peepType = schedule.WeightedRandomPeepType(*city);
        if (peepType == StationType::NONE) {
            continue;
        }
        int hour = static_cast<int>(std::floor(clock.Hour() + 1.0f + 2.0f * static_cast<float>(n / needed)));
        peepSpawns.emplace_back(*city, peepType, clock.Day() * 24 + hour);
        IndexNewSpawns(peepSpawns.size() - 1);
    }
    if (!line) {
        std::vector<Line*> lines = Lines();
        if (lines.empty()) {
            return;
        }
        line = lines[static_cast<std::size_t>(city->SharedRandom().Int(static_cast<int>(lines.size())))];
    }
    Link* back = nullptr;
    for (LinkStop* stop : linkStops) {
        Link* link = stop->GetLink();
        if (link->State() != LinkState::MOTHBALLED && link->GetLine() == line && stop == &link->End()) {
            back = link;
            break;
        }
    }
    if (!back) {
        return;
    }
    Link* fwd = back->NextLink();
    int budget = stifledSpawns + std::max(0, needed);
    stifledSpawns = 0;
    int k = city->SharedRandom().Int(2);
    if (budget < 1) {
        return;
    }
    while (k <= 19) {
        if (!back && !fwd) {
            break;
        }
        bool backwards = !fwd || (k % 2 == 1 && back);
        Station* neighbour = backwards ? back->Start().GetStation() : fwd->End().GetStation();
        if (neighbour && neighbour != this && !neighbour->hasHadBreachTriggered &&
            (neighbour->PeepCapacity() < 0 || neighbour->peeps.Count() <= neighbour->PeepCapacity())) {
            neighbour->StifleSpawn();
            --budget;
        }
        if (backwards) {
            back = back->PreviousLink();
        } else {
            fwd = fwd->NextLink();
        }
        if (back == fwd || budget < 1) {
            break;
        }
        ++k;
    }
}

void Station::UpdatePeepComplaintAnims(const TimeInterval& time, PeepComplaintAnimPhase phase) {
    int capacity = PeepCapacity();
    bool paused = city->Game() && city->Game()->IsPaused();
    for (int i = 0; i < peeps.Count(); ++i) {
        Peep* peep = peeps.GetSlot(i); // the queue has no holes
        if ((capacity != -1 && i >= capacity) || peep->IsComplaintForced()) {
            peep->UpdateComplaintAnim(time, phase, paused);
        }
    }
}

// ---- Appearance ----

void Station::SetInterchangeScale(float value) {
    if (value != interchangeScale) {
        interchangeScale = value;
        UpdateScale();
    }
}

void Station::SetTweenScale(float value) {
    tweenScale = value;
    UpdateScale();
}

void Station::SetWarningScale(float value) {
    if (value != warningScale) {
        warningScale = value;
        UpdateScale();
    }
}

void Station::UpdateScale() {
    geoScale = tweenScale * interchangeScale * warningScale * city->StationZoomScale();
}

Vector2 Station::PeepContainerPosition() const {
    float a = 36.0f * ((interchangeScale - 1.0f) + (city->StationZoomScale() - 1.0f));
    Vector2 offset(Constants::PEEP_STATION_OFFSET_X + a / 2.0f, Constants::PEEP_STATION_OFFSET_Y + 1.2f * a);
    if (rotation != 0.0f) {
        offset = Vector2Extensions::GetRotatedVector(offset, -rotation);
    }
    return position + offset;
}

void Station::UpdatePeepContainer() {
    if (SimulationDevice::IsPhone()) {
        int capacity = PeepCapacity();
        peeps.SetVisibleRowCount(capacity / std::max(1, peeps.ColumnCount()) + 1);
    }
}

void Station::SetIsVisible(bool value) {
    if (value == isVisible) {
        return;
    }
    isVisible = value;
    isOnLayer = value && isActive;
    if (!value) {
        isPreviewOnLayer = false;
    }
}

namespace {

// A place past the capacity fades out towards the last one shown (`most`, past which it is hidden).
int FadedPeepAlpha(int peepIndex, int capacity, int most) {
    if (peepIndex >= most + 1) {
        return 0;
    }
    return static_cast<int>(
        255.0f * (1.0f - static_cast<float>(peepIndex - capacity + 1) / static_cast<float>(most - capacity + 2)));
}

} // namespace

int Station::CalculatePeepAlpha(int peepIndex) const {
    int capacity = PeepCapacity();
    if (capacity < 1 || peepIndex < capacity) {
        return 255;
    }
    int most = SimulationDevice::IsPhone() ? peeps.VisibleRowCount() * peeps.ColumnCount()
                                           : capacity + 2 * city->Definition().StationCapacity();
    return FadedPeepAlpha(peepIndex, capacity, most);
}

void Station::RecalculatePeepAlphas(int startingIndex) {
    // CalculatePeepAlpha place by place, with the capacity and the last place shown read once: setting an alpha
    // changes neither.
    const int capacity = PeepCapacity();
    const int count = peeps.Count();
    int i = std::max(0, startingIndex);
    for (; i < count && (capacity < 1 || i < capacity); ++i) {
        peeps.GetSlot(i)->SetAlpha(255); // the queue has no holes
    }
    if (i < count) {
        const int most = SimulationDevice::IsPhone() ? peeps.VisibleRowCount() * peeps.ColumnCount()
                                                     : capacity + 2 * city->Definition().StationCapacity();
        for (; i < count; ++i) {
            peeps.GetSlot(i)->SetAlpha(FadedPeepAlpha(i, capacity, most));
        }
    }
}

void Station::TweenIn() {
    SetTweenScale(1.0f);
    ++tweenInSerial;
}

void Station::TweenOut() {
    SetTweenScale(0.0f);
}

void Station::ShowHighlight(const Line& line, bool doPulse) {
    if (line.Index() == -1 || highlightLineIndex == line.Index()) {
        return;
    }
    highlightLineIndex = line.Index();
    if (doPulse && IsOnLine(line)) {
        lastPulse = PulsePhase::In;
        lastPulseLineIndex = line.Index();
        ++pulseSerial;
    }
}

void Station::HideHighlight(const Line* line, bool doPulse) {
    if (highlightLineIndex == -1 || (line && line->Index() != highlightLineIndex)) {
        return;
    }
    int hidden = highlightLineIndex;
    highlightLineIndex = -1;
    if (doPulse && (!line || IsOnLine(*line))) {
        lastPulse = PulsePhase::Out;
        lastPulseLineIndex = hidden;
        ++pulseSerial;
    }
}

void Station::OnInterchangeTouchOver() {
    if (isInterchange || pendingDeletion) {
        return;
    }
    interchangeScaleTween.Stop();
    interchangeScaleTween = TweenManager::Instance().To(
        0.65f, TweenConfig()
                   .SetTarget(life.Watch(), this)
                   .FloatProp([this] { return interchangeScale; }, [this](float v) { SetInterchangeScale(v); },
                              InterchangeHoverScale)
                   .SetEaseType(EaseType::ElasticOut));
}

void Station::OnInterchangeTouchOut() {
    if (isInterchange) {
        return;
    }
    interchangeScaleTween.Stop();
    interchangeScaleTween = TweenManager::Instance().To(
        0.45f, TweenConfig()
                   .SetTarget(life.Watch(), this)
                   .FloatProp([this] { return interchangeScale; }, [this](float v) { SetInterchangeScale(v); }, 1.0f)
                   .SetEaseType(EaseType::BackIn));
}

float Station::DistanceToPoint(Vector2 point) const {
    return std::max(0.0f, Vector2::Distance(point, position) - TouchRadius);
}

// ---- Audio ----

void Station::ScheduleAudioEvents(float latency, bool scheduleImpatientPeepEvents, bool scheduleWarningEvents) {
    const Clock& clock = city->Clock();
    float now = clock.Time();
    // As the city's audio pass works it out for MayScheduleAudioEvents: each step below makes that one's test.
    const float horizon = now + latency;
    // 1. Opening.
    if (IsOpeningDue(horizon)) {
        if (city->CanStationActivate(*this)) {
            RaiseAudioEvent(AudioEventType::StationSpawn, StationType::NONE,
                            city->AudioDspTime() + std::max(0.0f, activeTime - now));
            hasScheduledSpawnAudioEvent = true;
        } else {
            ++activeHour;
            activeTime =
                city->SyncTimeWithAudio(activeHour, AudioPulseType::Master, AudioEventType::StationSpawn, type, false);
        }
    }
    // 2. Shape change.
    if (IsShapeChangeDue(horizon)) {
        RaiseAudioEvent(AudioEventType::StationMutate, scheduledType,
                        city->AudioDspTime() + std::max(0.0f, scheduledTypeChangeTime - now));
        hasScheduledMutateAudioEvent = true;
    }
    // 3. Appearances.
    SchedulePeepSpawns(horizon);
    // 4. Once per game hour. Within the hour last scheduled the hour is not worked out further: an hour below
    // 2^24 and the next one are exact as floats, so the absolute hour lies between them exactly when its floor
    // is the one.
    const float absoluteHour = clock.GetAbsoluteHour(latency);
    if (IsHourScheduled(WholeHour(absoluteHour))) {
        return;
    }
    int hour = static_cast<int>(std::floor(absoluteHour));
    if (hour != lastScheduledHour) {
        ScheduleHourlyAudioEvents(hour, scheduleImpatientPeepEvents, scheduleWarningEvents);
    }
}

void Station::ScheduleHourlyAudioEvents(int hour, bool scheduleImpatientPeepEvents, bool scheduleWarningEvents) {
    lastScheduledHour = hour;
    int capacity = PeepCapacity();
    // 5. Impatience.
    if (scheduleImpatientPeepEvents && capacity != -1) {
        bool verbose = city->ArePeepsVerbose();
        for (int i = 0; i < peeps.Count(); ++i) {
            Peep* peep = peeps.GetSlot(i); // the queue has no holes
            if (peep->IsComplaintForced() || (i >= capacity && (verbose || peep->ComplaintCount() == 0))) {
                peep->Complain();
                RaisePeepEvent(AudioEventType::PeepImpatient, *peep);
            }
        }
    }
    // 6. Warning pulse: the warning has no sprite of its own yet, so every period's pulse is its last.
    if (scheduleWarningEvents && warningActive) {
        if (++warningPulses >= warningPeriod) {
            warningPulses = 0;
            nextWarningTime =
                city->SyncTimeWithAudio(hour, AudioPulseType::Master, AudioEventType::StationWarning, type, false);
            RaiseAudioEvent(AudioEventType::StationWarning, StationType::NONE);
        }
    }
}

void Station::ResumeAudio() {
    if (expiryTimer) {
        RaiseAudioEvent(AudioEventType::StationCountdown, StationType::NONE);
    }
}

void Station::RaisePeepEvent(AudioEventType eventType, const Peep& peep) const {
    SimulationAudioEvent event;
    event.type = eventType;
    event.dspTime = city->AudioDspTime();
    event.clockTime = city->Clock().Time();
    event.station = this;
    event.peep = &peep;
    event.isOverCapacity = NumPeepsOverCapacity() > 0;
    event.isInterchange = isInterchange;
    city->ScheduleAudioEvent(event);
}

void Station::RaiseAudioEvent(AudioEventType eventType, StationType overrideType) const {
    RaiseAudioEvent(eventType, overrideType, city->AudioDspTime());
}

void Station::RaiseAudioEvent(AudioEventType eventType, StationType overrideType, double dspTime) const {
    SimulationAudioEvent event;
    event.type = eventType;
    event.dspTime = dspTime;
    event.clockTime = city->Clock().Time();
    event.station = this;
    event.overrideType = overrideType;
    event.isOverCapacity = NumPeepsOverCapacity() > 0;
    event.isInterchange = isInterchange;
    city->ScheduleAudioEvent(event);
}
