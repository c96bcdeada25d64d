/*
 * Chooses the directions and platforms of a link's two stops, and the heading of a line's end bar.
 * ConfigureLink passes a link to the straight or the angled search, and each builds a list of
 * candidate configurations for ConfigureCandidates. There every candidate is applied to the link
 * in turn and measured, the list is sorted with Compare, and the winner is applied before platform
 * and crossing errors are updated. The link itself is the working state throughout, so the angled
 * search restores the stop values it changed before handing over. ConfigureTerminator is separate:
 * it walks a fixed order of headings and takes the first free one.
 */
#include "simulation/network/LinkBuilder.h"

#include "base/ScratchList.h"

#include "base/Debug.h"
#include "content/CityDefinition.h"
#include "engine/Mathf.h"
#include "math/Direction.h"
#include "math/Vector2Extensions.h"
#include "simulation/City.h"
#include "simulation/Station.h"
#include "simulation/common/ICityGame.h"
#include "simulation/network/AssetDatabase.h"
#include "simulation/network/Line.h"
#include "simulation/network/Link.h"
#include "simulation/network/LinkError.h"
#include "simulation/network/Terminator.h"

#include <algorithm>
#include <cmath>

namespace {

// Differ by less than a millionth of the larger magnitude; against 0 only 0 itself.
bool NearlyEqual(float a, float b) {
    return std::abs(a - b) < 0.000001f * std::max(std::abs(a), std::abs(b));
}

bool NearlyZero(float a) {
    return a == 0.0f || NearlyEqual(a, 0.0f);
}

// The two directions that bracket v: N nearest, N' one step towards v.
void Bracket(Vector2 v, CardinalDirection& n, CardinalDirection& nPrime) {
    // With v = (3, 1) the nearest direction is (1, 0), and the second is the diagonal (1, 1),
    // because v leans to that side. When v lies exactly along n the dot product is 0 and the
    // neighbour at step -1 is taken, so nPrime always differs from n.
    n = Direction::FromVector(v);
    Vector2 clockwise = Vector2Extensions::GetTangent(Direction::ToVector(n));
    int s = Vector2::Dot(v, clockwise) > 0.0f ? 1 : -1;
    nPrime = Direction::Rotate(n, s);
}

} // namespace

namespace {
// Empty type used as a template argument, which gives the scratch list below an identity separate
// from other lists of CardinalDirection.
struct AnchorDirectionsTag {};
} // namespace

// The one shared instance is constructed on the first call; the language guarantees a single
// construction even when threads race to it.
LinkBuilder& LinkBuilder::Instance() {
    static LinkBuilder instance;
    return instance;
}

// ---- Station queries ----

bool LinkBuilder::IsPlatformAvailable(const Station& station, const LinkStop& stop, CardinalDirection direction,
                                      int platform) {
    // A platform counts as taken when another stop has the same direction and platform number, its
    // platform is initialized, and its link is valid, neither mothballed nor about to be, and no
    // terminator. The stop being configured is skipped, otherwise a link would block the platform
    // it already holds.
    for (const LinkStop* other : station.LinkStops()) {
        if (other == &stop || !other->GetLink()) {
            continue;
        }
        const Link* link = other->GetLink();
        if (other->Direction() == direction && other->Platform() == platform && other->IsPlatformInitialized() &&
            link->IsValid() && link->State() != LinkState::MOTHBALLED && !link->IsPendingMothball() &&
            !link->IsTerminator()) {
            return false;
        }
    }
    return true;
}

// Looser than IsPlatformAvailable: the platform number is ignored, and links that are invalid or
// pending mothball still count.
bool LinkBuilder::HasAnotherLinkInSameDirection(const Station& station, const Link& link, CardinalDirection direction) {
    return std::any_of(station.LinkStops().begin(), station.LinkStops().end(), [&](const LinkStop* other) {
        const Link* l = other->GetLink();
        return l && l != &link && other->Direction() == direction && l->State() != LinkState::MOTHBALLED &&
               !l->IsTerminator();
    });
}

