/*
 * Plans a city's future stations and works out the scale for peep spawning. ScheduleStationSpawns
 * drives the planning: AddNextStationSpawnSchedule turns one schedule into dated entries,
 * CreateStation picks an area for each, and AddBoostsThrough fills long stretches without a
 * station with boost times. These steps share the schedule cursor, the remaining special shapes
 * and the boost times. During play Update moves peepSpawnBoostCount through those times, and
 * ScaleAt turns the count and the clock into a scale. Random draws come from the city's generator,
 * so changing the order of the drawing calls changes the plan.
 */
#include "simulation/CityPlanner.h"

#include "base/BuildFlags.h"
#include "base/Constants.h"
#include "base/Debug.h"
#include "base/ScratchList.h"
#include "cityview/DebugView.h"
#include "content/CityDefinition.h"
#include "simulation/City.h"
#include "simulation/Station.h"
#include "simulation/common/ICityGame.h"

#include <algorithm>
#include <cmath>

namespace {
// The planner's pools of area indices, kept between plans.
struct ReplacementPoolTag;
using ReplacementPool = ScratchList<std::size_t, ReplacementPoolTag>;
// The separate tags make two distinct list types, as CreateStation holds a lease on both at once.
struct PlacementPoolTag;
using PlacementPool = ScratchList<std::size_t, PlacementPoolTag>;
} // namespace

namespace {

constexpr float HourLength = Constants::HOUR_LENGTH;

bool IsReplacingType(StationType type) {
    return type == StationType::CROSS || type == StationType::STAR || type == StationType::WEDGE;
}

} // namespace

// The areas are added here and at no later point, so an index into cityAreas stays valid for the
// planner's life.
CityPlanner::CityPlanner(City& owner) : city(&owner) {
    const CityDefinition& definition = owner.Definition();
    for (int i = 0; i < definition.CityAreaCount(); ++i) {
        cityAreas.emplace_back(definition.GetCityArea(i),
                               definition.StationSeparationScale() * Constants::MIN_CENTRAL_STATION_SEPARATION, -1);
    }
}

// The special shapes stay empty here, so restoring draws nothing from the generator. The count of
// reached boosts starts at 0 until CatchUpBoosts or Update raises it.
CityPlanner::CityPlanner(City& owner, const CityPlannerArchive& archive) : CityPlanner(owner) {
    lastStationSpawnTime = archive.LastStationSpawnTime();
    peepSpawnBoostTimes = archive.PeepSpawnBoostTimes();
}

// Refills the shapes in a random order; CreateStation takes them from the back. The city must not
// be null, which both callers check.
void CityPlanner::ResetSpecialStations() {
    specialStations = city->Definition().SpecialStationSpawns();
    RandomatorUtils::Shuffle(specialStations, city->Random());
}

// Lays boosts into a drought running from `last` to `hour` and leaves `last` at the newest boost.
// A `last` below 1 means no drought is open, and a gap under 7 hours adds nothing. From 130 to 150
// it adds hours 136, 142 and 148. A gap of exactly 12 gives one boost, since none may land on
// `hour` itself.
void CityPlanner::AddBoostsThrough(int hour, int& last) {
    if (last >= 1 && hour - last >= 7) {
        do {
            last += PEEP_SPAWN_BOOST_COOLDOWN;
            peepSpawnBoostTimes.push_back(static_cast<float>(last) * HourLength);
        } while (hour - last > PEEP_SPAWN_BOOST_COOLDOWN);
    }
}

