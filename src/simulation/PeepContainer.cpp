#include "simulation/PeepContainer.h"

#include "base/CheckBuild.h"
#include "base/Debug.h"
#include "content/StationType.h"
#include "engine/Engine.h"
#include "simulation/City.h"
#include "simulation/Peep.h"
#include "simulation/Station.h"
#include "simulation/network/Railcar.h"
#include "simulation/network/Train.h"
#include "simulation/routes/PeepRouteFinder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// StationTypes::GetKerning by shape index (every shape that is not a single one has index NONE and no kerning with
// any), looked up once: the queue's layout asks it for each neighbouring pair it walks over.
using KerningTable = std::array<std::array<float, static_cast<std::size_t>(StationTypeIndex::MAX)>,
                                static_cast<std::size_t>(StationTypeIndex::MAX)>;

KerningTable MakeKerningTable() {
    KerningTable table{};
    auto typeOf = [](std::size_t index) {
        return index == 0 ? StationType::NONE : StationTypes::allStationTypes[index - 1];
    };
    for (std::size_t i = 0; i < table.size(); ++i) {
        for (std::size_t j = 0; j < table[i].size(); ++j) {
            table[i][j] = StationTypes::GetKerning(typeOf(i), typeOf(j));
        }
    }
    return table;
}

// Made before main from the constant pairs behind GetKerning.
const KerningTable kerningByIndex = MakeKerningTable();

float Kerning(const Peep& left, const Peep& right) {
    return kerningByIndex[static_cast<std::size_t>(left.TypeIndex())][static_cast<std::size_t>(right.TypeIndex())];
}

} // namespace

void BoardingLists::Reserve(std::size_t room) {
    going.reserve(room);
    notGoing.reserve(room);
    toPathfind.reserve(room);
    types.reserve(room);
    putFirst.reserve(room);
}

PeepContainer::PeepContainer(int slotCapacity, int columnCount, Vector2 peepSpacing, bool random, int order)
    : capacity(slotCapacity), columns(columnCount), spacing(peepSpacing),
      positionPeepsRandomly(random && slotCapacity > 0), sortOrder(order) {
    if (capacity >= 1) {
        peeps.reserve(static_cast<std::size_t>(capacity));
        if (positionPeepsRandomly) {
            peeps.resize(static_cast<std::size_t>(capacity));
        }
    }
}

PeepContainer::~PeepContainer() = default;

void PeepContainer::Reserve(int slots) {
    if (slots > 0) {
        peeps.reserve(static_cast<std::size_t>(slots));
    }
}

void PeepContainer::SetCapacity(int value) {
    capacity = value;
    if (positionPeepsRandomly && value > static_cast<int>(peeps.size())) {
        peeps.resize(static_cast<std::size_t>(value));
    }
}

int PeepContainer::FreeCapacity() const {
    return capacity < 0 ? -1 : std::max(0, capacity - count);
}

void PeepContainer::SetVisibleRowCount(int value) {
    visibleRowCount = value;
    RepositionPeeps();
}

void PeepContainer::SetPeepSpacing(Vector2 value) {
    spacing = value;
    RepositionPeeps();
}

void PeepContainer::SetScale(float value) {
    scale = value;
    RepositionPeeps();
}

void PeepContainer::SetIsOvercrowded(bool value) {
    if (value == isOvercrowded) {
        return;
    }
    isOvercrowded = value;
    for (const auto& peep : peeps) {
        if (peep) {
            peep->SetIsImpatient(value);
        }
    }
}

void PeepContainer::Adopt(Peep& peep, std::size_t slot) {
    ++count;
    mayAnimate = true;
    restingSlots = std::min(restingSlots, slot);
    peep.SetPeepContainer(this);
    if (isLayoutDeferred) {
        // As RepositionPeepsFrom would note it, without the call for each passenger of a resumed game.
        deferredLayoutFrom = std::min(deferredLayoutFrom, slot);
    } else {
        RepositionPeepsFrom(slot);
    }
    if (isOvercrowded) {
        peep.SetIsImpatient(true);
    }
}

