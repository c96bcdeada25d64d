/*
 * Turns a touch gesture into edits of a transit line: it starts on a station, a terminator or a
 * link, passes over stations, and ends by starting, rejoining, rolling back or mothballing the
 * line. A non-null `line` marks a running gesture, and the methods that begin one return early
 * while it is set. New and extended lines have one loose link, in `links[0]`; an edit in the
 * middle of a line has two, with `prefixLinks` holding the existing links behind each half.
 * Touched stations either fix a loose link and append the next one, or take a link back. The
 * gesture finishes in HandleTouchEnded, or in HandleContainedStation when a loop closes.
 */
#include "simulation/network/LineBuilder.h"

#include "simulation/common/IAssetGame.h"
#include "simulation/common/IGameTips.h"

#include "base/Debug.h"
#include "engine/Engine.h"
#include "math/Direction.h"
#include "math/Vector2Extensions.h"
#include "platform/Platform.h"
#include "simulation/City.h"
#include "simulation/Station.h"
#include "simulation/common/IStationEditor.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"
#include "simulation/network/LinkError.h"
#include "simulation/network/LinkErrorSystem.h"
#include "simulation/network/Terminator.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The zero vector is returned unchanged instead of being divided by its zero length, so dot
// products taken with the result are 0 and not NaN.
Vector2 UnitOrZero(Vector2 v) {
    float length = v.Magnitude();
    return length > 0.0f ? v / length : Vector2(0.0f, 0.0f);
}

} // namespace

LineBuilder::LineBuilder(ILineBuilderGame& owner) : game(&owner) {}

// The haptic interval and the loop-break guard are both measured on this clock, so their time
// stamps can be compared with it directly.
double LineBuilder::Now() {
    return Engine::Get().Time().RealtimeSinceStartup();
}

City& LineBuilder::GetCity() const {
    return game->GetCity();
}

Vector2 LineBuilder::ToCity(Vector2 screenPosition) const {
    return game->LayerToCity(screenPosition);
}

// Changes the edited line alone: `links`, `focus` and `linkModify` keep their values, so callers
// that end or abandon a gesture must reset those themselves.
void LineBuilder::SetLine(Line* value) {
    if (value == line) {
        return;
    }
    line = value;
    // Taking up a line that is not the selected one leaves no line button of the toolbar selected.
    if (line && !line->IsSelected()) {
        if (IAssetPanel* panel = game->GetAssetPanel()) {
            panel->DeselectAllLines();
        }
    }
}

void LineBuilder::TriggerHaptic(HapticEventType type) const {
    if (doesUseHaptics && Platform::HasInstance()) {
        Platform::Instance().TriggerHapticEvent(type);
    }
}

void LineBuilder::PrepareHaptics() {
    if (Platform::HasInstance()) {
        Platform::Instance().PrepareHapticEngine();
    }
    // Stamped even without a platform, so HandleTouchMove waits a full interval before it tries
    // again.
    lastFramePreparedHaptic = Now();
}

// Dereferences `line`, so SetLine must have been called with a real line first.
void LineBuilder::ShowStationHighlights() {
    City& city = GetCity();
    for (int i = 0; i < city.StationCount(); ++i) {
        Station* station = city.GetStation(i);
        if (station && station->IsOnLine(*line)) {
            station->ShowHighlight(*line, false);
        }
    }
}

// Must run before SetLine(nullptr), because without a line it returns at once and the highlights
// would stay. A selected line keeps its highlights.
void LineBuilder::HideStationHighlights() {
    if (!line || line->IsSelected()) {
        return;
    }
    City& city = GetCity();
    for (int i = 0; i < city.StationCount(); ++i) {
        if (Station* station = city.GetStation(i)) {
            station->HideHighlight(line, false);
        }
    }
}

// ---- Starting a gesture ----

