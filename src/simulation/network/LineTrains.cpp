// The train side of a line: where a new train starts, trains leaving the line with their stock, carriages,
// upgrades applied or refused, the counts the upgrade rules and restrictions read, and train slots.

#include "simulation/network/Line.h"

#include "base/Constants.h"
#include "base/Debug.h"
#include "content/CityDefinition.h"
#include "content/TrainDefinition.h"
#include "simulation/City.h"
#include "simulation/common/ICityGame.h"
#include "simulation/common/SimulationAudio.h"
#include "simulation/network/AssetDatabase.h"
#include "simulation/network/DirectedLink.h"

#include <algorithm>

namespace {

bool IsForwards(LineDirection direction) {
    return direction == LineDirection::FORWARDS;
}

// A train with no locomotive reads as mothballed, so the counts and slot search below treat it as
// withdrawn and need no null check of their own.
RailcarState LocomotiveState(const Train& train) {
    const Railcar* head = train.GetLocomotive();
    return head ? head->State() : RailcarState::MOTHBALLED;
}

// The entry of a per-line list of a user-made city; `fallback` when the list is short.
template <typename T> T PerLine(const std::vector<T>& list, int lineIndex, T fallback) {
    return lineIndex >= 0 && lineIndex < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(lineIndex)]
                                                                       : fallback;
}

} // namespace

// ---- Train slots and counts ----

int Line::MaxLocomotivesPerLine() const {
    return city->GetMaxLocomotivesPerLine(index);
}

// Tries the slots from 0 up and takes the first that no train holds. If there is none, it shares
// the lowest slot whose holders all have mothballed locomotives. With a limit of 3, live trains on
// 0 and 2 and a withdrawing one on 1, the answer is 1; with live trains on all three it is -1.
int Line::NextTrainIndex() const {
    int limit = MaxLocomotivesPerLine();
    int withdrawing = -1;
    for (int slot = 0; slot < limit; ++slot) {
        bool held = false;
        // Two trains can hold one slot while the older one withdraws, so a single live holder is
        // enough to rule the slot out for sharing.
        bool heldOnlyByWithdrawing = true;
        for (const auto& train : trains) {
            if (train->Index() == slot) {
                held = true;
                heldOnlyByWithdrawing = heldOnlyByWithdrawing && LocomotiveState(*train) == RailcarState::MOTHBALLED;
            }
        }
        if (!held) {
            return slot;
        }
        if (heldOnlyByWithdrawing && withdrawing == -1) {
            withdrawing = slot;
        }
    }
    return withdrawing;
}

// Counts by the locomotive's state, so a withdrawing train stays in the list without using up the
// line's limit, while a pending one already does.
int Line::ActiveTrainCount() const {
    return static_cast<int>(std::count_if(trains.begin(), trains.end(), [](const auto& train) {
        return LocomotiveState(*train) != RailcarState::MOTHBALLED;
    }));
}

int Line::CarriageCount() const {
    int count = 0;
    for (const auto& train : trains) {
        // Starts at 1 because car 0 is the locomotive, which is counted separately.
        for (int i = 1; i < train->RailcarCount(); ++i) {
            count += train->GetRailcar(i)->State() != RailcarState::MOTHBALLED ? 1 : 0;
        }
    }
    return count;
}

int Line::GetAssetCount(AssetType assetType) const {
    std::optional<Vector2> anchor;
    return GetAssetCount(assetType, 0, anchor, nullptr);
}

