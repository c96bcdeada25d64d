/*
 * Picks what a tip's finger should point at and starts the gesture. The Create functions search
 * the city's stations and lines, or the toolbar, for a source and a target, and return null or
 * false when they find none. Those given a bubble pair choose directions, test whether the pair
 * fits, shrink the font once if needed, and otherwise let the finger move alone. Bubbles come from
 * the caller and are shown by callbacks during the drag, so LaterAnchor checks that the object
 * still exists. Handlers release a tip when its link is mothballed or a new asset is applied.
 */
#include "ingame/TipGestures.h"

#include "ingame/AssetButton.h"
#include "ingame/AssetPanel.h"
#include "ingame/HudScreen.h"
#include "ingame/LineButton.h"
#include "math/Direction.h"
#include "math/LineSegment.h"
#include "save/Profile.h"
#include "simulation/City.h"
#include "simulation/CityView.h"
#include "simulation/Game.h"
#include "simulation/Station.h"
#include "simulation/network/Asset.h"
#include "simulation/network/AssetDatabase.h"
#include "simulation/network/DirectedLink.h"
#include "simulation/network/Line.h"
#include "simulation/network/LineEditing.h"
#include "simulation/network/Link.h"
#include "simulation/network/LinkStop.h"
#include "simulation/network/Terminator.h"
#include "simulation/network/Track.h"
#include "ui/SliderCheckbox.h"

#include <limits>

namespace {

// Compared with a squared distance, so it stands for 0.01 city units and not 0.0001.
constexpr float SamePlace = 1e-4f;

// Works on the square to save a root: an offset of 0.005 gives 0.000025 and counts as the same
// place, while 0.02 gives 0.0004 and does not.
bool IsAt(const AnchoredMessage& bubble, Vector2 point) {
    return (bubble.GetPosition() - point).SqrMagnitude() < SamePlace;
}

// Shows `bubble` on the message layer at `point`, anchored to `anchor` (may be null).
void ShowBubble(TipSystem& tips, AnchoredMessage& bubble, IMessageAnchor* anchor, Vector2 point,
                CardinalDirection direction) {
    // The bubbles are reused from one gesture to the next, so one that already sits in a container
    // is not added a second time.
    if (bubble.container() == nullptr) {
        tips.MessageLayer().AddChild(&bubble);
    }
    // Set even when null, so that an anchor from an earlier use does not stay with the bubble.
    bubble.SetAnchor(anchor);
    bubble.Show(point, direction, false);
}

// The anchor of a bubble that a gesture shows later, when its finger gets there: held weakly, since the player
// may edit the line meanwhile (an extension over the river replaces the end bar the finger started at).
class LaterAnchor {
public:
    // The watch is taken now, while the object is known to exist; asking for it later would
    // already mean touching an object that may be gone.
    explicit LaterAnchor(IMessageAnchor* value) : anchor(value), watch(value ? value->AnchorWatch() : LifeWatch()) {}
    // Shows the bubble anchored to the object while it lives; nothing once it is gone (its place is gone too).
    void Show(TipSystem& tips, AnchoredMessage& bubble, Vector2 point, CardinalDirection direction) const {
        // Two cases look alike and are not: a null anchor means that none was wanted, and the
        // bubble is still shown; an anchor whose watch has lapsed means that its object is gone,
        // and nothing is shown.
        if (anchor && !watch) {
            return;
        }
        ShowBubble(tips, bubble, anchor, point, direction);
    }
    // Null both for an anchor that was null from the start and for one that has died, so callers
    // can test the result before they touch the object.
    IMessageAnchor* Get() const { return watch ? anchor : nullptr; }

private:
    // May dangle once the object dies; consult the watch before following it.
    IMessageAnchor* anchor;
    LifeWatch watch;
};

// A bubble that is not already at its point is hidden quickly, so that it grows again there.
void HideUnlessAt(AnchoredMessage& first, Vector2 a, AnchoredMessage& second, Vector2 b) {
    if (!IsAt(first, a)) {
        first.Hide(AnchoredMessage::HideQuicklyDuration);
    }
    if (!IsAt(second, b)) {
        second.Hide(AnchoredMessage::HideQuicklyDuration);
    }
}

void HideQuickly(AnchoredMessage& first, AnchoredMessage& second) {
    first.Hide(AnchoredMessage::HideQuicklyDuration);
    second.Hide(AnchoredMessage::HideQuicklyDuration);
}

// Accepts a null pair, so the failure paths can call it whether or not the caller asked for
// bubbles.
void HidePair(TipSystem::BubblePair* pair, float duration) {
    if (pair) {
        pair->First->Hide(duration);
        pair->Second->Hide(duration);
    }
}

// Tests the straight line between the two stations, not the track that would be laid. The span
// points at the local segment, so it is good for the length of this call and must not be kept.
bool StraightPathCrossesWater(const City& city, const Station& a, const Station& b) {
    const LineSegment segment(a.Position(), b.Position());
    return city.HasCrossingSection(std::span<const LineSegment>(&segment, 1), &a, &b);
}

} // namespace

