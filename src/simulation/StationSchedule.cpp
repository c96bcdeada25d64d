#include "simulation/StationSchedule.h"

#include "base/Constants.h"
#include "content/CityDefinition.h"
#include "framework/KQRandom.h"
#include "simulation/City.h"
#include "simulation/Peep.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

// ---- PeepSpawn ----

PeepSpawn::PeepSpawn(const City& city, StationType type, int hour)
    : peepType(type), audioScheduleTime(static_cast<float>(hour) * Constants::HOUR_LENGTH),
      time(city.SyncTimeWithAudio(hour, AudioPulseType::Master, AudioEventType::PeepAppears, type, false)) {}

PeepSpawn::PeepSpawn(PeepSpawn&&) noexcept = default;
PeepSpawn& PeepSpawn::operator=(PeepSpawn&&) noexcept = default;
PeepSpawn::~PeepSpawn() = default;

Peep& PeepSpawn::GetPeep(City& city) {
    if (!peep) {
        peep = std::make_unique<Peep>(city.Definition().GetTheme(), peepType, city.NextPeepId());
        if (IsComplaintForced) {
            peep->SetIsComplaintForced(true);
            peep->SetIsImpatient(true);
        }
    }
    return *peep;
}

std::unique_ptr<Peep> PeepSpawn::TakePeep(City& city) {
    GetPeep(city);
    return std::move(peep);
}

// ---- StationSchedule ----

namespace {

// The most spawns a row making `perDay` a day (one every two hours from `hour`) has pending at a midnight:
// today's, and those of earlier days not due yet. Day k before keeps perDay - (12k - floor(hour / 2) - 1) of its
// spawns while that is positive (one slot more than the hours say, for spawns held to the music's beat).
double PendingAtMidnight(double perDay, int hour) {
    const double a = perDay + static_cast<double>(hour / 2) + 1.0;
    const double days = std::max(0.0, std::floor((a - 1.0) / 12.0));
    return perDay + days * a - 6.0 * days * (days + 1.0);
}

// Spawns a day per unit of a row's count, as base x tension: a scale above 1 eases in over the first week.
std::pair<float, float> TodaysRates(const Clock& clock, float scale) {
    int day = clock.Day();
    if (scale > 1.0f && day <= 6) {
        float s = std::sin(static_cast<float>(day) / 7.0f);
        scale = s * scale + (1.0f - s);
    }
    return {scale * Constants::PEEP_SPAWN_SCALE, clock.Tension(Constants::PEEP_SPAWN_TENSION_SCALE)};
}

} // namespace

double StationSchedule::Room(float base, float tension, DayType today, float hourOfDay,
                             const std::vector<PeepSpawn>& spawns) const {
    // Today's rows add floor(b) or floor(b) + 1 each (b as CreateSpawns works it out); every row, whatever its days,
    // counts towards what the list holds while the rates stay as they are today.
    double addedToday = 0.0;
    double held = 0.0;
    for (const PeepSpawnType& row : peepSpawnTypes) {
        const double perDay = std::clamp(std::ceil(static_cast<double>(base * (tension * row.NumSpawns()))), 0.0,
                                         static_cast<double>(std::numeric_limits<int>::max()));
        if ((row.Day() & today) != DayType{} && hourOfDay < static_cast<float>(row.Hour())) {
            addedToday += perDay;
        }
        held += PendingAtMidnight(perDay, row.Hour());
    }
    return std::max(static_cast<double>(spawns.size()) + addedToday, std::min(held, static_cast<double>(MaxHeldRoom)));
}

void StationSchedule::ReserveRoom(float base, float highestBase, float tension, DayType today, float hourOfDay,
                                  std::vector<PeepSpawn>& spawns) const {
    if (!(Room(base, tension, today, hourOfDay, spawns) > static_cast<double>(spawns.capacity()))) {
        return;
    }
    const double wanted = Room(std::max(base, highestBase), tension, today, hourOfDay, spawns);
    if (wanted <= static_cast<double>(spawns.max_size())) {
        spawns.reserve(std::max(static_cast<std::size_t>(wanted), 2 * spawns.capacity()));
    }
}

std::size_t StationSchedule::HeldSpawns(const City& city, float scale) const {
    const auto [base, tension] = TodaysRates(city.Clock(), scale);
    std::vector<PeepSpawn> none;
    return static_cast<std::size_t>(Room(base, tension, DayType{}, 24.0f, none));
}

void StationSchedule::CreateSpawns(City& city, float scale, std::vector<PeepSpawn>& spawns, float roomScale) const {
    const Clock& clock = city.Clock();
    int day = clock.Day();
    const auto [base, tension] = TodaysRates(clock, scale);
    DayType today = clock.DayType();
    float hourOfDay = clock.Hour();
    ReserveRoom(base, roomScale > scale ? TodaysRates(clock, roomScale).first : base, tension, today, hourOfDay,
                spawns);
    for (const PeepSpawnType& row : peepSpawnTypes) {
        if ((row.Day() & today) == DayType{}) {
            continue;
        }
        float b = base * (tension * row.NumSpawns());
        float whole = std::floor(b);
        float fraction = b - whole;
        float r = city.Game() ? city.Random().Range(0.0f, 1.0f) : KQRandom::Float();
        if (!(hourOfDay < static_cast<float>(row.Hour()))) {
            continue;
        }
        int count = static_cast<int>(whole) + (r < fraction ? 1 : 0);
        for (int i = 0; i < count; ++i) {
            spawns.emplace_back(city, row.Type(), day * 24 + row.Hour() + 2 * i);
        }
    }
}

std::vector<PeepSpawn> StationSchedule::CreateSpawns(City& city, float scale) const {
    std::vector<PeepSpawn> spawns;
    CreateSpawns(city, scale, spawns);
    return spawns;
}

StationType StationSchedule::WeightedRandomPeepType(const City& city) const {
    float sum = 0.0f;
    for (const PeepSpawnType& row : peepSpawnTypes) {
        if (city.AnyStationsOfType(row.Type())) {
            sum += row.NumSpawns();
        }
    }
    if (sum <= 0.0f) {
        return StationType::NONE;
    }
    float r = KQRandom::Float(sum);
    for (const PeepSpawnType& row : peepSpawnTypes) {
        if (city.AnyStationsOfType(row.Type())) {
            r -= row.NumSpawns();
            if (r <= 0.0f) {
                return row.Type();
            }
        }
    }
    return StationType::NONE;
}