void LineBuilder::HandleStationTouchBegan(Station& station, Vector2 screenPosition) {
    if (line) {
        Veldra::Debug::Assert(false, "LineBuilder: a station touch began during an edit.");
        return;
    }
    if (station.IsGhost() || game->IsScreenChangeScheduled() || !station.CanBeConnected()) {
        return;
    }
    City& city = GetCity();
    lastTouchPosition = screenPosition;
    // Null stands for "no allocation set", which IsAllocatedLine treats as every index being
    // allowed.
    const std::vector<int>* allocated = allocatedLineIndices ? &*allocatedLineIndices : nullptr;
    Line* selected = city.SelectedLine();
    int freeIndex = city.GetNextFreeLineIndex(-1, allocated);
    bool noFreeIndex = freeIndex == -1;
    // With a line selected, or with no index left for a new one, the touch may continue an
    // existing line whose terminator stands at this station.
    if (selected || noFreeIndex) {
        Terminator* bar = nullptr;
        for (LinkStop* stop : station.LinkStops()) {
            Link* link = stop->GetLink();
            if (!link || !link->GetLine() || link->GetLine()->IsLooping() || !link->IsTerminator()) {
                continue;
            }
            // The first usable terminator is kept until one of the selected line turns up, which
            // wins whatever the order of the stops. The IsTerminator test above is what makes the
            // static_cast valid.
            if (!bar || link->GetLine()->IsSelected()) {
                bar = static_cast<Terminator*>(link);
            }
        }
        // While an index is free, only the selected line's own terminator is taken up. Example:
        // line A is selected, an index is free and the station has just B's terminator, so a new
        // line is created; with no free index, B would be extended.
        if (bar && (!selected || noFreeIndex || bar->GetLine() == selected)) {
            HandleTerminatorTouchBegan(*bar, ToCity(screenPosition));
            // The finger already rests on this station, so it becomes the focus and
            // HandleStationTouchOver does not treat it as newly reached.
            focus = &station;
            return;
        }
    }
    Line* created = city.AddLine(&station, freeIndex, true, allocated);
    SetLine(created);
    linkModify = LinkModifyType::NEW_LINE;
    Link* first = created->GetItem(0);
    // A line without an index can be drawn but not extended: HandleStationTouchOver ignores
    // stations while the index is -1, and Update moves this error along the loose link.
    if (created->Index() == -1) {
        first->AddError(std::make_unique<NoLine>(station.Position()));
    }
    // `links[1]` stays null, which is how the other methods recognise an edit with a single loose
    // end.
    links[0] = DirectedLink(first, LineDirection::FORWARDS);
    linkDirection = LineDirection::FORWARDS;
    focus = &station;
    station.ShowHighlight(*created, true);
    if (IGameTips* tips = game->Tips()) {
        tips->HandleLineEditBegan(first, LinkModifyType::NEW_LINE);
    }
    created->ScheduleAudioEvent(LineChangeType::Created, &station);
    TriggerHaptic(HapticEventType::LinkStation);
}

// Replaces the terminator by a loose link. It finds `from`, the link the line will grow from, and
// the growing direction, then removes the terminator and appends to `from`. On a looping line the
// link that closes the loop is dropped first, and the loose link takes over its place and
// directions.
void LineBuilder::HandleTerminatorTouchBegan(Terminator& bar, Vector2 point) {
    Line* barLine = bar.GetLine();
    if (line || !barLine || game->IsScreenChangeScheduled() || !IsAllocatedLine(barLine->Index())) {
        return;
    }
    SetLine(barLine);
    linkModify = LinkModifyType::LINE_EXTEND;
    Link* from = nullptr;
    bool loopBroken = false;
    LinkStopConfiguration rememberedStart;
    CardinalDirection rememberedEnd = CardinalDirection::NONE;
    if (barLine->IsLooping()) {
        LinkStop* loopStop = barLine->LoopLinkStop();
        Link* looping = loopStop->GetLink();
        // With index 1 the loose link runs forwards, so the looping link's start settings become
        // its start settings. Otherwise it runs backwards and the two ends swap roles: the looping
        // link's End() describes the loose link's start. Both are copied before the looping link
        // is mothballed.
        if (loopStop->Index() == 1) {
            from = looping->PreviousLink();
            linkDirection = LineDirection::FORWARDS;
            rememberedStart = LinkStopConfiguration(looping->Start().Direction(), looping->Start().Platform());
            rememberedEnd = looping->End().Direction();
        } else {
            from = looping->NextLink();
            linkDirection = LineDirection::BACKWARDS;
            rememberedStart = LinkStopConfiguration(looping->End().Direction(), looping->End().Platform());
            rememberedEnd = looping->Start().Direction();
        }
        // The finger is still near the station just detached; HandleStationTouchOver uses these
        // two values so that the loop does not close again at once.
        loopBreak = loopStop->GetStation();
        loopBreakTime = Now();
        looping->SetState(LinkState::MOTHBALLED);
        barLine->BreakLoop();
        loopBroken = true;
    } else if (Link* previous = bar.PreviousLink()) {
        // A link before the terminator means it stands at the line's far end, which grows
        // forwards; a link only after it means the near end, which grows backwards.
        from = previous;
        linkDirection = LineDirection::FORWARDS;
    } else if (Link* next = bar.NextLink()) {
        from = next;
        linkDirection = LineDirection::BACKWARDS;
    }
    // Nothing to grow from: the gesture is abandoned while the terminator is still in place.
    if (!from) {
        SetLine(nullptr);
        linkModify = LinkModifyType::NONE;
        return;
    }
    // `from` had to be looked up through the bar before this call; the bar must not be used after
    // it.
    bar.Remove(true); // frees the bar
    links[0] = DirectedLink(barLine->AppendLink(from, linkDirection, true), linkDirection);
    if (links[0].IsNull()) {
        SetLine(nullptr);
        linkModify = LinkModifyType::NONE;
        return;
    }
    if (loopBroken) {
        links[0].Start()->SetDirection(rememberedStart.Direction());
        links[0].Start()->SetPlatform(rememberedStart.Platform());
        links[0].End()->SetDirection(rememberedEnd);
        links[0].End()->SetPlatform(0);
    }
    links[0].End()->SetPosition(point);
    ShowStationHighlights();
    if (IGameTips* tips = game->Tips()) {
        tips->HandleLineEditBegan(barLine->GetItem(0), LinkModifyType::LINE_EXTEND);
    }
    line->ScheduleAudioEvent(loopBroken ? LineChangeType::LoopBroken : LineChangeType::Extended, nullptr);
    PrepareHaptics();
}

