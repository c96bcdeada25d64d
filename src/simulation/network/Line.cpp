/*
 * Runs one line of the city: it owns the links, the trains and up to two end bars. Links grow
 * through AddLink, AppendLink and InsertLink; Start turns the PENDING ones ACTIVE, closes a loop
 * if asked, lays end bars and tracks and may put the first train on. After that UpdateTrainLogic
 * and Update move the trains, until Mothball or Release takes the line apart. The link list need
 * not be in travel order, so the first and last links are found by following joints or stations.
 * loopingLinkStop marks a closed loop and decides whether one bar or two are needed.
 */
#include "simulation/network/Line.h"

#include "base/Constants.h"
#include "base/Debug.h"
#include "base/Format.h"
#include "content/CityDefinition.h"
#include "content/Theme.h"
#include "content/TrainDefinition.h"
#include "content/UIConstants.h"
#include "framework/FGeo.h"
#include "framework/KQRandom.h"
#include "geometry/GeoFactory.h"
#include "simulation/City.h"
#include "simulation/Peep.h"
#include "simulation/Station.h"
#include "simulation/common/ICityGame.h"
#include "simulation/network/AssetDatabase.h"
#include "simulation/network/LineEditing.h"
#include "simulation/network/LinkBuilder.h"

#include <algorithm>
#include <unordered_set>

namespace {
// Holds the crossing search bounds of the city's lines, the one being restored aside, for as long as it lives.
class HeldCrossableBounds {
public:
    // Lines whose bounds are already held are left out, so the destructor lets go only what this
    // object took and a hold made elsewhere outlives it.
    HeldCrossableBounds(City& owner, const Line* restoring) : city(owner) {
        for (int i = 0; i < city.LineCount(); ++i) {
            if (Line* other = city.GetLine(i); other != restoring && !other->HoldsCrossableBounds()) {
                other->HoldCrossableBounds();
                held.push_back(other);
            }
        }
    }
    ~HeldCrossableBounds() {
        for (Line* line : held) {
            line->LetGoCrossableBounds();
        }
    }
    HeldCrossableBounds(const HeldCrossableBounds&) = delete;
    HeldCrossableBounds& operator=(const HeldCrossableBounds&) = delete;

private:
    City& city;
    std::vector<Line*> held;
};
} // namespace

// The new line has one link with only its start station set; Start does nothing until the far end
// has a station too.
Line::Line(City& owner, int lineIndex, Station* startStation, bool animated)
    : city(&owner), index(lineIndex), isAnimated(animated) {
    AddLink(startStation, LineDirection::FORWARDS);
}

