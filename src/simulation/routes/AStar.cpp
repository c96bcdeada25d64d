#include "simulation/routes/AStar.h"

#include "base/Constants.h"
#include "engine/Engine.h"
#include "simulation/routes/AStarConnection.h"
#include "simulation/routes/RouteGraph.h"

#include <algorithm>
#include <bit>
#include <cmath>

// ---- AStarListIndex ----

namespace {
// Twice the keys of a common search, so that probes stay short, and small enough (4 KB) to stay in the cache
// between searches; a larger search grows the index once for good.
constexpr std::size_t InitialIndexSlots = 128;
} // namespace

AStarListIndex::AStarListIndex() : slots(InitialIndexSlots) {}

void AStarListIndex::Clear() {
    count = 0;
    if (++generation == 0) {
        // The count wrapped: old marks could match again, so wipe them once.
        for (Slot& slot : slots) {
            slot.generation = 0;
        }
        generation = 1;
    }
}

std::size_t AStarListIndex::Home(std::uint64_t key) const {
    // Fibonacci hashing spreads the station id (low bits) and the train id (high bits) over the table.
    std::uint64_t h = key * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> 32) & (slots.size() - 1);
}

const AStarListIndex::Entry* AStarListIndex::Find(std::uint64_t key) const {
    std::size_t mask = slots.size() - 1;
    for (std::size_t i = Home(key);; i = (i + 1) & mask) {
        const Slot& slot = slots[i];
        if (slot.generation != generation) {
            return nullptr;
        }
        if (slot.key == key) {
            return &slot.entry;
        }
    }
}

AStarListIndex::Entry& AStarListIndex::At(std::uint64_t key) {
    std::size_t mask = slots.size() - 1;
    for (std::size_t i = Home(key);; i = (i + 1) & mask) {
        Slot& slot = slots[i];
        if (slot.generation != generation) {
            if (static_cast<std::size_t>(count + 1) * 2 > slots.size()) {
                Grow();
                return At(key);
            }
            slot = {key, Entry{}, generation};
            ++count;
            return slot.entry;
        }
        if (slot.key == key) {
            return slot.entry;
        }
    }
}

void AStarListIndex::Grow() {
    std::vector<Slot> old = std::move(slots);
    std::uint32_t oldGeneration = generation;
    slots.assign(old.size() * 2, Slot{});
    generation = 1;
    count = 0;
    for (const Slot& slot : old) {
        if (slot.generation == oldGeneration) {
            At(slot.key) = slot.entry;
        }
    }
}

// ---- AStarSearch ----

float AStarSearch::GetTimeSincePathfind(const City& forCity) const {
    return RouteGraph::ClockTime(forCity) - time;
}

bool AStarSearch::AlreadyHasAValidPath(const Peep& peep, const Station* start) const {
    const AStarSearchResult& path = RouteGraph::PathOf(peep);
    if (!path.DidReachGoal() || !path.Goal() || !start) {
        return false;
    }
    if (path.TransferNode() && path.TransferNode()->GetStation() == start) {
        return false;
    }
    const City& startCity = RouteGraph::CityOf(*start);
    if (path.LastConnectivityFrame() != RouteGraph::ConnectivityFrame(startCity) ||
        path.LastConnectivityRebuild() != RouteGraph::ConnectivityRebuildCount(startCity)) {
        return false;
    }
    return RouteGraph::HoldsItsPlace(peep);
}

namespace {
// The open list is stored worst first, so that the next state to expand comes off its back.
bool WorseFirst(const AStarNode* a, const AStarNode* b) {
    return a->CompareTo(*b) > 0;
}
} // namespace

void AStarSearch::RemoveFromOpenList(const AStarNode* node) {
    auto [first, last] = std::equal_range(openList.begin(), openList.end(), node, WorseFirst);
    // Several entries can compare equal to the node; only the node itself goes.
    auto at = std::find(first, last, node);
    if (at != last) {
        openList.erase(at);
    }
}