// ---- Build a line ----

BuildLinkTip::BuildLinkTip(TipSystem& tips, Station& from, Station& to)
    : TouchTip(&tips.SelectionSprite()), start(&from), end(&to) {}

// Takes the first station, by index, with a peep type that some station in the city has, and drags
// to the first station of that type. If station 0 has types that no station offers and station 1
// has one offered by stations 3 and 5, the finger goes from 1 to 3.
std::unique_ptr<BuildLinkTip> BuildLinkTip::Create(TipSystem& tips, City& city, TipSystem::BubblePair* pair) {
    Station* from = nullptr;
    Station* to = nullptr;
    // The break below leaves just the loops over types; the test of `from` here is what ends the
    // search over stations.
    for (int i = 0; i < city.StationCount() && !from; ++i) {
        Station* station = city.GetStation(i);
        for (StationType wanted : station->PeepTypes()) {
            std::vector<Station*> targets = city.GetStationsOfType(wanted);
            if (!targets.empty()) {
                from = station;
                to = targets.front();
                break;
            }
        }
    }
    // With nothing to show, the bubbles of an earlier gesture are faded out too, so they do not
    // stay behind without a finger.
    if (!from) {
        HidePair(pair, 0.45f);
        return nullptr;
    }
    auto made = std::make_unique<BuildLinkTip>(tips, *from, *to);
    tips.MessageLayer().AddChild(made.get());
    const Vector2 a = from->Position();
    const Vector2 b = to->Position();
    if (!pair) {
        made->DoDrag(a, b);
        return made;
    }
    AnchoredMessage& first = *pair->First;
    AnchoredMessage& second = *pair->Second;
    // Done before the directions are chosen; a bubble already at its point stays visible and does
    // not have to grow again.
    HideUnlessAt(first, a, second, b);
    // The second direction is derived from the first, which puts the texts on opposite sides where
    // possible, so the two calls must keep this order.
    auto choose = [&](CardinalDirection& d1, CardinalDirection& d2) {
        d1 = tips.OptimalDirection(a, first.TextDirection(), CardinalDirection::NONE, first);
        d2 = tips.OptimalDirection(b, Direction::Opposite(d1), CardinalDirection::NONE, second);
    };
    CardinalDirection d1, d2;
    choose(d1, d2);
    // The font is reduced before the second choice because the room a bubble needs depends on its
    // text size. There is one retry; after that the gesture runs without bubbles.
    if (!tips.TipPairIsValid(first, a, d1, second, b, d2)) {
        first.ReduceFontSize();
        second.ReduceFontSize();
        choose(d1, d2);
    }
    if (!tips.TipPairIsValid(first, a, d1, second, b, d2)) {
        HideQuickly(first, second);
        made->DoDrag(a, b);
        return made;
    }
    // The callbacks run after this function has returned. Points, directions and anchors are
    // therefore copied, while the tip system and the two bubbles are held by reference and must
    // outlive the gesture. The pair itself is not captured.
    made->DoDrag(
        a, b, {}, [&tips, &first, from = LaterAnchor(from), a, d1] { from.Show(tips, first, a, d1); },
        [&tips, &second, to = LaterAnchor(to), b, d2] { to.Show(tips, second, b, d2); });
    return made;
}

// ---- Extend a line ----

ExtendLineTip::ExtendLineTip(TipSystem& tips, Terminator& bar, Station& station)
    : TouchTip(&tips.SelectionSprite()), start(&bar), end(&station) {}

