#pragma once
// The ordered group of passengers of a station (a queue) or of a railcar (fixed slots with holes), laid out for
// drawing, and the boarding decision: which of its passengers go with a train that is about to leave. Layout
// coordinates are plain values on each passenger (Peep::Position); drawing comes later.
//
// The container owns its passengers. A boarding decision works in lists its caller owns and passes in
// (`BoardingLists`), and its answer lives in them until the caller's next decision on the same lists.

#include "base/ExitSafePool.h"
#include "content/StationType.h"
#include "engine/Vector2.h"

#include <memory>
#include <set>
#include <vector>

class EngineRandom;
class Peep;
class Station;
class TimeInterval;
class Train;

// The lists a boarding decision works in. Whoever asks owns them and keeps them from call to call, so that a
// decision allocates nothing once they have grown; a decision made while another one's answer is still walked
// needs lists of its own.
struct BoardingLists {
    std::vector<Peep*> going;       // the answer when those going with the train are asked for
    std::vector<Peep*> notGoing;    // the answer when those not going are asked for
    std::vector<Peep*> toPathfind;  // candidates still undecided, in order
    std::vector<StationType> types; // of toPathfind, place by place
    std::vector<Peep*> putFirst;    // candidates that go before the others

    void Reserve(std::size_t room);
};

class PeepContainer {
public:
    // Queue mode unless `positionPeepsRandomly` and capacity > 0; capacity -1 is unlimited.
    PeepContainer(int capacity, int columns, Vector2 spacing, bool positionPeepsRandomly, int sortOrder);
    ~PeepContainer();
    PeepContainer(const PeepContainer&) = delete;
    PeepContainer& operator=(const PeepContainer&) = delete;

    // Passengers held (empty slots not counted).
    int Count() const { return count; }
    int Capacity() const { return capacity; }
    // In random-slot mode the slots grow to the new capacity (they never shrink).
    void SetCapacity(int value);
    // Capacity - count, not below 0; -1 when unlimited.
    int FreeCapacity() const;
    int ColumnCount() const { return columns; }
    int VisibleRowCount() const { return visibleRowCount; }
    void SetVisibleRowCount(int value);
    Vector2 PeepSpacing() const { return spacing; }
    void SetPeepSpacing(Vector2 value);
    bool IsOvercrowded() const { return isOvercrowded; }
    void SetIsOvercrowded(bool value);
    int PartitionId() const { return partitionId; }
    void SetPartitionId(int value) { partitionId = value; }
    int SortOrder() const { return sortOrder; }
    bool PositionsPeepsRandomly() const { return positionPeepsRandomly; }
    // The container's own drawing scale (a railcar draws at 0.75); spacing is divided by it.
    float Scale() const { return scale; }
    void SetScale(float value);
    float PeepScale() const { return peepScale; }

    // Room for `slots` passengers without a reallocation; a container without a capacity still grows past it.
    void Reserve(int slots);
    // `index` -1: no wish. Takes ownership; a random-slot container without a free slot logs and drops it.
    void AddPeep(std::unique_ptr<Peep> peep, int index);
    // Hands the passenger back (reset, no longer in the container); null when it is not here.
    std::unique_ptr<Peep> RemovePeep(const Peep& peep);
    // These passengers leave the game (not reset).
    void RemovePeepsOfType(StationType type);
    // The front passenger leaves the game.
    void RemoveFront();

    // The index-th passenger, skipping empty slots; null past the end.
    Peep* GetPeep(int index) const;
    // Its slot, -1 when absent.
    int GetPeepIndex(const Peep& peep) const;
    // Its place among the passengers, skipping empty slots; -1 when absent.
    int GetPeepOrder(const Peep& peep) const;
    bool ContainsPeep(const Peep& peep) const { return GetPeepIndex(peep) != -1; }
    bool ContainsPeepOfType(StationType type) const { return PeepTypeCount(type) > 0; }
    int PeepTypeCount(StationType type) const;
    std::set<StationType> PeepTypes() const;
    std::vector<Peep*> Peeps() const;
    // Uniform over the passengers with the engine's unseeded generator; null when empty.
    Peep* RandomPeep(EngineRandom& random) const;
    // Slots (random-slot mode) or queue places, holes included.
    int SlotCount() const { return static_cast<int>(peeps.size()); }
    Peep* GetSlot(int slot) const { return peeps.at(static_cast<std::size_t>(slot)).get(); }

