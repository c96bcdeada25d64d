#pragma once
// The passenger route search: an A* search over (station, train) states on the route network. A state's cost is
// the clock time at which the passenger gets there plus a penalty per change of train; the heuristic is the
// straight distance to the nearest station of the wanted shape over the top speed of the fastest train serving
// the station. A found route stays with the passenger and is reused, without searching, while the network has
// not been rebuilt and the passenger holds its place on a train.
//
// One search object and one node pool serve every search; a search's states, lists and neighbour list are
// valid until the next search. In its steady state a search allocates nothing: the pool (1000 states, grown by
// 100), the open list, the closed list and their key index keep their storage. Over the network's own trains,
// the boarding decision's searches of one frame are remembered (AStarRouteMemo) and a repeated one is answered
// from memory when it provably gives the same answer. Main thread only.

#include "simulation/routes/AStarConnection.h"
#include "simulation/routes/AStarNode.h"
#include "simulation/routes/AStarSearchResult.h"
#include "simulation/routes/PeepRouteFinder.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class City;
class Line;

class ITrainTimetable;
class Peep;
class Station;
class Train;

enum class AStarReason : int { PICKING_UP = 0, DROPPING_OFF = 1 };

// The states of a search's open and closed lists by their 64-bit key, both found with one probe: open
// addressing with linear probing, cleared in constant time by a generation count. A key once entered keeps its
// slot until the next Clear (an entry with neither state stands for a key on neither list). Grows (allocating)
// only when a search enters more keys than ever before.
class AStarListIndex {
public:
    struct Entry {
        AStarNode* open = nullptr;   // the key's state on the open list
        AStarNode* closed = nullptr; // the key's state on the closed list
    };

    AStarListIndex();
    void Clear();
    // Null when `key` was not entered since the last Clear.
    const Entry* Find(std::uint64_t key) const;
    // The entry of `key`, entered empty when new; valid until the next call of At.
    Entry& At(std::uint64_t key);
    // Keys entered since the last Clear.
    int Count() const { return count; }

private:
    struct Slot {
        std::uint64_t key = 0;
        Entry entry;
        std::uint32_t generation = 0; // the slot is used when it matches the index's generation
    };
    std::size_t Home(std::uint64_t key) const;
    void Grow();

    std::vector<Slot> slots; // a power of two in size
    std::uint32_t generation = 1;
    int count = 0;
};

class AStar;

// One remembered search: what it started from, what the start's expansion gave, what else it depended on, and
// its answer.
struct AStarRecall {
    struct FirstHop {
        const AStarConnection* connection;
        const Station* station;
        const Train* train;
        float time;
        float penalty;
        float h;
        int stops;
        bool operator==(const FirstHop&) const = default;
    };
    bool used = false;
    const Station* start = nullptr;
    std::size_t bucket = 0; // the memo's bucket of `start`, kept so that the station is not read again
    const AStarConnection* inbound = nullptr;
    const Train* currentTrain = nullptr;
    int goalType = 0;
    float startHeuristic = 0.0f;
    std::vector<FirstHop> firstHops;
    int frame = -1;
    const City* city = nullptr;
    long long rebuild = -1;
    std::uint64_t networkVersion = 0;
    float routeChangeCost = 0.0f;
    PeepRouteSearch answer;
    std::vector<AStarRide> ridden; // the goal's path back to the start, for the ride counts
};

// The answers of the searches of one frame over the network's own trains, for passengers with no remembered
// route of their own. A search whose start and expansion of the start match a remembered one exactly, in a frame
// in which nothing else it reads can have changed, has the remembered answer (see AStar.cpp for why). A few
// entries, reused round; storage is kept, so it allocates nothing once grown. Main thread only.
class AStarRouteMemo {
public:
    static constexpr int ENTRY_COUNT = 32;

