/*
 * Models one stretch of a line between two stops: its state, the straight pieces trains run on,
 * its drawing and the crossing it may hold from the stock. Changes at a stop mark the tracks
 * dirty; UpdateOwedWork then lays them, and LateUpdateSprite adds the joint curves and redraws.
 * Joints carry the weld segments that neighbouring links leave for each other, so laying comes
 * before welding. SetState moves the drawing between layers and partitions and settles the
 * crossing, while Release gives back what is still held.
 */
#include "simulation/network/Link.h"

#include "base/Constants.h"
#include "base/Debug.h"
#include "base/ExitSafePool.h"
#include "base/Format.h"
#include "base/ScratchList.h"
#include "cityview/CityLayer.h"
#include "content/CityDefinition.h"
#include "engine/Mathf.h"
#include "math/Circle.h"
#include "math/Direction.h"
#include "math/PlaneGeometry.h"
#include "math/Vector2Extensions.h"
#include "simulation/City.h"
#include "simulation/Station.h"
#include "simulation/common/ICityGame.h"
#include "simulation/network/AssetDatabase.h"
#include "simulation/network/Line.h"
#include "simulation/network/LinkBuilder.h"
#include "simulation/network/LinkErrorSystem.h"
#include "simulation/network/NetworkScene.h"
#include "simulation/network/Terminator.h"
#include "simulation/network/Train.h"

#include <algorithm>
#include <cmath>
#include <iterator>

void* Link::operator new(std::size_t size) {
    return ExitSafePool<Link>::Allocate(size);
}

void Link::operator delete(void* p, std::size_t size) noexcept {
    ExitSafePool<Link>::Deallocate(p, size);
}

namespace {
// The track generator's polyline, held while a link lays its tracks; the list keeps its room for the next one.
struct TrackPolylineTag;
using TrackPolyline = ScratchList<Vector2, TrackPolylineTag>;
} // namespace

// The owner is asked for its type here, so it must not be null, although the full constructor
// below accepts a null line.
Link::Link(Line* owner, int linkId) : Link(owner, owner->Type(), LinkState::DANGLING, linkId) {}

namespace {

// A preview city keeps its links in one partition whatever their state; elsewhere a dangling link
// is kept apart from the settled ones.
int NewLinkPartition(const City& city, LinkState state) {
    if (city.IsPreview()) {
        return NetworkScene::Partition(&Scene::PreviewLinePartitionId);
    }
    return NetworkScene::Partition(state == LinkState::DANGLING ? &Scene::DanglingLinePartitionId
                                                                : &Scene::StaticLinePartitionId);
}

} // namespace

Link::Link(Line* owner, LinkType linkType, LinkState linkState, int linkId, int partitionId)
    : line(owner), type(linkType), state(linkState), footprint(this), id(linkId) {
    stops[0] = std::make_unique<LinkStop>(this, 0);
    stops[1] = std::make_unique<LinkStop>(this, 1);
    Track::NoteLayoutChange();
    trainsOnLink.reserve(TrainRoom);
    railcarsOnLink.reserve(RailcarRoom);
    // A link without a line gets no sprite, which is why the drawing code in this file checks for
    // one. A negative partition id means that the state decides the partition.
    if (line) {
        City& city = line->GetCity();
        CityLayer& layers = city.GetCityLayer();
        FContainer& container = state == LinkState::DANGLING ? layers.DanglingLineLayer() : layers.LineLayer();
        sprite = std::make_unique<LinkSprite>(&container, city.Definition().GetTheme(),
                                              partitionId >= 0 ? partitionId : NewLinkPartition(city, state),
                                              city.IsPreview() ? city.Definition().Order() : -1, city.Layer());
        sprite->SetColor(Color());
    }
}

Link::Link(Line* owner, const LinkArchive& archive) : Link(owner, archive.Type(), archive.State(), archive.Id()) {
    hasCrossing = archive.HasCrossing();
    // A saved crossing is paid for once the game takes its stock back (ConsumeAssets).
    crossingPaid = false;
    for (int i = 0; i < 2; ++i) {
        const LinkStopArchive& record = archive.GetStop(i);
        stops[static_cast<std::size_t>(i)]->Configure(line->GetCity().GetStationById(record.StationId()),
                                                      record.Configuration());
    }
    // The delegated constructor ran before the stops had their stations, so the footprint, the
    // drawing and the tracks are all marked to be built from the restored stops.
    footprintDirty = true;
    spriteDirty = true;
    tracksDirty = true;
}

Link::~Link() {
    // Normally released by its line first; a link freed otherwise still gives back what it holds.
    if (!released) {
        // Named with its class because a destructor runs this class's version in any case:
        // whatever a derived class added is already gone.
        Link::Release(false);
    }
    Track::NoteLayoutChange();
}

City* Link::GetCity() const {
    return line ? &line->GetCity() : nullptr;
}

// Null when there is no line or the city has no game. The crossing methods below read that as
// having no stock to charge.
Veldra::AssetDatabase* Link::Assets() const {
    City* city = GetCity();
    return city && city->Game() ? &city->Game()->Assets() : nullptr;
}

std::string Link::ToString() const {
    auto other = [](const LinkStop& stop) {
        return stop.ConnectedStop() && stop.ConnectedStop()->GetLink() ? stop.ConnectedStop()->GetLink()->Id() : -1;
    };
    auto point = [](Vector2 p) { return Veldra::FormatV("({0}, {1})", p.x, p.y); };
    return Veldra::FormatV("[Link: Id={0}, Start={1}, End={2}, State={3}, Prev={4}, Next={5}]", id,
                           point(Start().Position()), point(End().Position()), EnumName(state), other(Start()),
                           other(End()));
}

// ---- Stops, neighbours and shape ----

LinkStop* Link::GetStop(const Station* station) {
    // The start is looked at first, and a null station finds the first end that has none.
    for (auto& stop : stops) {
        if (stop->GetStation() == station) {
            return stop.get();
        }
    }
    return nullptr;
}

Link* Link::PreviousLink() const {
    LinkStop* other = Start().ConnectedStop();
    return other ? other->GetLink() : nullptr;
}

Link* Link::NextLink() const {
    LinkStop* other = End().ConnectedStop();
    return other ? other->GetLink() : nullptr;
}

// Both walks take at most one step per link of the line (and one off an end bar), so a ring of connections
// without a loop stop still ends; they allocate nothing.
Link* Link::FirstLink() {
    const Station* loopStation = line ? line->LoopStation() : nullptr;
    int steps = line ? line->Count() + 1 : 1;
    Link* current = this;
    while (steps-- > 0) {
        // On a loop, the first link is the one that leaves the loop station, wherever the walk
        // began.
        if (loopStation && current->Start().GetStation() == loopStation) {
            return current;
        }
        Link* previous = current->PreviousLink();
        // The walk also stops before a link with no station at its start, and when it has come
        // back round to where it began.
        if (!previous || previous == this || !previous->Start().GetStation()) {
            return current;
        }
        current = previous;
    }
    return current;
}