// Splits the touched link into two loose halves that meet at the finger. The link itself is merely
// flagged as pending mothball, since the edit may still be committed or rolled back when the
// gesture ends.
void LineBuilder::HandleLinkTouchBegan(Link& link, Vector2 point) {
    Line* linkLine = link.GetLine();
    if (line || !linkLine) {
        return;
    }
    if (!game->CanRemoveTracks()) {
        if (IGameTips* tips = game->Tips()) {
            tips->ShowExtremeTip();
        }
        return;
    }
    if (!IsAllocatedLine(linkLine->Index())) {
        return;
    }
    lastTouchPosition = point;
    link.SetIsPendingMothball(true);
    Link* first = linkLine->InsertLink(&link, LineDirection::FORWARDS);
    Link* second = linkLine->InsertLink(&link, LineDirection::BACKWARDS);
    first->Start().SetDirection(Direction::Opposite(link.End().Direction()));
    second->End().SetDirection(Direction::Opposite(link.Start().Direction()));
    CardinalDirection firstEnd = link.End().Direction();
    // The halves get opposite directions at the finger, so they continue each other there.
    // Example: the link's start direction is east and its end direction south-west. Past the
    // corner the first half ends south-west and the second starts north-east; before the corner
    // they get west and east. A straight link has no corner to test.
    if (!link.IsStraight() && link.Footprint().IsPointBeforeCorner(point)) {
        firstEnd = Direction::Opposite(link.Start().Direction());
    }
    first->End().SetDirection(firstEnd);
    second->Start().SetDirection(Direction::Opposite(firstEnd));
    links[0] = DirectedLink(first, LineDirection::FORWARDS);
    links[1] = DirectedLink(second, LineDirection::BACKWARDS);
    linkDirection = LineDirection::FORWARDS;
    Link* before = link.PreviousLink();
    Link* after = link.NextLink();
    // Each half sees its prefix in its own running direction, so the second half, which runs
    // backwards, has the following link as its "previous" one. Null means the touched link had no
    // neighbour on that side.
    prefixLinks[0] = before ? DirectedLink(before, LineDirection::FORWARDS) : DirectedLink::Null();
    prefixLinks[1] = after ? DirectedLink(after, LineDirection::BACKWARDS) : DirectedLink::Null();
    SetLine(linkLine);
    linkModify = LinkModifyType::MIDDLE_LINE;
    ShowStationHighlights();
    if (IGameTips* tips = game->Tips()) {
        tips->HandleLineEditBegan(&link, LinkModifyType::MIDDLE_LINE);
    }
    linkLine->ScheduleAudioEvent(LineChangeType::Edited, nullptr);
    PrepareHaptics();
}