namespace {
// Behind every entry that compares equal, so that it comes off before them. Local, so that the search's loop
// takes it in: it runs for nearly every neighbour, and the call cost a good part of it.
inline void InsertOpen(std::vector<AStarNode*>& list, AStarNode* node) {
    if (node->H() < 0.0f) {
        // Its F() logs at every comparison: left to the library's search, which makes them all.
        list.insert(std::upper_bound(list.begin(), list.end(), node, WorseFirst), node);
        return;
    }
    // std::upper_bound's own probes, in its order, with WorseFirst(node, entry) spelled out: node->CompareTo
    // reads the node's F() and depth at every probe, which stay what they are, and its F() logs nothing with a
    // heuristic of 0 or more; so they are read once. The entries' F() is still called at every probe (it may
    // log). The comparison is not a strict order (Approximately is no equivalence), so the probes must be the
    // library's for the place to be the same.
    const float f = node->F();
    const float absF = std::fabs(f);
    const int depth = node->Depth();
    AStarNode* const* firstEntry = list.data();
    std::ptrdiff_t length = static_cast<std::ptrdiff_t>(list.size());
    while (length > 0) {
        std::ptrdiff_t half = length >> 1;
        const AStarNode& entry = *firstEntry[half];
        float entryF = entry.F();
        bool nodeWorse =
            std::fabs(entryF - f) < std::max(1e-6f * std::max(absF, std::fabs(entryF)), Mathf::Epsilon * 8.0f)
                ? depth - entry.Depth() > 0
                : !(f < entryF);
        if (nodeWorse) {
            length = half;
        } else {
            firstEntry += half + 1;
            length -= half + 1;
        }
    }
    list.insert(list.begin() + (firstEntry - list.data()), node);
}
} // namespace

void AStarSearch::InsertWorstFirst(std::vector<AStarNode*>& list, AStarNode* node) {
    InsertOpen(list, node);
}

void AStarSearch::RemoveFromClosedList(const Station* station, const Train* train) {
    auto at = std::find_if(closedList.begin(), closedList.end(), [station, train](const AStarNode* node) {
        return node->GetStation() == station && node->GetTrain() == train;
    });
    if (at != closedList.end()) {
        closedList.erase(at);
    }
}

AStarNode* AStarSearch::FindPath(Station* start, Peep& peep, Train* triggering, Train* currentTrain) {
    isLoadedFromCache = false;
    recalled = nullptr;
    if (AlreadyHasAValidPath(peep, start)) {
        const AStarSearchResult& path = RouteGraph::PathOf(peep);
        didReachGoal = true;
        goal = path.Goal();
        nextTransferNode = path.TransferNode();
        secondNode = path.SecondNode();
        isLoadedFromCache = true;
        return const_cast<AStarNode*>(goal);
    }

    openList.clear();
    closedList.clear();
    listIndex.Clear();
    didReachGoal = false;
    goal = nullptr;
    secondNode = nullptr;
    nextTransferNode = nullptr;
    city = start ? &RouteGraph::CityOf(*start) : nullptr;
    time = city ? RouteGraph::ClockTime(*city) : 0.0f;
    triggeringTrain = triggering;
    reason = currentTrain ? AStarReason::DROPPING_OFF : AStarReason::PICKING_UP;
    if (!start) {
        return nullptr;
    }

    AStarConnection* inbound =
        currentTrain ? RouteGraph::ArrivingHop(astar->Timetable(), *currentTrain, *start) : nullptr;

    int goalType = RouteGraph::ShapeIndex(peep);
    int frame = Engine::Get().Time().FrameCount(); // no frame passes during a search
    AStarNode* startNode = astar->CreateNode(inbound, start, currentTrain, nullptr, AStarCost{0.0f, 0.0f}, -1, nullptr);
    if (!startNode->CalculateHeuristic(goalType)) {
        return nullptr;
    }
    openList.push_back(startNode);
    listIndex.At(startNode->CacheIndex()).open = startNode;
    astar->BeginExpansions(frame);
    const StationType goalShape = RouteGraph::Shape(peep);

    while (!openList.empty()) {
        AStarNode* node = openList.back();
        openList.pop_back();
        closedList.push_back(node);
        AStarListIndex::Entry& expanded = listIndex.At(node->CacheIndex());
        expanded.open = nullptr;
        expanded.closed = node;
        if (RouteGraph::Shape(*node->GetStation()) == goalShape) {
            FinishGoal(node);
            return node;
        }
        // Each neighbour onto the open list unless a state of its key costs no more there or on the closed list.
        // Taken as the expansion makes them: nothing the expansion reads is in the lists or the index.
        auto open = [this](AStarNode* next) {
            float f = next->F();
            std::uint64_t key = next->CacheIndex();
            AStarListIndex::Entry& lists = listIndex.At(key);
            AStarNode* opened = lists.open;
            if (opened && opened->F() <= f) {
                return;
            }
            AStarNode* closed = lists.closed;
            if (closed && closed->F() <= f) {
                return;
            }
            if (opened) {
                RemoveFromOpenList(opened);
            }
            if (closed) {
                RemoveFromClosedList(next->GetStation(), next->GetTrain());
                lists.closed = nullptr;
            }
            InsertOpen(openList, next);
            lists.open = next;
        };
        if (node != startNode) {
            astar->ExpandInto(*node, peep, currentTrain, frame, open);
            continue;
        }
        // The start's neighbours are listed first: the memo compares them.
        std::vector<AStarNode*>& neighbours = astar->Expand(*node, peep, currentTrain, frame);
        if (memo) {
            recalled = memo->Recall(*startNode, neighbours, goalType, currentTrain);
            if (recalled) {
                return nullptr;
            }
            memo->Note(*startNode, neighbours, goalType, currentTrain);
        }
        for (AStarNode* next : neighbours) {
            open(next);
        }
    }
    return nullptr;
}