// A crossing or bridge in stock settles the matter without looking at the map. With neither, the
// stations may be joined just when the straight path between them stays clear of water.
bool ExtendLineTip::CanConnectStationToStation(Game& game, const Station& a, const Station& b) {
    if (&a == &b) {
        return false;
    }
    if (game.Assets().GetAvailableAssets(AssetType::Crossing) > 0 ||
        game.Assets().GetAvailableAssets(AssetType::Bridge) > 0) {
        return true;
    }
    return !StraightPathCrossesWater(game.GetCity(), a, b);
}

// True when the link would serve peeps in either direction: the station has a peep type that the
// line already reaches, or a station on the line has one matching this station's type.
bool ExtendLineTip::ShouldConnectStationToLine(const Station& station, const Line& line) {
    for (StationType wanted : station.PeepTypes()) {
        if (line.ContainsStationOfType(wanted)) {
            return true;
        }
    }
    const Link* link = line.FirstActiveLink();
    auto wantsThis = [&station](const Station* s) { return s != nullptr && s->PeepTypes().count(station.Type()) > 0; };
    // The loop below looks at the end of each link, so the very first start is tested here. For
    // links A-B and B-C this checks A, and the loop then checks B and C.
    if (link && wantsThis(link->Start().GetStation())) {
        return true;
    }
    // The count caps the walk at 4096 links, so it ends even when the links form a ring and
    // NextLink does not run out.
    for (int guard = 0; link && guard < 4096; ++guard, link = link->NextLink()) {
        if (wantsThis(link->End().GetStation())) {
            return true;
        }
    }
    return false;
}