// The exception lets a bar that is being placed again ignore its own present heading.
bool LinkBuilder::IsTerminatorPresent(const Station& station, CardinalDirection direction, const Link* except) {
    return std::any_of(station.LinkStops().begin(), station.LinkStops().end(), [&](const LinkStop* other) {
        return other->GetLink() && other->GetLink() != except && other->Direction() == direction &&
               other->GetLink()->IsTerminator();
    });
}

// Links in any state count here, mothballed ones included, as long as they are not terminators.
bool LinkBuilder::IsLinePresent(const Station& station, CardinalDirection direction, int platform) {
    return std::any_of(station.LinkStops().begin(), station.LinkStops().end(), [&](const LinkStop* other) {
        return other->GetLink() && other->Direction() == direction && other->Platform() == platform &&
               !other->GetLink()->IsTerminator();
    });
}

// ---- Search ----

bool LinkBuilder::ConfigureLink(Link& link) {
    // Without two known positions, or with both at the same point, there is no direction to
    // derive, so the link is left as it is and reported as successful.
    if (!link.Start().IsPositionInitialized() || !link.End().IsPositionInitialized() ||
        Mathf::Approximately(link.Distance(), 0.0f)) {
        return true;
    }
    Line* line = link.GetLine();
    City& city = line->GetCity();
    // A line drawn from a port while nothing of it is built runs over water when its loose end does.
    bool reachedEnd = true;
    for (int i = 0; i < line->Count(); ++i) {
        const Link* l = line->GetItem(i);
        if (HasAnyFlag(l->State(), LinkState::CONCRETE)) {
            reachedEnd = false;
            break;
        }
        // A dangling link rules the change out unless it hangs on a port. Its station is whichever
        // of its ends has one.
        if (l->State() == LinkState::DANGLING) {
            const Station* at = l->Start().GetStation() ? l->Start().GetStation() : l->End().GetStation();
            if (!at || !at->IsPort()) {
                reachedEnd = false;
                break;
            }
        }
    }
    // The line's type is chosen again only while this link has a loose end, so it can flip back
    // and forth as that end moves over and off an obstacle.
    if (reachedEnd && (!link.Start().GetStation() || !link.End().GetStation())) {
        const LinkStop& loose = link.Start().GetStation() ? link.End() : link.Start();
        line->SetType(city.IsPointInObstacle(loose.Position()) ? LinkType::Nautical : LinkType::Terrestrial);
    }
    if (link.Start().GetStation() && link.End().GetStation()) {
        Vector2 v = link.End().Position() - link.Start().Position();
        // Horizontal, vertical and exactly diagonal offsets need no bend: (5, 0) and (5, -5) go
        // the straight way, (5, 3) the angled one. A link with a loose end takes the angled search
        // even when it happens to line up.
        if (NearlyZero(v.x) || NearlyZero(v.y) || NearlyEqual(std::abs(v.x), std::abs(v.y))) {
            return ConfigureStraightLink(link, Direction::FromVector(v));
        }
    }
    return ConfigureAngledLink(link);
}

bool LinkBuilder::ConfigureStraightLink(Link& link, CardinalDirection d) {
    CardinalDirection o = Direction::Opposite(d);
    // The candidates are the platform pairs (-1, 1), (0, 0) and (1, -1). The stops face each
    // other, so the number changes sign between the two ends.
    std::vector<LinkConfiguration> list(3);
    for (int i = 0; i < 3; ++i) {
        list[static_cast<std::size_t>(i)].configurations[0] = LinkStopConfiguration(d, i - 1);
        list[static_cast<std::size_t>(i)].configurations[1] = LinkStopConfiguration(o, 1 - i);
    }
    return ConfigureCandidates(link, list);
}