// Rebuilds a line in an order that matters: links, then joints, then the loop stop, then end bars,
// then tracks, and trains last, since the later steps read what the earlier ones have set up.
Line::Line(City& owner, const LineArchive& archive) : city(&owner), index(archive.Index()) {
    links.reserve(static_cast<std::size_t>(archive.LinkCount()));
    trains.reserve(static_cast<std::size_t>(archive.TrainCount()));
    for (int i = 0; i < archive.LinkCount(); ++i) {
        links.push_back(std::make_unique<Link>(this, archive.GetLink(i)));
    }
    isMothballed = std::all_of(links.begin(), links.end(),
                               [](const auto& link) { return link->State() == LinkState::MOTHBALLED; });
    auto record = [&](int linkId) -> const LinkArchive* {
        for (int i = 0; i < archive.LinkCount(); ++i) {
            if (archive.GetLink(i).Id() == linkId) {
                return &archive.GetLink(i);
            }
        }
        return nullptr;
    };
    // links[i] was made from record i, so the two lists share an index here. Each joint is built
    // once: if link 7's stop 1 names 9 and link 9's stop 0 names 7, the joint is made while
    // handling 7 and the Connection test skips it at 9.
    for (int i = 0; i < archive.LinkCount(); ++i) {
        Link& link = *links[static_cast<std::size_t>(i)];
        for (int s = 0; s < 2; ++s) {
            int connectedId = archive.GetLink(i).GetStop(s).ConnectedLinkId();
            LinkStop& stop = link.GetStop(s);
            Link* other = GetLinkById(connectedId);
            if (connectedId == -1 || stop.Connection() || !other || other == &link) {
                continue;
            }
            // Joints run from an end stop to a start stop, so stop 0 of one link meets stop 1 of
            // the other.
            LinkStop& otherStop = other->GetStop(1 - s);
            if (otherStop.Connection()) {
                continue; // a record naming two joints at one stop keeps the first
            }
            LinkConnection* joint = LinkConnection::Create(&stop, &otherStop);
            stop.SetConnection(joint);
            const LinkArchive* back = record(other->Id());
            // A joint belongs to both stops only when both records name each other. Otherwise the
            // other stop just learns of it as inbound, as AppendLink does for a link that is not
            // PENDING.
            if (back && back->GetStop(1 - s).ConnectedLinkId() == link.Id()) {
                otherStop.SetConnection(joint);
            } else {
                otherStop.AddInboundConnection(joint);
            }
        }
    }
    if (archive.LoopingLinkId() != -1 && archive.LoopingLinkStopIndex() != -1) {
        if (Link* loop = GetLinkById(archive.LoopingLinkId());
            loop && (archive.LoopingLinkStopIndex() == 0 || archive.LoopingLinkStopIndex() == 1)) {
            loopingLinkStop = &loop->GetStop(archive.LoopingLinkStopIndex());
        }
    }
    if (!isMothballed) {
        GenerateTerminators();
    }
    // The trains stand at their saved distances along the laid tracks, so the tracks are laid to the end first
    // (until a pass leaves them clean: only then are the corners welded). Every link laid searches the city's
    // other lines for crossings; those do not change until the passes are over (the passes change this line's own
    // links, bars, joints and stops, and the stations' lists of stops, and this line joins the city's list only
    // once it is made), so their bounds are held throughout and a link apart from a line's bounds is not tested
    // against each of its links.
    {
        HeldCrossableBounds bounds(*city, this);
        // The end bars are laid before the links. Laying a bar moves its free stop, which asks again for the
        // tracks of the link it is joined to: a bar laid after that link had it laid a second time, to the same
        // pieces. A bar's pieces read none of the links' pieces or welds (only its joint's weld radius, which the
        // stops decide), and a link laid after the bar reads nothing the bar's laying changed; the bar's joint
        // curve is built in the first pass's late update, once the link has set its side of the joint.
        for (auto& bar : terminators) {
            if (bar) {
                bar->Update();
            }
        }
        // A pass can leave links dirty again, so passes repeat until clean; MaxTrackPasses stops
        // the loop if they never settle.
        for (int pass = 0; pass < MaxTrackPasses; ++pass) {
            UpdateTrack();
            if (!AreTracksDirty()) {
                break;
            }
        }
    }
    for (int t = 0; t < archive.TrainCount(); ++t) {
        auto train = std::make_unique<Train>(*this, archive.GetTrain(t));
        train->SetIndex(NextTrainIndex());
        AppendTrain(std::move(train));
    }
}

Line::~Line() {
    Release();
}

// The type is fixed once a link is concrete. Before that a change is passed on to DANGLING links,
// while links in other states keep theirs.
void Line::SetType(LinkType value) {
    if (value == type) {
        return;
    }
    if (std::any_of(links.begin(), links.end(),
                    [](const auto& link) { return HasAnyFlag(link->State(), LinkState::CONCRETE); })) {
        Veldra::Debug::Log("Line: Unable to change line type to {0}, line has concrete link.", LinkTypeName(value));
        return;
    }
    type = value;
    for (const auto& link : links) {
        if (link->State() == LinkState::DANGLING) {
            link->SetType(value);
        }
    }
}

// Highlights are shown on the line's own stations but hidden on every station, which also covers
// one that left the line while it was selected. While the editor still has the line, deselecting
// leaves them on.
void Line::SetIsSelected(bool value) {
    if (value == isSelected) {
        return;
    }
    isSelected = value;
    const ILineEditor* editor = city->LineEditor();
    const bool beingEdited = editor && editor->IsEditingLine(*this);
    for (int i = 0; i < city->StationCount(); ++i) {
        Station* station = city->GetStation(i);
        if (value && station->IsOnLine(*this)) {
            station->ShowHighlight(*this, false);
        } else if (!value && !beingEdited) {
            station->HideHighlight(this, false);
        }
    }
}

// The grey test comes first, so a line without index or colour stays grey even when mothballed.
// Without a theme the colour is opaque white.
Color32 Line::Color() const {
    const Theme* theme = city->Definition().GetTheme();
    if (colorIndex == -1 && index == -1) {
        return UI::Constants::ERROR_GREY.GetColor(theme);
    }
    if (isMothballed) {
        return MothballedColor();
    }
    return theme ? theme->GetLineColor(ColorIndex(), false) : Color32(255, 255, 255, 255);
}

Color32 Line::MothballedColor() const {
    const Theme* theme = city->Definition().GetTheme();
    if (ColorIndex() < 0) {
        return UI::Constants::ERROR_GREY.GetColor(theme);
    }
    return theme ? theme->GetMothballedLineColor(ColorIndex()) : Color32(255, 255, 255, 255);
}

Color32 Line::PeepColor() const {
    const Theme* theme = city->Definition().GetTheme();
    if (!theme || ColorIndex() < 0) {
        return Color32(255, 255, 255, 255);
    }
    return theme->GetPeepColor(ColorIndex(), false).ToColor32();
}