// Searches in two stages. With both a start and an end hint it looks for the end bar that matches
// the hints; if that yields nothing, it goes through the open lines for the bar nearest the centre
// of the view. The direction and platform hints count just in the first stage.
std::unique_ptr<ExtendLineTip> ExtendLineTip::Create(TipSystem& tips, City& city, Station* startHint,
                                                     CardinalDirection directionHint, int platformHint,
                                                     Station* endHint, TipSystem::BubblePair* pair) {
    Game& game = tips.GetGame();
    auto firstUnlinked = [&city]() -> Station* {
        for (int i = 0; i < city.StationCount(); ++i) {
            if (city.GetStation(i)->LinkStops().empty()) {
                return city.GetStation(i);
            }
        }
        return nullptr;
    };
    Terminator* bar = nullptr;
    Station* target = nullptr;
    if (startHint && endHint) {
        // The hinted station may have been linked since the hint was made; the first unlinked
        // station then takes its place, and with none left the stage is skipped.
        Station* hintTarget = endHint->LinkStops().empty() ? endHint : firstUnlinked();
        for (int l = 0; hintTarget && l < city.LineCount() && !bar; ++l) {
            Line* line = city.GetLine(l);
            if (!line || line->IsLooping()) {
                continue;
            }
            for (int e = 0; e < 2 && !bar; ++e) {
                Terminator* candidate = line->GetTerminator(e);
                const LinkStop* stop = candidate ? candidate->AnchoredStop() : nullptr;
                // Several bars can stand at one station, so direction and platform have to match
                // as well.
                if (!stop || stop->GetStation() != startHint || stop->Direction() != directionHint ||
                    stop->Platform() != platformHint) {
                    continue;
                }
                if (CanConnectStationToStation(game, *hintTarget, *stop->GetStation()) &&
                    ShouldConnectStationToLine(*hintTarget, *line)) {
                    bar = candidate;
                    target = hintTarget;
                }
                // This ends the outer loop even if the bar failed the two tests above: with 5
                // lines, l becomes 5, then 6, and the loop stops. `bar` is still null in that
                // case, and the general search takes over.
                l = city.LineCount(); // the first matching bar decides
                break;
            }
        }
    }
    if (!bar) {
        // Chosen afresh, so the general search may aim at another station than the end hint.
        target = firstUnlinked();
        if (!target) {
            HidePair(pair, 0.5f);
            return nullptr;
        }
        const Rect visible = game.View().GetLayerRectAtTime(-1.0f);
        const float centreX = visible.x + visible.width * 0.5f;
        Terminator* inward = nullptr;
        Terminator* outward = nullptr;
        float inwardDistance = std::numeric_limits<float>::max();
        float outwardDistance = std::numeric_limits<float>::max();
        for (int l = 0; l < city.LineCount(); ++l) {
            Line* line = city.GetLine(l);
            if (!line || line->IsLooping()) {
                continue;
            }
            for (int e = 0; e < 2; ++e) {
                Terminator* candidate = line->GetTerminator(e);
                const LinkStop* stop = candidate ? candidate->AnchoredStop() : nullptr;
                // A bar qualifies when its station can be joined to the target and its line has a
                // use for the target; the distance is compared after that.
                if (!stop || !stop->GetStation() || !CanConnectStationToStation(game, *target, *stop->GetStation()) ||
                    !ShouldConnectStationToLine(*target, *line)) {
                    continue;
                }
                const float x = stop->GetStation()->Position().x;
                // A bar points out when it faces away from the middle of the view on its own side.
                // With the centre at x = 50, an EAST bar at 70 points out, while a WEST bar at 90
                // does not.
                const bool pointsOut = (stop->Direction() == CardinalDirection::EAST && x >= centreX) ||
                                       (stop->Direction() == CardinalDirection::WEST && x < centreX);
                const float distance = std::abs(x - centreX);
                if (pointsOut) {
                    if (distance < outwardDistance) {
                        outward = candidate;
                        outwardDistance = distance;
                    }
                } else if (distance < inwardDistance) {
                    inward = candidate;
                    inwardDistance = distance;
                }
            }
        }
        // An inward bar wins even when it is farther away: in that example the WEST bar, 40 from
        // the centre, beats the EAST bar at 20.
        bar = inward ? inward : outward;
        if (!bar) {
            HidePair(pair, 0.5f);
            return nullptr;
        }
    }

    auto made = std::make_unique<ExtendLineTip>(tips, *bar, *target);
    tips.MessageLayer().AddChild(made.get());
    // The drag starts on the handle of the end bar, not at the station it belongs to.
    const Vector2 a = bar->HandleCentre();
    const Vector2 b = target->Position();
    if (!pair) {
        made->DoDrag(a, b);
        return made;
    }
    AnchoredMessage& first = *pair->First;
    AnchoredMessage& second = *pair->Second;
    const LinkStop* stop = bar->AnchoredStop();
    const CardinalDirection stopDirection = stop ? stop->Direction() : CardinalDirection::NONE;
    CardinalDirection d1 = tips.OptimalDirection(a, CardinalDirection::SOUTHWEST, stopDirection, first);
    CardinalDirection d2 = tips.OptimalDirection(b, Direction::Opposite(d1), CardinalDirection::NONE, second);
    if (!tips.TipPairIsValid(first, a, d1, second, b, d2)) {
        first.ReduceFontSize();
        second.ReduceFontSize();
        // Both directions are asked for again with the smaller font; the second request now passes
        // the earlier d2 where the first passed NONE.
        d1 = tips.OptimalDirection(a, CardinalDirection::SOUTHWEST, stopDirection, first);
        d2 = tips.OptimalDirection(b, Direction::Opposite(d1), d2, second);
    }
    if (!tips.TipPairIsValid(first, a, d1, second, b, d2)) {
        HideQuickly(first, second);
        made->DoDrag(a, b);
        return made;
    }
    // Here the first text lies along the axis of the end bar, for example EAST or WEST on an EAST
    // stop. Both bubbles are then hidden even if already in place, and the callbacks bring them
    // back during the drag.
    if (d1 == stopDirection || Direction::Opposite(d1) == stopDirection) {
        HideQuickly(first, second);
    } else {
        HideUnlessAt(first, a, second, b);
    }
    // Without a stop the bubble gets no anchor, which LaterAnchor treats as a plain bubble at the
    // point.
    IMessageAnchor* barAnchor = stop ? bar : nullptr;
    made->DoDrag(
        a, b, {}, [&tips, &first, bar = LaterAnchor(barAnchor), a, d1] { bar.Show(tips, first, a, d1); },
        [&tips, &second, station = LaterAnchor(target), b, d2] { station.Show(tips, second, b, d2); });
    return made;
}

// ---- Drag a link onto a station ----

MiddleEditTip::MiddleEditTip(TipSystem& tips, Link& link, Station& target)
    : TouchTip(&tips.SelectionSprite()), middleLink(&link), station(&target) {}

// Events for other links are ignored; once its own link is mothballed, the gesture has nothing
// left to point at.
void MiddleEditTip::HandleLinkStateChanged(Link& link, LinkState state) {
    if (&link == middleLink && state == LinkState::MOTHBALLED) {
        Release();
    }
}