Link* Link::LastLink() {
    const Station* loopStation = line ? line->LoopStation() : nullptr;
    int steps = line ? line->Count() + 1 : 1;
    Link* current = this;
    while (steps-- > 0) {
        // On a loop, the last link is the one that arrives at the loop station. Elsewhere, a link
        // with an open end is itself the last one, so a walk begun there returns at once.
        if (loopStation ? current->End().GetStation() == loopStation : !current->End().GetStation()) {
            return current;
        }
        Link* next = current->NextLink();
        if (!next || next == this || !next->End().GetStation()) {
            return current;
        }
        current = next;
    }
    return current;
}

// Both stop directions point from the stop into the link, so they are opposite exactly when the
// link has no bend.
bool Link::IsStraight() const {
    return Start().Direction() == Direction::Opposite(End().Direction());
}

bool Link::IsReversed() const {
    return state == LinkState::DANGLING && End().GetStation() != nullptr;
}

float Link::Distance() const {
    return Vector2::Distance(Start().Position(), End().Position());
}

// Sums the pieces once and keeps the result; a negative value means it must be summed again. Code
// that adds, splits or removes pieces has to reset it to -1. Before any track is laid, the
// straight distance between the stops stands in.
float Link::SumLength() const {
    if (tracks.empty()) {
        return Distance();
    }
    if (trackLength < 0.0f) {
        float length = 0.0f;
        for (const auto& track : tracks) {
            length += track->Length();
        }
        trackLength = length;
    }
    return trackLength;
}

// ---- Tracks ----

Track& Link::AddTrack(const LineSegment& segment) {
    auto track = std::make_unique<Track>(this, segment);
    // Chains the new piece to the previous one in both directions, so pieces must be added in
    // order from the start of the link.
    if (!tracks.empty()) {
        tracks.back()->SetNextTrack(track.get());
        track->SetPreviousTrack(tracks.back().get());
    }
    tracks.push_back(std::move(track));
    trackLength = -1.0f;
    Track::NoteLayoutChange();
    return *tracks.back();
}

void Link::ClearTracks() {
    for (auto& track : tracks) {
        track->Remove();
    }
    tracks.clear();
    trackLength = -1.0f;
    Track::NoteLayoutChange();
}

TrackPosition Link::GetTrackPosition(float distance) const {
    return tracks.empty() ? TrackPosition() : tracks.front()->GetPosition(distance);
}

TrackPosition Link::GetTrackPosition(float distance, bool& onChain) const {
    onChain = false;
    if (tracks.empty()) {
        return TrackPosition();
    }
    float remaining = distance;
    // The walk uses a copy that it turns into the distance along the piece it reached, because the
    // fallback below still needs the full distance. onChain tells the caller which of the two gave
    // the answer.
    if (Track* reached = tracks.front()->GetTrack(remaining)) {
        onChain = true;
        return TrackPosition(reached, remaining);
    }
    return tracks.front()->GetPosition(distance);
}

TrackPosition Link::GetClosestTrackPosition(Vector2 position) const {
    Track* best = nullptr;
    float bestDistance = 0.0f;
    for (const auto& track : tracks) {
        float d = Geometry::GetDistance(track->Line(), position);
        if (!best || d < bestDistance) {
            best = track.get();
            bestDistance = d;
        }
    }
    if (!best) {
        return TrackPosition();
    }
    // The closest point comes as a fraction of the piece, so a fraction of 0.25 on a piece 40 long
    // gives a distance of 10.
    return TrackPosition(best, Geometry::GetClosestPointOnLineSegment(best->Line(), position) * best->Length());
}

// ---- State ----

void Link::SetState(LinkState value) {
    if (value == state) {
        return;
    }
    LinkState old = state;
    City* city = GetCity();
    const bool preview = city && city->IsPreview();
    // Leaving the dangling state moves the drawing to the layer of the settled lines, and outside
    // previews to the dynamic partition.
    if (old == LinkState::DANGLING && sprite && city) {
        sprite->SetLayer(&city->GetCityLayer().LineLayer());
        if (!preview) {
            sprite->SetPartitionId(NetworkScene::Partition(&Scene::DynamicLinePartitionId));
        }
    }
    state = value;
    Track::NoteLayoutChange();
    for (auto& stop : stops) {
        stop->HandleLinkStateChanged(value);
    }
    // This branch is for a link that was not live before. A live link that is mothballed takes the
    // next branch and stays on the line.
    if (value == LinkState::MOTHBALLED && !HasAnyFlag(old, LinkState::LIVE)) {
        // A drawing taken back: its crossing goes back and the link goes at once (it is freed by its line).
        if (ICityGame* owner = city ? city->Game() : nullptr) {
            owner->HandleLinkStateChanged(*this, value);
        }
        ReturnCrossing();
        // Remove gives the link up to its line, so nothing after it may touch a member. The game
        // and the stock are therefore dealt with first, and the method returns at once.
        Remove(old != LinkState::DANGLING);
        return;
    }
    if (value == LinkState::MOTHBALLED) {
        if (city) {
            city->DirtyConnectivity();
        }
        UpdateColor(0.45f);
        if (sprite) {
            sprite->MoveToBack(); // beneath the live links
            if (!preview) {
                sprite->SetPartitionId(NetworkScene::Partition(&Scene::DynamicLinePartitionId));
            }
        }
        // A pending mothball already returned the crossing in SetIsPendingMothball.
        if (!isPendingMothball) {
            ReturnCrossing();
        }
    } else if (value == LinkState::ACTIVE) {
        if (city) {
            city->DirtyConnectivity();
        }
        DirtyTracks(Start());
        // While a colour change is running the drawing stays where it is; the callback in
        // UpdateColor moves it to the static partition when the colour arrives.
        if (sprite && !preview && !sprite->IsColorTweening()) {
            sprite->SetPartitionId(NetworkScene::Partition(&Scene::StaticLinePartitionId));
        }
        if (old == LinkState::MOTHBALLED && !isPendingMothball) {
            RetakeCrossing(); // back in service: the crossing is paid for again
        }
    }
    // Last: the game's tips hear of the change.
    if (ICityGame* owner = city ? city->Game() : nullptr) {
        owner->HandleLinkStateChanged(*this, value);
    }
}

void Link::SetType(LinkType value) {
    if (value == type) {
        return;
    }
    if (state != LinkState::DANGLING) {
        Veldra::Debug::LogWarning("Link: Unable to change link {0} to {1} as it is not dangling.", ToString(),
                                  LinkTypeName(value));
        return;
    }
    type = value;
}

void Link::SetIsPendingMothball(bool value) {
    if (value == isPendingMothball) {
        return;
    }
    // Set before the colour change starts, because the callback in UpdateColor reads it and keeps
    // a pending link out of the static partition.
    isPendingMothball = value;
    UpdateColor(0.45f);
    if (value && sprite && !(GetCity() && GetCity()->IsPreview())) {
        sprite->SetPartitionId(NetworkScene::Partition(&Scene::DynamicLinePartitionId));
    }
    // The loop's bar is shown as pending together with the link that holds the loop stop.
    if (line && line->IsLooping() && line->LoopLinkStop() && line->LoopLinkStop()->GetLink() == this) {
        if (Terminator* bar = line->GetTerminator(0)) {
            bar->SetIsPendingMothball(value);
        }
    }
    // A mothballed link settled its crossing when its state changed, so just a link still in
    // service returns or retakes it here.
    if (state == LinkState::MOTHBALLED || !hasCrossing) {
        return;
    }
    if (value) {
        ReturnCrossing();
    } else {
        RetakeCrossing();
    }
}