// Keeps drawing up schedules until a whole pass consists of types given up on. The last schedule
// repeats once the list runs out, so it is `failed`, not the number of schedules, that ends the
// planning.
void CityPlanner::ScheduleStationSpawns(ICityGame& game, int fromHour) {
    if (!city) {
        return;
    }
    if (fromHour == -1) {
        ResetSpecialStations();
    }
    int h = static_cast<int>(std::ceil(city->Clock().Hour()));
    int cooldown = city->Definition().StationSpawnCooldown();
    stationSpawnScheduleIndex = 0;
    endOfCurrentSpawnSchedule = 0;
    stationSpawnSchedule.clear();
    AddNextStationSpawnSchedule(std::max(h, fromHour));
    // The earliest hour the next station may have. In a new game with a cooldown of 10, an entry
    // at hour 4 moves to hour 10; when planning from a later hour, that hour itself is allowed.
    int nextAllowed = h < fromHour ? fromHour : cooldown;
    std::vector<StationType> failed;
    int last = -1;
    float zoomEnd = game.ZoomEndTime();
    // A city without schedules plans nothing (rather than running every pass for nothing).
    bool complete = city->Definition().StationSpawnSchedules().empty();
    for (int pass = 0; pass < MaxSchedulePasses && !complete; ++pass) {
        int skipped = 0;
        for (const StationSpawn& entry : stationSpawnSchedule) {
            int hour = std::max(entry.Hour, nextAllowed);
            AddBoostsThrough(hour, last);
            // A type given up on is not tried again, but its hour still counts as one without a
            // station and keeps the drought open.
            if (std::find(failed.begin(), failed.end(), entry.Type) != failed.end()) {
                ++skipped;
                last = hour;
                continue;
            }
            if (CreateStation(hour, entry.Type, false, true, true, false)) {
                lastStationSpawnTime = static_cast<float>(hour) * HourLength;
                // With a cooldown of 12, a station at hour 130 pushes an entry at 136 to 142.
                // Resetting `last` closes the drought.
                nextAllowed = hour + cooldown;
                last = -1;
            } else {
                if (last == -1 && hour >= BoostFromHour) {
                    last = hour;
                }
                // A failure before zoomEnd leaves the type open for later entries; from zoomEnd on
                // it is final for this plan.
                if (!(static_cast<float>(hour) * HourLength < zoomEnd)) {
                    failed.push_back(entry.Type);
                    ++skipped;
                }
            }
        }
        // One success, or one failure before zoomEnd, is enough to go on with another schedule,
        // which starts at the hour where this one ended.
        if (!stationSpawnSchedule.empty() && skipped == static_cast<int>(stationSpawnSchedule.size())) {
            complete = true;
        } else {
            stationSpawnSchedule.clear();
            AddNextStationSpawnSchedule(endOfCurrentSpawnSchedule);
        }
    }
    if (!complete) {
        Veldra::Debug::Assert(false, "CityPlanner.AddNextStationSpawnSchedule failed to exit properly.");
    }
    // Past the last station ScaleAt grows the scale continuously, so a boost at or after it would
    // count that stretch twice. With the last station at hour 140, boosts at 136, 142 and 148
    // shrink to 136. The times must ascend, as all from the first late one on are erased.
    auto firstLate = std::find_if(peepSpawnBoostTimes.begin(), peepSpawnBoostTimes.end(),
                                  [this](float t) { return !(t < lastStationSpawnTime); });
    peepSpawnBoostTimes.erase(firstLate, peepSpawnBoostTimes.end());
    stationSpawnSchedule.clear();
}