// Counts one kind of asset on this line. When a restriction of the same kind is passed and
// exceeded, the anchor is set to the place of an excess asset. The anchor is cleared on entry, so
// a place found by an earlier call does not survive in it.
int Line::GetAssetCount(AssetType assetType, int accumulatedGlobalCount, std::optional<Vector2>& anchor,
                        const AchievementRestrictionDefinition* restriction) const {
    anchor.reset();
    if (isMothballed) {
        return 0;
    }
    auto applies = [&](RestrictionType kind) { return restriction && restriction->Type() == kind; };
    // Call this only after applies() has returned true, as it reads the restriction without a null
    // check. Outside line scope, what was already counted is taken off: a maximum of 5 with 3
    // counted before leaves 2, so the third asset here is over. The result can be negative, and
    // then the first asset is over.
    auto limitOf = [&]() {
        return restriction->Scope() == RestrictionScope::Line ? restriction->Maximum()
                                                              : restriction->Maximum() - accumulatedGlobalCount;
    };
    switch (assetType) {
    case AssetType::Crossing: {
        bool restricted = applies(RestrictionType::Crossing);
        int count = 0;
        for (const auto& link : links) {
            if (!link->HasCrossing() || link->State() == LinkState::MOTHBALLED) {
                continue;
            }
            ++count;
            Vector2 at;
            // Later excess crossings overwrite the anchor, so the last one with a known position
            // remains. A crossing whose position is not known yet is still counted.
            if (restricted && count > limitOf() && link->GetCrossingPosition(at)) {
                anchor = at;
            }
        }
        return count;
    }
    case AssetType::Carriage: {
        int count = CarriageCount();
        if (applies(RestrictionType::Carriage) && limitOf() < count) {
            // The limit may have gone below zero, and it serves as a car index in the loop, so it
            // is raised to 0 first.
            int limit = std::max(0, limitOf());
            for (const auto& train : trains) {
                if (train->RailcarCount() > limit) {
                    anchor = train->GetRailcar(limit)->Position();
                    break;
                }
            }
        }
        return count;
    }
    case AssetType::Locomotive: {
        bool restricted = applies(RestrictionType::Locomotive);
        int count = 0;
        for (const auto& train : trains) {
            if (LocomotiveState(*train) == RailcarState::MOTHBALLED) {
                continue;
            }
            ++count;
            if (restricted && count > limitOf()) {
                // The locomotive exists here, since a train without one was skipped as mothballed.
                // As with crossings, the last excess train provides the place.
                anchor = train->GetLocomotive()->Position();
            }
        }
        return count;
    }
    default:
        return 0;
    }
}

// ---- Trains ----

Train* Line::AddTrain(AssetType kind, bool tween, float delay, std::optional<TrackPosition> position,
                      LineDirection direction, Train* existingTrain) {
    Veldra::Debug::Assert(IsLocomotiveKind(kind), "Line: AddTrain of {0}, which is no locomotive.", kind);
    Veldra::Debug::Assert(!existingTrain || existingTrain->Definition().Type() == kind,
                          "Line: the moved train is no {0}.", kind);
    isWaitingForLocomotive = false;
    TrackPosition start;
    // The caller's direction counts only together with a position that has a track. Otherwise
    // ChooseNewTrainPlace picks the place and overwrites the direction as well.
    if (position && position->GetTrack()) {
        start = *position;
    } else {
        DirectedLink at;
        if (!ChooseNewTrainPlace(at, direction)) {
            return nullptr;
        }
        Track* track = IsForwards(direction) ? at.GetLink()->FirstTrack() : at.GetLink()->LastTrack();
        if (!track) {
            return nullptr;
        }
        // A forward train starts at 0 on the link's first piece, a backward one at the full length
        // of its last piece, so either has the whole link ahead of it.
        start = TrackPosition(track, IsForwards(direction) ? 0.0f : track->Length());
    }
    auto train = std::make_unique<Train>(city->NextTrainId(), Train::GetLocomotiveDefinition(*city, kind));
    // The slot is picked before the train joins the list, because NextTrainIndex reads that list
    // and would otherwise see the new train too.
    train->SetIndex(NextTrainIndex());
    Train* added = train.get();
    trains.push_back(std::move(train));
    added->Start(start, direction, tween, delay, existingTrain);
    city->DirtyConnectivity();
    return added;
}

