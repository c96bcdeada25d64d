// The line's side of a middle edit: the run drawn in place of a pulled link is joined in or thrown away.

#include "simulation/network/Line.h"

#include "base/Debug.h"
#include "simulation/City.h"
#include "simulation/Station.h"

#include <algorithm>
#include <array>

// Each half of a pulled link trails its own loose end, so it takes two DANGLING links to make a
// middle edit; a single one gives false.
bool Line::HasMiddleEdit() const {
    return std::count_if(links.begin(), links.end(),
                         [](const auto& link) { return link->State() == LinkState::DANGLING; }) > 1;
}

// Drops the run drawn so far and unmarks the links it was to replace, so they count as ordinary
// track again. DANGLING links are left as they are. The PENDING links are gathered first because
// removing a link changes the list being walked.
void Line::RollbackMiddleEdit() {
    std::vector<Link*> pending;
    for (const auto& link : links) {
        if (link->State() == LinkState::PENDING) {
            pending.push_back(link.get());
        }
    }
    for (Link* link : pending) {
        RemoveLink(link, true);
    }
    for (const auto& link : links) {
        link->SetIsPendingMothball(false);
    }
}

// Retires the links that the drawn run replaces. This clears the marks, so whatever depends on
// knowing which links were marked has to be settled before the call.
void Line::MothballMiddleEdit() {
    std::vector<Link*> marked;
    for (const auto& link : links) {
        if (link->IsPendingMothball()) {
            marked.push_back(link.get());
        }
    }
    for (Link* link : marked) {
        // Becoming MOTHBALLED while still marked keeps the crossing already given back from being returned twice.
        link->SetState(LinkState::MOTHBALLED);
        link->SetIsPendingMothball(false);
    }
}

// Splices the drawn run between the two halves and mothballs what it replaces. Either neighbour
// may be null, which leaves the run unjoined on that side. The run stays PENDING here;
// CommitMiddleEdit makes it ACTIVE.
bool Line::ConnectMiddleEdit(Link* prefixLink, Link* suffixLink) {
    auto pending =
        std::find_if(links.begin(), links.end(), [](const auto& link) { return link->State() == LinkState::PENDING; });
    // Nothing was drawn. Returning before any change leaves the marks in place for
    // RollbackMiddleEdit to clear.
    if (pending == links.end()) {
        return false;
    }
    Link* run = pending->get();
    // Has to run before MothballMiddleEdit, which clears the mark tested here.
    if (loopingLinkStop && loopingLinkStop->GetLink() && loopingLinkStop->GetLink()->IsPendingMothball()) {
        if (terminators[0]) {
            RemoveTerminator(terminators[0].get(), true);
        }
        // Moved even without the bar: a loop stop left on the mothballed link would go with it.
        loopingLinkStop = &run->Start();
    }
    MothballMiddleEdit();
    if (prefixLink) {
        Link* first = run;
        // The search may have found a link inside the run, so walk back to its first one. The
        // guard stops after links.size() steps, which ends the walk even if the run closes into a
        // ring.
        for (std::size_t guard = 0; first->PreviousLink() && guard < links.size(); ++guard) {
            first = first->PreviousLink();
        }
        // Both stops get the same connection, so the joint is known from either side. With prefix
        // P, run A-B and suffix S, the joints are P.End to A.Start and B.End to S.Start.
        LinkConnection* joint = LinkConnection::Create(&prefixLink->End(), &first->Start());
        prefixLink->End().SetConnection(joint);
        first->Start().SetConnection(joint);
    }
    if (suffixLink) {
        Link* last = run;
        for (std::size_t guard = 0; last->NextLink() && guard < links.size(); ++guard) {
            last = last->NextLink();
        }
        LinkConnection* joint = LinkConnection::Create(&last->End(), &suffixLink->Start());
        last->End().SetConnection(joint);
        suffixLink->Start().SetConnection(joint);
    }
    return true;
}

// Either the whole run becomes live track or the line returns to its state before the edit; false
// means it was rolled back.
bool Line::CommitMiddleEdit(Link* prefixLink, Link* suffixLink) {
    if (!ConnectMiddleEdit(prefixLink, suffixLink)) {
        RollbackMiddleEdit();
        return false;
    }
    // Activated only after the joints exist, so no link of the run goes live while still cut off
    // from its neighbours.
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (links[i]->State() == LinkState::PENDING) {
            links[i]->SetState(LinkState::ACTIVE);
        }
    }
    DirtyTracks();
    return true;
}

