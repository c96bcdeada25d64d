// What lies under a finger: the touch routing's lookup of stations, end bars, railcars and lines, each within
// a reach of its own (wider on phones and while an upgrade is placed).

#include "simulation/City.h"
#include "simulation/DeviceClass.h"
#include "simulation/Game.h"
#include "simulation/Peep.h"
#include "simulation/PeepBatchSprite.h"
#include "simulation/Station.h"
#include "simulation/StationAppearance.h"
#include "simulation/common/ITouchable.h"
#include "simulation/network/Line.h"
#include "simulation/network/LineEditing.h"
#include "simulation/network/Railcar.h"
#include "simulation/network/RailcarSprite.h"
#include "simulation/network/Terminator.h"
#include "simulation/network/Train.h"

namespace {

// The nearest candidate so far; a later one replaces it only when strictly nearer.
struct Candidate {
    // While this is null, `distance` means nothing and the first offer is taken whatever its
    // distance.
    ITouchable* touchable = nullptr;
    float distance = 0.0f;

    // On a tie the earlier offer stays: distances 5, 3, 3 keep the second one. The order in which
    // GetTouchableAt offers things (stations, end bars, railcars, lines) therefore decides between
    // equals.
    void Offer(ITouchable* t, float d) {
        if (!touchable || d < distance) {
            touchable = t;
            distance = d;
        }
    }
};

// The first passenger of `peeps`, drawn by `drawing`, whose touch circle holds the stage point.
Peep* PeepHit(const PeepContainer& peeps, const PeepBatchSprite* drawing, Vector2 point) {
    // Without a drawing on the stage there is no transform to place the passengers with, so
    // nothing can be hit.
    if (!drawing || !drawing->isOnStage()) {
        return nullptr;
    }
    // The batch node brings its matrices up to date for the conversion; the passengers' places are unchanged.
    auto& node = const_cast<PeepBatchSprite&>(*drawing);
    for (int i = 0; i < peeps.SlotCount(); ++i) {
        Peep* peep = peeps.GetSlot(i);
        // A passenger who is not drawn or is fully transparent cannot be touched, even with the
        // finger on their place.
        if (!peep || !peep->IsDrawn() || peep->Alpha() <= 0) {
            continue;
        }
        // Passenger places are local to the batch node, while `point` is on the stage, so they are
        // converted before the distance is measured.
        const Vector2 at = node.LocalToGlobal(peep->NodePosition());
        if ((point - at).Magnitude() - Peep::TouchRadius <= 0.0f) {
            return peep;
        }
    }
    return nullptr;
}

} // namespace

// Looks through the passengers waiting at stations before those riding in railcars and returns the
// first hit, not the nearest. Where circles overlap, the order of stations, lines and slots
// decides.
Peep* City::GetPeepAt(Vector2 point) const {
    for (const auto& station : stations) {
        // The passengers are placed through the appearance's node, so a station without an
        // appearance has none that can be hit.
        if (!station || !station->Appearance()) {
            continue;
        }
        if (Peep* peep = PeepHit(station->Peeps(), &station->Appearance()->PeepNode(), point)) {
            return peep;
        }
    }
    for (const auto& line : lines) {
        for (int t = 0; t < line->TrainCount(); ++t) {
            const Train* train = line->GetTrain(t);
            for (int c = 0; c < train->RailcarCount(); ++c) {
                const Railcar* car = train->GetRailcar(c);
                if (!car || !car->Drawing()) {
                    continue;
                }
                if (Peep* peep = PeepHit(car->Peeps(), car->Drawing()->Riders(), point)) {
                    return peep;
                }
            }
        }
    }
    return nullptr;
}