// Leaves the cursor on the schedule after the one used, or on the last one, and sets
// endOfCurrentSpawnSchedule, which the caller passes as the next `start`.
void CityPlanner::AddNextStationSpawnSchedule(int start) {
    const std::vector<ScheduleDefinition>& schedules = city->Definition().StationSpawnSchedules();
    int count = static_cast<int>(schedules.size());
    if (count == 0) {
        stationSpawnScheduleIndex = std::min(stationSpawnScheduleIndex + 1, count - 1);
        return;
    }
    stationSpawnScheduleIndex = std::clamp(stationSpawnScheduleIndex, 0, count - 1);
    const ScheduleDefinition* d = &schedules[static_cast<std::size_t>(stationSpawnScheduleIndex)];
    std::vector<StationType> types = d->Types();
    // Stations the city has beyond its starting ones are struck off the schedules, so that they
    // are not planned again. If the extras are two circles and a triangle, a first schedule of
    // circle and triangle is used up, and a second of circle and cross keeps just the cross.
    if (stationSpawnScheduleIndex == 0) {
        std::vector<StationType> existing = city->GetListOfAllStationTypes(true);
        const auto& definitionStations = city->Definition().Stations();
        if (existing.size() > definitionStations.size()) {
            for (const StationDefinition& station : definitionStations) {
                auto at = std::find(existing.begin(), existing.end(), station.Type());
                if (at != existing.end()) {
                    existing.erase(at);
                }
            }
            while (true) {
                for (auto it = types.begin(); it != types.end() && !existing.empty();) {
                    auto found = std::find(existing.begin(), existing.end(), *it);
                    if (found != existing.end()) {
                        existing.erase(found);
                        it = types.erase(it);
                    } else {
                        ++it;
                    }
                }
                if (!types.empty()) {
                    break;
                }
                stationSpawnScheduleIndex = std::min(stationSpawnScheduleIndex + 1, count - 1);
                d = &schedules[static_cast<std::size_t>(stationSpawnScheduleIndex)];
                types = d->Types();
                if (existing.empty() || types.empty()) {
                    break;
                }
            }
        }
    }
    if (!types.empty()) {
        // CreateStation returns null for SPECIAL when no shape is left, so surplus special entries
        // are cut, the rearmost first. The step through std::next is needed because base() alone
        // points one element past the one found.
        int k = static_cast<int>(std::count(types.begin(), types.end(), StationType::SPECIAL));
        while (k > static_cast<int>(specialStations.size())) {
            auto lastSpecial = std::find(types.rbegin(), types.rend(), StationType::SPECIAL);
            types.erase(std::next(lastSpecial).base());
            --k;
        }
    }
    if (types.empty()) {
        // A schedule with nothing to place still takes up its time: 7 days move the end by 168
        // hours.
        endOfCurrentSpawnSchedule = start + d->NumDays() * 24;
    } else {
        RandomatorUtils::Shuffle(types, city->Random());
        int n = static_cast<int>(types.size());
        int m = static_cast<int>(d->Types().size());
        int span = d->NumDays() * 24;
        if (n != m) {
            span = static_cast<int>(static_cast<float>(n) / static_cast<float>(m) * static_cast<float>(span));
        }
        // Whole hours per entry, so the end can fall short of the full days. With nothing struck
        // off, 7 days and 5 types give 168 / 5 = 33, and the next schedule starts after 165 hours.
        int step = span / m;
        int end = start + step * m;
        std::vector<int> even(static_cast<std::size_t>(n));
        std::vector<int> random(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            // The middle of each entry's slot: 3 types over 168 hours have a step of 56 and stand
            // 28, 84 and 140 hours after `start`.
            even[static_cast<std::size_t>(i)] = start + step / 2 + i * step;
            // A step of 0 leaves no range to draw from, so the entry falls on `start` without a
            // draw.
            random[static_cast<std::size_t>(i)] = end > start ? city->Random().Range(start, end) : start;
        }
        // With both lists ascending, the blend ascends too for a randomness between 0 and 1, and
        // the caller works the entries in that order. An even hour of 84 and a random one of 100
        // at randomness 0.25 give 88.
        std::sort(random.begin(), random.end());
        float randomness = d->Randomness();
        for (int i = 0; i < n; ++i) {
            float hour = static_cast<float>(even[static_cast<std::size_t>(i)]) * (1.0f - randomness) +
                         static_cast<float>(random[static_cast<std::size_t>(i)]) * randomness;
            stationSpawnSchedule.push_back(
                StationSpawn{static_cast<int>(std::nearbyint(hour)), types[static_cast<std::size_t>(i)]});
        }
        endOfCurrentSpawnSchedule = end;
    }
    stationSpawnScheduleIndex = std::min(stationSpawnScheduleIndex + 1, count - 1);
}