// Picks a direction (on a loop, the one with fewer trains), then a link in the widest gap between
// trains. On a loop, a train running the other way overrides that link. Without any usable train
// the first active link serves; the result is false when that is missing too.
bool Line::ChooseNewTrainPlace(DirectedLink& at, LineDirection& direction) const {
    bool loop = IsLooping();
    direction = LineDirection::FORWARDS;
    if (loop) {
        // Each forward train adds 1 and each backward one takes 1 away: two forward and one
        // backward give 1, so the new train runs backward. On a tie it runs against the first
        // train in the list, and on an empty loop it runs forward.
        int balance = 0;
        for (const auto& train : trains) {
            balance += IsForwards(train->Direction()) ? 1 : -1;
        }
        if (balance > 0) {
            direction = LineDirection::BACKWARDS;
        } else if (balance == 0 && !trains.empty() && IsForwards(trains.front()->Direction())) {
            direction = LineDirection::BACKWARDS;
        }
    }

    // The widest gap: a strictly larger gap replaces the best so far.
    Train* widest = nullptr;
    // Below zero, so that a train with a gap of exactly 0 can still be chosen.
    float widestGap = -1.0f;
    for (const auto& train : trains) {
        if (train->IsOnMothballedTrack() || (loop && train->Direction() != direction)) {
            continue;
        }
        float gap = train->DistanceToNextTrain();
        if (gap > widestGap) {
            widest = train.get();
            widestGap = gap;
        }
    }
    if (widest) {
        // Measured from the start of the widest-gap train's link: half the gap ahead of the train. The new train
        // does not start at that point but at the start (in its direction) of the link holding it, or of the
        // next link when the point lies in that link's second half.
        float headway = widestGap / 2.0f + widest->Distance();
        DirectedLink target;
        // Uses up the headway link by link. With 70 to go and links of 30 and 60, 40 is left after
        // the first and -20 after the second. The 60 is added back, so the point lies 40 into the
        // second link. That is past its half of 30, so the link after it is tried.
        widest->Link().Traverse(nullptr, [&](const DirectedLink& visited) {
            target = visited;
            headway -= visited.Length();
            if (headway <= 0.0f) {
                headway += visited.Length();
                return LinkTraversalResult::Success;
            }
            return LinkTraversalResult::Continue;
        });
        if (!target.IsNull()) {
            // The link where the walk ended decides the direction, replacing the one picked from
            // the balance above.
            direction = target.Direction();
            if (headway < target.Length() / 2.0f) {
                at = target;
            } else if (DirectedLink next = target.NextLink(); !next.IsNull() && !next.GetLink()->IsTerminator()) {
                at = next;
            } else {
                // There is no link to go on to, so the train starts from the far end of the same
                // link and runs back along it.
                at = target;
                at.Reverse();
                direction = at.Direction();
            }
        }
    }
    // The first train found running against the new direction settles the place. The new train
    // gets the link that train is on, or the one before it when that train is in the second half
    // of its link, entered from the opposite side.
    if (loop) {
        for (const auto& train : trains) {
            if (train->IsOnMothballedTrack() || train->Direction() == direction) {
                continue;
            }
            DirectedLink own = train->Link();
            DirectedLink chosen = own;
            if (train->Distance() >= own.Length() / 2.0f) {
                if (DirectedLink before = own.PreviousLink(); !before.IsNull() && !before.GetLink()->IsTerminator()) {
                    chosen = before;
                }
            }
            at = DirectedLink(chosen.GetLink(), direction);
            break;
        }
    }
    // Reached with no place when the line is empty or its trains are all on mothballed track.
    if (at.IsNull()) {
        at = DirectedLink(FirstActiveLink(), direction);
    }
    return !at.IsNull();
}