void AStarSearch::FinishGoal(AStarNode* node) {
    goal = node;
    didReachGoal = true;
    const AStarNode* second = node;
    while (second->Parent() && second->Parent()->Parent()) {
        second = second->Parent();
    }
    secondNode = second;
    nextTransferNode = nullptr;
    for (const AStarNode* state = node; state->Parent() && state->Parent()->Parent(); state = state->Parent()) {
        if (state->GetTrain() != state->Parent()->GetTrain()) {
            nextTransferNode = state;
        }
    }
}

// ---- AStar ----

AStar& AStar::Instance() {
    static AStar instance(RouteGraph::NetworkTrains());
    return instance;
}

AStar::AStar(ITrainTimetable& trainTimetable)
    : timetable(&trainTimetable), networkTrains(&trainTimetable == &RouteGraph::NetworkTrains()), search(*this),
      remembersAnswers(networkTrains) {
    GrowPool(NODE_POOL_SIZE);
    neighbours.reserve(32);
    refreshedTrains.reserve(64);
}

void AStar::GrowPool(int count) {
    chunks.push_back(std::make_unique<AStarNode[]>(static_cast<std::size_t>(count)));
    AStarNode* chunk = chunks.back().get();
    for (int i = 0; i < count; ++i) {
        nodes.push_back(chunk + i);
    }
    poolSize += count;
}

AStarNode* AStar::CreateNode(AStarConnection* connection, Station* station, Train* train, AStarNode* parent,
                             AStarCost g, int pickupDepth, const std::map<std::string, float>* extraCosts) {
    if (nextFreeNodeIndex >= poolSize) {
        GrowPool(NODE_POOL_GROWTH);
    }
    AStarNode* node = nodes[static_cast<std::size_t>(nextFreeNodeIndex++)];
    node->Initialise(connection, station, train, parent, g, pickupDepth, extraCosts);
    return node;
}

AStarSearch& AStar::FindPath(Station* start, Peep& peep, Train* triggeringTrain, Train* currentTrain) {
    nextFreeNodeIndex = 0;
    refreshedTrains.clear();
    search.FindPath(start, peep, triggeringTrain, currentTrain);
    return search;
}