// A queued or special type is read first and taken off its list once the station exists, so after
// a failure the next attempt finds the same type. Random draws made before the failure are not
// undone.
Station* CityPlanner::CreateStation(int spawnHour, StationType type, bool inCentre, bool triggerAlert, bool tween,
                                    bool useFallback) {
    if (!city) {
        return nullptr;
    }
    bool fromQueue = false;
    bool fromSpecials = false;
    bool replace = false;
    if (type == StationType::NONE) {
        if (stationSpawnQueue.empty()) {
            return nullptr;
        }
        type = stationSpawnQueue.front();
        fromQueue = true;
    }
    if (type == StationType::SPECIAL) {
        if (specialStations.empty()) {
            return nullptr;
        }
        type = specialStations.back();
        fromSpecials = true;
        // Drawn for each special shape, even one that cannot replace a station, so the number of
        // draws here does not depend on the shape.
        float r = city->Random().Range(0.0f, 1.0f);
        replace = r < Constants::SPECIAL_STATION_REPLACEMENT_CHANCE && IsReplacingType(type);
    }
    int day = spawnHour / 24;
    float time = static_cast<float>(spawnHour) * HourLength;
    // The pools hold indices into cityAreas; reused so that planning allocates little.
    ReplacementPool::Lease replacementLease;
    PlacementPool::Lease placementLease;
    std::vector<std::size_t>& replacementPool = *replacementLease;
    std::vector<std::size_t>& placementPool = *placementLease;
    float replacementSum = 0.0f;
    float placementSum = 0.0f;
    int fallback = -1;
    for (std::size_t i = 0; i < cityAreas.size(); ++i) {
        CityArea& area = cityAreas[i];
        // An area can enter both pools. Its positions are filtered even when it has a station to
        // replace, because the placement pool is used if no replacement is possible.
        bool hasReplaceable = replace && !area.GetReplaceableStations().empty();
        int count = area.FilterPositions(*city, inCentre, time, useFallback);
        if (hasReplaceable || count > 0) {
            float w = area.StationSpawnWeight(type, day);
            // With useFallback an area that has positions stays eligible at a tiny weight,
            // whatever the type and day. Otherwise a weight of zero or less, or a type the area
            // refuses, leaves it out.
            if (useFallback) {
                w = std::max(w, 0.00001f);
            } else if (w <= 0.0f || !area.CanSpawnStationOfType(type, day)) {
                continue;
            }
            if (hasReplaceable) {
                replacementPool.push_back(i);
                replacementSum += w;
            }
            if (count > 0) {
                placementPool.push_back(i);
                placementSum += w;
            }
        } else if (area.HasFallbackPosition() && !area.NeverSpawnStationsOfType(type, day)) {
            // The greatest fallback distance wins, and on a tie the earlier area stays. The result
            // matters only if both pools end up without weight.
            if (fallback == -1 ||
                area.FallbackDistance() > cityAreas[static_cast<std::size_t>(fallback)].FallbackDistance()) {
                fallback = static_cast<int>(i);
            }
        }
    }
    CityArea* chosen = nullptr;
    if (replacementSum == 0.0f && placementSum == 0.0f) {
        if (fallback == -1) {
            return nullptr;
        }
        chosen = &cityAreas[static_cast<std::size_t>(fallback)];
    } else {
        const std::vector<std::size_t>* pool = &placementPool;
        float sum = placementSum;
        if (replace && !replacementPool.empty()) {
            pool = &replacementPool;
            sum = replacementSum;
        } else {
            replace = false;
        }
        // Picks an area in proportion to its weight. With weights 2, 3 and 5 the sum is 10; a draw
        // of 4 goes to 2 and then to -1, which chooses the second area.
        float r = city->Random().Range(0.0f, sum);
        for (std::size_t index : *pool) {
            r -= cityAreas[index].StationSpawnWeight(type, day);
            if (r <= 0.0f) {
                chosen = &cityAreas[index];
                break;
            }
        }
        // The sum may hold raised weights while the loop subtracts the plain ones, and floats
        // round, so `r` can stay above zero. The pool's last area is then taken.
        if (!chosen) {
            chosen = &cityAreas[pool->back()];
        }
    }
    Station* station = replace ? chosen->ReplaceStation(*city, type, spawnHour, tween)
                               : chosen->CreateStation(*city, type, spawnHour, tween);
    if (!station) {
        return nullptr;
    }
    // The planner asks for an alert for each station it places; one still dormant gives none.
    if (triggerAlert && !replace && station->IsActive()) {
        station->DoAlert(0.0f);
    }
    if (fromQueue) {
        stationSpawnQueue.erase(stationSpawnQueue.begin());
    }
    if (fromSpecials) {
        specialStations.pop_back();
    }
    return station;
}

void CityPlanner::RescheduleStationSpawns(ICityGame& game, int fromHour) {
    // Times before peepSpawnBoostCount have been reached and stay; the new plan appends its own
    // behind them.
    if (peepSpawnBoostCount < static_cast<int>(peepSpawnBoostTimes.size())) {
        peepSpawnBoostTimes.erase(peepSpawnBoostTimes.begin() + peepSpawnBoostCount, peepSpawnBoostTimes.end());
    }
    ScheduleStationSpawns(game, fromHour);
}