// Reads the stops' current platform positions unless ignorePlatforms is set, so the caller must
// set direction and platforms on the link first. One end takes one bracketing direction and the
// other end takes the opposite of the second, which is what produces the bend.
void LinkBuilder::CalculateAngledLinkDirection(const Link& link, bool ignorePlatforms, bool reverseAngle,
                                               CardinalDirection& start, CardinalDirection& end) {
    const LinkStop& a = reverseAngle ? link.End() : link.Start();
    const LinkStop& l = reverseAngle ? link.Start() : link.End();
    Vector2 from = ignorePlatforms ? a.Position() : a.PlatformPosition();
    Vector2 to = ignorePlatforms ? l.Position() : l.PlatformPosition();
    CardinalDirection n;
    CardinalDirection nPrime;
    Bracket(to - from, n, nPrime);
    // Shape (N) without reverseAngle, shape (N') with it; the caller mirrors for the other.
    CardinalDirection aDirection = reverseAngle ? nPrime : n;
    CardinalDirection lDirection = Direction::Opposite(reverseAngle ? n : nPrime);
    start = reverseAngle ? lDirection : aDirection;
    end = reverseAngle ? aDirection : lDirection;
}

bool LinkBuilder::ConfigureAngledLink(Link& link) {
    // The search works from an anchor stop a, which is the start unless the start has no station.
    // Lists still store start and end in their normal places, hence the swaps on reverseAngle
    // further down.
    bool reverseAngle = !link.Start().GetStation();
    LinkStop& a = reverseAngle ? link.End() : link.Start();
    LinkStop& l = reverseAngle ? link.Start() : link.End();
    int startPlatform = link.Start().Platform();
    int endPlatform = link.End().Platform();
    CardinalDirection anchorDirection = a.Direction();
    // An end without a station has just the centre platform, so a link between two stations tries
    // 9 platform pairs per anchor direction and a link with one loose end tries 3.
    std::vector<int> startRange = link.Start().GetStation() ? std::vector<int>{-1, 0, 1} : std::vector<int>{0};
    std::vector<int> endRange = link.End().GetStation() ? std::vector<int>{-1, 0, 1} : std::vector<int>{0};

    // The thread's list (a search never re-enters another: a second lease asserts).
    ScratchList<CardinalDirection, AnchorDirectionsTag>::Lease anchors;
    std::vector<CardinalDirection>& anchorDirections = *anchors;
    CardinalDirection n;
    CardinalDirection nPrime;
    Bracket(l.Position() - a.Position(), n, nPrime);
    // This assignment replaces whatever the reused list held before.
    anchorDirections = reverseAngle ? std::vector{nPrime, n} : std::vector{n, nPrime};
    bool fixed = false;
    if (!link.GetLine()->HasMiddleEdit() && a.GetStation()) {
        // Iterates over a copy, because the body assigns to anchorDirections.
        for (CardinalDirection d : std::vector(anchorDirections)) {
            Vector2 along = Direction::ToVector(d);
            Vector2 offset = l.Position() - a.Position();
            // Sideways distance of the far end from the ray leaving the anchor along d. If it is
            // under two line widths and another link already leaves the station that way, the
            // anchor is pinned to d and no further directions are admitted.
            float across = std::abs(Vector2::Dot(offset, Vector2Extensions::GetTangent(along)));
            if (across < 2.0f * Line::LineWidth && HasAnotherLinkInSameDirection(*a.GetStation(), link, d)) {
                anchorDirections = {d};
                fixed = true;
                break;
            }
        }
    }
    std::vector<LinkConfiguration> list;
    // The list can grow inside this loop, so it is walked by index and the current entry is
    // copied; a range loop or a reference would dangle after push_back reallocates. A direction is
    // added only if it is absent, which bounds the loop.
    for (std::size_t k = 0; k < anchorDirections.size(); ++k) {
        CardinalDirection anchor = anchorDirections[k];
        a.SetDirection(anchor);
        for (int p : startRange) {
            for (int q : endRange) {
                // The platforms have to be set before the call below, since shifting an end to
                // another platform can move the offset into a different pair of bracketing
                // directions.
                link.Start().SetPlatform(p);
                link.End().SetPlatform(q);
                CardinalDirection s0;
                CardinalDirection e0;
                CalculateAngledLinkDirection(link, false, reverseAngle, s0, e0);
                // The mirrored shape swaps which stop takes which bracketing direction.
                CardinalDirection aShape = reverseAngle ? e0 : s0;
                CardinalDirection lShape = reverseAngle ? s0 : e0;
                // With a bracket of east and north-east and the start as anchor, the first shape
                // leaves east and arrives with the end stop facing south-west. The mirror leaves
                // north-east and its end stop faces west.
                CardinalDirection aMirror = Direction::Opposite(lShape);
                CardinalDirection lMirror = Direction::Opposite(aShape);
                for (auto [ad, ld] : {std::pair{aShape, lShape}, std::pair{aMirror, lMirror}}) {
                    // Only shapes that leave along the current anchor direction are kept, because
                    // the platform positions were computed with that direction set. A shape with
                    // another anchor direction queues it for a later pass instead.
                    if (ad == anchor) {
                        LinkConfiguration c;
                        c.configurations[0] = LinkStopConfiguration(reverseAngle ? ld : ad, p);
                        c.configurations[1] = LinkStopConfiguration(reverseAngle ? ad : ld, q);
                        list.push_back(c);
                    } else if (!fixed && std::find(anchorDirections.begin(), anchorDirections.end(), ad) ==
                                             anchorDirections.end()) {
                        anchorDirections.push_back(ad);
                    }
                }
            }
        }
    }
    // ConfigureCandidates reads the anchor's present configuration from the stops as the one to
    // stay close to, so the trial values must be undone first.
    a.SetDirection(anchorDirection);
    link.Start().SetPlatform(startPlatform);
    link.End().SetPlatform(endPlatform);
    return ConfigureCandidates(link, list);
}

