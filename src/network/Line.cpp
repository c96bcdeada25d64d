/*
 * Keeps a line as an ordered chain of links that it owns, together with its trains. Links are
 * added while dangling, become active through Start or CommitMiddleEdit, and can later be
 * mothballed. The vector's order is the line's order: methods that insert or erase single links
 * call Relink afterwards, while connections between stops are made separately. loopStop points
 * into one of the links and must not outlive it. CreateArchive and the archive constructor turn
 * the line into records and back.
 */
#include "network/Line.h"

#include "app/Constants.h"
#include "content/CityDefinition.h"
#include "content/TrainDefinition.h"
#include "editing/AssetDatabase.h"
#include "simulation/City.h"
#include "simulation/ICityGame.h"
#include "simulation/Peep.h"

#include <algorithm>

// Begins with one dangling link, of which only the start is given a station.
Line::Line(City& owner, int lineIndex, Station* startStation, bool) : city(&owner), index(lineIndex) {
    auto link = std::make_unique<Link>(this, city->NextLinkId(), LinkState::DANGLING);
    link->Start().SetStation(startStation);
    links.push_back(std::move(link));
    Relink();
}

// The order matters: links refer to each other by id, so all are created before any is connected,
// and the loop stop is looked up after that. Stations are fetched from the city by id and have to
// be there already.
Line::Line(City& owner, const LineArchive& archive) : city(&owner), index(archive.Index()) {
    for (int i = 0; i < archive.LinkCount(); ++i) {
        const LinkArchive& record = archive.GetLink(i);
        auto link = std::make_unique<Link>(this, record.Id(), record.State());
        link->SetHasCrossing(record.HasCrossing());
        for (int s = 0; s < 2; ++s) {
            link->GetStop(s).SetConfiguration(record.GetStop(s).Configuration());
            link->GetStop(s).SetStation(city->GetStationById(record.GetStop(s).StationId()));
        }
        links.push_back(std::move(link));
    }
    auto find = [this](int linkId) -> Link* {
        for (const auto& link : links) {
            if (link->Id() == linkId) {
                return link.get();
            }
        }
        return nullptr;
    };
    for (int i = 0; i < archive.LinkCount(); ++i) {
        for (int s = 0; s < 2; ++s) {
            Link* other = find(archive.GetLink(i).GetStop(s).ConnectedLinkId());
            if (!other || other == links[static_cast<std::size_t>(i)].get()) {
                continue;
            }
            // Stop 1 of one link usually meets stop 0 of the next. Two links that touch the
            // station with the same stop number need the second choice.
            LinkStop& stop = links[static_cast<std::size_t>(i)]->GetStop(s);
            // The other link's stop at the same station, preferring the opposite end.
            LinkStop& otherStop =
                other->GetStop(1 - s).GetStation() == stop.GetStation() ? other->GetStop(1 - s) : other->GetStop(s);
            stop.SetConnection(&otherStop);
        }
    }
    if (Link* loop = find(archive.LoopingLinkId());
        loop && (archive.LoopingLinkStopIndex() == 0 || archive.LoopingLinkStopIndex() == 1)) {
        loopStop = &loop->GetStop(archive.LoopingLinkStopIndex());
    }
    // Derived from the link states; all_of is true for an empty list, hence the separate test.
    isMothballed = !links.empty() && std::all_of(links.begin(), links.end(), [](const auto& link) {
        return link->State() == LinkState::MOTHBALLED;
    });
    const TrainDefinition* trainSet = city->Definition().TrainDefinition();
    // Capacity comes from the city's train definition, not from the archived railcar.
    int capacity = trainSet ? trainSet->Capacity() : Constants::DEFAULT_RAILCAR_CAPACITY;
    for (int t = 0; t < archive.TrainCount(); ++t) {
        const TrainArchive& record = archive.GetTrain(t);
        Train& train = AddTrain(record.Id());
        train.SetPlacement(record.LinkId(), record.LinkDirection(), record.LinkDistance());
        train.SetSpeed(record.Speed());
        train.SetPendingDeletion(record.PendingDeletion());
        train.SetLocomotiveKind(record.AssetType());
        for (int c = 0; c < record.RailcarCount(); ++c) {
            const RailcarArchive& carRecord = record.GetRailcar(c);
            Railcar& car = train.AddRailcar(carRecord.Id(), capacity);
            for (int p = 0; p < carRecord.PeepCount(); ++p) {
                car.Peeps().AddPeep(std::make_unique<Peep>(city->Definition().GetTheme(), carRecord.GetPeep(p)),
                                    carRecord.GetPeep(p).Index());
            }
        }
    }
    Relink();
}