std::shared_ptr<FGeo> Line::CollateGeo() const {
    std::shared_ptr<FGeo> collated;
    for (const auto& link : links) {
        GeoFactory::Collate(collated, link->CollatedGeo());
    }
    return collated;
}

void Line::UpdateColor(bool tween) {
    const float duration = tween ? Constants::THEME_TWEEN_DURATION : 0.0f;
    for (const auto& link : links) {
        link->UpdateColor(duration);
    }
    for (const auto& bar : terminators) {
        if (bar) {
            bar->UpdateColor(duration);
        }
    }
    for (const auto& train : trains) {
        train->HandleThemeChanged();
    }
}

// A drawing still in a container is kept alive here until it has left it, which Update checks each
// time; one already out is destroyed on return.
void Line::RetireDrawing(std::unique_ptr<FContainer> drawing) {
    if (drawing && drawing->container()) {
        retiringDrawings.push_back(std::move(drawing));
    }
}

void Line::SetIsGameVisible(bool value) {
    isGameVisible = value;
    for (const auto& bar : terminators) {
        if (bar) {
            bar->SetIsVisible(value);
        }
    }
}

// ---- Links ----

Link* Line::NewLink() {
    // Links are held by pointer, so a Link* stays good while the list grows; new ones go to the
    // end whatever their place in travel order.
    links.push_back(std::make_unique<Link>(this, city->NextLinkId()));
    return links.back().get();
}

Link* Line::GetLinkById(int id) const {
    for (const auto& link : links) {
        if (link->Id() == id) {
            return link.get();
        }
    }
    return nullptr;
}

Link* Line::AddLink(Station* start, LineDirection direction) {
    Link* link = NewLink();
    (direction == LineDirection::FORWARDS ? link->Start() : link->End()).SetStation(start);
    return link;
}

// Continues the line from the old link's leading stop: FORWARDS its end meets the new start,
// BACKWARDS its start meets the new end. The new link's far stop has no station yet.
Link* Line::AppendLink(Link* connectingLink, LineDirection direction, bool connectLink) {
    if (!connectingLink) {
        return nullptr;
    }
    bool forwards = direction == LineDirection::FORWARDS;
    // Without a joint the new link may start beside a link that still continues (a middle edit taking back a
    // station keeps the old link until it commits).
    Veldra::Debug::Assert(
        HasAnyFlag(connectingLink->State(), LinkState::CONCRETE) &&
            (!connectLink || (forwards ? !connectingLink->NextLink() : !connectingLink->PreviousLink())),
        "Line: AppendLink onto a link that is not concrete or already continues.");
    Link* link = NewLink();
    LinkStop& oldStop = forwards ? connectingLink->End() : connectingLink->Start();
    LinkStop& newStop = forwards ? link->Start() : link->End();
    newStop.SetStation(oldStop.GetStation());
    if (connectLink) {
        LinkConnection* joint = LinkConnection::Create(&oldStop, &newStop);
        newStop.SetConnection(joint);
        // A PENDING link takes the joint as its own. One in another state only gets it as inbound,
        // so its own connection is not replaced by this edit.
        if (connectingLink->State() == LinkState::PENDING) {
            oldStop.SetConnection(joint);
        } else {
            oldStop.AddInboundConnection(joint);
        }
    }
    return link;
}

// The new link leaves from the same station as `beforeLink`: its start for FORWARDS, its end for
// BACKWARDS. No joint is made and `beforeLink` is not changed.
Link* Line::InsertLink(Link* beforeLink, LineDirection direction) {
    if (!beforeLink) {
        return nullptr;
    }
    Link* link = NewLink();
    if (direction == LineDirection::FORWARDS) {
        link->Start().SetStation(beforeLink->Start().GetStation());
    } else {
        link->End().SetStation(beforeLink->End().GetStation());
    }
    return link;
}

void Line::RemoveLink(Link* link, bool tween) {
    auto at = std::find_if(links.begin(), links.end(), [link](const auto& l) { return l.get() == link; });
    Veldra::Debug::Assert(at != links.end(), "Line: RemoveLink of a link that is not on the line.");
    if (at == links.end()) {
        return;
    }
    // Trains and railcars are registered on their link, so deleting one in use would pull the
    // track from under them.
    const bool carried = link->TrainCount() > 0 || link->AreRailcarsOnLink();
    Veldra::Debug::Assert(!carried, "Line: RemoveLink of link {0}, which trains are still on; it stays.", link->Id());
    if (carried) {
        return;
    }
    // The stop is part of the link, so the pointer must go before the link does; the line then
    // counts as open.
    if (loopingLinkStop && loopingLinkStop->GetLink() == link) {
        loopingLinkStop = nullptr;
    }
    // Out of the list before Release, so code run by the release no longer finds it on the line,
    // yet alive until this method returns.
    std::unique_ptr<Link> removed = std::move(*at);
    links.erase(at);
    removed->Release(tween);
}