void LinkBuilder::Apply(Link& link, const LinkConfiguration& c) {
    link.Start().SetDirection(c.Start().Direction());
    link.End().SetDirection(c.End().Direction());
    link.Start().SetPlatform(c.Start().Platform());
    link.End().SetPlatform(c.End().Platform());
}

// Tests the footprint of the configuration the link has at this moment, so Apply must come before
// it.
bool LinkBuilder::DoesLinkCross(Link& link) {
    const LinkFootprint& footprint = link.Footprint();
    return link.GetCity()->HasCrossingSection(footprint.Lines(), footprint.StartStation(), footprint.EndStation());
}

bool LinkBuilder::ConfigureCandidates(Link& link, std::vector<LinkConfiguration>& list) {
    // With nothing to choose from, the link and its errors stay untouched.
    if (list.empty()) {
        return false;
    }
    City& city = *link.GetCity();
    Line* line = link.GetLine();
    LinkConfigurationSearchState state;
    state.link = &link;
    // For an edit in the middle of a line, the incoming configuration is made up as the opposite
    // of the anchor's direction on platform 0. Compare then finds that straight on is the anchor's
    // own direction.
    if (line->HasMiddleEdit()) {
        state.anchorStopIndex = link.Start().GetStation() ? 1 : 0;
        const LinkStop& anchor = link.GetStop(state.anchorStopIndex);
        state.anchorConfiguration = LinkStopConfiguration(anchor.Direction(), 0);
        state.incomingConfiguration = LinkStopConfiguration(Direction::Opposite(anchor.Direction()), 0);
    } else {
        const LinkStop& s = link.Start();
        const LinkStop& e = link.End();
        // The stop configured in the earlier frame acts as anchor; -1 at the end stop, or no
        // station there, makes it the start. Frames 4 and 9 anchor the start, while equal frames
        // anchor the end.
        bool startAnchors =
            !e.GetStation() || e.ConfigurationFrame() == -1 || s.ConfigurationFrame() < e.ConfigurationFrame();
        state.anchorStopIndex = startAnchors ? 0 : 1;
        const LinkStop& anchor = link.GetStop(state.anchorStopIndex);
        // Taken before the loop below overwrites the stops with candidates.
        state.anchorConfiguration = anchor.Configuration();
        if (const Station* at = anchor.GetStation()) {
            for (const LinkStop* other : at->LinkStops()) {
                const Link* l = other->GetLink();
                // The incoming configuration comes from the first other built link of the same
                // line at the anchor station, passing over terminators and links pending mothball.
                if (l && l != &link && l->GetLine() == line && HasAnyFlag(l->State(), LinkState::CONCRETE) &&
                    !l->IsPendingMothball() && !l->IsTerminator()) {
                    state.incomingConfiguration = other->Configuration();
                    break;
                }
            }
        }
    }
    for (LinkConfiguration& c : list) {
        c.HasStartPlatformAvailable = link.Start().GetStation()
                                          ? IsPlatformAvailable(*link.Start().GetStation(), link.Start(),
                                                                c.Start().Direction(), c.Start().Platform())
                                          : c.Start().Platform() == 0;
        c.HasEndPlatformAvailable =
            link.End().GetStation()
                ? IsPlatformAvailable(*link.End().GetStation(), link.End(), c.End().Direction(), c.End().Platform())
                : c.End().Platform() == 0;
        // The crossing, intersection and distance values are read from the link itself, so each
        // candidate has to be in place before it is measured.
        Apply(link, c);
        c.HasTunnel = DoesLinkCross(link);
        c.NumCrossings = static_cast<int>(city.GetLinkIntersections(link.Footprint(), link.IsReversed()).size());
        c.SquaredDistance = (link.Start().PlatformPosition() - link.End().PlatformPosition()).SqrMagnitude();
    }
    // The stable sort keeps candidates that compare equal in the order they were generated, so
    // that order is the last tie-break.
    std::stable_sort(list.begin(), list.end(), [&state](const LinkConfiguration& x, const LinkConfiguration& y) {
        return Compare(x, y, state) < 0;
    });
    const LinkConfiguration& best = list.front();
    // Needed even if the list was already in order, because the measuring loop leaves the last
    // candidate on the link.
    Apply(link, best);

    bool result = best.HasPlatformsAvailable();
    if (result) {
        if (link.GetErrorForUnattachedStation()) {
            // The error stays with its station; its marker follows the link.
        } else {
            link.RemoveError(NoPlatformAvailable::Type(), nullptr);
        }
    } else if (link.Distance() > MinErrorLinkLength) {
        if (!best.HasStartPlatformAvailable && link.Start().GetStation()) {
            link.AddError(std::make_unique<NoPlatformAvailable>(link.Start().GetStation()));
        } else if (!best.HasEndPlatformAvailable && link.End().GetStation()) {
            link.AddError(std::make_unique<NoPlatformAvailable>(link.End().GetStation()));
        }
    }

    const LinkFootprint& footprint = link.Footprint();
    Vector2 crossingPoint;
    bool crosses = city.GetFirstCrossing(footprint.Lines(), footprint.StartStation(), footprint.EndStation(),
                                         link.IsReversed(), crossingPoint);
    if (!crosses) {
        // The crossing is released before the available count is read, so the count is taken after
        // this link has given up its own.
        link.ReleaseCrossing();
        ICityGame* game = city.Game();
        if (city.Definition().RequireTunnelsInsideObstacles() && game &&
            game->Assets().GetAvailableAssets(AssetType::Crossing) <= 0) {
            const Station* inside = nullptr;
            for (const LinkStop* stop : {&link.Start(), &link.End()}) {
                if (stop->GetStation() && city.IsPointInObstacle(stop->GetStation()->Position())) {
                    inside = stop->GetStation();
                    break;
                }
            }
            if (inside) {
                // A station inside an obstacle raises the error although the route itself crosses
                // nothing. The return value here still tells only whether platforms were
                // available.
                link.AddError(std::make_unique<NoCrossing>(inside->Position()));
                return result;
            }
        }
    } else if (!link.ReserveCrossing()) {
        link.AddError(std::make_unique<NoCrossing>(crossingPoint));
        return false;
    }
    // Reached when the route needs no crossing or has just reserved one, so an error from an
    // earlier attempt is dropped.
    link.RemoveError(NoCrossing::Type(), nullptr);
    return result;
}