    // A passenger here started an animation: the next update goes over them all.
    void WakeAnimations() {
        mayAnimate = true;
        restingSlots = 0;
    }

    void VisitStation(Station* station);
    void RecordDistance(float distance);
    // Every frame. While every passenger rests at the zoom they were last updated at, none of their updates would
    // change a thing, and it returns without a call.
    void Update(const TimeInterval& time, float zoomScale) {
        if (mayAnimate || zoomScale != peepScale) {
            UpdatePeeps(time, zoomScale);
        }
    }
    void RepositionPeeps();
    // A run of additions (a resumed game's) lays the passengers out once at its end rather than once per
    // passenger, which in a queue walks every place before it: between the two calls nothing is laid out.
    void DeferLayout() { isLayoutDeferred = true; }
    void EndDeferredLayout();
    void Release();

    // The passengers whose route continues on `train` to `nextStation`, in boarding order.
    // The answer is `lists.going`.
    const std::vector<Peep*>& GetPeepsGoingToStationOnTrain(BoardingLists& lists, Station& currentStation,
                                                            Station* nextStation, Train* train, Train* currentTrain,
                                                            int maxPeepCount);
    // The passengers whose route needs nothing of `train` now (`lists.notGoing`).
    const std::vector<Peep*>& GetPeepsNotGoingToStationOnTrain(BoardingLists& lists, Station& currentStation,
                                                               Station* nextStation, Train* train, int maxPeepCount);

private:
    const std::vector<Peep*>& DecideBoarding(BoardingLists& lists, Station& currentStation, Station* nextStation,
                                             Train* train, Train* currentTrain, int maxPeepCount, bool wantGoing);
    void Adopt(Peep& peep, std::size_t slot);
    void UpdatePeeps(const TimeInterval& time, float zoomScale);
    // Lays the passengers out from `firstSlot` on; a queue's earlier places stay as they are. Passengers' places
    // are the container's alone to set.
    void RepositionPeepsFrom(std::size_t firstSlot);

    // Random-slot mode: one per slot, null for a hole. A queue's room and a car's seats come from pooled blocks
    // (base/ExitSafePool.h): a resumed game makes hundreds of them at once.
    std::vector<std::unique_ptr<Peep>, RoomPoolAllocator<std::unique_ptr<Peep>, 64>> peeps;
    int count = 0;
    int capacity = -1;
    int columns = 5;
    Vector2 spacing{25.0f, 25.0f};
    bool positionPeepsRandomly = false;
    bool isOvercrowded = false;
    // Some passenger may be animating or unsettled: cleared by an update that leaves them all at rest, set by
    // every passenger taken in and by a passenger here starting an animation (WakeAnimations).
    bool mayAnimate = true;
    // Every slot below this holds a hole or a passenger that the last update left at rest at `peepScale` and that
    // nothing has woken since, so that an update at the same zoom starts here: a busy queue's animations (new
    // arrivals, complaints past the capacity) are at its back. Lowered to the slot of every passenger taken in,
    // to 0 by every wake (which does not know the slot), shifted down with the slots when one is erased below it,
    // and set by each update to its first slot still animating.
    std::size_t restingSlots = 0;
    float peepScale = 1.0f;
    float scale = 1.0f;
    int partitionId = 0;
    int sortOrder = 0;
    int visibleRowCount = -1;
    bool isLayoutDeferred = false;
    std::size_t deferredLayoutFrom = NoDeferredLayout; // the first slot a deferred layout starts at
    static constexpr std::size_t NoDeferredLayout = static_cast<std::size_t>(-1);
};