// ---- Life cycle ----

void Line::Start(LineDirection direction, Link* endLoopLink, bool startTrain, bool randomizeTrainPosition, bool tween) {
    // A line with any open stop is not ready, so the call ends here with nothing changed.
    for (const auto& link : links) {
        if (!link->Start().GetStation() || !link->End().GetStation()) {
            return;
        }
    }
    Veldra::Debug::Assert(IsSane(), "Line: started while not sane.");
    // Read before the links turn ACTIVE below, as afterwards a new line cannot be told from an
    // edited one. Only a new line gets a first train or is announced to the game as opened.
    bool brandNew = !links.empty() && std::all_of(links.begin(), links.end(),
                                                  [](const auto& link) { return link->State() == LinkState::PENDING; });
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (links[i]->State() == LinkState::PENDING) {
            links[i]->SetState(LinkState::ACTIVE);
        }
    }
    Link* first = FirstActiveLink();
    Link* last = LastActiveLink();
    if (endLoopLink) {
        // The loop joins the two outer stops. For links A, B, C with C as the loop link, `a` is
        // A's start and `b` is C's end; with A as the loop link, `a` is C's end and `b` is A's
        // start.
        LinkStop* a = nullptr;
        LinkStop* b = nullptr;
        if (endLoopLink == first && last) {
            a = &last->End();
            b = &first->Start();
        } else if (endLoopLink == last && first) {
            a = &first->Start();
            b = &last->End();
        } else {
            Veldra::Debug::Assert(false, "Line: the loop link is neither end of the line.");
        }
        if (a && b) {
            Veldra::Debug::Assert(!a->Connection() && !b->Connection(), "Line: the loop stops are already joined.");
            if (!a->Connection() && !b->Connection()) {
                LinkConnection* joint = LinkConnection::Create(a, b);
                a->SetConnection(joint);
                b->SetConnection(joint);
                loopingLinkStop = b;
            }
        }
        // loopingLinkStop now answers these: first is the link holding it and last the one before
        // it. With C as the loop link that makes C first and B last.
        first = FirstActiveLink();
        last = LastActiveLink();
    }
    if (!first || !last) {
        return;
    }
    GenerateTerminators();
    UpdateTrack();
    if (!startTrain || !trains.empty()) {
        return;
    }
    ICityGame* game = city->Game();
    if (game && brandNew) {
        const auto& allowed = city->Definition().AllowedTrains();
        static const std::vector<AssetType> anyKind;
        const std::vector<AssetType>& kinds =
            index >= 0 && index < static_cast<int>(allowed.size()) ? allowed[static_cast<std::size_t>(index)] : anyKind;
        AssetType kind = game->Assets().SpecificAvailableLocomotiveAsset(kinds);
        if (kind != AssetType::None && game->Assets().ConsumeAsset(kind, false)) {
            Train& train =
                AppendTrain(std::make_unique<Train>(city->NextTrainId(), Train::GetLocomotiveDefinition(*city, kind)));
            train.SetIndex(0);
            bool forwards = direction == LineDirection::FORWARDS;
            Link* at = forwards ? first : last;
            if (randomizeTrainPosition) {
                // Either way from either end of any link: the direction is drawn first, then the link.
                forwards = city->SharedRandom().Bool();
                at = links[static_cast<std::size_t>(city->SharedRandom().Int(static_cast<int>(links.size())))].get();
            }
            Track* track = forwards ? at->FirstTrack() : at->LastTrack();
            // FORWARDS starts at 0 on the first track, BACKWARDS at the full length of the last
            // one, so the whole link lies ahead of the train.
            train.Start(TrackPosition(track, forwards || !track ? 0.0f : track->Length()),
                        forwards ? LineDirection::FORWARDS : LineDirection::BACKWARDS, tween, 0.0f, nullptr);
            if (index != -1) {
                game->HandleLineOpened(*this);
            }
            return;
        }
    }
    // No train could be placed: the line opens empty and waits, and AppendTrain clears the mark
    // when one arrives.
    if (brandNew) {
        isWaitingForLocomotive = true;
        if (game && index != -1) {
            game->HandleLineOpened(*this);
        }
    }
}