// Prefers the point halfway along the track, which may bend: a link 80 long is sampled at 40. If
// the track gives no position, the middle of the two stops is used, so stops at (0, 0) and (10, 4)
// give (5, 2).
Vector2 MiddleEditTip::GetLinkMidpoint(const Link& link) {
    TrackPosition at = link.GetTrackPosition(link.Distance() * 0.5f);
    if (!at.IsNull()) {
        return at.Position();
    }
    return (link.Start().Position() + link.End().Position()) * 0.5f;
}

// Returns null when no link qualifies. A null line builder turns the allocation test off. Squared
// distances are enough for comparing, and on a tie the link found first stays.
Link* MiddleEditTip::ClosestLinkToPoint(const City& city, Vector2 point, const ILineEditor* lineBuilder) {
    Link* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (int l = 0; l < city.LineCount(); ++l) {
        Line* line = city.GetLine(l);
        if (!line || (lineBuilder && !lineBuilder->IsAllocatedLine(line->Index()))) {
            continue;
        }
        for (int i = 0; i < line->Count(); ++i) {
            Link* link = line->GetItem(i);
            // End bars are items of the line as well and are skipped, as are links that are not
            // active.
            if (!link || link->IsTerminator() || link->State() != LinkState::ACTIVE) {
                continue;
            }
            const float distance = (GetLinkMidpoint(*link) - point).SqrMagnitude();
            if (distance < bestDistance) {
                best = link;
                bestDistance = distance;
            }
        }
    }
    return best;
}

// Pairs a station with the link closest to it and keeps the pair with the smallest gap. Both
// results are cleared first, so they are null when this returns false.
bool MiddleEditTip::GetLinkStationPair(City& city, Link*& link, Station*& station, bool avoidObstacles,
                                       bool requiresUnconnectedStation, const ILineEditor* lineBuilder) {
    link = nullptr;
    station = nullptr;
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i < city.StationCount(); ++i) {
        Station* candidate = city.GetStation(i);
        Link* closest = ClosestLinkToPoint(city, candidate->Position(), lineBuilder);
        // Just the closest link is considered. If the station already lies on that link's line,
        // the station is passed over and its second-closest link is not tried.
        if (!closest || (requiresUnconnectedStation && candidate->ConnectionCount() > 0) ||
            closest->GetLine()->ContainsStation(*candidate)) {
            continue;
        }
        const Station* linkStart = closest->Start().GetStation();
        // The water test runs from the candidate to the link's start station alone; a link whose
        // start has no station skips it.
        if (avoidObstacles && linkStart && StraightPathCrossesWater(city, *candidate, *linkStart)) {
            continue;
        }
        const float distance = (candidate->Position() - GetLinkMidpoint(*closest)).SqrMagnitude();
        if (distance < best) {
            best = distance;
            link = closest;
            station = candidate;
        }
    }
    return link != nullptr && station != nullptr;
}

std::unique_ptr<MiddleEditTip> MiddleEditTip::Create(TipSystem& tips, TipSystem::BubblePair* pair) {
    Link* link = nullptr;
    Station* station = nullptr;
    // Asks for a station with no connections and a path clear of water, on lines of the whole city
    // since no line builder is given.
    if (!GetLinkStationPair(tips.GetCity(), link, station, true, true, nullptr)) {
        return nullptr;
    }
    auto made = std::make_unique<MiddleEditTip>(tips, *link, *station);
    tips.MessageLayer().AddChild(made.get());
    const Vector2 a = GetLinkMidpoint(*link);
    const Vector2 b = station->Position();
    // Two bubbles would overlap on points this close: with a desired radius of 60, a gap of 50
    // drops them. Clearing `pair` sends the code down the branch without bubbles.
    if (pair && (b - a).Magnitude() <= pair->First->DesiredRadius()) {
        HidePair(pair, 0.45f);
        pair = nullptr;
    }
    if (!pair) {
        made->DoDrag(a, b);
        return made;
    }
    AnchoredMessage& first = *pair->First;
    AnchoredMessage& second = *pair->Second;
    HideUnlessAt(first, a, second, b);
    CardinalDirection d1 = tips.OptimalDirection(a, first.TextDirection(), CardinalDirection::NONE, first);
    CardinalDirection d2 = tips.OptimalDirection(b, Direction::Opposite(d1), CardinalDirection::NONE, second);
    if (!tips.TipPairIsValid(first, a, d1, second, b, d2)) {
        first.ReduceFontSize();
        second.ReduceFontSize();
        // The retry starts from the first direction reflected about NORTH instead of asking for
        // the same side again.
        d1 = tips.OptimalDirection(a, Direction::Reflect(d1, CardinalDirection::NORTH), CardinalDirection::NONE, first);
        d2 = tips.OptimalDirection(b, Direction::Opposite(d1), d2, second);
        if (!tips.TipPairIsValid(first, a, d1, second, b, d2)) {
            made->DoDrag(a, b);
            return made;
        }
    }
    made->DoDrag(
        a, b, {}, [&tips, &first, a, d1] { ShowBubble(tips, first, nullptr, a, d1); },
        [&tips, &second, target = LaterAnchor(station), station, b, d2] {
            // The player may have connected the station while the finger was moving, and the
            // bubble is then left out. The order of the test matters: `station` is a raw pointer
            // and may be followed only after Get has found it alive.
            if (target.Get() && station->ConnectionCount() == 0) {
                target.Show(tips, second, b, d2);
            }
        });
    return made;
}