Color32 Link::Color() const {
    if (!line) {
        return Color32(255, 255, 255, 255);
    }
    return IsDrawnMothballed() ? line->MothballedColor() : line->Color();
}

Color32 Link::PeepColor() const {
    return line ? line->PeepColor() : Color32(255, 255, 255, 255);
}

void Link::SetIsVisible(bool value) {
    isVisible = value;
    if (sprite) {
        sprite->SetIsVisible(value);
    }
}

void Link::OnMessageShow() {
    if (sprite) {
        sprite->SetPartitionId(NetworkScene::Partition(&Scene::TipTargetPartitionId));
    }
    for (const auto& stop : stops) {
        if (Station* station = stop->GetStation()) {
            // Stations are remembered by id rather than by pointer. If one has gone by the time
            // the message hides, its lookup gives null and it is skipped.
            stationsWhenAnchoringMessage.push_back(station->Id());
            station->OnMessageShow();
        }
    }
}

void Link::OnMessageHide() {
    if (sprite) {
        sprite->SetPartitionId(NetworkScene::Partition(&Scene::StaticLinePartitionId));
    }
    City* city = GetCity();
    for (int stationId : stationsWhenAnchoringMessage) {
        if (Station* station = city ? city->GetStationById(stationId) : nullptr) {
            station->OnMessageHide();
        }
    }
    stationsWhenAnchoringMessage.clear();
}

void Link::UpdateColor(float duration) {
    if (!sprite) {
        return;
    }
    // A settled live link draws with the other static ones once its colour has arrived. The sprite's tween
    // calls back only while the sprite lives, which the link outlives (a retired sprite's tween is stopped).
    Link* self = this;
    sprite->TweenToColor(Color(), duration, [self] {
        const City* city = self->GetCity();
        // Checked when the colour arrives rather than when the change starts, as the link may have
        // been withdrawn or marked pending in the meantime.
        if (self->state == LinkState::ACTIVE && !self->isPendingMothball && city && !city->IsPreview()) {
            self->sprite->SetPartitionId(NetworkScene::Partition(&Scene::StaticLinePartitionId));
        }
    });
}

void Link::ReleaseSprite(std::unique_ptr<LinkSprite>& drawing, bool tween) {
    if (!drawing) {
        return;
    }
    // Stopped first, because the callback of the colour change holds a pointer to this link, and
    // the link may be freed while the drawing is still fading out.
    drawing->StopColorTween();
    if (tween && line && NetworkScene::CanTweenOut()) {
        drawing->Remove(true, NetworkScene::Partition(&Scene::DynamicLinePartitionId));
        // The line takes over the drawing, so the fade can outlast the link.
        line->RetireDrawing(std::move(drawing));
        return;
    }
    drawing->Remove(false, -1);
    drawing.reset();
}

// ---- Trains and railcars ----

void Link::AddTrain(Train* train) {
    // Adding a train twice has no effect, so one entry stands for the train however often it is
    // reported.
    if (std::find(trainsOnLink.begin(), trainsOnLink.end(), train) == trainsOnLink.end()) {
        trainsOnLink.push_back(train);
    }
}

void Link::RemoveTrain(Train* train) {
    std::erase(trainsOnLink, train);
}

void Link::RemoveRailcar(Railcar* railcar) {
    auto at = std::find(railcarsOnLink.begin(), railcarsOnLink.end(), railcar);
    if (at != railcarsOnLink.end()) {
        railcarsOnLink.erase(at);
    }
}

// ---- Errors ----

void Link::AddError(std::unique_ptr<LinkError> error) {
    // Errors are kept by the city's error system and not in the link. Without a city the error is
    // dropped, and the queries below report none.
    if (City* city = GetCity()) {
        city->LinkErrors().AddError(this, std::move(error));
    }
}

void Link::RemoveError(std::type_index errorType, const Station* station) {
    if (City* city = GetCity()) {
        city->LinkErrors().RemoveError(this, errorType, station);
    }
}

void Link::RemoveErrors(const Station* station) {
    if (City* city = GetCity()) {
        city->LinkErrors().RemoveErrors(this, station);
    }
}

void Link::RemoveAllErrors() {
    if (City* city = GetCity()) {
        city->LinkErrors().RemoveAllErrors(this);
    }
}

bool Link::HasAnyErrors() const {
    City* city = GetCity();
    return city && city->LinkErrors().HasAnyErrors(this);
}

bool Link::HasError(std::type_index errorType) const {
    City* city = GetCity();
    return city && city->LinkErrors().HasError(this, errorType);
}

LinkError* Link::GetError(std::type_index errorType) const {
    City* city = GetCity();
    return city ? city->LinkErrors().GetError(this, errorType) : nullptr;
}

LinkError* Link::GetErrorForUnattachedStation() const {
    City* city = GetCity();
    return city ? city->LinkErrors().GetErrorForUnattachedStation(this) : nullptr;
}

// ---- Crossing asset ----

bool Link::IsPermanentLine() const {
    if (!line) {
        return false;
    }
    const CityDefinition& definition = line->GetCity().Definition();
    const auto* permanent = definition.PermanentLineDefinitions();
    int index = line->Index();
    return definition.IsUgc() && permanent && index >= 0 && index < static_cast<int>(permanent->size()) &&
           (*permanent)[static_cast<std::size_t>(index)].has_value();
}

// Returns the payment but leaves hasCrossing alone, so a link can keep its crossing while
// withdrawn and pay for it again in RetakeCrossing. An unpaid crossing gives nothing back; its
// debt is dropped.
void Link::ReturnCrossing() {
    if (!crossingPaid) {
        crossingOwed = false;
        return;
    }
    // Cleared before the stock is told, so that a nested call cannot return the same crossing
    // twice.
    crossingPaid = false;
    if (Veldra::AssetDatabase* assets = Assets()) {
        assets->ReleaseAsset(AssetType::Crossing);
    }
}

// True means nothing is left to pay, which includes links with no crossing, cities without stock
// and permanent lines. False means that a debt has been noted.
bool Link::RetakeCrossing() {
    Veldra::AssetDatabase* assets = Assets();
    if (crossingPaid || !hasCrossing || !assets || IsPermanentLine()) {
        return true;
    }
    if (assets->GetAvailableAssets(AssetType::Crossing) > 0 && assets->ConsumeAsset(AssetType::Crossing, false)) {
        crossingPaid = true;
        crossingOwed = false;
        return true;
    }
    // The link keeps its crossing but owes it: the debt is settled once the stock has one again.
    crossingOwed = true;
    return false;
}