// ---- While the finger moves ----

void LineBuilder::HandleTouchMove(Vector2 screenPosition) {
    if (!line) {
        return;
    }
    lastTouchPosition = ToCity(screenPosition);
    // Both halves of a middle edit follow the same point; with a single loose link the second
    // entry is null and skipped.
    for (DirectedLink& loose : links) {
        if (!loose.IsNull()) {
            loose.End()->SetPosition(lastTouchPosition);
        }
    }
    // Moves just set this flag; Update replaces the missing-line error once per frame however many
    // moves arrive.
    linkErrorDirty = true;
    if (Now() - lastFramePreparedHaptic > HapticPrepareInterval) {
        PrepareHaptics();
    }
}

// Acts once per visit: the focused station is ignored until HandleStationTouchOut clears the
// focus.
void LineBuilder::HandleStationTouchOver(Station& station) {
    if (!line || line->Index() == -1 || station.IsGhost() || &station == focus) {
        return;
    }
    // The guard works once. A first touch within LoopBreakGuard of breaking the loop is ignored,
    // and since the mark is cleared either way, the next one is handled normally.
    if (loopBreak == &station) {
        loopBreak = nullptr;
        if (Now() - loopBreakTime < LoopBreakGuard) {
            return;
        }
    }
    // Set before the handlers run, because they may end the gesture and clear the focus; setting
    // it afterwards would leave a stale station behind.
    focus = &station;
    if (line->ContainsStation(station)) {
        HandleContainedStation(station);
    } else {
        HandleNewStation(station);
    }
}

