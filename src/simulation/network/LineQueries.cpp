// The questions other parts ask a line about its geometry, stations and trains, its answers to touches, and
// its sound events.
#include "simulation/network/Line.h"

#include "base/BuildFlags.h"
#include "base/ScratchList.h"
#include "content/CityDefinition.h"
#include "simulation/City.h"
#include "simulation/Station.h"
#include "simulation/common/CityAudioEnvironment.h"
#include "simulation/common/IAssetBuilder.h"
#include "simulation/common/SimulationAudio.h"
#include "simulation/network/LineEditing.h"
#include "simulation/network/Train.h"

#include <algorithm>

namespace {

// Crossings this close to a station both footprints share are where the lines meet, not where they cross.
constexpr float SharedStationRadius = 36.0f;

// Links marked for mothballing no longer count, so a line being re-routed is not held to the
// crossings of the track it is giving up.
bool IsCrossable(const Link& link) {
    return HasAnyFlag(link.State(), LinkState::CONCRETE) && !link.IsPendingMothball();
}

// PENDING links count as laid, and so do links marked for mothballing until their state changes.
bool IsLaid(const Link& link) {
    return link.State() != LinkState::DANGLING && link.State() != LinkState::MOTHBALLED;
}

// The null check matters: a link end without a station also returns null and would otherwise match
// a missing station.
bool Touches(const Link& link, const Station* station) {
    return station && (link.Start().GetStation() == station || link.End().GetStation() == station);
}

} // namespace

// ---- Geometry ----

namespace {
struct IntersectionTag;
using IntersectionList = ScratchList<Vector2, IntersectionTag>;
struct SharedStationTag;
using SharedStationList = ScratchList<const Station*, SharedStationTag>;
} // namespace

// Finds the crossing nearest to the footprint's start, or to its end with `reverse`. Links that
// share a station with the footprint are left out altogether. From (0,0) to (100,0) with crossings
// at x = 20 and x = 70, the result is 20, or 70 in reverse. With no crossing it returns false and
// a zero vector.
bool Line::TryLinkIntersection(const LinkFootprint& footprint, bool reverse, Vector2& intersection) const {
    intersection = Vector2();
    float best = -1.0f;
    Vector2 from = reverse ? footprint.End() : footprint.Start();
    // Reused across calls so that dragging a link allocates nothing once it has grown.
    IntersectionList::Lease lease;
    std::vector<Vector2>& found = *lease;
    for (const auto& link : links) {
        if (!IsCrossable(*link) || Touches(*link, footprint.StartStation()) || Touches(*link, footprint.EndStation())) {
            continue;
        }
        found.clear();
        link->Footprint().GetIntersections(footprint, found);
        for (Vector2 point : found) {
            // Squared distances order the points just as true ones do and save the root; a
            // negative `best` means nothing was found yet.
            float d = (point - from).SqrMagnitude();
            if (best < 0.0f || d < best) {
                best = d;
                intersection = point;
            }
        }
    }
    return best >= 0.0f;
}

// Takes a snapshot of the rectangle around all crossable links, which lets GetLinkIntersections
// refuse a distant footprint with one test. It does not follow later changes: a crossable link
// that then reaches outside it could be missed until the bounds are held again.
void Line::HoldCrossableBounds() {
    LinkFootprint::Box box = LinkFootprint::Box::Empty();
    for (const auto& link : links) {
        if (IsCrossable(*link)) {
            box.Extend(link->Footprint().Bounds());
        }
    }
    crossableBounds = box;
}

// Appends this line's crossings with the footprint to `intersections` and returns how many were
// added; entries already there are kept. The unnamed flag has no effect. Without held bounds every
// link is tested.
int Line::GetLinkIntersections(const LinkFootprint& footprint, bool, std::vector<Vector2>& intersections) const {
    // Every link below lies within the held rectangle: apart from it, MayCross refuses each one of them.
    if (crossableBounds && !footprint.MayCross(*crossableBounds)) {
        return 0;
    }
    SharedStationList::Lease lease;
    std::vector<const Station*>& sharedStations = *lease;
    int total = 0;
    for (const auto& link : links) {
        if (!IsCrossable(*link) || link.get() == footprint.GetLink()) {
            continue;
        }
        // Most links lie apart from the footprint: those give no crossing, whatever stations they share.
        const LinkFootprint& theirs = link->Footprint();
        if (!theirs.MayCross(footprint)) {
            continue;
        }
        // The leased list is shared by all links of the loop, so stations of the previous link
        // must go first.
        sharedStations.clear();
        bool skip = false;
        auto share = [&](const Station* at, CardinalDirection direction) {
            for (const LinkStop* stop : {&link->Start(), &link->End()}) {
                if (at && stop->GetStation() == at) {
                    // Leaving a shared station in the same direction means the two run along each
                    // other there, so the whole link is skipped. With different directions only
                    // the points around the station are dropped.
                    if (direction == stop->Direction()) {
                        skip = true;
                    } else {
                        sharedStations.push_back(at);
                    }
                }
            }
        };
        share(footprint.StartStation(), footprint.StartDirection());
        share(footprint.EndStation(), footprint.EndDirection());
        if (skip) {
            continue;
        }
        std::size_t before = intersections.size();
        theirs.GetIntersections(footprint, intersections);
        if (!sharedStations.empty()) {
            auto nearShared = [&](Vector2 p) {
                return std::any_of(sharedStations.begin(), sharedStations.end(), [p](const Station* s) {
                    return Vector2::Distance(p, s->Position()) <= SharedStationRadius;
                });
            };
            // Only the points this link added are filtered. With a radius of 36, a point 30 from
            // the shared station goes and one 40 away stays.
            intersections.erase(std::remove_if(intersections.begin() + static_cast<std::ptrdiff_t>(before),
                                               intersections.end(), nearShared),
                                intersections.end());
        }
        total += static_cast<int>(intersections.size() - before);
    }
    return total;
}