// Gives the link a crossing and pays for it where a stock applies. Asking again once the link has
// one takes no second crossing from the stock.
bool Link::ReserveCrossing() {
    City* city = GetCity();
    ICityGame* game = city ? city->Game() : nullptr;
    if (city && game && city->Definition().IsUgc()) {
        const auto& allowed = city->Definition().AllowedTrains();
        int index = line->Index();
        // A line beyond the end of the allowed list is not limited here, unlike in
        // Line::ApplyAsset, where a short list refuses everything.
        if (!allowed.empty() && index >= 0 && index < static_cast<int>(allowed.size())) {
            const auto& kinds = allowed[static_cast<std::size_t>(index)];
            if (std::find(kinds.begin(), kinds.end(), AssetType::Crossing) == kinds.end()) {
                return false;
            }
        }
    }
    if (hasCrossing) {
        return true;
    }
    if (Veldra::AssetDatabase* assets = Assets(); assets && !IsPermanentLine()) {
        if (assets->GetAvailableAssets(AssetType::Crossing) < 1) {
            // With the stock empty, a link still being drawn may take the crossing of another
            // drawing. CanCross does this by calling back into this method. The two calls cannot
            // go on for ever, since each round strips the crossing from one more dangling link.
            return state == LinkState::DANGLING ? CanCross() : false;
        }
        if (!assets->ConsumeAsset(AssetType::Crossing, false)) {
            return false;
        }
        crossingPaid = true;
    }
    // Without a stock, or on a permanent line, the link gets here unpaid. crossingPaid stays
    // false, so ReturnCrossing later credits nothing.
    hasCrossing = true;
    return true;
}

// Asks whether this link may cross, and may move a crossing over from another drawing on the line
// to make it so. True does not promise that hasCrossing is set, as some answers rest on available
// stock or on a crossing that is still open.
bool Link::CanCross() {
    Veldra::AssetDatabase* assets = Assets();
    if (hasCrossing || !assets) {
        return true;
    }
    int available = assets->GetAvailableAssets(AssetType::Crossing);
    if (state != LinkState::DANGLING) {
        return available > 0;
    }
    Link* other = nullptr;
    // Searched from the end of the list, so with several dangling links that hold a crossing, the
    // one added last is found.
    for (int i = line->Count() - 1; i >= 0; --i) {
        Link* candidate = line->GetItem(i);
        if (candidate != this && candidate->State() == LinkState::DANGLING && candidate->HasCrossing()) {
            other = candidate;
            break;
        }
    }
    if (!other) {
        return available > 0;
    }
    auto complete = [](const Link& l) { return l.Start().GetStation() && l.End().GetStation(); };
    bool thisComplete = complete(*this);
    bool otherComplete = complete(*other);
    // While both drawings are open, a crossing section that has no end yet is let through without
    // stock.
    if (!thisComplete && !otherComplete) {
        std::optional<TrackSection> section = GetCity()->GetCrossingSection(FirstTrack(), LastTrack(), false);
        if (section && section->IsInfinite()) {
            return true;
        }
    }
    if (available > 0) {
        return true;
    }
    // A crossing passes just from an incomplete drawing to a complete one, meaning one with
    // stations at both ends. In the other cases the empty stock decides.
    if (!thisComplete || otherComplete) {
        return false;
    }
    // The other link must let go first: that puts a crossing it paid for back in the stock, where
    // ReserveCrossing can then find it.
    other->ReleaseCrossing();
    ReserveCrossing();
    return hasCrossing || assets->GetAvailableAssets(AssetType::Crossing) > 0;
}

// Gives up the crossing for good, payment and debt included, whereas ReturnCrossing hands back
// just the payment.
void Link::ReleaseCrossing() {
    if (!hasCrossing) {
        return;
    }
    ReturnCrossing();
    crossingOwed = false;
    hasCrossing = false;
}

// Charges the stock for a crossing that the link has but has not paid for. False means that there
// is no stock or that it could not supply one. Links with nothing to pay report true.
bool Link::ConsumeAssets(bool snap) {
    Veldra::AssetDatabase* assets = Assets();
    if (!assets) {
        return false;
    }
    if (state == LinkState::MOTHBALLED || !hasCrossing || crossingPaid || IsPermanentLine()) {
        return true;
    }
    if (assets->ConsumeAsset(AssetType::Crossing, snap)) {
        crossingPaid = true;
        crossingOwed = false;
        return true;
    }
    return false;
}

// Crossings are stored as positions on track pieces, so they have to be found again whenever the
// pieces are replaced; GenerateTracks does this after laying.
void Link::UpdateCrossings() {
    crossings.clear();
    City* city = GetCity();
    if (!city) {
        return;
    }
    const std::vector<Vector2>& points = city->GetLinkIntersections(Footprint(), IsReversed());
    for (Vector2 point : points) {
        crossings.push_back(GetClosestTrackPosition(point));
    }
}

bool Link::IsPositionOnCrossing(const TrackPosition& position) const {
    // The cheap refusals first: every train asks every link of its line twice a frame, and the walk along the
    // tracks below may cover the whole line when the position lies on another link.
    if (position.IsNull() || position.GetTrack()->GetLink() != this || crossings.empty()) {
        return false;
    }
    // Both places are measured from the start of the link, so that they can be compared even on
    // different pieces. A crossing at 50 and a position at 46 are 4 apart, and that is held
    // against CrossingReach.
    std::optional<float> at = TrackDistanceBetween(TrackPosition(FirstTrack(), 0.0f), position);
    if (!at) {
        return false;
    }
    for (const TrackPosition& crossing : crossings) {
        if (crossing.IsNull() || crossing.GetTrack()->GetLink() != this) {
            continue;
        }
        std::optional<float> mine = TrackDistanceBetween(TrackPosition(FirstTrack(), 0.0f), crossing);
        if (mine && std::abs(*mine - *at) < CrossingReach) {
            return true;
        }
    }
    return false;
}

bool Link::GetCrossingPosition(Vector2& position) const {
    position = hasCrossingPosition ? crossingPosition : Vector2();
    return hasCrossingPosition;
}

void Link::SetCrossingPosition(std::optional<Vector2> value) {
    hasCrossingPosition = value.has_value();
    crossingPosition = value.value_or(Vector2());
}

// ---- Editing and per frame ----

bool Link::Configure() {
    footprintDirty = true;
    return LinkBuilder::Instance().ConfigureLink(*this);
}

// Swaps the two stops, which keep their stations and joints, and renumbers them so that index 0 is
// again the start. Tracks and footprint follow the stop order and must be rebuilt.
void Link::Reverse() {
    std::swap(stops[0], stops[1]);
    stops[0]->SetIndex(0);
    stops[1]->SetIndex(1);
    Track::NoteLayoutChange();
    // A withdrawn link that is turned round no longer lines up with a neighbour in service, so
    // that joint is taken off both stops. Joints between two mothballed links remain.
    if (state == LinkState::MOTHBALLED) {
        for (auto& stop : stops) {
            LinkStop* connected = stop->ConnectedStop();
            if (connected && connected->GetLink() && connected->GetLink()->State() != LinkState::MOTHBALLED) {
                LinkConnection* joint = stop->Connection();
                connected->RemoveConnection(joint);
                stop->RemoveConnection(joint);
            }
        }
    }
    footprintDirty = true;
    tracksDirty = true;
    // Trains are told after the stops have been swapped, so they see the new order. Counting by
    // index keeps the loop valid if a handler changes the list.
    for (std::size_t i = 0; i < trainsOnLink.size(); ++i) {
        trainsOnLink[i]->HandleLinkReversed();
    }
}