// Negative puts x first, positive puts y first, and 0 leaves the tie to the stable sort. The rules
// run in strict order: a later one counts only when the earlier ones do not decide. Free platforms
// come first, then no tunnel, then fewer crossings, then how well the anchor stop fits the line.
int LinkBuilder::Compare(const LinkConfiguration& x, const LinkConfiguration& y,
                         const LinkConfigurationSearchState& s) {
    if (x.HasPlatformsAvailable() != y.HasPlatformsAvailable()) {
        return x.HasPlatformsAvailable() ? -1 : 1;
    }
    if (x.HasTunnel != y.HasTunnel) {
        return x.HasTunnel ? 1 : -1;
    }
    if (x.NumCrossings != y.NumCrossings) {
        return x.NumCrossings < y.NumCrossings ? -1 : 1;
    }
    const LinkStopConfiguration& xa = x.GetStop(s.anchorStopIndex);
    const LinkStopConfiguration& ya = y.GetStop(s.anchorStopIndex);
    const LinkStopConfiguration& a = s.anchorConfiguration;
    const LinkStopConfiguration& in = s.incomingConfiguration;
    bool hasIncoming = in.Direction() != CardinalDirection::NONE;
    // The incoming stop faces back along its own link, so passing straight through the station
    // means leaving in the opposite direction.
    CardinalDirection straightOn = hasIncoming ? Direction::Opposite(in.Direction()) : CardinalDirection::NONE;
    if (xa.Direction() == ya.Direction()) {
        if (hasIncoming && xa.Platform() != ya.Platform() && xa.Direction() == straightOn) {
            // Going straight on, the platform number changes sign because the two stops face
            // opposite ways: arriving on platform 1 is continued on -1.
            if (xa.Platform() == -in.Platform()) {
                return -1;
            }
            if (ya.Platform() == -in.Platform()) {
                return 1;
            }
        }
        // Next, the platform the anchor already has is preferred, as long as the direction is
        // unchanged too.
        if (xa.Platform() != ya.Platform() && xa.Direction() == a.Direction()) {
            if (xa.Platform() == a.Platform()) {
                return -1;
            }
            if (ya.Platform() == a.Platform()) {
                return 1;
            }
        }
    } else {
        Link* link = s.link;
        // On short links, the direction closest to straight on wins before the anchor's present
        // direction is considered.
        if (hasIncoming && link && link->Distance() < LinkConfiguration::ProximityToMatchIncomingDirection) {
            int dx = Direction::Difference(xa.Direction(), straightOn);
            int dy = Direction::Difference(ya.Direction(), straightOn);
            if (dx != dy) {
                return dx < dy ? -1 : 1;
            }
        }
        if (link && (!link->Start().GetStation() || !link->End().GetStation())) {
            auto continuous = [&](const LinkStopConfiguration& c) {
                // While one end is loose, three anchor choices count as continuous: the centre
                // platform, except straight on; the present configuration; and straight on with
                // the platform mirrored. With an incoming platform of 1, straight on passes with
                // -1, while 0 passes only if it is what the anchor already has.
                return (c.Platform() == 0 && (!hasIncoming || c.Direction() != straightOn)) || c == a ||
                       (hasIncoming && c.Direction() == straightOn && c.Platform() == -in.Platform());
            };
            bool cx = continuous(xa);
            bool cy = continuous(ya);
            if (cx != cy) {
                return cx ? -1 : 1;
            }
        }
        // Keeping the present direction wins outright; otherwise the smaller turn away from it
        // does.
        if (xa.Direction() == a.Direction()) {
            return -1;
        }
        if (ya.Direction() == a.Direction()) {
            return 1;
        }
        int dx = Direction::Difference(xa.Direction(), a.Direction());
        int dy = Direction::Difference(ya.Direction(), a.Direction());
        if (dx != dy) {
            return dx - dy;
        }
    }
    if (x.CentrePlatformCount() != y.CentrePlatformCount()) {
        return x.CentrePlatformCount() > y.CentrePlatformCount() ? -1 : 1;
    }
    if (x.End().Direction() == y.End().Direction() && x.End().Platform() != y.End().Platform()) {
        // Prefers ends whose platforms mirror each other, such as 1 and -1. The test is made only
        // between candidates that share the end direction but not the end platform.
        bool mx = x.End().Platform() == -x.Start().Platform();
        bool my = y.End().Platform() == -y.Start().Platform();
        if (mx != my) {
            return mx ? -1 : 1;
        }
    }
    return 0;
}

