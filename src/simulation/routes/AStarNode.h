#pragma once
// One state of a passenger route search: the passenger is at `station`, having arrived on `train` (for the start
// state: the train it rides, or none while it waits). Search states come from the route search's pool and are
// overwritten by the next search; a passenger's remembered route keeps copies, which carry neither the inbound
// connection nor the parent. Main thread only.

#include "engine/Mathf.h"
#include "simulation/routes/AStarCost.h"
#include "simulation/routes/BitField128.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class AStarConnection;
class Station;
class Train;

class AStarNode {
public:
    AStarNode() = default;
    // Takes everything but the inbound connection and the parent: a copy outlives the search whose states its
    // parent would point into.
    AStarNode(const AStarNode& other)
        : station(other.station), train(other.train), g(other.g), h(other.h), total(other.total), depth(other.depth),
          pickupDepth(other.pickupDepth), visitedStationIds(other.visitedStationIds), cacheIndex(other.cacheIndex) {
        if (other.extraCosts) {
            CopyExtraCosts(other);
        }
    }
    AStarNode& operator=(const AStarNode& other) {
        if (this != &other) {
            connection = nullptr;
            station = other.station;
            train = other.train;
            parent = nullptr;
            g = other.g;
            h = other.h;
            total = other.total;
            depth = other.depth;
            pickupDepth = other.pickupDepth;
            visitedStationIds = other.visitedStationIds;
            cacheIndex = other.cacheIndex;
            if (extraCosts || other.extraCosts) {
                CopyExtraCosts(other);
            }
        }
        return *this;
    }

    // `pickupDepth` -1 for the start state; `extraCosts` may be null.
    void Initialise(AStarConnection* connection, Station* station, Train* train, AStarNode* parent, AStarCost g,
                    int pickupDepth, const std::map<std::string, float>* extraCosts);
    // Initialise without extra costs for the state a hop leads to from `parent`, followed by
    // CalculateHeuristic: `stationBit` and `key` are BitField128::Of the station's id and the state's CacheIndex,
    // `heuristic` the station's towards the goal (-1 when it has none, which leaves the heuristic uncomputed).
    void InitialiseNeighbour(AStarConnection* inbound, Station* atStation, const BitField128& stationBit,
                             Train* onTrain, std::uint64_t key, AStarNode& from, AStarCost cost, int stopsAhead,
                             float heuristic) {
        connection = inbound;
        station = atStation;
        train = onTrain;
        parent = &from;
        g = cost;
        h = heuristic; // -1 both when computed as -1 and when left uncomputed
        total = g.Total() + h;
        depth = from.depth + 1;
        pickupDepth = stopsAhead;
        visitedStationIds = from.visitedStationIds;
        visitedStationIds.Add(stationBit);
        cacheIndex = key;
        if (extraCosts) {
            DropExtraCosts();
        }
    }

    AStarConnection* InboundConnection() const { return connection; }
    Station* GetStation() const { return station; }
    Train* GetTrain() const { return train; }
    AStarNode* Parent() const { return parent; }
    const AStarCost& Cost() const { return g; }
    float StartTime() const { return g.time; }
    float H() const { return h; }
    int Depth() const { return depth; }
    int PickupDepth() const { return pickupDepth; }
    const BitField128& VisitedStationIds() const { return visitedStationIds; }
    // Station id in the low 32 bits, the train's id in the high 32 bits (0 without a train).
    std::uint64_t CacheIndex() const { return cacheIndex; }
    static std::uint64_t CacheIndexOf(int stationId, const Train* train);

    // Cost total (-1 when unreachable) + heuristic; logs when the heuristic was never computed.
    float F() const {
        if (h < 0.0f) {
            LogMissingHeuristic();
        }
        return total;
    }
    // False, and the heuristic unchanged, when the station has no heuristic towards `goalType` (-1).
    bool CalculateHeuristic(int goalType);
    // Approximately equal f: the shallower first (the depth difference); else the smaller f (-1 or 1).
    int CompareTo(const AStarNode& other) const {
        float f = F();
        float otherF = other.F();
        if (Mathf::Approximately(f, otherF)) {
            return depth - other.depth;
        }
        return f < otherF ? -1 : 1;
    }

    // " (name: value, ...)", or empty without extra costs.
    std::string ExtraCosts() const;
    // The path from the start state to this one.
    std::string ToString() const;

private:
    static void LogMissingHeuristic();
    void DropExtraCosts();
    // Takes a copy of the other's extra costs, or none when it has none; copies inline the rest (paths and
    // answers are copied often, extra costs almost never).
    void CopyExtraCosts(const AStarNode& other);

    AStarConnection* connection = nullptr;
    Station* station = nullptr;
    Train* train = nullptr;
    AStarNode* parent = nullptr;
    AStarCost g;
    float h = -1.0f;
    float total = -1.0f; // g.Total() + h, kept with them: the open list compares it at every insertion
    int depth = 0;
    int pickupDepth = -1;
    BitField128 visitedStationIds;
    std::uint64_t cacheIndex = 0;
    std::unique_ptr<std::map<std::string, float>> extraCosts; // none unless a diagnostic cost rule adds them
};