// With trains on it the line cannot go at once: it is only marked here, and Update answers false
// once the last train has left. Without trains it is removed straight away.
void Line::Mothball() {
    isSelected = false;
    if (isMothballed) {
        return;
    }
    ICityGame* game = city->Game();
    if (!trains.empty()) {
        // Set first so that Color already gives the mothballed colour when the trains are
        // repainted below; Release also reads it, so that the Line asset returned here is not
        // returned a second time.
        isMothballed = true;
        if (index != -1 && game) {
            game->HandleLineMothballed(*this);
            game->Assets().ReleaseAsset(AssetType::Line);
        }
        // A copy, since a link that removes itself during SetState would shift the list being
        // walked.
        std::vector<Link*> present;
        for (const auto& link : links) {
            present.push_back(link.get());
        }
        for (Link* link : present) {
            link->SetState(LinkState::MOTHBALLED); // one never ACTIVE removes itself
        }
        for (auto& bar : terminators) {
            if (bar) {
                bar->SetState(LinkState::MOTHBALLED);
                RemoveTerminator(bar.get(), true);
            }
        }
        for (const auto& train : trains) {
            train->UpdateColor(Constants::COLOR_TWEEN_DURATION);
            train->CancelAllReservations();
        }
        ScheduleAudioEvent(LineChangeType::Mothballed, nullptr);
        return;
    }
    Remove();
}

void Line::Remove() {
    city->RemoveLine(this);
}

// Takes the line apart once. The flag is set at the top so that a second call, such as the one
// from the destructor, does nothing.
void Line::Release() {
    if (released) {
        return;
    }
    released = true;
    ScheduleAudioEvent(LineChangeType::Released, nullptr);
    isReleasing = true;
    if (index != -1) {
        if (ICityGame* game = city->Game()) {
            if (!isMothballed) {
                game->Assets().ReleaseAsset(AssetType::Line);
            }
            game->HandleLineClosed(*this);
        }
    }
    for (auto& bar : terminators) {
        if (bar) {
            std::unique_ptr<Terminator> removed = std::move(bar);
            removed->Release(false);
        }
    }
    // The trains go first: they and their cars are registered on the links.
    while (!trains.empty()) {
        RemoveTrain(trains.front().get(), false);
    }
    // RemoveLink keeps a link that trains are still on, and this loop ends only when the list is
    // empty; that is why the trains are removed above it.
    while (!links.empty()) {
        RemoveLink(links.front().get(), false);
    }
    loopingLinkStop = nullptr;
}

void Line::UpdateTrainLogic(const TimeInterval& time) {
    UpdateTrack();
    for (std::size_t i = 0; i < trains.size(); ++i) {
        trains[i]->UpdateLogic(time);
    }
}

// False tells the caller that a mothballed line has lost its last train and is finished; a line
// that is not mothballed always gives true, even with no trains.
bool Line::Update(const TimeInterval& time) {
    if (!retiringDrawings.empty()) {
        std::erase_if(retiringDrawings, [](const auto& drawing) { return drawing->container() == nullptr; });
    }
    // Taken before the trains move and the purge drops links, so the audio event can tell whether
    // the count has changed.
    int linkCountBefore = Count();
    if (!trains.empty()) {
        for (std::size_t i = 0; i < trains.size();) {
            if (trains[i]->UpdatePosition(time)) {
                ++i;
                continue;
            }
            RemoveTrain(trains[i].get(), true); // the next train moves into its place
        }
        if (trains.empty() && isMothballed) {
            ScheduleAudioEvent(LineChangeType::Released, nullptr);
            return false;
        }
    }
    if (isMothballed && trains.empty()) {
        ScheduleAudioEvent(LineChangeType::Released, nullptr);
        return false;
    }
    PurgeMothballedLinks();
    ScheduleUpdateAudioEvent(linkCountBefore);
    return true;
}

void Line::UpdateTrack() {
    // Link::Update and LateUpdate act on their own link's flags only, and nothing runs while every flag is clear:
    // with none set on any link or end bar the passes below would change nothing. One look at each finds out.
    auto owesWork = [](const Link& link) {
        return link.IsCrossingOwed() || link.AreTracksDirty() || link.IsSpriteDirty();
    };
    bool anyOwed = std::any_of(links.begin(), links.end(), [&](const auto& link) { return owesWork(*link); });
    for (const auto& bar : terminators) {
        anyOwed = anyOwed || (bar && owesWork(*bar));
    }
    if (!anyOwed) {
        return;
    }
    // Two rounds: links and bars first run their own update, then all run their late update. A
    // joint has a side on each of two links, so it can be finished only when both sides have been
    // set.
    for (std::size_t i = 0; i < links.size(); ++i) {
        links[i]->Update();
    }
    for (auto& bar : terminators) {
        if (bar) {
            bar->Update();
        }
    }
    for (std::size_t i = 0; i < links.size(); ++i) {
        links[i]->LateUpdate();
    }
    for (auto& bar : terminators) {
        if (bar) {
            bar->LateUpdate();
        }
    }
}