// ---- Mothballed links ----

namespace {

// Starting at 1 leaves out the first link; a start past the end gives 0.
float SummedLength(const std::vector<DirectedLink>& list, std::size_t from) {
    float length = 0.0f;
    for (std::size_t k = from; k < list.size(); ++k) {
        length += list[k].Length();
    }
    return length;
}

} // namespace

// Finds the way for a train on mothballed track back to live track, as the directed links it would
// run over. Gives nullopt when the train is not on mothballed track or no way exists. With
// `tryReverse` the way behind the train competes with the one ahead.
std::optional<std::vector<DirectedLink>> Line::GetLineToActiveLink(const Train& train, bool tryReverse) const {
    const DirectedLink own = train.Link();
    if (own.IsNull() || own.State() != LinkState::MOTHBALLED) {
        return std::nullopt;
    }
    std::array<bool, 2> isLineConnectionStraight = {false, false};
    int walk = 0;
    // Judges the station at the end of each link reached. A live link of this line met at its
    // opposite stop index can be entered without turning, which is a full success. A live link met
    // at the same index lies head-on, and a single drawn link is a loose end of the edit; both
    // serve only as a fallback.
    auto search = [&](const DirectedLink& d) {
        const Station* station = d.End()->GetStation();
        if (!station) {
            return LinkTraversalResult::Continue;
        }
        bool headOn = false;
        int drawn = 0;
        for (const LinkStop* stop : station->LinkStops()) {
            const Link* link = stop->GetLink();
            if (!link || link->GetLine() != this || link->IsTerminator()) {
                continue;
            }
            if (link->State() == LinkState::ACTIVE) {
                if (stop->Index() != d.End()->Index()) {
                    isLineConnectionStraight[static_cast<std::size_t>(walk)] = true;
                    return LinkTraversalResult::Success;
                }
                headOn = true;
            } else if (link->State() == LinkState::DANGLING || link->State() == LinkState::PENDING) {
                ++drawn;
            }
        }
        return drawn == 1 || headOn ? LinkTraversalResult::Fallback : LinkTraversalResult::Continue;
    };
    // Constructed in place because Traverse needs a list to fill; reset on failure so that an
    // empty optional means there is no way.
    std::optional<std::vector<DirectedLink>> ahead(std::in_place);
    if (!own.Traverse(&*ahead, search)) {
        ahead.reset();
    }
    if (!tryReverse) {
        return ahead;
    }
    // The search lambda reads `walk` by reference, so from here on its result goes into slot 1.
    walk = 1;
    DirectedLink reversed = own;
    reversed.Reverse();
    std::optional<std::vector<DirectedLink>> behind(std::in_place);
    if (!reversed.Traverse(&*behind, search)) {
        behind.reset();
    }
    // A way that joins live track straight on wins over one that does not, even when it is longer.
    if (isLineConnectionStraight[0] != isLineConnectionStraight[1]) {
        return isLineConnectionStraight[0] ? ahead : behind;
    }
    if (!ahead || !behind) {
        return ahead ? ahead : behind;
    }
    // The rest of the own link either way; going back means running it to its end and back over it.
    float rest = own.Length() - train.Distance();
    // Ahead skips element 0, whose remainder is already in `rest`; behind counts it in full. On a
    // link of length 100 with the train at 30, `rest` is 70: 50 more ahead makes 120, while 10
    // more behind makes 70 + 100 + 10 = 180, so ahead wins. A tie also goes ahead.
    float aheadLength = rest + SummedLength(*ahead, 1);
    float behindLength = rest + SummedLength(*behind, 0);
    return aheadLength <= behindLength ? ahead : behind;
}