// A station already on the line has three possible meanings: the finger returned to where a loose
// link starts, so a link is taken back; it reached the line's other end, so the loop closes; or
// the station is a duplicate and the loose link shows an error.
void LineBuilder::HandleContainedStation(Station& station) {
    const bool single = links[1].IsNull();
    int backtrack = -1;
    DirectedLink takeBack;
    for (int i = 0; i < 2 && backtrack == -1; ++i) {
        const DirectedLink& element = links[static_cast<std::size_t>(i)];
        if (element.IsNull() || element.Start()->GetStation() != &station) {
            continue;
        }
        DirectedLink previous = element.PreviousLink();
        // Going back is allowed when there is no earlier link, when tracks may be removed, or when
        // the earlier link is still PENDING.
        if (previous.IsNull() || game->CanRemoveTracks() || previous.State() == LinkState::PENDING) {
            backtrack = i;
            takeBack = previous;
        } else if (IGameTips* tips = game->Tips()) {
            // The extreme mode keeps the ACTIVE link.
            tips->ShowExtremeTip();
        }
    }

    if (backtrack == -1) {
        DirectedLink first = links[0].FirstLink();
        if (single && !first.IsNull() && first.Start()->GetStation() == &station) {
            // Example: on a line A-B with the loose link starting at B, touching A finds a first
            // link that ends at B, so a loop would just run back along the same link.
            if (first.End()->GetStation() == links[0].Start()->GetStation()) {
                // Two stations make no loop: the gesture ends, unless the loose link shows an error.
                if (!GetCity().LinkErrors().AnyLinkErrors(links[0].GetLink())) {
                    HandleTouchEnded();
                }
                return;
            }
            LinkStop& loose = *links[0].End();
            loose.SetStation(&station);
            // SetStation can refuse the station, so success is checked by reading it back.
            if (loose.GetStation() != &station) {
                return;
            }
            // Kept in a local because `line` is cleared below while the tips still need it. This
            // path does its own ending and does not go through HandleTouchEnded, since the loose
            // link has become the closing link and must not be removed.
            Line* closed = line;
            links[0].GetLink()->RemoveAllErrors();
            if (IGameTips* tips = game->Tips()) {
                tips->HandleLineAdded(*closed);
            }
            closed->Start(links[0].Direction(), links[0].GetLink(), true, false, true);
            HideStationHighlights();
            closed->ScheduleAudioEvent(LineChangeType::StationAdded, &station);
            TriggerHaptic(HapticEventType::LinkStation);
            station.PulseIn(*closed);
            links[0] = DirectedLink::Null();
            SetLine(nullptr);
            focus = nullptr;
            linkModify = LinkModifyType::NONE;
            if (IGameTips* tips = game->Tips()) {
                tips->HandleLineEditEnded(*closed);
            }
            game->OnLineEditComplete();
            return;
        }
        // Leaving the station lets HandleStationTouchOut remove this station's errors from the
        // link again.
        links[0].GetLink()->AddError(std::make_unique<DuplicateStation>(&station));
        return;
    }

    const std::size_t i = static_cast<std::size_t>(backtrack);
    // This half has no links of its own left, so it eats into the existing line: the prefix is
    // taken back and the prefix moves one link further out. On a loop this stops when the next
    // link is absent or already pending mothball, so the halves do not take the same links twice.
    if (!single && links[i].PreviousLink().IsNull()) {
        takeBack = prefixLinks[i];
        DirectedLink newPrefix = takeBack.IsNull() ? DirectedLink::Null() : takeBack.PreviousLink();
        if (line->IsLooping() && (newPrefix.IsNull() || newPrefix.GetLink()->IsPendingMothball())) {
            return;
        }
        prefixLinks[i] = newPrefix;
    }

    if (!takeBack.IsNull() && takeBack.Start()->GetStation()) {
        // Everything needed from the loose link and from `takeBack` is read here, because the
        // state changes below can make both links go at once.
        Vector2 loosePosition = links[i].End()->PlatformPosition();
        // A link that does not start at a station is no place to append to and counts as absent.
        DirectedLink before = takeBack.PreviousLink();
        if (!before.IsNull() && !before.Start()->GetStation()) {
            before = DirectedLink::Null();
        }
        Station* from = takeBack.Start()->GetStation();
        CardinalDirection startDirection = takeBack.Start()->Direction();
        int startPlatform = takeBack.Start()->Platform();
        CardinalDirection endDirection = takeBack.End()->Direction();
        LineDirection direction =
            single ? linkDirection : (i == 0 ? LineDirection::FORWARDS : LineDirection::BACKWARDS);

        links[i].SetState(LinkState::MOTHBALLED); // a DANGLING link goes at once
        links[i] = DirectedLink::Null();
        // In a middle edit a link that is not PENDING is only flagged, as the outcome of the edit
        // is still open.
        if (single || takeBack.State() == LinkState::PENDING) {
            takeBack.SetState(LinkState::MOTHBALLED); // a PENDING one goes at once too
        } else {
            takeBack.GetLink()->SetIsPendingMothball(true);
        }
        station.HideHighlight(line, true);
        line->ForceAudioEventSchedule(LineChangeType::StationRemoved, &station);
        TriggerHaptic(HapticEventType::UnlinkStation);
        // Example: on A-B-C with the loose link at C, touching C takes back B-C and appends the
        // new loose link to A-B, starting at B. On A-B with the loose link at B nothing lies
        // before A-B, so a fresh link is added from A.
        if (!before.IsNull()) {
            links[i] = before.AppendLink(single || before.State() == LinkState::PENDING);
        } else {
            links[i] = DirectedLink(line->AddLink(from, direction), direction);
        }
        if (links[i].IsNull()) {
            return;
        }
        // The new loose link inherits the directions of the link taken back and stays under the
        // finger.
        links[i].Start()->SetDirection(startDirection);
        links[i].Start()->SetPlatform(startPlatform);
        links[i].End()->SetDirection(endDirection);
        links[i].End()->SetPlatform(0);
        links[i].End()->SetPosition(loosePosition);
        return;
    }

    if (single) {
        return; // the line's first station: nothing to take back
    }
    EndMiddleSide(backtrack, station);
}