// Tests the kinds named in the `touchableTypes` bits, in a fixed order. A station can end the
// search at once; everything else within reach is collected by distance, and the nearest wins at
// the end.
ITouchable* City::GetTouchableAt(Vector2 point, int touchableTypes, bool isPlacingAsset, const ITouchable* focus,
                                 bool favourSelectedLine, const ILineEditor* lineEditor) const {
    // The two extras add up, so placing an asset on a phone widens every reach below by both
    // buffers.
    const float e = (SimulationDevice::IsPhone() ? Game::PhoneTouchBuffer : 0.0f) +
                    (isPlacingAsset ? Game::AssetPlacementTouchBuffer : 0.0f);
    // Null when the caller does not favour the selected line or no line is selected; then every
    // line competes. Otherwise the loops below skip all the other lines.
    const Line* restricting = favourSelectedLine ? SelectedLine() : nullptr;
    Candidate favoured;
    Candidate general;
    // Things on the selected line go into a group of their own that is preferred at the end. A bar
    // of that line at distance 9 then beats a station at distance 2, which a plain comparison
    // would have chosen.
    auto offer = [&](const Line& line, ITouchable* t, float d) {
        if (restricting && &line == restricting) {
            favoured.Offer(t, d);
        } else {
            general.Offer(t, d);
        }
    };

    if (touchableTypes & ITouchable::StationBit) {
        for (const auto& slot : stations) {
            Station* station = slot.get();
            if (!station || !station->IsActive()) {
                continue;
            }
            const float d = station->DistanceToPoint(point);
            // A point at distance 0 from a station, or near enough to the station already in
            // focus, returns straight away, so no line or railcar can take the touch from it. The
            // focus reach excludes its limit, while the reaches below include theirs.
            if (d == 0.0f || (focus == station && d < e + Game::FocusTouchBuffer)) {
                return station;
            }
            if (d <= e + Game::StationTouchBuffer) {
                general.Offer(station, d);
            }
        }
    }
    for (const auto& line : lines) {
        if (restricting && line.get() != restricting) {
            continue;
        }
        if (touchableTypes & ITouchable::TerminatorBit) {
            for (int i = 0; i < 2; ++i) {
                Terminator* bar = line->GetTerminator(i);
                if (!bar) {
                    continue;
                }
                const float d = bar->DistanceToPoint(point);
                // A negative distance is not a hit, so it must be ruled out before the comparison;
                // otherwise it would pass as the nearest of all. Lines are tested in the same way.
                if (d >= 0.0f && d <= e + Game::TerminatorTouchBuffer) {
                    offer(*line, bar, d);
                }
            }
        }
    }
    if (touchableTypes & ITouchable::RailcarBit) {
        for (const auto& line : lines) {
            if (restricting && line.get() != restricting) {
                continue;
            }
            for (int t = 0; t < line->TrainCount(); ++t) {
                const Train* train = line->GetTrain(t);
                for (int c = 0; c < train->RailcarCount(); ++c) {
                    Railcar* car = train->GetRailcar(c);
                    if (!car) {
                        continue;
                    }
                    // The expansion makes a railcar larger to the touch. If it were 10, a distance
                    // of 6 would count as 0 and one of 14 as 4. The floor at 0 keeps a car from
                    // beating something touched directly merely by being below zero.
                    const float d = std::max(0.0f, car->DistanceToPoint(point) - Game::RailcarTouchSizeExpansion);
                    if (d <= e + Game::RailcarTouchBuffer) {
                        offer(*line, car, d);
                    }
                }
            }
        }
    }
    if (touchableTypes & ITouchable::LineBit) {
        for (const auto& line : lines) {
            // With a line editor, lines it does not report as allocated are left out; without one,
            // every line counts. This filter applies to the lines themselves, not to their end
            // bars or railcars.
            if ((restricting && line.get() != restricting) ||
                (lineEditor && !lineEditor->IsAllocatedLine(line->Index()))) {
                continue;
            }
            const float d = line->DistanceToPoint(point);
            if (d >= 0.0f && d <= e + Game::RouteTouchBuffer) {
                offer(*line, line.get(), d);
            }
        }
    }
    // Anything found on the selected line comes first, however near the general candidate is. The
    // result is null when neither group has one.
    return favoured.touchable ? favoured.touchable : general.touchable;
}

// Tells whether the city still holds the object by walking everything touchable in it. `touchable`
// is only compared, never read through. Passengers count here too, although GetTouchableAt does
// not return them.
bool City::HasTouchable(const ITouchable* touchable) const {
    if (!touchable) {
        return false;
    }
    for (const auto& station : stations) {
        if (!station) {
            continue;
        }
        // Compared as the ITouchable base, which is the form of pointer that GetTouchableAt hands
        // out.
        if (static_cast<const ITouchable*>(station.get()) == touchable) {
            return true;
        }
        for (int p = 0; p < station->Peeps().SlotCount(); ++p) {
            if (const Peep* peep = station->Peeps().GetSlot(p); peep && static_cast<const ITouchable*>(peep) == touchable) {
                return true;
            }
        }
    }
    for (const auto& line : lines) {
        if (static_cast<const ITouchable*>(line.get()) == touchable) {
            return true;
        }
        for (int i = 0; i < 2; ++i) {
            if (const Terminator* bar = line->GetTerminator(i);
                bar && static_cast<const ITouchable*>(bar) == touchable) {
                return true;
            }
        }
        for (int t = 0; t < line->TrainCount(); ++t) {
            const Train* train = line->GetTrain(t);
            for (int c = 0; c < train->RailcarCount(); ++c) {
                const Railcar* car = train->GetRailcar(c);
                if (!car) {
                    continue;
                }
                if (static_cast<const ITouchable*>(car) == touchable) {
                    return true;
                }
                for (int p = 0; p < car->Peeps().SlotCount(); ++p) {
                    if (const Peep* peep = car->Peeps().GetSlot(p); peep && static_cast<const ITouchable*>(peep) == touchable) {
                        return true;
                    }
                }
            }
        }
    }
    return false;
}