void Link::UpdateOwedWork() {
    // A debt is settled just while the link is in service. A pending or mothballed link would have
    // to hand the crossing straight back.
    if (crossingOwed && state == LinkState::ACTIVE && !isPendingMothball) {
        RetakeCrossing();
    }
    if (tracksDirty) {
        GenerateTracks();
    }
}

void Link::LateUpdateSprite() {
    // WeldTracks adds the curve pieces each time it runs, so calling this twice for one laying
    // would put the joint curves in twice. With the tracks still dirty there is nothing fit to
    // weld, and it is left out.
    if (!tracksDirty) {
        WeldTracks(); // once per generation: the joint pieces go onto freshly laid straight runs
    }
    GenerateGeo(true);
    spriteDirty = false;
    for (std::size_t i = 0; i < trainsOnLink.size(); ++i) {
        // The trains hear of it last, when the pieces, their stops and the drawing are all in
        // place.
        trainsOnLink[i]->HandleLinkTracksChanged();
    }
}

// With a line, the removal goes through the line, which owns the link; without one, the link just
// releases what it holds.
void Link::Remove(bool tween) {
    if (line) {
        line->RemoveLink(this, tween);
    } else {
        Release(tween);
    }
}

void Link::Release(bool tween) {
    if (released) {
        return;
    }
    // Set first, so that a nested call or the destructor does not release anything a second time.
    released = true;
    ReleaseSprite(sprite, tween && state != LinkState::DANGLING);
    if (City* city = GetCity()) {
        city->LinkErrors().Forget(this); // hidden, and the entry goes with the link
    }
    for (auto& stop : stops) {
        stop->Release();
    }
    // Only a crossing this link still pays for goes back (a mothballed or pending one already went).
    ReturnCrossing();
    crossingOwed = false;
    if (City* city = GetCity()) {
        city->DirtyConnectivity();
    }
}

// Marks this link and those joined to either stop, whether by the stop's own joint or by inbound
// ones. Laying a link rewrites its side of those joints, so the neighbours' curves have to be laid
// again with it.
void Link::DirtyTracks(const LinkStop&) {
    tracksDirty = true;
    for (auto& stop : stops) {
        if (LinkStop* connected = stop->ConnectedStop(); connected && connected->GetLink()) {
            connected->GetLink()->DirtyTracks();
        }
        for (int i = 0; i < stop->InboundConnectionCount(); ++i) {
            LinkStop* other = stop->GetInboundConnection(i)->GetOtherStop(stop.get());
            if (other && other->GetLink()) {
                other->GetLink()->DirtyTracks();
            }
        }
    }
}

void Link::HandleStopStationChanged(LinkStop& stop) {
    // A drawing turns pending as soon as both ends have a station, and this happens before its
    // tracks are marked dirty.
    if (state == LinkState::DANGLING && Start().GetStation() && End().GetStation()) {
        SetState(LinkState::PENDING);
    }
    DirtyTracks(stop);
    footprintDirty = true;
}

void Link::HandleStopPositionChanged(LinkStop& stop) {
    DirtyTracks(stop);
    footprintDirty = true;
}

void Link::HandleStopPlatformChanged(LinkStop& stop) {
    DirtyTracks(stop);
    footprintDirty = true;
}

void Link::HandleStopDirectionChanged(LinkStop& stop) {
    DirtyTracks(stop);
    footprintDirty = true;
}

// A joint changes where the tracks are cut but not where the stops lie, so here the footprint
// stays as it was.
void Link::HandleStopConnectionChanged(LinkStop& stop) {
    DirtyTracks(stop);
}

namespace {
// Bend radius of a link's one corner, city units.
constexpr float BendRadius = 24.0f;
// BendRadius x cos 22.5 degrees: below this lateral offset the bend shrinks with it.
constexpr float FullBendLateral = 22.173107f;
// tan 22.5 degrees: how far back from the corner a 45-degree arc of unit radius starts.
constexpr float TanEighthTurn = 0.41421357f;

// The shorter way round, above -pi and up to pi. From 315 to 0 degrees the plain difference is
// -315, which becomes +45.
float RadianDelta(float from, float to) {
    constexpr float Pi = 3.14159265358979f;
    float delta = std::fmod(to - from, 2.0f * Pi);
    if (delta > Pi) {
        delta -= 2.0f * Pi;
    } else if (delta <= -Pi) {
        delta += 2.0f * Pi;
    }
    return delta;
}

float Sign(float value) {
    return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f);
}
} // namespace

// Gives the run from platform point to platform point, with an arc in the middle when the two stop
// directions do not face each other. The result has two points or more, which CutAndLayTracks
// relies on when it reads the neighbours of the end points.
void Link::BuildTrackPolyline(std::vector<Vector2>& trackPoints) {
    trackPoints.clear();
    // The two ends and at most one bend's points: a new link's first build takes its room at once.
    trackPoints.reserve(static_cast<std::size_t>(std::max(0, Constants::CIRCLE_RESOLUTION / 8)) + 3);
    Vector2 s = Start().PlatformPosition();
    Vector2 e = End().PlatformPosition();
    trackPoints.push_back(s);
    if (!IsStraight()) {
        CardinalDirection startDirection = Start().Direction();
        CardinalDirection endDirection = End().Direction();
        Vector2 d = e - s;
        Vector2 u = Direction::ToVector(startDirection);
        Vector2 t = Direction::FromVector(d) == startDirection
                        ? Vector2Extensions::GetTangent(u)
                        : -Vector2Extensions::GetTangent(Direction::ToVector(Direction::Opposite(endDirection)));
        // How far the end lies to the side of the start. The sign says which way the link bends
        // and the size limits the radius.
        float lateral = Vector2::Dot(d, t);
        float sign = Sign(lateral);
        float radius = BendRadius;
        if (Start().GetStation() && End().GetStation()) {
            // The platform that counts depends on the side of the bend. Platform 2 gives 24 plus
            // two line widths, so links on higher platforms bend wider.
            int platform = sign < 0.0f ? Start().Platform() : End().Platform();
            radius = BendRadius + Line::LineWidth * static_cast<float>(platform);
        }
        // Half the full offset, about 11.09, halves the radius from 24 to 12. At a radius of 1 or
        // less the arc is left out, and the two ends are joined by a straight piece.
        if (std::abs(lateral) < FullBendLateral) {
            radius *= std::abs(lateral) / FullBendLateral;
        }
        if (radius > 1.0f) {
            Vector2 corner = Footprint().Corner();
            int steps = static_cast<int>(sign);
            // Angles from the arc's centre to its two ends. Each is a stop direction turned by two
            // eighths, a right angle, and the sign of the bend picks the side.
            float a0 = Direction::ToRadians(Direction::Rotate(startDirection, -2 * steps));
            float a1 = Direction::ToRadians(Direction::Rotate(endDirection, 2 * steps));
            float delta = RadianDelta(a0, a1);
            // An eighth of a full circle's pieces, for a bend of 45 degrees. It is a divisor in
            // the loop, so CIRCLE_RESOLUTION must be at least 8. The loop adds n + 1 points, both
            // arc ends included.
            int n = Constants::CIRCLE_RESOLUTION / 8;
            // From the corner back along the start direction to where the arc begins, then one
            // radius sideways. A radius of 24 goes back about 9.94 and 24 to the side.
            Vector2 centre = corner - u * (radius * TanEighthTurn) + Vector2Extensions::GetTangent(u) * (radius * sign);
            for (int i = 0; i <= n; ++i) {
                float a = a0 + delta * static_cast<float>(i) / static_cast<float>(n);
                trackPoints.push_back(centre + Vector2(std::cos(a), std::sin(a)) * radius);
            }
        }
    }
    trackPoints.push_back(e);
}