// Ends one side of a middle edit once it has nothing left to take back, and turns the other half
// into a plain extension. Example: on A-B-C-D with B-C picked up, touching B and then A uses up
// the first side; C-D remains, with the loose link growing backwards from C.
void LineBuilder::EndMiddleSide(int side, Station& station) {
    const std::size_t i = static_cast<std::size_t>(side);
    const std::size_t o = 1 - i;
    linkModify = LinkModifyType::MIDDLE_LINE;
    line->MothballMiddleEdit();
    line->RemoveTerminator(&station, true);
    station.HideHighlight(line, true);
    links[i].Remove();
    links[i] = DirectedLink::Null();
    prefixLinks[i] = DirectedLink::Null();
    // The ended side's prefix was cleared above, so at most the surviving side is passed with a
    // link.
    line->ConnectMiddleEdit(prefixLinks[0].GetLink(), prefixLinks[1].GetLink());
    if (!links[o].IsNull() && !prefixLinks[o].IsNull() && !links[o].Start()->Connection()) {
        LinkConnection::Connect(*links[o].GetLink(), *prefixLinks[o].GetLink());
    }
    // A single loose link must sit in `links[0]`. When the second side ended, the first half is
    // already there and runs forwards.
    if (i == 0) {
        links[0] = links[1];
        links[1] = DirectedLink::Null();
        linkDirection = LineDirection::BACKWARDS;
    }
    prefixLinks[0] = DirectedLink::Null();
    prefixLinks[1] = DirectedLink::Null();
    line->ScheduleAudioEvent(LineChangeType::StationRemoved, &station);
    TriggerHaptic(HapticEventType::UnlinkStation);
}

// Fixes a loose link to the station and appends a new loose link behind it. In a middle edit it
// first decides which half gets the station.
void LineBuilder::HandleNewStation(Station& station) {
    if (!station.CanBeConnected()) {
        return;
    }
    if (links[1].IsNull()) {
        LinkStop& loose = *links[0].End();
        loose.SetStation(&station);
        if (loose.GetStation() != &station) {
            return; // refused by the configuration search: its errors stay on the link
        }
        if (IGameTips* tips = game->Tips()) {
            tips->HandleLineExtended(*line, linkModify);
        }
        links[0].GetLink()->RemoveAllErrors();
        // Errors are cleared first, because after this the entry refers to the new loose link and
        // no longer to the one just fixed.
        links[0] = links[0].AppendLink(true);
        station.ShowHighlight(*line, true);
    } else {
        // Squared distance from the half's start to the station, minus that to the finger; the
        // larger score wins and a tie goes to the first half. Example: starts at (0,0) and (10,0),
        // station at (3,0), finger at (4,0): 9 - 16 = -7 against 49 - 36 = 13, so the second half
        // gets the station.
        auto score = [&](const DirectedLink& element) {
            Vector2 start = element.Start()->Position();
            return (start - station.Position()).SqrMagnitude() - (start - lastTouchPosition).SqrMagnitude();
        };
        std::size_t chosen = score(links[1]) > score(links[0]) ? 1 : 0;
        auto inside = [](const Station* s) { return s && s->IsInsideObstacle(); };
        // If an obstacle is involved at the station or at either start, both halves must be able
        // to reach the station; otherwise neither is connected.
        if (inside(&station) || inside(links[0].Start()->GetStation()) || inside(links[1].Start()->GetStation())) {
            if (!links[0].End()->PseudoStationSet(&station) || !links[1].End()->PseudoStationSet(&station)) {
                return;
            }
        }
        // The preferred half may refuse the station; the other one is then tried before giving up.
        std::size_t accepted = chosen;
        links[chosen].End()->SetStation(&station);
        if (links[chosen].End()->GetStation() != &station) {
            accepted = 1 - chosen;
            links[accepted].End()->SetStation(&station);
            if (links[accepted].End()->GetStation() != &station) {
                return;
            }
        }
        links[accepted].GetLink()->RemoveAllErrors();
        links[accepted] = links[accepted].AppendLink(true);
        station.ShowHighlight(*line, true);
        if (IGameTips* tips = game->Tips()) {
            tips->HandleLineExtended(*line, linkModify);
        }
    }
    line->ScheduleAudioEvent(LineChangeType::StationAdded, &station);
    TriggerHaptic(HapticEventType::LinkStation);
}

void LineBuilder::HandleStationTouchOut(Station& station) {
    if (!line || &station != focus) {
        return;
    }
    // With the focus cleared, returning to the same station counts as a new touch.
    focus = nullptr;
    for (DirectedLink& element : links) {
        if (!element.IsNull()) {
            element.GetLink()->RemoveErrors(&station);
        }
    }
}

// ---- Ending the gesture ----