// Returns stock according to the locomotive's state, then takes the train off the list and
// releases it. The train is freed when this returns, so the caller's pointer must not be used
// afterwards.
void Line::RemoveTrain(Train* train, bool tween) {
    auto found = std::find_if(trains.begin(), trains.end(), [train](const auto& t) { return t.get() == train; });
    Veldra::Debug::Assert(found != trains.end(), "Line: RemoveTrain of a train not on the line.");
    if (found == trains.end()) {
        return;
    }
    ICityGame* game = city->Game();
    if (game && train->GetLocomotive()) {
        Veldra::AssetDatabase& stock = game->Assets();
        switch (train->GetLocomotive()->State()) {
        case RailcarState::ACTIVE: {
            AssetType kind = train->Definition().Type();
            stock.ReleaseAsset(kind);
            for (int i = 1; i < train->RailcarCount(); ++i) {
                if (train->GetRailcar(i)->State() != RailcarState::PENDING) {
                    stock.ReleaseAsset(AssetType::Carriage);
                }
            }
            // While the line (or its city) is being torn down nothing new may start: the stock alone takes it.
            if (!isReleasing) {
                // The stock was credited above, which ApplyAsset needs as it checks for an
                // available locomotive. One waiting line is tried, whether or not it succeeds.
                // Leaving out this line also keeps `found` valid, since AddTrain appends to the
                // train list of the line it is called on.
                for (int l = 0; l < city->LineCount(); ++l) {
                    Line* waiting = city->GetLine(l);
                    if (waiting != this && waiting->IsWaitingForLocomotive() && !waiting->isReleasing) {
                        waiting->ApplyAsset(kind, std::nullopt, LineDirection::FORWARDS, nullptr, true, false, true);
                        break;
                    }
                }
            }
            break;
        }
        // A train that has not started gives back no locomotive here, just its pending carriages
        // that have no linked railcar.
        case RailcarState::PENDING:
            for (int i = 1; i < train->RailcarCount(); ++i) {
                const Railcar* car = train->GetRailcar(i);
                if (car->State() == RailcarState::PENDING && !car->LinkedRailcar()) {
                    stock.ReleaseAsset(AssetType::Carriage);
                }
            }
            break;
        case RailcarState::MOTHBALLED:
            break;
        }
    }
    // Ownership moves to a local first, so erasing the entry does not destroy the train and
    // Release runs once it is off the line.
    std::unique_ptr<Train> removed = std::move(*found);
    trains.erase(found);
    removed->Release(tween);
}

// A position picks the closest train that can take the carriage. Without a position, or when no
// train qualifies there, the carriage goes to the shortest train. A moved carriage does not return
// to the train it came from, and null means no train could take it.
Railcar* Line::AddCarriage(bool tween, Train* ignoreTrain, float delay, std::optional<TrackPosition> position,
                           Railcar* existingAsset) {
    if (existingAsset) {
        ignoreTrain = existingAsset->GetTrain();
    }
    if (position) {
        if (Train* closest = GetClosestTrain(*position, ignoreTrain)) {
            return closest->AddCarriage(tween, delay, existingAsset);
        }
    }
    Train* chosen = nullptr;
    for (const auto& train : trains) {
        if (train.get() == ignoreTrain || train->HasMothballedRailcar()) {
            continue;
        }
        // Fewest cars, then fewer free places; on a full tie the later train.
        if (!chosen || train->RailcarCount() < chosen->RailcarCount() ||
            (train->RailcarCount() == chosen->RailcarCount() &&
             train->FreePeepCapacity() <= chosen->FreePeepCapacity())) {
            chosen = train.get();
        }
    }
    return chosen ? chosen->AddCarriage(tween, delay, existingAsset) : nullptr;
}

Train* Line::GetClosestTrain(const TrackPosition& trackPosition, const Train* excludeTrain) const {
    if (trackPosition.GetLine() != this) {
        return nullptr;
    }
    Train* closest = nullptr;
    float best = 0.0f;
    for (const auto& train : trains) {
        if (train.get() == excludeTrain || train->HasMothballedRailcar()) {
            continue;
        }
        float d = train->GetDistance(trackPosition);
        // A negative distance rules a train out. The strict comparison keeps the earlier train
        // when two are equally far.
        if (d >= 0.0f && (!closest || d < best)) {
            closest = train.get();
            best = d;
        }
    }
    return closest;
}

