#pragma once
// The ordered passenger schedule of one station shape: which shapes its passengers want, from which hour of
// the day, on which days and how many. Once a day a station turns it into that day's pending appearances.

#include "simulation/PeepSpawn.h"
#include "simulation/PeepSpawnType.h"

#include <functional>
#include <vector>

class City;

class StationSchedule {
public:
    StationSchedule() = default;
    explicit StationSchedule(std::vector<PeepSpawnType> rows) : peepSpawnTypes(std::move(rows)) {}

    const std::vector<PeepSpawnType>& PeepSpawnTypes() const { return peepSpawnTypes; }
    std::size_t Count() const { return peepSpawnTypes.size(); }

    // Appends to `spawns` the rest of today's appearances at `scale` (eased in over the first week when above
    // 1), in row order. Every row of today draws once from the city's generator (seeded in a game), even a row
    // whose hour has passed, so that a replayed seed draws the same.
    // When the list must grow, it grows to room for `roomScale` (the highest the station's rate can reach; `scale`
    // when smaller), so that the rate moving below it takes the heap no more.
    void CreateSpawns(City& city, float scale, std::vector<PeepSpawn>& spawns, float roomScale = 0.0f) const;
    std::vector<PeepSpawn> CreateSpawns(City& city, float scale) const;
    // For a station restored from a saved game, which holds none of its coming spawns: appends to `spawns` those
    // that the day passes since clock time `since` (when the station's list was begun: its opening or its last
    // change of shape) made and that are not yet due at the clock's time, in the order they were made.
    // `scaleAt(t)` is the station's spawn scale at the clock time t of a day's pass. Each count is what
    // CreateSpawns gave but for its one draw, which is unseeded here (the game's generator has gone on since).
    // At most MaxHeldRoom spawns are made back, so that a damaged record's rates cannot fill the heap.
    void RestoreSpawns(City& city, float since, const std::function<float(float)>& scaleAt,
                       std::vector<PeepSpawn>& spawns) const;
    // A wanted shape weighted by the rows whose shape has an open station in the city (unseeded); NONE when
    // no row fits.
    StationType WeightedRandomPeepType(const City& city) const;

    // Room a station's list of coming spawns wants up front: what it holds while its rates stay at `scale` on the
    // city's clock now (at most MaxHeldRoom).
    std::size_t HeldSpawns(const City& city, float scale) const;
    // Most spawns a station's list is given room for ahead of need, whatever its rates (about 200 KB; a busy
    // station late in a long game holds a few thousand): a user-made map with absurd rates does not reserve
    // gigabytes. Past it the list grows as it fills.
    static constexpr std::size_t MaxHeldRoom = 8192;

private:
    // Before a day's spawns are added: room in `spawns` for them, and for what the list holds while the rates stay
    // at today's (`base` x `tension` spawns a day per unit of a row's count), grown at least twofold. The list
    // then takes the heap here only, once a day at most, and not at all while the rates hold. Room it must add is
    // added for `highestBase` (the highest base the station's rate can reach today), so that rates moving below
    // it need no more.
    void ReserveRoom(float base, float highestBase, float tension, DayType today, float hourOfDay,
                     std::vector<PeepSpawn>& spawns) const;
    // The room ReserveRoom wants (rows of `today` after `hourOfDay` still add to the list).
    double Room(float base, float tension, DayType today, float hourOfDay, const std::vector<PeepSpawn>& spawns) const;

    std::vector<PeepSpawnType> peepSpawnTypes;
};