void LineBuilder::ChooseRejoinDirections() {
    // Chooses the start and end directions of the one link that will replace both halves, running
    // from the first half's start to the second's. A half that is much longer than the other, yet
    // not too long for the gap between the starts, passes on its own shape; otherwise the finger's
    // position decides.
    LinkStop& start0 = *links[0].Start();
    LinkStop& loose0 = *links[0].End();
    LinkStop& start1 = *links[1].Start();
    const float gap = MaxDominantLinkLength * Vector2::Distance(start0.Position(), start1.Position());
    const float d0 = links[0].GetLink()->Distance();
    const float d1 = links[1].GetLink()->Distance();
    if (d0 < gap && d1 < DominantLinkFraction * d0) {
        return; // half 0 dominates and keeps its directions
    }
    if (d1 < gap && d0 < DominantLinkFraction * d1) {
        // The second half runs the opposite way, so its loose end describes the joined link's
        // start and its start describes the joined link's end.
        CardinalDirection start = links[1].End()->Direction();
        CardinalDirection end = start1.Direction();
        start0.SetDirection(start);
        loose0.SetDirection(end);
        return;
    }
    // Here the joined link combines `d`, the compass direction between the stations, with its
    // neighbour `m`; the leg better aligned with `d` gets it. Example: starts at (0,0) and (4,1),
    // finger at (3,0), `d` pointing along (1,0): the first leg scores 1 and the second about 0.71,
    // so the link leaves along `d` and arrives along `m`.
    Vector2 v = start1.GetStation()->Position() - start0.GetStation()->Position();
    CardinalDirection d = Direction::FromVector(v);
    Vector2 along = Direction::ToVector(d);
    CardinalDirection m = Direction::Rotate(d, Vector2::Dot(along, Vector2Extensions::GetTangent(v)) > 0.0f ? -1 : 1);
    Vector2 e1 = UnitOrZero(loose0.Position() - start0.Position());
    Vector2 e2 = UnitOrZero(start1.Position() - loose0.Position());
    if (std::abs(Vector2::Dot(along, e1)) > std::abs(Vector2::Dot(along, e2))) {
        start0.SetDirection(d);
        loose0.SetDirection(Direction::Opposite(m));
    } else {
        start0.SetDirection(m);
        loose0.SetDirection(Direction::Opposite(d));
    }
}

// Settles an edit that still has two halves and reports the sound for it. The result is false only
// when the final link is refused; an edit that changed nothing is rolled back too but returns
// true. Loose links left in `links` are removed by HandleTouchEnded.
bool LineBuilder::EndMiddleEdit(LineChangeType& endSound) {
    bool result = true;
    endSound = LineChangeType::Completed;
    Link* prefix = prefixLinks[0].GetLink();
    Link* suffix = prefixLinks[1].GetLink();
    if (!line->HasMiddleEdit()) {
        for (DirectedLink& element : links) {
            if (!element.IsNull()) {
                element.GetLink()->ReleaseCrossing();
            }
        }
        line->RollbackMiddleEdit();
        endSound = LineChangeType::FailedEdit;
    } else if (line->IsLooping() && prefix && prefix == suffix && links[0].PreviousLink().IsNull() &&
               links[1].PreviousLink().IsNull()) {
        // Every station of the loop but one was taken out.
        line->BreakLoop();
        line->MothballMiddleEdit();
    } else {
        ChooseRejoinDirections();
        links[0].End()->SetPlatform(links[1].Start()->Platform());
        // The far station, its platform and the link before it are read from the second half
        // before that half is removed.
        Station* far = links[1].Start()->GetStation();
        DirectedLink beforeSecond = links[1].PreviousLink();
        links[1].Remove();
        links[1] = DirectedLink::Null();
        LinkStop& loose = *links[0].End();
        loose.SetStation(far);
        if (loose.GetStation() != far) {
            line->RollbackMiddleEdit();
            endSound = LineChangeType::FailedEdit;
            result = false;
        } else {
            // The second half may have gained links during the gesture. Removing its loose link
            // leaves the last of them without a neighbour, so it is joined to the end of the new
            // link here.
            if (!beforeSecond.IsNull()) {
                LinkStop& joined = *beforeSecond.End();
                LinkConnection* joint = LinkConnection::Create(&loose, &joined);
                loose.SetConnection(joint);
                joined.SetConnection(joint);
            }
            line->CommitMiddleEdit(prefix, suffix);
            // The link now belongs to the line; leaving it here would make HandleTouchEnded remove
            // it.
            links[0] = DirectedLink::Null();
        }
    }
    prefixLinks[0] = DirectedLink::Null();
    prefixLinks[1] = DirectedLink::Null();
    return result;
}

