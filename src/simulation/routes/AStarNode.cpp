/*
 * Fills a route-search state with its cost and path so far, gives it a station-and-train key and
 * prints its route. Initialise sets every field, since a reused state still holds old values, and
 * leaves the estimate at -1; CalculateHeuristic, called afterwards, supplies it and refreshes the
 * total that F and CompareTo read.
 */
#include "simulation/routes/AStarNode.h"

#include "base/Debug.h"
#include "base/Format.h"
#include "simulation/routes/RouteGraph.h"

#include <vector>

void AStarNode::CopyExtraCosts(const AStarNode& other) {
    extraCosts = other.extraCosts ? std::make_unique<std::map<std::string, float>>(*other.extraCosts) : nullptr;
}

void AStarNode::Initialise(AStarConnection* inbound, Station* atStation, Train* onTrain, AStarNode* from,
                           AStarCost cost, int stopsAhead, const std::map<std::string, float>* extra) {
    connection = inbound;
    station = atStation;
    train = onTrain;
    parent = from;
    g = cost;
    // With h still -1 the total is one too low: a cost of 30 + 5 gives 34 until CalculateHeuristic
    // stores, say, 12 and makes it 47.
    h = -1.0f;
    total = g.Total() + h;
    depth = from ? from->depth + 1 : 0;
    pickupDepth = stopsAhead;
    if (from) {
        visitedStationIds = from->visitedStationIds;
    } else {
        visitedStationIds.Clear();
    }
    const int stationId = RouteGraph::StationId(*station);
    visitedStationIds.SetBit(stationId, true);
    cacheIndex = CacheIndexOf(stationId, train);
    if (extra) {
        extraCosts = std::make_unique<std::map<std::string, float>>(*extra);
    } else {
        extraCosts.reset();
    }
}

std::uint64_t AStarNode::CacheIndexOf(int stationId, const Train* train) {
    // Going through 32 unsigned bits keeps a negative id from sign-extending into the train's
    // half; station 5 on train 2 gives 2 * 2^32 + 5.
    std::uint64_t key = static_cast<std::uint32_t>(stationId);
    if (train) {
        key |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(RouteGraph::TrainId(*train))) << 32;
    }
    return key;
}

void AStarNode::DropExtraCosts() {
    extraCosts.reset();
}

void AStarNode::LogMissingHeuristic() {
    Veldra::Debug::Log("Heuristic not calculated.");
}

bool AStarNode::CalculateHeuristic(int goalType) {
    float value = RouteGraph::Heuristic(*station, goalType);
    if (value == -1.0f) {
        return false;
    }
    h = value;
    total = g.Total() + h;
    return true;
}

std::string AStarNode::ExtraCosts() const {
    if (!extraCosts || extraCosts->empty()) {
        return std::string();
    }
    std::string text = " (";
    bool first = true;
    for (const auto& [name, value] : *extraCosts) {
        if (!first) {
            text += ", ";
        }
        first = false;
        text += Veldra::FormatV("{0}: {1}", name, value);
    }
    return text + ")";
}

std::string AStarNode::ToString() const {
    std::vector<const AStarNode*> path;
    // Parents lead from this state back to the start, so the path is collected first and printed
    // in reverse. A copied state has no parent and prints only itself.
    for (const AStarNode* node = this; node; node = node->parent) {
        path.push_back(node);
    }
    std::string text;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        const AStarNode* node = *it;
        if (!text.empty()) {
            text += ", ";
        }
        text += Veldra::FormatV("{0} on {1} ({2} = {3} + heuristic of {4}), pickup depth: {5}",
                                RouteGraph::StationId(*node->station),
                                node->train ? std::to_string(RouteGraph::TrainId(*node->train)) : std::string("-"),
                                node->F(), node->g.Total(), node->h, node->pickupDepth);
    }
    return text;
}