// ---- Loops ----

Station* Line::LoopStation() const {
    return loopingLinkStop ? loopingLinkStop->GetStation() : nullptr;
}

// ---- End bars ----

Terminator* Line::GetTerminator(int i) const {
    Veldra::Debug::Assert(i == 0 || i == 1, "Line: end bar index {0} outside 0 and 1.", i);
    return i == 0 || i == 1 ? terminators[static_cast<std::size_t>(i)].get() : nullptr;
}

// The line's stop takes the joint as inbound only: on a loop its own connection is the one that
// closes the ring and must stay.
void Line::ConnectTerminator(Terminator& bar, int barStopIndex, LinkStop& lineStop) {
    LinkStop& barStop = bar.GetStop(barStopIndex);
    LinkConnection* joint = LinkConnection::Create(&barStop, &lineStop);
    joint->SetIsContinuous(false);
    lineStop.AddInboundConnection(joint);
    barStop.Configure(lineStop.GetStation(), barStop.Configuration());
    barStop.SetConnection(joint); // the bar configures itself on the new joint
}

// Brings the end bars in line with the current ends and can be called repeatedly: a bar that still
// fits is kept, others are removed and laid anew. In a user-made city a line whose slot may not be
// edited gets none.
void Line::GenerateTerminators() {
    const auto* canEdit = city->Definition().CanEditLines();
    if (city->Definition().IsUgc() && canEdit && index >= 0 && index < static_cast<int>(canEdit->size()) &&
        !(*canEdit)[static_cast<std::size_t>(index)]) {
        return;
    }
    // A loop has no ends, so it carries one bar, in slot 0, on the looping stop. It is kept only
    // while it still hangs on that stop and points a different way from both stops joined there.
    if (loopingLinkStop) {
        LinkStop* joined = loopingLinkStop->ConnectedStop();
        if (Terminator* bar = terminators[0].get()) {
            LinkStop& facing = bar->GetStop(1 - loopingLinkStop->Index());
            if (facing.ConnectedStop() == loopingLinkStop && facing.Direction() != loopingLinkStop->Direction() &&
                (!joined || facing.Direction() != joined->Direction())) {
                if (terminators[1]) {
                    RemoveTerminator(terminators[1].get(), true);
                }
                return;
            }
        }
        for (int i = 0; i < 2; ++i) {
            if (terminators[static_cast<std::size_t>(i)]) {
                RemoveTerminator(terminators[static_cast<std::size_t>(i)].get(), true);
            }
        }
        terminators[0] = std::make_unique<Terminator>(this, city->NextLinkId(), terminatorLengthScale);
        ConnectTerminator(*terminators[0], 1 - loopingLinkStop->Index(), *loopingLinkStop);
        return;
    }
    Link* first = FirstActiveLink();
    Link* last = LastActiveLink();
    // On an open line bar 0 leads into the first link and bar 1 follows the last, hence the
    // NextLink and PreviousLink tests.
    for (int i = 0; i < 2; ++i) {
        Terminator* bar = terminators[static_cast<std::size_t>(i)].get();
        if (!bar) {
            continue;
        }
        bool attached = i == 0 ? bar->NextLink() == first : bar->PreviousLink() == last;
        bool taken = false;
        if (attached) {
            // The stop of the bar that has a station tells which direction and platform the bar
            // uses; if IsLinePresent reports a line there, the bar is taken away and a new one is
            // laid below.
            LinkStop* stop = bar->Start().GetStation() ? &bar->Start() : &bar->End();
            taken = stop->GetStation() &&
                    LinkBuilder::IsLinePresent(*stop->GetStation(), stop->Direction(), stop->Platform());
        }
        if (!attached || taken) {
            RemoveTerminator(bar, true);
        }
    }
    if (!first || !last) {
        return;
    }
    if (!terminators[0]) {
        terminators[0] = std::make_unique<Terminator>(this, city->NextLinkId(), terminatorLengthScale);
        ConnectTerminator(*terminators[0], 1, first->Start());
    }
    if (!terminators[1]) {
        terminators[1] = std::make_unique<Terminator>(this, city->NextLinkId(), terminatorLengthScale);
        ConnectTerminator(*terminators[1], 0, last->End());
    }
}

// Emptied from its slot before Release, so the line no longer reports the bar while it is being
// released; a pointer matching neither slot is ignored.
void Line::RemoveTerminator(Terminator* terminator, bool tween) {
    for (auto& bar : terminators) {
        if (bar && bar.get() == terminator) {
            std::unique_ptr<Terminator> removed = std::move(bar);
            removed->Release(tween);
            return;
        }
    }
}

