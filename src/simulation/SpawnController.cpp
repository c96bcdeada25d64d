/*
 * Spreads overcrowding from one station to others when the network as a whole is busy.
 * HandleStationOverflow measures every active slot of the city and collects the stations at or one
 * below capacity, and BreachCount turns the total into a quota. Two passes then spend that quota
 * through Station::TriggerBreach, first on lines not yet used, then on whatever candidates remain.
 */
#include "simulation/SpawnController.h"

#include "base/Constants.h"
#include "simulation/City.h"
#include "simulation/Station.h"
#include "simulation/network/Line.h"

#include <algorithm>
#include <cmath>
#include <vector>

int SpawnController::BreachCount(float fillSum, int activeStations, int overfull) {
    if (activeStations < 1) {
        return 0;
    }
    // A mean fill worth 3.7 steps floors to 3; with one station already over capacity, 2 breaches
    // are left.
    int k = static_cast<int>(
                std::floor(fillSum / static_cast<float>(activeStations) / Constants::CAPACITY_PER_STATION_BREACH)) -
            overfull;
    return std::max(0, k);
}

void SpawnController::HandleStationOverflow(Station& station) {
    City& city = station.GetCity();
    struct Candidate {
        Station* station;
        float fill;
    };
    std::vector<Candidate> candidates;
    float sum = 0.0f;
    int overfull = 0;
    int active = city.StationCount();
    for (int slot = 0; slot < City::MAX_STATION_COUNT; ++slot) {
        Station* s = city.GetSlot(slot);
        if (!s || !s->IsActive()) {
            continue;
        }
        int capacity = s->PeepCapacity();
        // Skips the unlimited capacity of -1 and keeps the division below from dividing by zero.
        if (capacity < 1) {
            continue;
        }
        int waiting = s->PeepCount();
        float fill = static_cast<float>(waiting) / static_cast<float>(capacity);
        overfull += fill > 1.0f ? 1 : 0;
        sum += fill;
        if (!s->HasHadBreachTriggered() && waiting >= capacity - 1 && waiting <= capacity) {
            // Keeps candidates in ascending fill, ties in slot order: at capacity 6, five waiting
            // (0.83) goes before six (1.0).
            auto at = std::find_if(candidates.begin(), candidates.end(),
                                   [fill](const Candidate& c) { return c.fill > fill; });
            candidates.insert(at, Candidate{s, fill});
        }
    }
    int k = BreachCount(sum, active, overfull);
    if (k < 1) {
        return;
    }
    // Starting from the overflowing station's own lines steers the first pass to other lines.
    std::vector<Line*> used = station.Lines();
    for (std::size_t i = 0; k >= 1 && i < candidates.size();) {
        Station* c = candidates[i].station;
        std::vector<Line*> lines = c->Lines();
        bool handled = lines.empty();
        for (Line* p : lines) {
            bool taken = std::any_of(used.begin(), used.end(), [p](const Line* u) { return u->Index() == p->Index(); });
            if (!taken) {
                used.push_back(p);
                c->TriggerBreach(p);
                handled = true;
                break;
            }
        }
        if (handled) {
            // Erasing moves the next candidate into place i, so i must not advance here.
            candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i));
            --k;
        } else {
            ++i;
        }
    }
    // Quota left here means every remaining candidate had all its lines taken; with null,
    // TriggerBreach picks one of the station's lines at random.
    for (std::size_t i = 0; k >= 1 && i < candidates.size(); ++i, --k) {
        candidates[i].station->TriggerBreach(nullptr);
    }
}