// Removes mothballed links that no train stands on or needs, then joins the remaining ones to live
// track so that trains can run off them. The removal comes first, so the joints are worked out on
// the track that stays.
void Line::PurgeMothballedLinks() {
    if (std::none_of(links.begin(), links.end(),
                     [](const auto& link) { return link->State() == LinkState::MOTHBALLED; })) {
        return;
    }
    std::vector<const Link*> kept;
    for (const auto& train : trains) {
        std::optional<std::vector<DirectedLink>> way = GetLineToActiveLink(*train, true);
        if (!way) {
            continue;
        }
        std::vector<DirectedLink>& list = *way;
        // Starts at 2 because the test looks two elements back. For A, B, B reversed, A reversed,
        // where A precedes B, both B entries go and A, A reversed remain, so B can be removed.
        for (std::size_t k = 2; k < list.size(); ++k) {
            // A turn back on a mothballed link is no reason to keep it.
            while (k < list.size() && list[k - 1].State() == LinkState::MOTHBALLED &&
                   list[k].GetLink() == list[k - 1].GetLink() &&
                   list[k - 1].PreviousLink().GetLink() == list[k - 2].GetLink()) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(k - 1),
                           list.begin() + static_cast<std::ptrdiff_t>(k + 1));
            }
        }
        for (const DirectedLink& d : list) {
            if (std::find(kept.begin(), kept.end(), d.GetLink()) == kept.end()) {
                kept.push_back(d.GetLink());
            }
        }
    }
    std::vector<Link*> unused;
    for (const auto& link : links) {
        // A train whose head has run onto the link is on it although none of its cars may be yet.
        if (link->State() == LinkState::MOTHBALLED && !link->AreRailcarsOnLink() && link->TrainCount() == 0 &&
            std::find(kept.begin(), kept.end(), link.get()) == kept.end()) {
            unused.push_back(link.get());
        }
    }
    for (Link* link : unused) {
        RemoveLink(link, true);
    }

    // Gathers the last mothballed link of each train's way that still lacks a live continuation. A
    // joint needs a live stop of the fitting index; if some station offers only the other one, all
    // mothballed links are reversed once and the gathering starts again, since the directions
    // noted before no longer hold.
    std::vector<DirectedLink> remembered;
    bool reversedOnce = false;
    for (;;) {
        remembered.clear();
        bool needsReversal = false;
        for (const auto& train : trains) {
            std::optional<std::vector<DirectedLink>> way = GetLineToActiveLink(*train, false);
            if (!way || way->empty()) {
                continue;
            }
            const DirectedLink last = way->back();
            DirectedLink next = last.NextLink();
            if (!next.IsNull() && next.State() == LinkState::ACTIVE) {
                continue;
            }
            const Station* station = last.End()->GetStation();
            if (!station) {
                continue;
            }
            // A link run forwards needs a live link's stop 0 to carry on into, one run backwards
            // needs stop 1.
            const int compatibleIndex = last.Direction() == LineDirection::FORWARDS ? 0 : 1;
            bool compatible = false;
            bool incompatible = false;
            for (const LinkStop* stop : station->LinkStops()) {
                const Link* link = stop->GetLink();
                if (!link || link->GetLine() != this || link->State() != LinkState::ACTIVE || link->IsTerminator()) {
                    continue;
                }
                (stop->Index() == compatibleIndex ? compatible : incompatible) = true;
            }
            if (!compatible && !incompatible) {
                continue;
            }
            if (std::find(remembered.begin(), remembered.end(), last) == remembered.end()) {
                remembered.push_back(last);
            }
            needsReversal = needsReversal || !compatible;
        }
        if (!needsReversal) {
            break;
        }
        if (!reversedOnce) {
            reversedOnce = true;
            for (const auto& link : links) {
                if (link->State() == LinkState::MOTHBALLED) {
                    link->Reverse();
                }
            }
            continue;
        }
        // Reversing again would only restore the first arrangement, so the loop gives up here
        // instead of alternating forever. Ends that do have a fitting stop are still joined below.
        Veldra::Debug::LogWarning("Line.PurgeMothballedLinks attempted two mothballed link reversals. {0}", ToString());
        Veldra::Debug::Assert(false, "Line: a second mothballed link reversal was needed.");
        break;
    }
    if (remembered.empty()) {
        return;
    }
    city->DirtyConnectivity();
    for (const DirectedLink& d : remembered) {
        LinkStop& from = *d.End();
        // Not null: only links whose end has a station were remembered.
        const Station* station = from.GetStation();
        const int compatibleIndex = d.Direction() == LineDirection::FORWARDS ? 0 : 1;
        LinkStop* into = nullptr;
        for (LinkStop* stop : station->LinkStops()) {
            const Link* link = stop->GetLink();
            if (link && link->GetLine() == this && link->State() == LinkState::ACTIVE && !link->IsTerminator() &&
                stop->Index() == compatibleIndex) {
                into = stop;
                break;
            }
        }
        // Reached after the loop gave up with a stop that fits neither way round; that end stays
        // unjoined.
        if (!into) {
            continue;
        }
        if (from.Connection()) {
            from.MothballConnection();
        }
        LinkConnection* joint = LinkConnection::Create(&from, into);
        from.SetConnection(joint);
        into->AddInboundConnection(joint); // the live line does not lead back onto mothballed track
    }
}
