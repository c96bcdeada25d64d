#pragma once
// The station planner of a game. At the game's start it lays out the whole future of the city in one pass:
// walking the definition's station-spawn schedules, it gives every scheduled station an hour and a place in
// one of the city's spawn areas and creates it at once, dormant until its hour. Special shapes may instead turn
// an existing circle or triangle into the special shape. Where stations stop coming late in the game it lays
// down passenger-spawn boosts every PEEP_SPAWN_BOOST_COOLDOWN game hours; past the last planned station the
// boost grows continuously. Every draw comes from the city's generator (the game's seeded one) in a fixed
// order, so a seed reproduces the plan. What a saved game keeps: the last station spawn time and the boost
// times. Main thread only.

#include "content/StationType.h"
#include "engine/Vector2.h"
#include "save/CityPlannerArchive.h"
#include "simulation/CityArea.h"

#include <vector>

class City;
class DebugView;
class ICityGame;
class Station;
class TimeInterval;

class CityPlanner {
public:
    static constexpr int PEEP_SPAWN_BOOST_COOLDOWN = 6; // game hours
    // Passes over the schedules after which planning gives up.
    static constexpr int MaxSchedulePasses = 1000;
    // A drought from this game hour on lays down boosts.
    static constexpr int BoostFromHour = 121;

    struct StationSpawn {
        int Hour; // absolute game hour
        StationType Type;
    };

    explicit CityPlanner(City& owner);
    CityPlanner(City& owner, const CityPlannerArchive& archive);

    // Plans and creates every future station; fromHour -1 for a new game.
    void ScheduleStationSpawns(ICityGame& game, int fromHour);
    // Drops the boosts not yet reached, then plans again (after the city dropped its dormant stations).
    void RescheduleStationSpawns(ICityGame& game, int fromHour);
    // A station of `type` (NONE: the queue's first; SPECIAL: the next special shape) at `spawnHour`, or null.
    Station* CreateStation(int spawnHour, StationType type, bool inCentre, bool triggerAlert, bool tween,
                           bool useFallback);
    void Update(const TimeInterval& time);
    float PeepSpawnScale() const;
    // The scale PeepSpawnScale gave at the earlier clock time `t` of this game: the boosts up to `t` reached (the
    // planner's record and the clock tell it).
    float PeepSpawnScaleAt(float t) const;
    // For a restored planner once the city's clock stands where it was saved: the boosts the clock has passed
    // count as reached, as they did before the save (Update would reach them only one a frame, late for the
    // first day's spawns).
    void CatchUpBoosts();

    // Exclusion centres, in every area.
    void AddDMZ(Vector2 origin);
    void RemoveDMZ(Vector2 origin);
    // The city takes a station out: its centre goes and no area lists it any more.
    void RemoveStation(const Station& station);

    void Reset();
    // A red square of side 5 on every candidate point of every area, in `view`.
    void ShowGrid(DebugView& view) const;
    void Release() { city = nullptr; }
    CityPlannerArchive CreateArchive() const;

    const std::vector<CityArea>& CityAreas() const { return cityAreas; }
    std::vector<StationType>& StationSpawnQueue() { return stationSpawnQueue; }
    const std::vector<StationType>& SpecialStations() const { return specialStations; }
    float LastStationSpawnTime() const { return lastStationSpawnTime; }
    const std::vector<float>& PeepSpawnBoostTimes() const { return peepSpawnBoostTimes; }
    int PeepSpawnBoostCount() const { return peepSpawnBoostCount; }
    // How many of the boost times Update has reached by clock time `t`.
    int BoostsReachedAt(float t) const;
    // The entries of the schedule being worked (empty outside planning); for tests of the schedule rule.
    const std::vector<StationSpawn>& CurrentSchedule() const { return stationSpawnSchedule; }
    int EndOfCurrentSpawnSchedule() const { return endOfCurrentSpawnSchedule; }
    // Appends the next schedule starting at hour `start` (public for the schedule rule's tests).
    void AddNextStationSpawnSchedule(int start);

private:
    void ResetSpecialStations();
    void AddBoostsThrough(int hour, int& last);
    // The spawn scale with `boosts` reached at clock time `t` in game week `week`.
    float ScaleAt(int boosts, float t, int week) const;

    std::vector<CityArea> cityAreas;
    int stationSpawnScheduleIndex = 0;
    int endOfCurrentSpawnSchedule = 0;
    std::vector<StationSpawn> stationSpawnSchedule;
    std::vector<StationType> stationSpawnQueue;
    std::vector<StationType> specialStations;
    float lastStationSpawnTime = 0.0f;
    std::vector<float> peepSpawnBoostTimes;
    int peepSpawnBoostCount = 0;
    City* city; // owns the planner; null once released
};