void PeepContainer::AddPeep(std::unique_ptr<Peep> peep, int index) {
    if (!peep) {
        return;
    }
    Peep& added = *peep;
    if (positionPeepsRandomly && capacity - count > 0) {
        int slot = -1;
        if (index >= 0) {
            if (index < static_cast<int>(peeps.size()) && !peeps[static_cast<std::size_t>(index)]) {
                slot = index;
            } else {
                for (std::size_t i = 0; i < peeps.size(); ++i) {
                    if (!peeps[i]) {
                        slot = static_cast<int>(i);
                        break;
                    }
                }
            }
        } else {
            int freeSlots = 0;
            for (const auto& p : peeps) {
                freeSlots += p ? 0 : 1;
            }
            if (freeSlots > 0) {
                int k = added.Id() % freeSlots;
                k = k < 0 ? k + freeSlots : k;
                for (std::size_t i = 0; i < peeps.size(); ++i) {
                    if (!peeps[i] && k-- == 0) {
                        slot = static_cast<int>(i);
                        break;
                    }
                }
            }
        }
        if (slot < 0) {
            Veldra::Debug::Log("PeepContainer: Unable to find free slot for peep. {0} peeps, capacity {1}.",
                               static_cast<int>(peeps.size()), capacity);
            return;
        }
        peeps[static_cast<std::size_t>(slot)] = std::move(peep);
        Adopt(added, static_cast<std::size_t>(slot));
    } else {
        peeps.push_back(std::move(peep));
        Adopt(added, peeps.size() - 1);
    }
}

std::unique_ptr<Peep> PeepContainer::RemovePeep(const Peep& peep) {
    int slot = GetPeepIndex(peep);
    if (slot < 0) {
        return nullptr;
    }
    std::unique_ptr<Peep> removed = std::move(peeps[static_cast<std::size_t>(slot)]);
    --count;
    removed->SetPeepContainer(nullptr);
    if (positionPeepsRandomly) {
        while (static_cast<int>(peeps.size()) > capacity && !peeps.back()) {
            peeps.pop_back();
        }
    } else {
        peeps.erase(peeps.begin() + slot);
        if (restingSlots > static_cast<std::size_t>(slot)) {
            --restingSlots;
        }
    }
    RepositionPeepsFrom(static_cast<std::size_t>(slot));
    removed->Reset();
    return removed;
}

void PeepContainer::RemovePeepsOfType(StationType type) {
    bool any = false;
    for (std::size_t i = 0; i < peeps.size();) {
        if (peeps[i] && peeps[i]->Type() == type) {
            any = true;
            --count;
            if (positionPeepsRandomly) {
                peeps[i].reset();
                ++i;
            } else {
                peeps.erase(peeps.begin() + static_cast<std::ptrdiff_t>(i));
                restingSlots = std::min(restingSlots, i);
            }
        } else {
            ++i;
        }
    }
    if (any && !positionPeepsRandomly) {
        RepositionPeeps();
    }
}

void PeepContainer::RemoveFront() {
    if (Peep* front = GetPeep(0)) {
        RemovePeep(*front);
    }
}

Peep* PeepContainer::GetPeep(int index) const {
    if (index < 0) {
        return nullptr;
    }
    if (!positionPeepsRandomly) {
        // A queue has no holes.
        return static_cast<std::size_t>(index) < peeps.size() ? peeps[static_cast<std::size_t>(index)].get() : nullptr;
    }
    for (const auto& peep : peeps) {
        if (peep && index-- == 0) {
            return peep.get();
        }
    }
    return nullptr;
}