Line::~Line() = default;

// Neighbours are raw pointers, so this has to run after each change to the chain, or one could
// point to an erased link. The ends get null even on a looping line; the loop lives in loopStop
// and the stop connection.
void Line::Relink() {
    for (std::size_t i = 0; i < links.size(); ++i) {
        links[i]->SetPreviousLink(i > 0 ? links[i - 1].get() : nullptr);
        links[i]->SetNextLink(i + 1 < links.size() ? links[i + 1].get() : nullptr);
    }
}

bool Line::IsBeingEdited() const {
    return std::any_of(links.begin(), links.end(), [](const auto& link) {
        return link->State() == LinkState::DANGLING || link->State() == LinkState::PENDING;
    });
}

Link* Line::FirstActiveLink() const {
    for (const auto& link : links) {
        if (link->State() == LinkState::ACTIVE) {
            return link.get();
        }
    }
    return nullptr;
}

Train& Line::AddTrain(int trainId) {
    // The vector holds pointers, so the returned reference stays valid when more trains are added.
    trains.push_back(std::make_unique<Train>(this, trainId));
    return *trains.back();
}

float Line::Length() const {
    float length = 0.0f;
    for (const auto& link : links) {
        // Links under edit or mothballed add no length.
        if (link->State() == LinkState::ACTIVE) {
            length += link->Length();
        }
    }
    return length;
}

int Line::PeepCount() const {
    int count = 0;
    for (const auto& train : trains) {
        count += train->PeepCount();
    }
    return count;
}

// FORWARDS puts the new link right after the connecting one and starts it at that link's end: A, B
// with A given becomes A, new, B. The other direction puts it before and ends it at that link's
// start. Without a connecting link it goes to the end of the chain.
Link* Line::AppendLink(Link* connectingLink, LineDirection direction, bool connectLink) {
    auto link = std::make_unique<Link>(this, city->NextLinkId(), LinkState::DANGLING);
    Link* added = link.get();
    auto at = std::find_if(links.begin(), links.end(), [&](const auto& l) { return l.get() == connectingLink; });
    if (direction == LineDirection::FORWARDS) {
        added->Start().SetStation(connectingLink ? connectingLink->End().GetStation() : nullptr);
        links.insert(at == links.end() ? links.end() : at + 1, std::move(link));
    } else {
        added->End().SetStation(connectingLink ? connectingLink->Start().GetStation() : nullptr);
        links.insert(at, std::move(link));
    }
    if (connectLink && connectingLink) {
        LinkConnection::Connect(*connectingLink, *added);
    }
    Relink();
    return added;
}

// Both directions insert before beforeLink, which must not be null; the direction only decides
// which end of the new link takes a station from it. No stops are connected here.
Link* Line::InsertLink(Link* beforeLink, LineDirection direction) {
    auto link = std::make_unique<Link>(this, city->NextLinkId(), LinkState::DANGLING);
    Link* added = link.get();
    auto at = std::find_if(links.begin(), links.end(), [&](const auto& l) { return l.get() == beforeLink; });
    if (direction == LineDirection::FORWARDS) {
        added->Start().SetStation(beforeLink->Start().GetStation());
    } else {
        added->End().SetStation(beforeLink->End().GetStation());
    }
    links.insert(at, std::move(link));
    Relink();
    return added;
}

// Completeness is checked before anything changes. A chain prefix, new, old, suffix with old
// flagged becomes prefix, new, suffix, and the two outer joints are connected. prefixLink and
// suffixLink are used after the erase, so neither may be flagged for replacement.
bool Line::CommitMiddleEdit(Link* prefixLink, Link* suffixLink) {
    bool complete = std::all_of(links.begin(), links.end(), [](const auto& link) {
        return link->State() == LinkState::ACTIVE || link->State() == LinkState::MOTHBALLED ||
               (link->Start().GetStation() && link->End().GetStation());
    });
    if (!complete) {
        RollbackMiddleEdit();
        return false;
    }
    // The pending links take the place of the ones they replace, in order between prefix and suffix.
    std::erase_if(links, [](const auto& link) { return link->IsPendingMothball(); });
    for (const auto& link : links) {
        if (link->State() == LinkState::PENDING || link->State() == LinkState::DANGLING) {
            link->SetState(LinkState::ACTIVE);
        }
    }
    // Has to come before the connections, which read the refreshed neighbours.
    Relink();
    if (prefixLink && prefixLink->NextLink()) {
        LinkConnection::Connect(*prefixLink, *prefixLink->NextLink());
    }
    if (suffixLink && suffixLink->PreviousLink()) {
        LinkConnection::Connect(*suffixLink->PreviousLink(), *suffixLink);
    }
    DirtyTracks();
    return true;
}