void CityPlanner::Update(const TimeInterval&) {
    if (!city) {
        return;
    }
    float t = city->Clock().Time();
    int boosts = static_cast<int>(peepSpawnBoostTimes.size());
    // Until the last station's time, one call takes at most one boost. From then on all of them
    // count, however many were still open.
    if (t < lastStationSpawnTime) {
        if (peepSpawnBoostCount < boosts && t >= peepSpawnBoostTimes[static_cast<std::size_t>(peepSpawnBoostCount)]) {
            ++peepSpawnBoostCount;
        }
    } else {
        peepSpawnBoostCount = boosts;
    }
}

float CityPlanner::PeepSpawnScale() const {
    return city ? ScaleAt(peepSpawnBoostCount, city->Clock().Time(), city->Clock().Week()) : 1.0f;
}

float CityPlanner::PeepSpawnScaleAt(float t) const {
    return city ? ScaleAt(BoostsReachedAt(t), t, city->Clock().GetWeekFromTime(t)) : 1.0f;
}

float CityPlanner::ScaleAt(int boosts, float t, int week) const {
    ICityGame* game = city ? city->Game() : nullptr;
    if (!game) {
        return 1.0f;
    }
    float b = game->PassengerSpawnBoost();
    float scale = 1.0f + b * static_cast<float>(boosts);
    if (t > lastStationSpawnTime && game->DoesPeepSpawnScale()) {
        scale += b * (t - lastStationSpawnTime) / 6.0f;
    }
    if (BuildFlags::IsExpo && week >= 7) {
        scale += b;
    }
    return scale;
}

int CityPlanner::BoostsReachedAt(float t) const {
    // Update counts every boost once the last planned station has come, and before that each one whose time
    // the clock has reached (the times are in order).
    if (!(t < lastStationSpawnTime)) {
        return static_cast<int>(peepSpawnBoostTimes.size());
    }
    // A time equal to `t` counts as reached, matching the >= in Update: for times 10, 20 and 30,
    // `t` = 20 gives 2.
    return static_cast<int>(std::upper_bound(peepSpawnBoostTimes.begin(), peepSpawnBoostTimes.end(), t) -
                            peepSpawnBoostTimes.begin());
}

void CityPlanner::CatchUpBoosts() {
    if (city) {
        peepSpawnBoostCount = BoostsReachedAt(city->Clock().Time());
    }
}

void CityPlanner::AddDMZ(Vector2 origin) {
    for (CityArea& area : cityAreas) {
        area.AddDMZ(origin);
    }
}

void CityPlanner::RemoveDMZ(Vector2 origin) {
    for (CityArea& area : cityAreas) {
        area.RemoveDMZ(origin);
    }
}

// The exclusion centre is found by the station's position, so this must run while the station
// still exists and stands where its centre was added.
void CityPlanner::RemoveStation(const Station& station) {
    for (CityArea& area : cityAreas) {
        area.RemoveDMZ(station.Position());
        area.ForgetStation(station);
    }
}

// Clears the plan but keeps the areas themselves. With a city attached, the special shapes are
// reshuffled, which draws from the generator.
void CityPlanner::Reset() {
    for (CityArea& area : cityAreas) {
        area.Reset();
    }
    stationSpawnScheduleIndex = 0;
    endOfCurrentSpawnSchedule = 0;
    stationSpawnSchedule.clear();
    stationSpawnQueue.clear();
    if (city) {
        ResetSpecialStations();
    }
    lastStationSpawnTime = 0.0f;
    peepSpawnBoostTimes.clear();
    peepSpawnBoostCount = 0;
}

// The count of reached boosts is left out, since BoostsReachedAt derives it from the clock and
// these two values.
CityPlannerArchive CityPlanner::CreateArchive() const {
    CityPlannerArchive archive;
    archive.SetLastStationSpawnTime(lastStationSpawnTime);
    archive.PeepSpawnBoostTimes() = peepSpawnBoostTimes;
    return archive;
}

void CityPlanner::ShowGrid(DebugView& view) const {
    for (const CityArea& area : cityAreas) {
        for (Vector2 point : area.Grid()) {
            view.SetSquare(point, 5.0f, Color32(255, 0, 0, 255));
        }
    }
}