// Lays the polyline as pieces but leaves out a circle round each end, where the joint's curve will
// go. At each cut the joint receives a short segment giving the point and direction from which
// WeldTracks later bends the curve.
void Link::CutAndLayTracks(const std::vector<Vector2>& trackPoints) {
    LinkStop& startStop = Start();
    LinkStop& endStop = End();
    LinkConnection* startJoint = startStop.Connection();
    LinkConnection* endJoint = endStop.Connection();
    // Old welds are cleared first, so a joint that gets no new one in this run does not keep a
    // segment from the previous tracks.
    if (startJoint) {
        startJoint->SetWeld(&startStop, LineSegment::Null());
    }
    if (endJoint) {
        endJoint->SetWeld(&endStop, LineSegment::Null());
    }
    float rS = startStop.WeldRadius();
    float rE = endStop.WeldRadius();
    Vector2 first = trackPoints.front();
    Vector2 last = trackPoints.back();
    // Radii of 6 and 6 need 12 between the ends. With 10 the test is 100 < 144, so the whole link
    // is laid uncut and the welds reach 3 beyond each end.
    if (rS + rE > 0.0f && (last - first).SqrMagnitude() < (rS + rE) * (rS + rE)) {
        // Too short to cut: each weld starts at its platform point and points away from the link.
        if (rS > 0.0f && startJoint) {
            Vector2 away = (trackPoints[0] - trackPoints[1]).Normalized();
            startJoint->SetWeld(&startStop, LineSegment(first, first + away * (rS * 0.5f)));
        }
        if (rE > 0.0f && endJoint) {
            std::size_t n = trackPoints.size();
            Vector2 away = (trackPoints[n - 1] - trackPoints[n - 2]).Normalized();
            endJoint->SetWeld(&endStop, LineSegment(last, last + away * (rE * 0.5f)));
        }
        // Zero radii turn off both cuts in the loop below, and they also tell WeldInbound that
        // this link was not shortened.
        rS = 0.0f;
        rE = 0.0f;
    }
    bool cutStart = rS > 0.0f;
    bool cutEnd = rE > 0.0f;
    Circle startCircle(first, rS);
    Circle endCircle(last, rE);
    Vector2 current = trackPoints.front();
    for (std::size_t i = 1; i < trackPoints.size(); ++i) {
        Vector2 q = trackPoints[i];
        if ((q - current).SqrMagnitude() <= 0.0f) {
            continue; // a repeated point gives no piece
        }
        LineSegment segment(current, q);
        Vector2 dir = segment.Direction();
        if (cutStart) {
            Geometry::CircleLineIntersection hit = Geometry::TryCircleLineSegmentIntersection(startCircle, segment);
            if (hit.count == 0) {
                current = q; // inside the start circle: no piece
                continue;
            }
            Vector2 x = hit.first;
            if (startJoint) {
                // Points back towards the start stop, against the direction of the link, and is
                // half the radius long.
                startJoint->SetWeld(&startStop, LineSegment(x, x - dir * (rS * 0.5f)));
            }
            cutStart = false;
            current = x;
            if ((q - current).SqrMagnitude() <= 0.0f) {
                continue;
            }
            // The end circle is tested against the shortened piece, so one piece can be cut at
            // both ends.
            segment = LineSegment(current, q);
        }
        if (cutEnd) {
            Geometry::CircleLineIntersection hit = Geometry::TryCircleLineSegmentIntersection(endCircle, segment);
            if (hit.count > 0) {
                Vector2 x = hit.first;
                if ((x - current).SqrMagnitude() > 0.0f) {
                    AddTrack(LineSegment(current, x));
                }
                if (endJoint) {
                    endJoint->SetWeld(&endStop, LineSegment(x, x + dir * (rE * 0.5f)));
                }
                // What remains of the polyline lies inside the end circle and is left to the
                // joint's curve.
                break;
            }
        }
        AddTrack(segment);
        current = q;
    }
    // Runs after all pieces are laid, because it looks for the circle's hit on them and may split
    // one.
    WeldInbound(startStop, -1.0f, rS);
    WeldInbound(endStop, 1.0f, rE);
}

// Sets this link's side of the joints by which other links attach to the stop. The sign turns the
// handle away from the link: -1 at the start points back against the track, +1 at the end points
// on along it.
void Link::WeldInbound(LinkStop& stop, float sign, float ownRadius) {
    for (int i = 0; i < stop.InboundConnectionCount(); ++i) {
        LinkConnection* inbound = stop.GetInboundConnection(i);
        inbound->SetWeld(&stop, LineSegment::Null());
        float radius = inbound->WeldRadius();
        Veldra::Debug::Assert(radius >= ownRadius, "Link: inbound weld radius {0} below the stop's own {1}", radius,
                              ownRadius);
        if (radius == 0.0f) {
            continue;
        }
        // With equal radii the inbound curve meets the track at the same cut as the stop's own
        // joint, so that weld is reused.
        if (radius == ownRadius) {
            LinkConnection* own = stop.Connection();
            inbound->SetWeld(&stop, own ? own->GetWeld(&stop) : LineSegment::Null());
            continue;
        }
        Circle circle(stop.PlatformPosition(), radius);
        // A wider circle meets the track further inside the link. The piece that is hit gets split
        // there, so that the inbound curve joins at the boundary between two pieces.
        for (std::size_t k = 0; k < tracks.size(); ++k) {
            Track& piece = *tracks[k];
            Geometry::CircleLineIntersection hit = Geometry::TryCircleLineSegmentIntersection(circle, piece.Line());
            if (hit.count == 0) {
                continue;
            }
            Vector2 x = hit.first;
            float tau = piece.Line().GetParametricCoordinate(x);
            Vector2 weldPoint;
            Vector2 handle;
            // A hit at the very start of a piece uses the boundary already there, as a split would
            // leave a piece of almost no length. A hit at the end of a piece that has a successor
            // does the same.
            if (Mathf::Approximately(tau, 0.0f)) {
                weldPoint = piece.Line().Start();
                handle = piece.Line().Direction();
            } else if (Mathf::Approximately(tau, 1.0f) && k + 1 < tracks.size()) {
                weldPoint = piece.Line().End();
                handle = tracks[k + 1]->Line().Direction();
            } else {
                SplitTrack(k, x);
                weldPoint = x;
                // Read through the list, because the split has destroyed the track that `piece`
                // refers to. The second half now sits at k + 1.
                handle = tracks[k + 1]->Line().Direction();
            }
            inbound->SetWeld(&stop, LineSegment(weldPoint, weldPoint + handle * (sign * radius * 0.5f)));
            break;
        }
    }
}