// Whether taking `connection` (not the hop of staying aboard) from a state costing `from` is certain not to
// total less than `bestTotal`, read off its refreshed estimates without pricing it. GetCostRefreshed prices such a
// hop at (arrival + dwell) + ride with a penalty of at least from.penalty (a change adds a route change cost that
// the caller has checked is not negative), where the arrival starts at the estimated one and only ever grows by
// whole cycles of a train whose cycle time is not negative; or it gives -1 or a standing train's 0, which never
// win. For an estimated arrival above 0, then, the total is at least (estimate + dwell) + ride + from.penalty,
// float sums being monotonic, and a hop whose bound is not below the best total would not replace it (the group
// keeps its earliest hop among equals).
bool AStar::CannotBeat(const AStarHops::Hop& hop, const AStarCost& from, float bestTotal) const {
    const AStarConnection& connection = *hop.connection;
    float arrival = connection.EstimatedArrivalTime();
    if (!(arrival > 0.0f)) {
        return false;
    }
    float bound = arrival + connection.EstimatedDurationAtStartStation() + connection.EstimatedDurationOnLink();
    if (!(bestTotal <= bound + from.penalty)) {
        return false;
    }
    return (networkTrains ? hop.estimates->cycleTime : RouteGraph::CycleTime(*timetable, *hop.train)) >= 0.0f;
}

std::vector<AStarNode*>& AStar::Neighbours(AStarNode& node, const Peep& peep, const Train* currentTrain) {
    return Neighbours(node, peep, currentTrain, Engine::Get().Time().FrameCount());
}

std::vector<AStarNode*>& AStar::Neighbours(AStarNode& node, const Peep& peep, const Train* currentTrain, int frame) {
    BeginExpansions(frame);
    return Expand(node, peep, currentTrain, frame);
}

void AStar::BeginExpansions(int frame) {
    if (frame != refreshedFrame) {
        refreshedTrains.clear();
        refreshedFrame = frame;
    }
    penaltiesGrow = Constants::PATH_ROUTE_CHANGE_COST >= 0.0f;
    lineTrain = nullptr;
    trainLine = nullptr;
    shapePeep = nullptr;
}

std::vector<AStarNode*>& AStar::Expand(AStarNode& node, const Peep& peep, const Train* currentTrain, int frame) {
    neighbours.clear();
    ExpandInto(node, peep, currentTrain, frame, [this](AStarNode* next) { neighbours.push_back(next); });
    return neighbours;
}