bool Line::RemoveTerminator(const Station* station, bool tween) {
    for (auto& bar : terminators) {
        if (bar && (bar->Start().GetStation() == station || bar->End().GetStation() == station)) {
            RemoveTerminator(bar.get(), tween);
            return true;
        }
    }
    return false;
}

void Line::RefreshTerminators() {
    for (auto& bar : terminators) {
        if (bar) {
            bar->Refresh();
        }
    }
}

// ---- Derived ----

bool Line::IsBeingEdited() const {
    return std::any_of(links.begin(), links.end(), [](const auto& link) {
        return link->State() == LinkState::DANGLING || link->State() == LinkState::PENDING;
    });
}

// Mothballed links are ignored, and an empty line is sane. At most one link may be DANGLING, with
// exactly one station: open at its end it must be the last in the list, open at its start the
// first. So A-B, B-? and ?-A, A-B pass, while B-?, A-B fails. Every other link needs both
// stations.
bool Line::IsSane() const {
    bool seenDangling = false;
    bool seenLive = false;
    for (std::size_t i = 0; i < links.size(); ++i) {
        const Link& link = *links[i];
        if (link.State() == LinkState::MOTHBALLED) {
            continue;
        }
        if (link.State() == LinkState::DANGLING) {
            if (seenDangling) {
                return false;
            }
            seenDangling = true;
            if (link.Start().GetStation()) {
                if (link.End().GetStation()) {
                    return false;
                }
                for (std::size_t j = i + 1; j < links.size(); ++j) {
                    if (links[j]->State() != LinkState::MOTHBALLED) {
                        return false;
                    }
                }
            } else if (!link.End().GetStation() || seenLive) {
                return false;
            }
        } else if (!link.Start().GetStation() || !link.End().GetStation()) {
            return false;
        }
        seenLive = true;
    }
    return true;
}

int Line::LiveLinkCount() const {
    return static_cast<int>(std::count_if(
        links.begin(), links.end(), [](const auto& link) { return HasAnyFlag(link->State(), LinkState::CONCRETE); }));
}

float Line::Length() const {
    float length = 0.0f;
    for (const auto& link : links) {
        if (link->State() == LinkState::ACTIVE) {
            length += link->Length();
        }
    }
    return length;
}

float Line::PendingLength() const {
    float length = 0.0f;
    for (const auto& link : links) {
        if (link->State() != LinkState::MOTHBALLED) {
            length += link->Length();
        }
    }
    return length;
}

// Any ACTIVE link will do to begin with, as its own FirstLink leads on to the end; the list order
// cannot be relied on for that. A loop has no end, so the looping stop's link stands in.
Link* Line::FirstActiveLink() const {
    if (loopingLinkStop) {
        return loopingLinkStop->GetLink();
    }
    for (const auto& link : links) {
        if (link->State() == LinkState::ACTIVE) {
            return link->FirstLink();
        }
    }
    return nullptr;
}

Link* Line::LastActiveLink() const {
    if (loopingLinkStop) {
        Link* loop = loopingLinkStop->GetLink();
        return loop ? loop->PreviousLink() : nullptr;
    }
    for (const auto& link : links) {
        if (link->State() == LinkState::ACTIVE) {
            return link->LastLink();
        }
    }
    return nullptr;
}

// Unlike FirstActiveLink this goes from station to station instead of by joints, so links laid
// without a joint are found too. With B-C and then A-B in the list it starts at B, finds A-B,
// moves on to A, finds nothing more there and returns A-B. A station met twice ends the walk, so a
// ring cannot run on for ever.
Link* Line::FirstLink() const {
    if (loopingLinkStop) {
        return loopingLinkStop->GetLink();
    }
    auto usable = [](const Link* link) { return link->State() != LinkState::MOTHBALLED && !link->IsPendingMothball(); };
    Link* current = nullptr;
    for (const auto& link : links) {
        if (usable(link.get())) {
            current = link.get();
            break;
        }
    }
    if (!current) {
        return nullptr;
    }
    const Station* station = current->Start().GetStation();
    std::unordered_set<const Station*> visited;
    std::unordered_set<const Link*> continued;
    while (station && visited.insert(station).second) {
        Link* found = nullptr;
        for (const LinkStop* stop : station->LinkStops()) {
            Link* l = stop->GetLink();
            if (l && l != current && l->GetLine() == this && usable(l) && !l->IsTerminator()) {
                found = l;
                station = stop->OtherStop() ? stop->OtherStop()->GetStation() : nullptr;
                break;
            }
        }
        if (!found) {
            break;
        }
        current = found;
        // A DANGLING link with no station at its far stop would end the walk, so it goes on from
        // another DANGLING link that has a start station. `continued` allows each link one such
        // jump.
        if (!station && current->State() == LinkState::DANGLING && continued.insert(current).second) {
            for (const auto& other : links) {
                if (other.get() != current && other->State() == LinkState::DANGLING && other->Start().GetStation()) {
                    current = other.get();
                    station = other->Start().GetStation();
                    break;
                }
            }
        }
    }
    return current;
}