// ---- Bubbles at stations ----

UnconnectedStationTip::UnconnectedStationTip(TipSystem& tips, Station& target, AnchoredMessage& message)
    : TouchTip(&tips.SelectionSprite()), station(&target), bubble(&message) {
    // The bubble is shown right away in the constructor, anchored to the station; no finger drag
    // is started.
    const Vector2 at = target.Position();
    const CardinalDirection d = tips.OptimalDirection(at, bubble->TextDirection(), CardinalDirection::NONE, *bubble);
    ShowBubble(tips, *bubble, &target, at, d);
}

// Takes the first station without a line. When there is none, the bubble is left untouched and
// null is returned.
std::unique_ptr<UnconnectedStationTip> UnconnectedStationTip::Create(TipSystem& tips, City& city,
                                                                     AnchoredMessage& bubble) {
    for (int i = 0; i < city.StationCount(); ++i) {
        Station* station = city.GetStation(i);
        if (station->LineCount() == 0) {
            return std::make_unique<UnconnectedStationTip>(tips, *station, bubble);
        }
    }
    return nullptr;
}

AmbiguousStationTip::AmbiguousStationTip(TipSystem& tips, Station& station, AnchoredMessage& message)
    : TouchTip(&tips.SelectionSprite()), bubble(&message) {
    const Vector2 at = station.Position();
    CardinalDirection d = tips.OptimalDirection(at, bubble->TextDirection(), CardinalDirection::NONE, *bubble);
    // NONE means that no direction was found. One retry follows with a smaller font, and its
    // result is used whatever it is.
    if (d == CardinalDirection::NONE) {
        bubble->ReduceFontSize();
        d = tips.OptimalDirection(at, bubble->TextDirection(), CardinalDirection::NONE, *bubble);
    }
    ShowBubble(tips, *bubble, nullptr, at, d);
    // Building this tip already counts as having shown it: the profile stops requiring it from
    // here on.
    Profile::Instance().SetTipRequired(Type, false);
}

// ---- Place an upgrade ----

PlaceUpgradeTip::PlaceUpgradeTip(TipSystem& tips, Vector2 start, Link& link, AssetType upgrade)
    : TouchTip(&tips.SelectionSprite()), screenStart(start), end(&link), type(upgrade) {}

// Moving an asset that was already in use does not end the gesture; placing a new one does.
void PlaceUpgradeTip::HandleAssetApplied(bool isNewAsset) {
    if (isNewAsset) {
        Release();
    }
}

void PlaceUpgradeTip::HandleLinkStateChanged(Link& link, LinkState state) {
    if (&link == end.get() && state == LinkState::MOTHBALLED) {
        Release();
    }
}