template <typename Take>
void AStar::ExpandInto(AStarNode& node, const Peep& peep, const Train* currentTrain, int frame, Take&& take) {
    const Train* nodeTrain = node.GetTrain();
    if (nodeTrain != lineTrain) {
        lineTrain = nodeTrain;
        trainLine = nodeTrain ? RouteGraph::LineOf(*nodeTrain) : nullptr;
    }
    const Line* nodeLine = trainLine;
    const Link* nodeLink = nullptr;
    if (node.InboundConnection()) {
        nodeLink = node.InboundConnection()->Link();
    } else if (nodeTrain) {
        nodeLink = RouteGraph::RiddenLink(*timetable, *nodeTrain);
    }
    bool leavingMothballedLink = nodeLink && RouteGraph::IsMothballed(*nodeLink);
    if (&peep != shapePeep) {
        shapePeep = &peep;
        shapeIndex = RouteGraph::ShapeIndex(peep);
    }
    const int peepTypeIndex = shapeIndex;
    // The hop of staying aboard the train the state arrived on, priced here through the connection's own pricing
    // (AStarConnection::StayAboardCost) without the rest of GetCostRefreshed.
    const AStarConnection* stayAboard =
        nodeTrain && node.InboundConnection() ? node.InboundConnection()->NextConnection() : nullptr;
    const AStarCost& from = node.Cost();
    // One neighbour per group of hops (same end station, same line): the cheapest, the earliest among equals.
    // The table in a local: nothing an expansion calls changes a station's connections.
    const AStarConnection* inbound = node.InboundConnection();
    const AStarHops& table =
        inbound && inbound->EndHops() ? *inbound->EndHops() : RouteGraph::HopsFrom(*node.GetStation());
    const AStarHops::Hop* hops = table.Data();
    const BitField128& visited = node.VisitedStationIds();
    int count = table.Count();
    for (int first = 0; first < count;) {
        const AStarHops::Hop& head = hops[first];
        int groupEnd = head.groupEnd;
        if (visited.Intersects(head.endBit)) {
            first = groupEnd;
            continue;
        }
        // A rider never changes to another train of its own line, except off a link being taken out of service
        // onto one that is not. (A connection's link is on the line its train runs on.)
        bool ownLine = nodeLine && head.line == nodeLine;
        const AStarHops::Hop* best = nullptr;
        AStarCost bestCost;
        float bestTotal = 0.0f; // bestCost.Total() while best is set
        int bestStops = -1;
        // Off a link in service, only the rider's own train's hops of its own line count: the others are passed
        // over in a loop of their own, unread.
        bool ownTrainOnly = ownLine && !leavingMothballedLink;
        // The hops read: [i, readEnd). Reading only its own train's hops, the loop reads exactly the group's
        // hops of `nodeTrain`. When the hop of staying aboard is one of them (found at its place in this group,
        // of the rider's train) and its train has no other hop in the group (AStarHops keeps both facts), it is
        // the only one, and is read alone instead of passing over the rest.
        int readEnd = groupEnd;
        int i = first;
        if (ownTrainOnly && stayAboard) {
            int at = stayAboard->HopIndex();
            if (at >= first && at < groupEnd && hops[at].connection == stayAboard && hops[at].train == nodeTrain &&
                stayAboard->IsItsTrainsOnlyHopInGroup()) {
                i = at;
                readEnd = at + 1;
            }
        }
        for (; i < readEnd; ++i) {
            if (ownTrainOnly) {
                while (i < readEnd && hops[i].train != nodeTrain) {
                    ++i;
                }
                if (i == readEnd) {
                    break;
                }
            }
            const AStarHops::Hop& hop = hops[i];
            if (ownLine && hop.train != nodeTrain && RouteGraph::IsMothballed(*hop.connection->Link())) {
                continue;
            }
            if (networkTrains) {
                // What the network's timetable would do, without the call when the train has written this
                // frame's estimates already.
                if (hop.estimates->frame != frame) {
                    RouteGraph::UpdateEstimates(*hop.train);
                }
            } else if (std::find(refreshedTrains.begin(), refreshedTrains.end(), hop.train) == refreshedTrains.end()) {
                RouteGraph::UpdateEstimates(*timetable, *hop.train);
                refreshedTrains.push_back(hop.train);
            }
            int stops = -1;
            AStarCost cost;
            if (hop.connection == stayAboard && hop.train == nodeTrain) {
                cost = stayAboard->StayAboardCost(from, stops);
            } else {
                if (best && penaltiesGrow && CannotBeat(hop, from, bestTotal)) {
                    continue;
                }
                cost = hop.connection->GetCostRefreshed(peep, currentTrain, node, *timetable, stops);
            }
            if (cost.time == -1.0f) {
                continue;
            }
            if (!best || bestTotal > cost.time + cost.penalty) {
                best = &hop;
                bestCost = cost;
                bestTotal = bestCost.Total();
                bestStops = stops;
            }
        }
        if (best) {
            if (nextFreeNodeIndex >= poolSize) {
                GrowPool(NODE_POOL_GROWTH);
            }
            AStarNode* next = nodes[static_cast<std::size_t>(nextFreeNodeIndex++)];
            float heuristic = 0.0f;
            if (!best->connection->EndHops()->CachedHeuristic(peepTypeIndex, heuristic)) {
                heuristic = RouteGraph::Heuristic(*best->end, peepTypeIndex);
            }
            next->InitialiseNeighbour(best->connection, best->end, best->endBit, best->train, best->key, node, bestCost,
                                      bestStops, heuristic);
            take(next);
        }
        first = groupEnd;
    }
}

void AStar::UpdateConnectivity(City& city) {
    RouteGraph::UpdateConnectivity(city, *timetable);
}