    AStarRouteMemo();
    // The entry for the search being made from `start`, whose expansion gave `firstHops`; null when none holds.
    const AStarRecall* Recall(const AStarNode& start, const std::vector<AStarNode*>& firstHops, int goalType,
                              const Train* currentTrain) const;
    // Notes the start and expansion of the search being made; Remember keeps it with its answer.
    void Note(const AStarNode& start, const std::vector<AStarNode*>& firstHops, int goalType,
              const Train* currentTrain);
    void Remember(const PeepRouteSearch& answer, const AStarNode* goal);
    void Forget() { noted = false; }
    void Clear();
    // The answer of `recall`, its ride counts taken again from the trains as they stand now.
    static void Answer(const AStarRecall& recall, PeepRouteSearch& answer);

private:
    static bool SameStart(const AStarRecall& entry, const AStarNode& start, const std::vector<AStarNode*>& firstHops,
                          int goalType, const Train* currentTrain);
    // Whether nothing the rest of the search reads can have changed since `entry` was made.
    static bool StillHolds(const AStarRecall& entry, const City& city);

    static constexpr int BUCKET_COUNT = 64;
    static_assert(ENTRY_COUNT <= 32, "an entry is one bit of a bucket");
    static std::size_t BucketOf(const Station* station);

    std::vector<AStarRecall> entries;
    // By the station id's low bits, the used entries that start there, one bit an entry: bit i of the bucket of
    // entries[i].start is set exactly while entries[i].used. A search reads the entries of its station's bucket
    // only; the others start elsewhere.
    std::array<std::uint32_t, BUCKET_COUNT> usedByBucket{};
    int nextEntry = 0;
    bool noted = false;
};

class AStarSearch {
public:
    explicit AStarSearch(AStar& owner) : astar(&owner) {}

    // The goal state, or null when no route exists.
    AStarNode* FindPath(Station* start, Peep& peep, Train* triggeringTrain, Train* currentTrain);
    bool AlreadyHasAValidPath(const Peep& peep, const Station* start) const;

    // Meaningful only while DidReachGoal holds.
    const AStarNode* Goal() const { return goal; }
    const AStarNode* SecondNode() const { return secondNode; }
    const AStarNode* NextTransferNode() const { return nextTransferNode; }
    bool DidReachGoal() const { return didReachGoal; }
    bool IsLoadedFromCache() const { return isLoadedFromCache; }
    Train* GetTrain() const { return triggeringTrain; }
    AStarReason Reason() const { return reason; }
    int NumNodesInClosedList() const { return static_cast<int>(closedList.size()); }
    const AStarNode* GetNodeInClosedList(int index) const { return closedList.at(static_cast<std::size_t>(index)); }
    int NumNodesInOpenList() const { return static_cast<int>(openList.size()); }
    float GetTimeSincePathfind(const City& city) const;
    // The city of the last search's start station; null before any search.
    City* SearchCity() const { return city; }

    // True when the last FindPath stopped after the start's expansion because `memo` holds its answer; the
    // goal and lists then say nothing.
    bool IsRecalled() const { return recalled != nullptr; }

    // Puts `node` into `list`, sorted worst first by AStarNode::CompareTo, behind every entry that compares
    // equal to it: what a search does with its open list.
    static void InsertWorstFirst(std::vector<AStarNode*>& list, AStarNode* node);

private:
    friend class AStar;
    void RemoveFromOpenList(const AStarNode* node);
    void RemoveFromClosedList(const Station* station, const Train* train);
    void FinishGoal(AStarNode* node);

    AStar* astar;
    std::vector<AStarNode*> openList;   // sorted by the node order, the first to expand last
    std::vector<AStarNode*> closedList; // in the order of expansion
    AStarListIndex listIndex;
    float time = 0.0f;
    Train* triggeringTrain = nullptr;
    AStarReason reason = AStarReason::PICKING_UP;
    const AStarNode* goal = nullptr;
    bool didReachGoal = false;
    const AStarNode* secondNode = nullptr;
    const AStarNode* nextTransferNode = nullptr;
    bool isLoadedFromCache = false;
    City* city = nullptr;
    AStarRouteMemo* memo = nullptr; // consulted after the start's expansion while set (by AStar, for one search)
    const AStarRecall* recalled = nullptr;
};

class AStar : public IPeepRouteFinder {
public:
    static constexpr int NODE_POOL_SIZE = 1000;
    static constexpr int NODE_POOL_GROWTH = 100;