// Replaces one piece by two that meet at the given point and keep its weld flag. Pieces behind it
// move up by one index, so indexes and references taken earlier no longer hold.
void Link::SplitTrack(std::size_t index, Vector2 at) {
    Track& piece = *tracks[index];
    Vector2 end = piece.Line().End();
    bool weld = piece.IsWeld();
    auto first = std::make_unique<Track>(this, piece.Line().Start(), at, weld);
    auto second = std::make_unique<Track>(this, at, end, weld);
    // The neighbours are read before the old piece is removed; it is freed further down, when the
    // first half takes its place in the list.
    Track* before = piece.PreviousTrackOnLink();
    Track* after = piece.NextTrackOnLink();
    piece.Remove();
    first->SetPreviousTrack(before);
    first->SetNextTrack(second.get());
    second->SetPreviousTrack(first.get());
    second->SetNextTrack(after);
    if (before) {
        before->SetNextTrack(first.get());
    }
    if (after) {
        after->SetPreviousTrack(second.get());
    }
    tracks[index] = std::move(first);
    tracks.insert(tracks.begin() + static_cast<std::ptrdiff_t>(index) + 1, std::move(second));
    trackLength = -1.0f;
    Track::NoteLayoutChange();
}

void Link::GenerateTracks() {
    ClearTracks();
    if (!Start().IsPositionInitialized() || !End().IsPositionInitialized()) {
        return; // tracks stay dirty: tried again next frame
    }
    // The dirty flag stays set on this path, so a drawing whose ends coincide is tried again until
    // they part.
    if (Mathf::Approximately(Distance(), 0.0f)) {
        Veldra::Debug::Assert(state == LinkState::DANGLING, "Link: zero length {0}", ToString());
        spriteDirty = false;
        return;
    }
    TrackPolyline::Lease polyline;
    BuildTrackPolyline(*polyline);
    // Room for every piece at once: the straight ones, a split at each inbound joint and both ends' joint curves
    // (WeldTracks). The list keeps its room when the link is laid again.
    tracks.reserve(polyline->size() + static_cast<std::size_t>(Start().InboundConnectionCount()) +
                   static_cast<std::size_t>(End().InboundConnectionCount()) + 2 * MaxWeldPieces);
    CutAndLayTracks(*polyline);
    if (tracks.empty()) {
        Veldra::Debug::Assert(false, "Link: no tracks generated for {0}", ToString());
        return;
    }
    tracksDirty = false;
    // New pieces have no joint curves yet; the marked sprite leads to the welding and drawing in
    // LateUpdateSprite.
    spriteDirty = true;
    if (HasAnyFlag(state, LinkState::CONCRETE)) {
        UpdateCrossings();
    }
}

// Turns part of a joint's curve into short pieces, each an eighth of the curve's parameter long.
// Eight steps from 0 cover the whole curve, four from 0.5 its second half. The pieces are not
// chained here; WeldTracks does that afterwards.
void Link::AddWeldPieces(const Spline& curve, float from, int steps, bool atFront) {
    // The pieces go on behind the others, in order, then to the front as one run when they belong there.
    const std::size_t before = tracks.size();
    // Each piece starts where the one before it ended: the curve is evaluated once per step (at the same
    // parameter, so to the same point).
    Vector2 a = curve.GetPointAt(from);
    for (int i = 0; i < steps; ++i) {
        Vector2 b = curve.GetPointAt(from + 0.125f * static_cast<float>(i + 1));
        if ((b - a).SqrMagnitude() > 0.0f) {
            tracks.push_back(std::make_unique<Track>(this, a, b, true));
        }
        a = b;
    }
    if (atFront) {
        // Moves the new run to the front and keeps both orders: laid pieces A B followed by new c
        // d become c d A B.
        std::rotate(tracks.begin(), tracks.begin() + static_cast<std::ptrdiff_t>(before), tracks.end());
    }
    trackLength = -1.0f;
    Track::NoteLayoutChange();
}

// Adds the joint curves at both ends. Two links that share a reciprocal joint each take half of
// it: the link that ends there takes 0 to 0.5 and the one that starts there 0.5 to 1. Otherwise
// the link takes the whole curve itself.
void Link::WeldTracks() {
    LinkStop& startStop = Start();
    LinkStop& endStop = End();
    int kS = 0;
    int kE = 0;
    if (LinkConnection* joint = startStop.Connection(); joint && startStop.ConnectedStop()) {
        if (std::optional<Spline> curve = joint->GetWeldSpline(startStop.ConnectedStop())) {
            bool reciprocal = joint->IsReciprocal();
            AddWeldPieces(*curve, reciprocal ? 0.5f : 0.0f, reciprocal ? 4 : 8, true);
            // Counts the curve pieces lying on the far side of the stop. In a continuous whole
            // curve the stop sits in the middle, after four of the eight pieces; in the other
            // cases it sits at the outer end.
            kS = !reciprocal && joint->IsContinuous() ? 4 : 0;
        }
    }
    if (LinkConnection* joint = endStop.Connection()) {
        if (std::optional<Spline> curve = joint->GetWeldSpline(&endStop)) {
            bool reciprocal = joint->IsReciprocal();
            AddWeldPieces(*curve, 0.0f, reciprocal ? 4 : 8, false);
            kE = !reciprocal && joint->IsContinuous() ? 4 : 0;
        }
    }
    // Chains the whole list again, as the curve pieces were put in without neighbours and the laid
    // ones still know just each other.
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        tracks[i]->SetPreviousTrack(i > 0 ? tracks[i - 1].get() : nullptr);
        tracks[i]->SetNextTrack(i + 1 < tracks.size() ? tracks[i + 1].get() : nullptr);
    }
    int count = TrackCount();
    if (kS < count) {
        // With kS at 4 the stop lies between pieces 3 and 4, so one ends there and the other
        // starts there. At 0 the link's first piece starts at the stop.
        tracks[static_cast<std::size_t>(kS)]->SetStartStop(&startStop);
        if (kS > 0) {
            tracks[static_cast<std::size_t>(kS - 1)]->SetEndStop(&startStop);
        }
    }
    if (kE < count) {
        // Counted from the back: with 20 pieces and kE at 4, piece 15 ends at the stop and piece
        // 16 starts there.
        std::size_t k = static_cast<std::size_t>(count - 1 - kE);
        tracks[k]->SetEndStop(&endStop);
        if (kE > 0) {
            tracks[k + 1]->SetStartStop(&endStop);
        }
    }
}