PeepRouteSearch AStar::FindPath(Station& currentStation, Peep& peep, Train* train, Train* currentTrain) {
    ++questionsAsked;
    if (remembersAnswers) {
        memo.Forget();
        search.memo = &memo;
    }
    AStarSearch& found = FindPath(&currentStation, peep, train, currentTrain);
    search.memo = nullptr;
    PeepRouteSearch answer;
    if (found.recalled) {
        AStarRouteMemo::Answer(*found.recalled, answer);
        return answer;
    }
    answer.reachedGoal = found.DidReachGoal();
    if (answer.reachedGoal) {
        if (const AStarNode* second = found.SecondNode()) {
            answer.hopStation = second->GetStation();
            answer.hopTrain = second->GetTrain();
            answer.hopPickupDepth = second->PickupDepth();
        }
        // A remembered route is handed on as it is: the search's lists belong to an earlier search.
        if (found.IsLoadedFromCache()) {
            answer.result = RouteGraph::PathOf(peep);
        } else {
            answer.result.Take(found);
        }
    }
    if (remembersAnswers && !found.IsLoadedFromCache()) {
        memo.Remember(answer, found.Goal());
    }
    return answer;
}

// ---- AStarRouteMemo ----
//
// Why a remembered answer is the answer the search would give. A search reads three kinds of things:
//  - what its start gives: the start station, the passenger's shape, the train it rides and the hop it arrived
//    by, and, through the start's expansion, every seat count, reservation and train position the costs of the
//    first hops read (only the expansion of the start reads them). These are compared: the start's expansion is
//    made again and must give the same neighbours with the same costs, bit for bit.
//  - the route network: the stations' connection lists, types and heuristics, and the links' states. Each
//    change to them dirties the city's network, and the rebuild that follows counts; an entry holds only for the
//    rebuild it was made on, and never while the network is dirty.
//  - the trains' estimates on the connections: written by a train's walk, at most once per frame. Every write,
//    and every change to a chain or a connection list, moves the connections' network version; an entry holds
//    only in the frame it was made and while the version is what it was when its search ended. A walk that
//    would run in that frame has run (the remembered search touched the same trains), so skipping the calls
//    that would start it changes nothing.
// From the start's expansion on, the search is a function of these alone, so it would expand the same states
// and end on the same goal. The ride counts of the answer read where the trains stand now, so they are taken
// again from the remembered path. Passengers with a remembered route of their own never get here.

AStarRouteMemo::AStarRouteMemo() : entries(ENTRY_COUNT) {}

void AStarRouteMemo::Clear() {
    for (AStarRecall& entry : entries) {
        entry.used = false;
    }
    usedByBucket.fill(0u);
    noted = false;
}

bool AStarRouteMemo::SameStart(const AStarRecall& entry, const AStarNode& start,
                               const std::vector<AStarNode*>& firstHops, int goalType, const Train* currentTrain) {
    if (!entry.used || entry.start != start.GetStation() || entry.goalType != goalType ||
        entry.currentTrain != currentTrain || entry.inbound != start.InboundConnection() ||
        std::bit_cast<std::uint32_t>(entry.startHeuristic) != std::bit_cast<std::uint32_t>(start.H()) ||
        entry.firstHops.size() != firstHops.size()) {
        return false;
    }
    for (std::size_t i = 0; i < firstHops.size(); ++i) {
        const AStarNode& hop = *firstHops[i];
        const AStarRecall::FirstHop& kept = entry.firstHops[i];
        if (kept.connection != hop.InboundConnection() || kept.station != hop.GetStation() ||
            kept.train != hop.GetTrain() || kept.stops != hop.PickupDepth() ||
            std::bit_cast<std::uint32_t>(kept.time) != std::bit_cast<std::uint32_t>(hop.Cost().time) ||
            std::bit_cast<std::uint32_t>(kept.penalty) != std::bit_cast<std::uint32_t>(hop.Cost().penalty) ||
            std::bit_cast<std::uint32_t>(kept.h) != std::bit_cast<std::uint32_t>(hop.H())) {
            return false;
        }
    }
    return true;
}