// Returns false without a running gesture or when a middle edit could not be rejoined. The order
// matters: the direction is read before the loose links go, and `line` is cleared before the line
// is mothballed or started.
bool LineBuilder::HandleTouchEnded() {
    if (!line) {
        GetCity().LinkErrors().RemoveError(nullptr, NoLine::Type(), nullptr);
        return false;
    }
    loopBreak = nullptr;
    if (focus) {
        HandleStationTouchOut(*focus);
    }
    const LineDirection direction = links[0].IsNull() ? linkDirection : links[0].Direction();
    bool result = true;
    LineChangeType endSound = LineChangeType::Completed;
    if (!links[1].IsNull()) {
        result = EndMiddleEdit(endSound);
    }
    line->ForceAudioEventSchedule(endSound, nullptr);
    for (DirectedLink& element : links) {
        if (!element.IsNull()) {
            Veldra::Debug::Assert(element.State() == LinkState::DANGLING,
                                  "LineBuilder: a loose link was not DANGLING at the end of the gesture.");
            element.Remove();
            element = DirectedLink::Null();
        }
    }
    // Before the line may go: a line without live links is removed at once when it has no trains.
    HideStationHighlights();
    Line* edited = line;
    SetLine(nullptr);
    focus = nullptr;
    linkModify = LinkModifyType::NONE;
    IGameTips* tips = game->Tips();
    // Example: tapping a station and lifting the finger without reaching a second one leaves no
    // live link, so the new line goes away again.
    if (edited->LiveLinkCount() < 1) {
        edited->Mothball();
    } else {
        if (tips) {
            tips->HandleLineAdded(*edited);
        }
        edited->Start(direction, nullptr, true, false, true);
    }
    if (tips) {
        tips->HandleLineEditEnded(*edited);
    }
    game->OnLineEditComplete();
    if (Platform::HasInstance()) {
        Platform::Instance().ReleaseHapticEngine();
    }
    return result;
}

// ---- Per frame ----

void LineBuilder::Update(const TimeInterval&) {
    if (line && line->Index() == -1 && linkErrorDirty && !links[0].IsNull()) {
        // The error sits at most halfway along the pending length, so it stays on a short link:
        // with a pending length of 10 it is placed no further than 5.
        float along = std::min(NoLineErrorDistance, line->PendingLength() / 2.0f);
        TrackPosition at = links[0].GetTrackPosition(along);
        if (!at.IsNull()) {
            links[0].GetLink()->AddError(std::make_unique<NoLine>(at.Position()));
        }
    }
    linkErrorDirty = false;
}

// ---- Allocated lines ----

void LineBuilder::AllocateLines(const std::vector<int>* indices) {
    // Lists add up over repeated calls, while a null pointer lifts the restriction altogether.
    if (indices && allocatedLineIndices) {
        allocatedLineIndices->insert(allocatedLineIndices->end(), indices->begin(), indices->end());
    } else if (indices) {
        allocatedLineIndices = *indices;
    } else {
        allocatedLineIndices.reset();
    }
}

// No list means every line may be edited; a list that is set but empty allows none.
bool LineBuilder::IsAllocatedLine(int index) const {
    return !allocatedLineIndices ||
           std::find(allocatedLineIndices->begin(), allocatedLineIndices->end(), index) != allocatedLineIndices->end();
}

void LineBuilder::RemoveAllocatedLines(City& city, bool instantly) {
    if (line && IsAllocatedLine(line->Index())) {
        HandleTouchEnded(); // the edited line must not go from under the gesture
    }
    // Collected first and removed afterwards, so the index loop does not run over a list that
    // removal may change.
    std::vector<Line*> allowed;
    for (int i = 0; i < city.LineCount(); ++i) {
        if (IsAllocatedLine(city.GetLine(i)->Index())) {
            allowed.push_back(city.GetLine(i));
        }
    }
    for (Line* each : allowed) {
        if (instantly) {
            each->Remove();
        } else {
            each->Mothball();
        }
    }
}

bool LineBuilder::IsStationEditModeActive() const {
    return game && game->IsEditModeActive() && game->GetStationEditor();
}

// Does nothing outside station edit mode, so callers may forward link touches without checking the
// mode.
void LineBuilder::HandleStationEditorLinkTouchBegan(Link& link) {
    if (IsStationEditModeActive()) {
        game->GetStationEditor()->HandleLinkTouchBegan(link);
    }
}