// Splits the link into sections that follow on from each other without gaps: the crossing, the
// stretches near stations and plain ones between. With 20-30 and 60-70 listed on a link 100 long,
// the result is 0-20, 20-30, 30-60, 60-70 and 70-100. Nothing is returned when there is neither
// kind to list.
std::optional<std::vector<TrackSection>> Link::GenerateTrackSections() {
    City* city = GetCity();
    if (!city || !FirstTrack()) {
        return std::nullopt;
    }
    // A link without a station at its start is walked from its end. The sections then come in that
    // order, and GenerateGeo has to follow them the same way.
    bool reverse = Start().GetStation() == nullptr;
    std::optional<TrackSection> crossing = city->GetCrossingSection(FirstTrack(), LastTrack(), reverse);
    std::optional<std::vector<TrackSection>> near;
    if (state != LinkState::DANGLING) {
        near = city->GetAmbiguousSections(FirstTrack(), LastTrack(), reverse);
    }
    std::vector<TrackSection> listed;
    if (crossing && near) {
        listed = TrackSection::Merge({*crossing}, *near, reverse);
    } else if (crossing) {
        listed.push_back(*crossing);
    } else if (near) {
        listed = *near;
    } else {
        return std::nullopt;
    }
    TrackPosition walkStart =
        reverse ? TrackPosition(LastTrack(), LastTrack()->Length()) : TrackPosition(FirstTrack(), 0.0f);
    TrackPosition walkEnd =
        reverse ? TrackPosition(FirstTrack(), 0.0f) : TrackPosition(LastTrack(), LastTrack()->Length());
    auto plain = [](const TrackPosition& from, const TrackPosition& to) {
        TrackSection section;
        section.SetStart(from);
        section.SetEnd(to);
        return section;
    };
    std::vector<TrackSection> sections;
    // The most there can be: the listed sections, a plain one after each of them and one before
    // the first.
    sections.reserve(listed.size() * 2 + 1);
    if (!listed.empty() && !(listed.front().StartTrackPosition() == walkStart)) {
        sections.push_back(plain(walkStart, listed.front().StartTrackPosition()));
    }
    for (std::size_t i = 0; i < listed.size(); ++i) {
        TrackSection& section = listed[i];
        if (section.IsInfinite()) {
            // A section without an end of its own is closed at the end of the walk, so that it can
            // be drawn.
            section.SetEnd(walkEnd);
            sections.push_back(section);
            continue;
        }
        sections.push_back(section);
        const TrackPosition& next = i + 1 < listed.size() ? listed[i + 1].StartTrackPosition() : walkEnd;
        if (!(next == section.EndTrackPosition())) {
            sections.push_back(plain(section.EndTrackPosition(), next));
        }
    }
    return sections;
}

namespace {

// The point half way along a path.
Vector2 PathCentre(const FPath& path) {
    const std::vector<Vector2>& points = path.Points();
    float remaining = path.length() / 2.0f;
    for (std::size_t i = 1; i < points.size(); ++i) {
        float step = Vector2::Distance(points[i - 1], points[i]);
        // For steps of 10 and 30 half the length is 20. After the first step 10 remain, a third of
        // the way along the second. If rounding carries the walk past the last step, the last
        // point is returned.
        if (remaining <= step && step > 0.0f) {
            return points[i - 1] + (points[i] - points[i - 1]) * (remaining / step);
        }
        remaining -= step;
    }
    return points.empty() ? Vector2() : points.back();
}

void AddPathPoint(FPath& path, Vector2 point) {
    // Points closer together than 0.00001 count as one (the limit is that distance squared), so a
    // path gets no step without length.
    if (path.Count() > 0 && (path.Points().back() - point).SqrMagnitude() < 1e-10f) {
        return;
    }
    path.AddPoint(point);
}

} // namespace

// Redraws the link from its pieces, as one stroke or, with tunnels asked for and sections found,
// as one path per section. On the way it finds the crossing's position again, so that position is
// unset until a crossing has been drawn.
void Link::GenerateGeo(bool generateTunnels) {
    if (!sprite) {
        return;
    }
    sprite->Clear();
    hasCrossingPosition = false;
    Track* first = FirstTrack();
    if (!first) {
        return;
    }
    const bool slotted = line && line->Index() >= 0;
    // A drawing shorter than a station's reach is one straight stroke from the finger.
    if (state == LinkState::DANGLING && Distance() < 30.0f) {
        FPath path(false);
        path.AddPoint(first->Line().Start());
        AddPathPoint(path, LastTrack()->Line().End());
        if (path.Count() > 1) {
            sprite->AddPath(std::move(path), true, false, false);
        }
        return;
    }
    std::optional<std::vector<TrackSection>> sections;
    if (generateTunnels) {
        sections = GenerateTrackSections();
    }
    // No section stands out, so the whole link is one stroke through the ends of its pieces.
    if (!sections) {
        FPath path(false);
        path.AddPoint(first->Line().Start());
        for (const auto& track : tracks) {
            AddPathPoint(path, track->Line().End());
        }
        if (path.Count() > 1) {
            sprite->AddPath(std::move(path), slotted, false, false);
        }
        return;
    }
    const bool noCrossing = HasError(NoCrossing::Type());
    // Must agree with the walking direction in GenerateTrackSections, since the pieces of a
    // section are followed from its start to its end.
    const bool forwards = Start().GetStation() != nullptr;
    bool valid = true;
    for (const TrackSection& section : *sections) {
        // Written as a negated test so that a length that is not a number is skipped as well.
        if (!(section.Length() > 0.0f)) {
            continue;
        }
        FPath path(false);
        path.AddPoint(section.StartPosition());
        Track* track = section.StartTrackPosition().GetTrack();
        Track* end = section.EndTrackPosition().GetTrack();
        // Bounded by the link's piece count: the same-link chain cannot run longer.
        for (int steps = 0; track && track != end && steps < TrackCount(); ++steps) {
            AddPathPoint(path, forwards ? track->Line().End() : track->Line().Start());
            track = forwards ? track->NextTrackOnLink() : track->PreviousTrackOnLink();
        }
        AddPathPoint(path, section.EndPosition());
        if (section.IsCrossing()) {
            hasCrossingPosition = true;
            crossingPosition = PathCentre(path);
        }
        if (noCrossing && section.IsCrossing()) {
            // Not set back within the loop: once a crossing is refused, that section and those
            // after it are drawn as invalid, while the part before it keeps its look.
            valid = false;
        }
        if (path.Count() > 1) {
            sprite->AddPath(std::move(path), valid && section.IsValid() && slotted, section.IsCrossing(),
                            section.IsNearUnconnectedStation());
        }
    }
}

// Links still being drawn or waiting are not saved and give an empty result, so the caller must
// leave them out. For the others, 0 stands for a stop without a station and -1 for a joint without
// a link to name.
std::optional<LinkArchive> Link::CreateArchive() const {
    if (state == LinkState::DANGLING || state == LinkState::PENDING) {
        return std::nullopt;
    }
    LinkArchive archive;
    archive.SetId(id);
    archive.SetType(type);
    archive.SetState(state);
    archive.SetHasCrossing(hasCrossing);
    for (int i = 0; i < 2; ++i) {
        const LinkStop& stop = GetStop(i);
        LinkStopArchive record;
        record.SetStationId(stop.GetStation() ? stop.GetStation()->Id() : 0);
        record.SetConfiguration(stop.Configuration());
        LinkStop* connected = stop.ConnectedStop();
        // End bars are not saved (the restored line makes its own), so a joint with one names no link.
        const Link* other = connected ? connected->GetLink() : nullptr;
        record.SetConnectedLinkId(other && !other->IsTerminator() ? other->Id() : -1);
        archive.SetStop(i, record);
    }
    return archive;
}