namespace {

// The link of `line` (walked from its first active link) whose stops' midpoint lies nearest `aim`.
Link* NearestLinkOfLine(const Line& line, Vector2 aim) {
    // The walk needs an active link to start from; a line without one gives null.
    Link* first = line.FirstActiveLink();
    if (!first) {
        return nullptr;
    }
    std::vector<DirectedLink> walk;
    DirectedLink(first, LineDirection::FORWARDS).TraverseAll(&walk);
    Link* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (const DirectedLink& step : walk) {
        Link* link = step.GetLink();
        if (!link) {
            continue;
        }
        // Measures from the middle between the stops, not along the track as GetLinkMidpoint does.
        const float distance = ((link->Start().Position() + link->End().Position()) * 0.5f - aim).SqrMagnitude();
        if (distance < bestDistance) {
            best = link;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

// Tries a locomotive first and a carriage if that finds no target. The target is the hinted link
// when it is active and its line accepts the upgrade; otherwise it is a link on the line with the
// highest live link count.
std::unique_ptr<PlaceUpgradeTip> PlaceUpgradeTip::Create(TipSystem& tips, Game& game, Link* targetHint,
                                                         TipSystem::BubblePair* pair) {
    AssetPanel* panel = tips.GetAssetPanel();
    AssetToolbar* toolbar = panel ? panel->GetToolbar(AssetToolbarContent::Asset) : nullptr;
    const float drop = toolbar ? toolbar->DropTimer() : 0.0f;
    AssetButton* button = nullptr;
    Link* target = nullptr;
    AssetType chosen = AssetType::None;
    // While the toolbar is missing, not up or still within its drop time, the search is skipped;
    // the target stays null and the function ends by hiding the pair.
    if (toolbar && toolbar->IsUp() && (drop < 0.0f || drop > MinDropTime)) {
        Veldra::AssetDatabase& assets = game.Assets();
        City& city = game.GetCity();
        for (AssetType type : {AssetType::Locomotive, AssetType::Carriage}) {
            // A locomotive is offered just when there are more of them in stock than unused lines:
            // 2 lines and 2 locomotives skip it, 2 lines and 3 locomotives do not.
            if (assets.GetAvailableAssets(type) < 1 ||
                (type == AssetType::Locomotive &&
                 assets.GetAvailableAssets(AssetType::Line) >= assets.GetAvailableAssets(AssetType::Locomotive))) {
                continue;
            }
            const Asset upgrade(type);
            button = panel->GetButton(type);
            if (!button) {
                continue;
            }
            if (targetHint && targetHint->State() == LinkState::ACTIVE && targetHint->GetLine() &&
                upgrade.CanBeAppliedToLine(*targetHint->GetLine())) {
                target = targetHint;
            } else {
                Line* busiest = nullptr;
                for (int i = 0; i < city.LineCount(); ++i) {
                    Line* line = city.GetLine(i);
                    if (line && upgrade.CanBeAppliedToLine(*line) &&
                        (!busiest || line->LiveLinkCount() > busiest->LiveLinkCount())) {
                        busiest = line;
                    }
                }
                if (!busiest) {
                    continue;
                }
                const Rect area = game.View().GetPlayableArea(city.Clock().Time());
                // Aims at the middle of one horizontal edge of the playable area; the toolbar's
                // orientation decides which edge. An area from x = 0 with width 100 gives x = 50.
                const Vector2 aim(area.x + area.width * 0.5f, toolbar->IsHorizontal() ? area.yMin() : area.yMax());
                target = NearestLinkOfLine(*busiest, aim);
            }
            if (target) {
                chosen = type;
                break;
            }
        }
    }
    if (!target) {
        HidePair(pair, 0.45f);
        return nullptr;
    }
    // The bubbles go with the locomotive alone; a carriage is shown by the finger without them.
    if (pair && !Asset::IsLocomotive(chosen)) {
        HideQuickly(*pair->First, *pair->Second);
        pair = nullptr;
    }
    // `button` cannot be null here: a target is set only after the button of the same type was
    // found.
    const Vector2 screenStart = button->NewAssetPosition();
    auto made = std::make_unique<PlaceUpgradeTip>(tips, screenStart, *target, chosen);
    tips.MessageLayer().AddChild(made.get());
    const Vector2 b = GetLinkMidpoint(*target);
    auto toCity = [&tips](Vector2 p) { return tips.ScreenToCity(p); };
    if (!pair) {
        made->DoDragFromScreenPoint(screenStart, toCity, b);
        return made;
    }
    AnchoredMessage& first = *pair->First;
    AnchoredMessage& second = *pair->Second;
    // The city position of the button as of now, used to choose and test directions. The gesture
    // itself is given the screen point together with the function that converts it.
    const Vector2 a = tips.ScreenToCity(screenStart);
    CardinalDirection d1 = tips.OptimalDirection(a, tips.ToolbarSide(), CardinalDirection::NONE, first);
    if (d1 == CardinalDirection::NONE) {
        first.ReduceFontSize();
        second.ReduceFontSize();
        d1 = tips.OptimalDirection(a, tips.ToolbarSide(), CardinalDirection::NONE, first);
    }
    if (!IsAt(second, b)) {
        second.Hide(AnchoredMessage::HideQuicklyDuration);
    }
    // The second bubble keeps the direction it already has, so only the first one is fitted to the
    // toolbar's side.
    const CardinalDirection d2 = second.TextDirection();
    if (!tips.TipPairIsValid(first, a, d1, second, b, d2)) {
        made->DoDragFromScreenPoint(screenStart, toCity, b);
        return made;
    }
    made->DoDragFromScreenPoint(
        screenStart, toCity, b,
        [&tips, &first, screenStart, d1] {
            if (first.container() == nullptr) {
                tips.MessageLayer().AddChild(&first);
            }
            first.SetAnchor(nullptr);
            // The start is a screen point, which is what the last argument goes with here, and the
            // Update that follows supplies the conversion to city coordinates. ShowBubble passes
            // false because its points are city points already.
            first.Show(screenStart, d1, true);
            first.Update([&tips](Vector2 p) { return tips.ScreenToCity(p); });
        },
        [&tips, &second, b, d2] { ShowBubble(tips, second, nullptr, b, d2); });
    return made;
}

// ---- Bubbles at toolbar buttons ----

bool SandboxEditButtonTip::Create(TipSystem& tips, Game& game, AnchoredMessage& bubble) {
    HudScreen* hud = HudScreen::Of(game);
    // Without a HUD, without the edit toggle or with the toggle locked there is no button to point
    // at, and the bubble is left alone.
    if (!hud || !hud->EditModeToggle() || hud->EditModeToggle()->IsLocked()) {
        return false;
    }
    // The tip position is local to the HUD's frame and has to be made global before it can serve
    // as a screen point.
    const Vector2 screenPoint = hud->GetFrame().LocalToGlobal(hud->SandboxEditButtonTipPosition());
    if (bubble.container() == nullptr) {
        tips.MessageLayer().AddChild(&bubble);
    }
    bubble.SetAnchor(nullptr);
    bubble.Show(screenPoint, CardinalDirection::NORTHEAST, true);
    bubble.Update([&tips](Vector2 p) { return tips.ScreenToCity(p); });
    return true;
}

// Goes up to the maximum line count, since buttons exist per slot; a slot with no line is passed
// over. Returns -1 when no button has a line.
int AssetTextTip::FirstActiveLine(const AssetPanel& panel, const City& city) {
    for (int i = 0; i < city.MaxLineCount(); ++i) {
        const LineButton* button = panel.GetButton(i);
        if (button && button->Line()) {
            return i;
        }
    }
    return -1;
}

bool AssetTextTip::Create(TipSystem& tips, AssetType type, Game& game, AnchoredMessage& bubble) {
    AssetPanel* panel = tips.GetAssetPanel();
    if (!panel) {
        return false;
    }
    AssetToolbarButton* button = nullptr;
    // Lines have a button per slot, not one per type, so the first slot holding a line stands for
    // them.
    if (type == AssetType::Line) {
        const int line = FirstActiveLine(*panel, game.GetCity());
        button = line >= 0 ? panel->GetButton(line) : nullptr;
    } else {
        button = panel->GetButton(type);
    }
    if (!button) {
        return false;
    }
    const Vector2 screenPoint = button->NewAssetPosition();
    // The city point serves to choose the direction; Show below is given the screen point.
    const Vector2 at = tips.ScreenToCity(screenPoint);
    CardinalDirection d = tips.OptimalDirection(at, tips.ToolbarSide(), CardinalDirection::NONE, bubble);
    // Same single retry as in AmbiguousStationTip: shrink the font, ask again and accept the
    // answer, even NONE.
    if (d == CardinalDirection::NONE) {
        bubble.ReduceFontSize();
        d = tips.OptimalDirection(at, tips.ToolbarSide(), CardinalDirection::NONE, bubble);
    }
    if (bubble.container() == nullptr) {
        tips.MessageLayer().AddChild(&bubble);
    }
    bubble.SetAnchor(nullptr);
    bubble.Show(screenPoint, d, true);
    bubble.Update([&tips](Vector2 p) { return tips.ScreenToCity(p); });
    return true;
}