void Line::DirtyTracks() {
    for (const auto& link : links) {
        link->DirtyTracks();
    }
}

bool Line::AreTracksDirty() const {
    return std::any_of(links.begin(), links.end(), [](const auto& link) { return link->AreTracksDirty(); });
}

void Line::UpdateCrossings() {
    for (const auto& link : links) {
        if (HasAnyFlag(link->State(), LinkState::CONCRETE)) {
            link->UpdateCrossings();
        }
    }
}

// ---- Trains ----

Train& Line::AppendTrain(std::unique_ptr<Train> train) {
    trains.push_back(std::move(train));
    isWaitingForLocomotive = false;
    return *trains.back();
}

int Line::PeepCount() const {
    int count = 0;
    for (const auto& train : trains) {
        count += train->PeepCount();
    }
    return count;
}

bool Line::IsTrainAtStation(const Station& station) const {
    return std::any_of(trains.begin(), trains.end(), [&](const auto& train) { return train->Stop() == &station; });
}

bool Line::ConsumeAssets(bool snap) {
    ICityGame* game = city->Game();
    if (!game) {
        return true;
    }
    bool all = isMothballed || index == -1 || game->Assets().ConsumeAsset(AssetType::Line, snap);
    for (const auto& train : trains) {
        // The call stands left of `&& all` so that it is made for each train, and below for each
        // link, even after one has failed.
        all = train->ConsumeAssets(snap) && all;
    }
    for (const auto& link : links) {
        all = link->ConsumeAssets(snap) && all;
    }
    return all;
}

// Without `archiveAllLinks` only ACTIVE links are written and a mothballed line gives nothing at
// all. The loop is stored as a link id and stop index, from which the constructor finds the stop
// again.
std::optional<LineArchive> Line::CreateArchive(bool archiveAllLinks, bool archiveTrains) const {
    if (isMothballed && !archiveAllLinks) {
        return std::nullopt;
    }
    LineArchive archive;
    archive.SetIndex(index);
    if (loopingLinkStop && loopingLinkStop->GetLink()) {
        archive.SetLoopingLinkId(loopingLinkStop->GetLink()->Id());
        archive.SetLoopingLinkStopIndex(loopingLinkStop->Index());
    }
    for (const auto& link : links) {
        if (!archiveAllLinks && link->State() != LinkState::ACTIVE) {
            continue;
        }
        if (std::optional<LinkArchive> record = link->CreateArchive()) {
            archive.AddLink(*record);
        }
    }
    if (archiveTrains) {
        for (const auto& train : trains) {
            if (!train->GetLocomotive() || train->GetLocomotive()->State() == RailcarState::PENDING) {
                continue;
            }
            TrainArchive record = train->CreateArchive();
            archive.AddTrain(std::move(record));
        }
    }
    return archive;
}

// Compares by link id, so order does not matter, and takes no account of trains. The link filter
// must stay the same as in CreateArchive without `archiveAllLinks`, or an unchanged line would no
// longer match.
bool Line::MatchesArchive(const LineArchive& archive) const {
    if (isMothballed || archive.Index() != index) {
        return false;
    }
    const bool loops = loopingLinkStop && loopingLinkStop->GetLink();
    if (archive.LoopingLinkId() != (loops ? loopingLinkStop->GetLink()->Id() : -1) ||
        archive.LoopingLinkStopIndex() != (loops ? loopingLinkStop->Index() : -1)) {
        return false;
    }
    int count = 0;
    for (const auto& link : links) {
        if (link->State() != LinkState::ACTIVE) {
            continue;
        }
        const std::optional<LinkArchive> record = link->CreateArchive();
        if (!record) {
            continue;
        }
        ++count;
        bool matched = false;
        for (int i = 0; i < archive.LinkCount() && !matched; ++i) {
            if (archive.GetLink(i).Id() == record->Id()) {
                if (!(archive.GetLink(i) == *record)) {
                    return false;
                }
                matched = true;
            }
        }
        if (!matched) {
            return false;
        }
    }
    // Each recorded link was found in the archive; equal counts also rule out archived links the
    // line has lost. Links 3 and 5 archived against only 3 on the line gives 1 and 2, so no match.
    return count == archive.LinkCount();
}

std::string Line::ToString() const {
    std::string joined;
    for (const auto& link : links) {
        joined += (joined.empty() ? "" : ", ") + link->ToString();
    }
    return Veldra::FormatV("[Line {0}: Links={1}]", index, joined);
}