bool AStarRouteMemo::StillHolds(const AStarRecall& entry, const City& city) {
    return entry.city == &city && !RouteGraph::IsConnectivityDirty(city) &&
           entry.rebuild == RouteGraph::ConnectivityRebuildCount(city) &&
           entry.frame == Engine::Get().Time().FrameCount() &&
           entry.networkVersion == AStarConnection::NetworkVersion() &&
           std::bit_cast<std::uint32_t>(entry.routeChangeCost) ==
               std::bit_cast<std::uint32_t>(Constants::PATH_ROUTE_CHANGE_COST);
}

const AStarRecall* AStarRouteMemo::Recall(const AStarNode& start, const std::vector<AStarNode*>& firstHops,
                                          int goalType, const Train* currentTrain) const {
    const Station* station = start.GetStation();
    // In the order of the entries, as a scan of them all would take them.
    for (std::uint32_t used = usedByBucket[BucketOf(station)]; used != 0; used &= used - 1) {
        const AStarRecall& entry = entries[static_cast<std::size_t>(std::countr_zero(used))];
        if (entry.start == station && SameStart(entry, start, firstHops, goalType, currentTrain) &&
            StillHolds(entry, RouteGraph::CityOf(*station))) {
            return &entry;
        }
    }
    return nullptr;
}

std::size_t AStarRouteMemo::BucketOf(const Station* station) {
    return static_cast<std::size_t>(RouteGraph::StationId(*station)) & (BUCKET_COUNT - 1);
}

void AStarRouteMemo::Note(const AStarNode& start, const std::vector<AStarNode*>& firstHops, int goalType,
                          const Train* currentTrain) {
    const City& city = RouteGraph::CityOf(*start.GetStation());
    if (RouteGraph::IsConnectivityDirty(city)) {
        noted = false;
        return;
    }
    AStarRecall& entry = entries[static_cast<std::size_t>(nextEntry)];
    if (entry.used) {
        usedByBucket[entry.bucket] &= ~(std::uint32_t{1} << nextEntry);
        entry.used = false;
    }
    entry.start = start.GetStation();
    entry.bucket = BucketOf(entry.start);
    entry.inbound = start.InboundConnection();
    entry.currentTrain = currentTrain;
    entry.goalType = goalType;
    entry.startHeuristic = start.H();
    entry.firstHops.clear();
    for (const AStarNode* hop : firstHops) {
        entry.firstHops.push_back({hop->InboundConnection(), hop->GetStation(), hop->GetTrain(), hop->Cost().time,
                                   hop->Cost().penalty, hop->H(), hop->PickupDepth()});
    }
    entry.city = &city;
    entry.rebuild = RouteGraph::ConnectivityRebuildCount(city);
    noted = true;
}

void AStarRouteMemo::Remember(const PeepRouteSearch& answer, const AStarNode* goal) {
    if (!noted) {
        return;
    }
    noted = false;
    AStarRecall& entry = entries[static_cast<std::size_t>(nextEntry)];
    if (RouteGraph::IsConnectivityDirty(*entry.city) ||
        entry.rebuild != RouteGraph::ConnectivityRebuildCount(*entry.city)) {
        return;
    }
    entry.answer = answer;
    entry.ridden.clear();
    if (answer.reachedGoal) {
        for (const AStarNode* state = goal; state; state = state->Parent()) {
            entry.ridden.push_back({state->GetStation(), state->GetTrain()});
        }
    }
    entry.frame = Engine::Get().Time().FrameCount();
    entry.networkVersion = AStarConnection::NetworkVersion();
    entry.routeChangeCost = Constants::PATH_ROUTE_CHANGE_COST;
    entry.used = true;
    usedByBucket[entry.bucket] |= std::uint32_t{1} << nextEntry;
    nextEntry = (nextEntry + 1) % ENTRY_COUNT;
}

void AStarRouteMemo::Answer(const AStarRecall& recall, PeepRouteSearch& answer) {
    answer = recall.answer;
    if (answer.reachedGoal) {
        answer.result.CountRides(recall.ridden);
    }
}