int PeepContainer::GetPeepIndex(const Peep& peep) const {
    for (std::size_t i = 0; i < peeps.size(); ++i) {
        if (peeps[i].get() == &peep) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int PeepContainer::GetPeepOrder(const Peep& peep) const {
    int order = 0;
    for (const auto& p : peeps) {
        if (p.get() == &peep) {
            return order;
        }
        order += p ? 1 : 0;
    }
    return -1;
}

int PeepContainer::PeepTypeCount(StationType type) const {
    return static_cast<int>(
        std::count_if(peeps.begin(), peeps.end(), [type](const auto& p) { return p && p->Type() == type; }));
}

std::set<StationType> PeepContainer::PeepTypes() const {
    std::set<StationType> types;
    for (const auto& p : peeps) {
        if (p) {
            types.insert(p->Type());
        }
    }
    return types;
}

std::vector<Peep*> PeepContainer::Peeps() const {
    std::vector<Peep*> list;
    list.reserve(static_cast<std::size_t>(count));
    for (const auto& p : peeps) {
        if (p) {
            list.push_back(p.get());
        }
    }
    return list;
}

Peep* PeepContainer::RandomPeep(EngineRandom& random) const {
    if (count == 0) {
        return nullptr;
    }
    return GetPeep(random.Range(0, count));
}

void PeepContainer::VisitStation(Station* station) {
    for (const auto& p : peeps) {
        if (p) {
            p->VisitStation(station);
        }
    }
}

void PeepContainer::RecordDistance(float distance) {
    for (const auto& p : peeps) {
        if (p) {
            p->RecordDistance(distance);
        }
    }
}

void PeepContainer::UpdatePeeps(const TimeInterval& time, float zoomScale) {
    // A new zoom reaches every passenger; at the same zoom those before restingSlots would return at once.
    const std::size_t first = zoomScale != peepScale ? 0 : restingSlots;
    if constexpr (CheckFastPaths) {
        // The passengers skipped stand as the last update left them; one that is not at rest was woken past the
        // container (a wake outside its own update calls WakeAnimations).
        for (std::size_t i = 0; i < first && i < peeps.size(); ++i) {
            if (peeps[i] && !peeps[i]->IsAtRest()) {
                std::fprintf(stderr,
                             "PeepContainer: passenger %d in slot %zu was woken without WakeAnimations and is "
                             "skipped\n",
                             peeps[i]->Id(), i);
                std::abort();
            }
        }
    }
    std::size_t firstAnimating = peeps.size();
    for (std::size_t i = first; i < peeps.size(); ++i) {
        if (Peep* p = peeps[i].get()) {
            p->Update(time, zoomScale);
            if (!p->IsAtRest() && firstAnimating == peeps.size()) {
                firstAnimating = i;
            }
        }
    }
    mayAnimate = firstAnimating != peeps.size();
    restingSlots = firstAnimating;
    if (zoomScale != peepScale) {
        peepScale = zoomScale;
        RepositionPeeps();
    }
}

void PeepContainer::RepositionPeeps() {
    RepositionPeepsFrom(0);
}

void PeepContainer::EndDeferredLayout() {
    isLayoutDeferred = false;
    const std::size_t from = deferredLayoutFrom;
    deferredLayoutFrom = NoDeferredLayout;
    if (from != NoDeferredLayout) {
        RepositionPeepsFrom(from);
    }
}

void PeepContainer::RepositionPeepsFrom(std::size_t firstSlot) {
    if (isLayoutDeferred) {
        // A queue's places after the first slot changed depend on nothing but the places before them, so one
        // walk from the lowest slot asked for gives every place the walks one by one would have.
        deferredLayoutFrom = std::min(deferredLayoutFrom, firstSlot);
        return;
    }
    float sx = spacing.x;
    float sy = spacing.y;
    if (scale != 1.0f) {
        sx /= scale;
        sy /= scale;
    }
    if (positionPeepsRandomly) {
        for (std::size_t i = 0; i < peeps.size(); ++i) {
            if (peeps[i]) {
                int slot = static_cast<int>(i);
                peeps[i]->SetPosition(
                    {sx * static_cast<float>(slot % columns), -sy * static_cast<float>(slot / columns)});
            }
        }
        return;
    }
    sx *= peepScale;
    sy *= peepScale;
    int row = 0;
    int place = 0;
    float x = 0.0f;
    float direction = 1.0f;
    const Peep* previous = nullptr;
    // A queue's place depends only on the passengers before it, so one laid out under the same spacing, scales
    // and rows (whose setters all lay out the whole queue) keeps its place while nothing before it changed. The
    // walk picks up at `firstSlot` from its neighbour's place, with the same steps the whole walk would take
    // there. Those before it are set to their own place again, which ends any hop shown on their node, as the
    // whole walk does.
    const std::size_t first = columns >= 1 ? std::min(firstSlot, peeps.size()) : 0;
    for (std::size_t i = 0; i < first; ++i) {
        peeps[i]->SetPosition(peeps[i]->Position());
    }
    if (first > 0) {
        // The queue has no holes: slot k is the k-th place, row 0 holding one more than the others.
        const auto last = static_cast<int>(first - 1);
        row = last <= columns ? 0 : 1 + (last - columns - 1) / columns;
        place = row == 0 ? last : (last - columns - 1) % columns;
        direction = row % 2 == 0 ? 1.0f : -1.0f;
        const int lastPlace = row == 0 ? columns : columns - 1;
        const bool isLast = place == lastPlace;
        const bool isTurn = isLast && row + 1 != visibleRowCount;
        x = peeps[first - 1]->Position().x;
        x += isTurn ? -direction * sx : direction * sx;
        if (isLast) {
            ++row;
            place = 0;
            direction = -direction;
        } else {
            ++place;
            previous = peeps[first - 1].get();
        }
    }
    for (std::size_t i = first; i < peeps.size(); ++i) {
        const auto& p = peeps[i];
        if (!p) {
            continue;
        }
        float y = -static_cast<float>(row) * sy;
        int lastPlace = row == 0 ? columns : columns - 1;
        bool isLast = place == lastPlace;
        bool isTurn = isLast && row + 1 != visibleRowCount;
        if (isTurn) {
            y -= sy / 2.0f;
        } else if (previous) {
            x += direction * 15.0f * Kerning(*previous, *p);
        }
        p->SetPosition({x, y});
        x += isTurn ? -direction * sx : direction * sx;
        if (isLast) {
            ++row;
            place = 0;
            direction = -direction;
            previous = nullptr;
        } else {
            ++place;
            previous = p.get();
        }
    }
}

void PeepContainer::Release() {
    peeps.clear();
    count = 0;
    restingSlots = 0;
}

const std::vector<Peep*>& PeepContainer::GetPeepsGoingToStationOnTrain(BoardingLists& lists, Station& currentStation,
                                                                       Station* nextStation, Train* train,
                                                                       Train* currentTrain, int maxPeepCount) {
    return DecideBoarding(lists, currentStation, nextStation, train, currentTrain, maxPeepCount, true);
}

const std::vector<Peep*>& PeepContainer::GetPeepsNotGoingToStationOnTrain(BoardingLists& lists, Station& currentStation,
                                                                          Station* nextStation, Train* train,
                                                                          int maxPeepCount) {
    return DecideBoarding(lists, currentStation, nextStation, train, train, maxPeepCount, false);
}

const std::vector<Peep*>& PeepContainer::DecideBoarding(BoardingLists& lists, Station& currentStation,
                                                        Station* nextStation, Train* train, Train* currentTrain,
                                                        int maxPeepCount, bool wantGoing) {
    std::vector<Peep*>& peepsGoingToStation = lists.going;
    std::vector<Peep*>& peepsNotGoingToStation = lists.notGoing;
    std::vector<Peep*>& peepsToPathfind = lists.toPathfind;
    std::vector<StationType>& typesToPathfind = lists.types;
    std::vector<Peep*>& peepsPutFirst = lists.putFirst;
    peepsGoingToStation.clear();
    peepsNotGoingToStation.clear();
    peepsToPathfind.clear();
    typesToPathfind.clear();
    std::vector<Peep*>& result = wantGoing ? peepsGoingToStation : peepsNotGoingToStation;
    IPeepRouteFinder* finder = currentStation.GetCity().RouteFinder();
    if (finder) {
        finder->UpdateConnectivity(currentStation.GetCity());
    }
    // Going wanted: passengers reserved on this train go last. Not going wanted: they go first. Those put first
    // come in reverse order, the others in order. One pass tells them apart (the tests read nothing the pass
    // changes); those put first, seldom any, are kept aside and go in front after it.
    peepsPutFirst.clear();
    for (const auto& held : peeps) {
        Peep* p = held.get();
        if (!p || p->IsEmbarking() || p->IsDisembarking()) {
            continue;
        }
        if (p->HasReservationOnTrain(train) != wantGoing) {
            peepsPutFirst.push_back(p);
        } else {
            peepsToPathfind.push_back(p);
            typesToPathfind.push_back(p->Type());
        }
    }
    if (!peepsPutFirst.empty()) {
        peepsToPathfind.insert(peepsToPathfind.begin(), peepsPutFirst.rbegin(), peepsPutFirst.rend());
        typesToPathfind.insert(typesToPathfind.begin(), peepsPutFirst.size(), StationType::NONE);
        for (std::size_t i = 0; i < peepsPutFirst.size(); ++i) {
            typesToPathfind[i] = peepsToPathfind[i]->Type();
        }
    }
    while (!peepsToPathfind.empty() && (maxPeepCount == -1 || static_cast<int>(result.size()) < maxPeepCount)) {
        Peep* first = peepsToPathfind.front();
        StationType shape = first->Type();
        // Made in place: the answer's states are copied once, not into a default one first.
        PeepRouteSearch search =
            finder ? finder->FindPath(currentStation, *first, train, currentTrain) : PeepRouteSearch{};
        bool going = false;
        bool countSeats = false;
        int seats = 0;
        Train* hopTrain = nullptr;
        // Whether this container is one of the hop train's cars. Every passenger decided below is one of this
        // container's, which owns it alone: the train holds it exactly when it holds this container.
        bool inHopTrain = false;
        // Whether `seats` counts the hop train's riders leaving at its next stop. They only add room, so they
        // are counted when the seats would otherwise have run out. Counted then, they are what they were when
        // the round began: they are read off the paths of the hop train's riders, and the round changes only
        // the paths of this container's passengers, who ride the hop train only when this container is one of
        // its cars; and then every one of them is aboard and never asks for a seat.
        bool leaversCounted = false;
        if (search.reachedGoal) {
            first->SetPath(search.result);
            hopTrain = search.hopTrain;
            going = hopTrain == train && search.hopStation == nextStation;
            if (hopTrain && hopTrain->NextEmbarkingStation() == &currentStation && search.hopPickupDepth < 2) {
                countSeats = true;
                // The riders leaving at the hop train's next stop are added when the rest does not suffice.
                seats = hopTrain->ScheduledFreePeepCapacity() - hopTrain->NumReservations(nullptr);
                for (int car = 0; car < hopTrain->RailcarCount() && !inHopTrain; ++car) {
                    inHopTrain = &hopTrain->GetRailcar(car)->Peeps() == this;
                }
            }
        }
        // Those decided leave the list, the others keep their order (the first is always decided).
        std::size_t kept = 0;
        for (std::size_t i = 0; i < peepsToPathfind.size(); ++i) {
            Peep* q = peepsToPathfind[i];
            if (typesToPathfind[i] != shape) {
                typesToPathfind[kept] = typesToPathfind[i];
                peepsToPathfind[kept++] = q;
                continue;
            }
            // Every path given below is the search's, which reached its goal, and the first passenger holds it
            // already (a reservation never touches a path): a passenger that holds it is not given it again.
            bool holdsPath = q == first;
            if (countSeats) {
                bool on = inHopTrain || q->EmbarkingToTrain() == hopTrain;
                bool held = q->HasReservationOnTrain(hopTrain);
                if (seats <= 0 && !on && !held && !leaversCounted) {
                    seats += hopTrain->NumDisembarkingPassengersAtNextStation();
                    leaversCounted = true;
                }
                if (seats <= 0 && !on && !held) {
                    if (q != first) {
                        typesToPathfind[kept] = shape;
                        peepsToPathfind[kept++] = q;
                        continue;
                    }
                    peepsNotGoingToStation.push_back(q);
                } else {
                    if (going) {
                        peepsGoingToStation.push_back(q);
                        if (!holdsPath) {
                            q->SetPath(search.result);
                            holdsPath = true;
                        }
                    } else {
                        peepsNotGoingToStation.push_back(q);
                    }
                    if (!on && !held) {
                        q->MakeReservation(*hopTrain);
                        if (!holdsPath) {
                            q->SetPath(search.result);
                        }
                        --seats;
                    }
                }
            } else {
                if (q != first && q->HasReservationOnTrain(train)) {
                    typesToPathfind[kept] = shape;
                    peepsToPathfind[kept++] = q;
                    continue;
                }
                if (going) {
                    peepsGoingToStation.push_back(q);
                    if (!holdsPath) {
                        q->SetPath(search.result);
                    }
                } else {
                    peepsNotGoingToStation.push_back(q);
                    if (q->HasReservationOnTrain(train)) {
                        q->CancelReservation();
                    }
                }
            }
        }
        peepsToPathfind.resize(kept);
        typesToPathfind.resize(kept);
    }
    return result;
}