// Returns the nearest point on laid track, or a null position when no link offers one. On equal
// distances the earlier link wins.
TrackPosition Line::GetPositionAtPoint(Vector2 position) const {
    TrackPosition best;
    float bestDistance = -1.0f;
    for (const auto& link : links) {
        if (!IsLaid(*link)) {
            continue;
        }
        TrackPosition candidate = link->GetClosestTrackPosition(position);
        if (candidate.IsNull()) {
            continue;
        }
        float d = (candidate.Position() - position).SqrMagnitude();
        if (bestDistance < 0.0f || d < bestDistance) {
            bestDistance = d;
            best = candidate;
        }
    }
    return best;
}

// Gives the first crossing found in link order, not the nearest to anything; false comes with a
// zero vector.
bool Line::GetCrossingPosition(Vector2& crossingPosition) const {
    for (const auto& link : links) {
        if (link->State() == LinkState::ACTIVE && link->GetCrossingPosition(crossingPosition)) {
            return true;
        }
    }
    crossingPosition = Vector2();
    return false;
}

// Asks links of every state, so a train still on mothballed track gets an answer too.
bool Line::IsPositionOnCrossing(const TrackPosition& position) const {
    return std::any_of(links.begin(), links.end(),
                       [&](const auto& link) { return link->IsPositionOnCrossing(position); });
}

// Measures to the edge of the drawn line rather than its centre: with a width of 10, a point 12
// from the centre gives 7 and one 3 away gives 0. The result -1 means there is no laid track to
// measure, so callers must test for it before comparing.
float Line::DistanceToPoint(Vector2 point) const {
    float best = -1.0f;
    for (const auto& link : links) {
        if (!IsLaid(*link)) {
            continue;
        }
        float d = link->Footprint().DistanceToPoint(point);
        if (d >= 0.0f && (best < 0.0f || d < best)) {
            best = d;
        }
    }
    return best < 0.0f ? -1.0f : std::max(best - LineWidth / 2.0f, 0.0f);
}

// ---- Stations ----

bool Line::ContainsStation(const Station& station) const {
    // A station reached only by links that a middle edit is about to replace counts as already off
    // the line.
    return std::any_of(links.begin(), links.end(), [&](const auto& link) {
        return link->State() != LinkState::MOTHBALLED && !link->IsPendingMothball() && Touches(*link, &station);
    });
}

bool Line::ContainsStationOfType(StationType stationType) const {
    // Links marked for mothballing still count here, unlike in ContainsStation; only MOTHBALLED
    // ones are left out.
    return std::any_of(links.begin(), links.end(), [&](const auto& link) {
        if (link->State() == LinkState::MOTHBALLED) {
            return false;
        }
        const Station* a = link->Start().GetStation();
        const Station* b = link->End().GetStation();
        return (a && a->Type() == stationType) || (b && b->Type() == stationType);
    });
}

// ---- Touch ----

bool Line::IsEditable() const {
    // Only a user-made city with a permission list can lock a line. With the list {true, false},
    // index 1 is locked, while index 2 lies beyond the list and stays editable.
    const CityDefinition& definition = city->Definition();
    const std::vector<bool>* canEdit = definition.CanEditLines();
    return !(definition.IsUgc() && canEdit && index >= 0 && index < static_cast<int>(canEdit->size()) &&
             !(*canEdit)[static_cast<std::size_t>(index)]);
}