// ---- End bars ----

bool LinkBuilder::ConfigureTerminator(Terminator& bar) {
    LinkStop* anchored = bar.AnchoredStop();
    LinkStop* connected = anchored ? anchored->ConnectedStop() : nullptr;
    // A bar without an anchored stop, a station or a connected stop has nothing to be placed
    // against, which is not treated as a failure.
    if (!anchored || !connected || !anchored->GetStation()) {
        return true;
    }
    CardinalDirection c = connected->Direction();
    CardinalDirection o = Direction::Opposite(c);
    Line* line = bar.GetLine();
    CardinalDirection first;
    int s = 0;
    if (line->IsLooping()) {
        LinkStop* loop = line->LoopLinkStop();
        LinkStop* joined = loop ? loop->ConnectedStop() : nullptr;
        Veldra::Debug::Assert(joined != nullptr, "LinkBuilder: the loop stop has no connected stop.");
        // On a loop the bar points away from the average of the two headings that meet at the
        // station. If the assertion does not stop execution, a missing stop falls back to the
        // plain opposite direction.
        first = joined ? Direction::Opposite(Direction::Average(loop->Direction(), joined->Direction())) : o;
    } else {
        // A link on a side platform turns the bar one step from straight through: platform 1 gives
        // s = -1, and platform 0 leaves it at o.
        s = -connected->Platform();
        first = Direction::Rotate(o, s);
    }
    anchored->SetDirection(first);
    anchored->SetPlatform(0);
    std::vector<CardinalDirection> order;
    // Headings on the side given by s come first, then those on the other side, and last straight
    // through and back along the link itself. A loop never gets here, because its s stays 0.
    if (s != 0) {
        order = {Direction::Rotate(o, s),
                 Direction::Rotate(o, 2 * s),
                 Direction::Rotate(o, 3 * s),
                 Direction::Rotate(o, -s),
                 Direction::Rotate(o, -2 * s),
                 Direction::Rotate(o, -3 * s),
                 o,
                 c};
    } else {
        order = {first,
                 first,
                 Direction::Rotate(first, -1),
                 Direction::Rotate(o, 1),
                 Direction::Rotate(o, 2),
                 Direction::Rotate(o, 3),
                 o,
                 c};
    }
    const Station& station = *anchored->GetStation();
    // If every heading in the list is taken, the bar keeps the first choice and overlaps what is
    // there.
    CardinalDirection chosen = first;
    for (CardinalDirection d : order) {
        // The bar sits on platform 0, so a line leaving the same way on a side platform does not
        // block it.
        if (!IsTerminatorPresent(station, d, &bar) && !IsLinePresent(station, d, 0)) {
            chosen = d;
            break;
        }
    }
    anchored->SetDirection(chosen);
    anchored->SetPlatform(0);
    LinkStop* other = anchored->OtherStop();
    // The bar's second stop must face back towards the anchored one, so it follows the chosen
    // heading.
    other->SetDirection(Direction::Opposite(chosen));
    return true;
}