void Line::RollbackMiddleEdit() {
    std::erase_if(links, [](const auto& link) { return link->State() == LinkState::PENDING; });
    for (const auto& link : links) {
        // A flag left set would let the next commit erase the link.
        link->SetIsPendingMothball(false);
    }
    Relink();
}

void Line::Start(LineDirection, Link* endLoopLink, bool, bool, bool) {
    for (const auto& link : links) {
        // One open end stops the start before any state has changed.
        if (!link->Start().GetStation() || !link->End().GetStation()) {
            return;
        }
    }
    for (const auto& link : links) {
        if (link->State() == LinkState::PENDING || link->State() == LinkState::DANGLING) {
            link->SetState(LinkState::ACTIVE);
        }
    }
    if (endLoopLink) {
        Link* last = links.back().get();
        // loopStop is set only when the last link could be joined to the loop's link.
        if (LinkConnection::Connect(*last, *endLoopLink)) {
            loopStop = &endLoopLink->Start();
        }
    }
    DirtyTracks();
}

// The trains stay: Update keeps returning true until the last of them is gone.
void Line::Mothball() {
    isMothballed = true;
    for (const auto& link : links) {
        link->SetState(LinkState::MOTHBALLED);
    }
    if (city->Game()) {
        city->Game()->HandleLineMothballed(*this);
    }
}

void Line::Remove() {
    city->RemoveLine(this);
}

void Line::Release() {
    // A repeated call returns here, so the asset goes back and the game is told at most once.
    if (released) {
        return;
    }
    released = true;
    trains.clear();
    links.clear();
    loopStop = nullptr;
    if (ICityGame* game = city->Game()) {
        // The cases in which ConsumeAssets spends nothing also give nothing back.
        if (!isMothballed && index != -1) {
            game->Assets().ReleaseAsset(AssetType::Line);
        }
        game->HandleLineClosed(*this);
    }
}

void Line::RemoveLink(Link* link) {
    // Tested while the link still exists; after the erase loopStop would point into freed memory.
    if (loopStop && loopStop->GetLink() == link) {
        loopStop = nullptr;
    }
    std::erase_if(links, [link](const auto& l) { return l.get() == link; });
    Relink();
}

bool Line::Update(const TimeInterval&) {
    return !(isMothballed && trains.empty());
}

void Line::UpdateTrainLogic(const TimeInterval&) {
    tracksDirty = false;
}

bool Line::IsTrainAtStation(const Station& station) const {
    return std::any_of(trains.begin(), trains.end(), [&](const auto& train) { return train->Stop() == &station; });
}

bool Line::ConsumeAssets(bool snap) {
    ICityGame* game = city->Game();
    // Without a game, on a mothballed line or with index -1 nothing is spent and the call still
    // succeeds.
    if (!game || isMothballed || index == -1) {
        return true;
    }
    return game->Assets().ConsumeAsset(AssetType::Line, snap);
}

// Without archiveAllLinks a mothballed line gives no archive, and only active links are recorded.
std::optional<LineArchive> Line::CreateArchive(bool archiveAllLinks, bool archiveTrains) const {
    if (isMothballed && !archiveAllLinks) {
        return std::nullopt;
    }
    LineArchive archive;
    archive.SetIndex(index);
    if (loopStop) {
        archive.SetLoopingLinkId(loopStop->GetLink()->Id());
        archive.SetLoopingLinkStopIndex(loopStop->Index());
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
            // A train with no locomotive or a pending one is left out whole; pending railcars are
            // left out one by one below.
            if (!train->GetLocomotive() || train->GetLocomotive()->State() == RailcarState::PENDING) {
                continue;
            }
            TrainArchive record;
            record.SetId(train->Id());
            record.SetLinkId(train->LinkId());
            record.SetLinkDirection(train->LinkDirection());
            record.SetLinkDistance(train->LinkDistance());
            record.SetSpeed(train->Speed());
            record.SetPendingDeletion(train->PendingDeletion());
            record.SetAssetType(train->LocomotiveKind());
            for (int c = 0; c < train->RailcarCount(); ++c) {
                if (train->GetRailcar(c)->State() != RailcarState::PENDING) {
                    record.AddRailcar(train->GetRailcar(c)->CreateArchive());
                }
            }
            archive.AddTrain(std::move(record));
        }
    }
    return archive;
}