// Hands the nearest ACTIVE link to the editor and returns whether it did. The lock is checked
// before any distance, so a locked line answers with the tip and starts no edit.
bool Line::HandleTouchBegan(Vector2 point) {
    ILineEditor* editor = city->LineEditor();
    if (!IsEditable()) {
        if (editor) {
            editor->HandleAttemptMovePermanentLine();
        }
        return false;
    }
    Link* nearest = nullptr;
    float nearestDistance = -1.0f;
    for (const auto& link : links) {
        if (link->State() != LinkState::ACTIVE) {
            continue;
        }
        float d = link->Footprint().DistanceToPoint(point);
        if (d >= 0.0f && (!nearest || d < nearestDistance)) {
            nearest = link.get();
            nearestDistance = d;
        }
    }
    // The reach is counted from the line's edge, hence the half width taken off, and depends on
    // whether this is a touch build.
    if (!nearest || nearestDistance - LineWidth / 2.0f > TouchReach(BuildFlags::IsTouch) || !editor) {
        return false;
    }
    if (editor->IsStationEditModeActive()) {
        editor->HandleStationEditorLinkTouchBegan(*nearest);
    } else {
        editor->HandleLinkTouchBegan(*nearest, point);
    }
    return true;
}

void Line::HandleTouchOver(Vector2) {
    if (ILineEditor* editor = city->LineEditor()) {
        editor->HandleLineTouchOver(*this);
    }
}

void Line::HandleTouchOut(Vector2) {
    if (ILineEditor* editor = city->LineEditor()) {
        editor->HandleLineTouchOut(*this);
    }
}

void Line::HandleTouchBegan(ITouchGame& game, Vector2 position) {
    HandleTouchBegan(game.ScreenToCity(position));
}

// While an asset is being dragged, its builder hears about the line and the line editor does not.
// HandleTouchOut branches the same way, so the two stay paired.
void Line::HandleTouchOver(ITouchGame& game, Vector2 position) {
    if (game.IsAssetBuilding()) {
        game.GetAssetBuilder()->HandleLineTouchOver(*this);
        return;
    }
    HandleTouchOver(game.ScreenToCity(position));
}

void Line::HandleTouchOut(ITouchGame& game, Vector2 position) {
    if (game.IsAssetBuilding()) {
        game.GetAssetBuilder()->HandleLineTouchOut(*this);
        return;
    }
    HandleTouchOut(game.ScreenToCity(position));
}

// ---- Sound ----

void Line::ScheduleAudioEvent(LineChangeType changeType, const Station* station) {
    if (!city->IsSchedulingAudioEvents()) {
        return;
    }
    // A mothballed line can share its index with a newer one, and sound belongs to the index. It
    // still sounds while no other line holds that index.
    if (isMothballed) {
        const Line* holder = city->GetLineByIndex(index);
        if (holder && holder != this) {
            return; // the slot's sound is the newer line's now
        }
    }
    SimulationAudioEvent event;
    event.type = AudioEventType::LineChanged;
    event.dspTime = city->AudioDspTime();
    event.clockTime = city->Clock().Time();
    event.line = this;
    event.station = station;
    event.lineChangeType = changeType;
    city->ScheduleAudioEvent(event);
}

// Overrides the type that the next ScheduleUpdateAudioEvent would work out; a second call before
// then replaces the first. The station is kept as an id and looked up again later, so no pointer
// has to stay valid in between. The id -1 stands for no station.
void Line::ForceAudioEventSchedule(LineChangeType changeType, const Station* station) {
    forcedAudioEventType = changeType;
    audioEventStationId = station ? station->Id() : -1;
}

// A forced type is sent even if the count is unchanged. Otherwise any change counts as
// LinkReleased: 5 before and 4 now sends it, 5 and 5 sends nothing.
void Line::ScheduleUpdateAudioEvent(int linkCountBefore) {
    LineChangeType changeType = forcedAudioEventType;
    if (changeType == LineChangeType::None) {
        if (Count() == linkCountBefore) {
            return;
        }
        changeType = LineChangeType::LinkReleased;
    }
    const Station* station = audioEventStationId >= 0 ? city->GetStationById(audioEventStationId) : nullptr;
    // Cleared before scheduling, so a forced type is used for one update only.
    forcedAudioEventType = LineChangeType::None;
    audioEventStationId = -1;
    ScheduleAudioEvent(changeType, station);
}

void Line::ScheduleAudioEvents(float latency) {
    for (std::size_t i = 0; i < trains.size(); ++i) {
        trains[i]->ScheduleAudioEvents(latency);
    }
}

// The line's own event goes out before its trains resume; it carries no station.
void Line::ResumeAudio() {
    ScheduleAudioEvent(LineChangeType::StationAdded, nullptr);
    for (std::size_t i = 0; i < trains.size(); ++i) {
        trains[i]->ResumeAudio();
    }
}

// Full gain when there is no city or music, or when the index is outside the city's lines, so the
// music is never asked about a line it cannot know.
float Line::Gain() const {
    // The music dims the other lines while one is selected or edited.
    const ICityAudioEnvironment* music = city ? city->AudioEnvironment() : nullptr;
    if (!music || index < 0 || index >= city->Definition().LineCount()) {
        return 1.0f;
    }
    return music->GetLineGain(index);
}