// ---- Upgrades ----

bool Line::ApplyAsset(AssetType kind, std::optional<TrackPosition> position, LineDirection direction,
                      Railcar* existingAsset, bool scheduleAudioEvent, bool duringSetup, bool tween) {
    const CityDefinition& definition = city->Definition();
    // These rules hold in user-made cities outside setup. A line beyond the end of the allowed
    // list gets the empty list and is refused everything, whereas a missing or short list of
    // editable lines leaves the line editable.
    if (definition.IsUgc() && !duringSetup) {
        static const std::vector<AssetType> none;
        const std::vector<AssetType>& allowed = PerLine(definition.AllowedTrains(), index, none);
        if (std::find(allowed.begin(), allowed.end(), kind) == allowed.end()) {
            return false;
        }
        if (kind == AssetType::Crossing || kind == AssetType::Interchange) {
            return false;
        }
        if (const std::vector<bool>* editable = definition.CanEditTrains();
            editable && !PerLine(*editable, index, true)) {
            return false;
        }
    }
    ICityGame* game = city->Game();
    if (IsLocomotiveKind(kind)) {
        // An existing railcar means a move, so stock is neither checked nor consumed for it.
        Train* movedTrain = existingAsset ? existingAsset->GetTrain() : nullptr;
        if (ActiveTrainCount() >= MaxLocomotivesPerLine()) {
            // At the limit, a train already on this line may still be moved within it, while one
            // from another line is refused.
            bool ownTrain = movedTrain && std::any_of(trains.begin(), trains.end(),
                                                      [&](const auto& train) { return train.get() == movedTrain; });
            if (!ownTrain) {
                return false;
            }
        } else if (!existingAsset && game && game->Assets().GetAvailableAssets(kind) < 1) {
            return false;
        }
        Train* train = AddTrain(kind, tween, 0.0f, position, direction, movedTrain);
        if (!train) {
            return false;
        }
        // Stock is consumed after the train has been placed, so a failed placement costs nothing.
        if (!existingAsset && game) {
            game->Assets().ConsumeAsset(kind, false);
        }
        if (scheduleAudioEvent) {
            for (int i = 0; i < train->RailcarCount(); ++i) {
                RaisePlacedEvents(*train->GetRailcar(i));
            }
        }
        return true;
    }
    if (kind == AssetType::Carriage) {
        if (CarriageCount() >= Constants::MAX_CARRIAGES_PER_ROUTE) {
            return false;
        }
        if (!existingAsset && game && game->Assets().GetAvailableAssets(AssetType::Carriage) < 1) {
            return false;
        }
        Railcar* car = AddCarriage(tween, nullptr, 0.0f, position, existingAsset);
        if (!car) {
            return false;
        }
        if (!existingAsset && game) {
            game->Assets().ConsumeAsset(AssetType::Carriage, false);
        }
        if (scheduleAudioEvent) {
            RaisePlacedEvents(*car);
        }
        return true;
    }
    return false;
}

// A railcar that is already active raises two events, placed and then starts; in other states it
// raises just the first.
void Line::RaisePlacedEvents(Railcar& car) const {
    auto raise = [&](AudioEventType eventType) {
        SimulationAudioEvent event;
        event.type = eventType;
        event.dspTime = city->AudioDspTime();
        event.clockTime = city->Clock().Time();
        event.pan = car.Pan();
        event.gain = car.Gain();
        event.line = this;
        event.railcar = &car;
        event.trainIndex = car.GetTrain() ? car.GetTrain()->Index() : -1;
        city->ScheduleAudioEvent(event);
    };
    raise(AudioEventType::RailcarPlaced);
    if (car.State() == RailcarState::ACTIVE) {
        raise(AudioEventType::RailcarStarts);
    }
}