    // The game's search over the network's own trains, made on first use.
    static AStar& Instance();

    // A search over the trains as `timetable` tells them (not owned; outlives the search).
    explicit AStar(ITrainTimetable& timetable);
    AStar(const AStar&) = delete;
    AStar& operator=(const AStar&) = delete;

    // Hands out the pool from its first node again and runs the search; the same object every time.
    AStarSearch& FindPath(Station* start, Peep& peep, Train* triggeringTrain, Train* currentTrain);
    AStarNode* CreateNode(AStarConnection* connection, Station* station, Train* train, AStarNode* parent, AStarCost g,
                          int pickupDepth, const std::map<std::string, float>* extraCosts);
    // The neighbours of `node` in the shared list (valid until the next expansion).
    std::vector<AStarNode*>& Neighbours(AStarNode& node, const Peep& peep, const Train* currentTrain);
    // The same in `frame`, the engine's frame count now.
    std::vector<AStarNode*>& Neighbours(AStarNode& node, const Peep& peep, const Train* currentTrain, int frame);
    // Neighbours as the search's loop takes it in, without a call per expanded state (AStar.cpp only), after
    // BeginExpansions for the same frame: what does not change within a run of expansions is read there once.
    void BeginExpansions(int frame);
    [[gnu::always_inline]] inline std::vector<AStarNode*>& Expand(AStarNode& node, const Peep& peep,
                                                                  const Train* currentTrain, int frame);
    // The same, each neighbour handed to `take` as it is made instead of listed (AStar.cpp only).
    template <typename Take>
    [[gnu::always_inline]] inline void ExpandInto(AStarNode& node, const Peep& peep, const Train* currentTrain,
                                                  int frame, Take&& take);

    ITrainTimetable& Timetable() const { return *timetable; }
    AStarSearch& Search() { return search; }
    int PoolSize() const { return poolSize; }
    // Pool nodes handed out by the last search.
    int NodesUsed() const { return nextFreeNodeIndex; }

    // ---- What the boarding decision asks ----
    void UpdateConnectivity(City& city) override;
    PeepRouteSearch FindPath(Station& currentStation, Peep& peep, Train* train, Train* currentTrain) override;

    // Whether answers are remembered within a frame (only over the network's own trains, whose estimates are
    // written once per frame).
    bool RemembersAnswers() const { return remembersAnswers; }
    // Route questions the boarding decisions have asked (FindPath above) since this search was made, however
    // they were answered; for measuring.
    std::uint64_t QuestionsAsked() const { return questionsAsked; }

private:
    void GrowPool(int count);
    bool CannotBeat(const AStarHops::Hop& hop, const AStarCost& from, float bestTotal) const;

    ITrainTimetable* timetable;
    bool networkTrains; // the timetable is the network's own trains, which answer for themselves
    std::vector<std::unique_ptr<AStarNode[]>> chunks; // the pool; states never move once made
    std::vector<AStarNode*> nodes;                    // every pool node in hand-out order
    int poolSize = 0;
    int nextFreeNodeIndex = 0;
    std::vector<AStarNode*> neighbours; // shared by every expansion
    // The trains whose estimates were refreshed in `refreshedFrame` since the last search began: a refresh does
    // work at most once per frame, so one call per train and search is as good as one per hop. (The network's
    // own trains are asked directly whether they are current instead.)
    std::vector<const Train*> refreshedTrains;
    int refreshedFrame = -1;
    // Constants::PATH_ROUTE_CHANGE_COST >= 0 at the last BeginExpansions: a change of train never lowers the
    // penalty (see CannotBeat). Nothing an expansion calls sets the constant.
    bool penaltiesGrow = true;
    // Read once per run of expansions (since BeginExpansions), as nothing an expansion calls changes them: the
    // line of the train last expanded on, and the shape index of the passenger last searched for.
    const Train* lineTrain = nullptr;
    const Line* trainLine = nullptr;
    const Peep* shapePeep = nullptr;
    int shapeIndex = 0;
    AStarSearch search;
    bool remembersAnswers = false;
    AStarRouteMemo memo;
    std::uint64_t questionsAsked = 0;
};
