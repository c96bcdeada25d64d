#include "simulation/StationSchedule.h"

#include "app/Constants.h"
#include "content/CityDefinition.h"
#include "framework/KQRandom.h"
#include "simulation/City.h"
#include "simulation/Peep.h"

#include <cmath>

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

void StationSchedule::CreateSpawns(City& city, float scale, std::vector<PeepSpawn>& spawns) const {
    const Clock& clock = city.Clock();
    int day = clock.Day();
    if (scale > 1.0f && day <= 6) {
        float s = std::sin(static_cast<float>(day) / 7.0f);
        scale = s * scale + (1.0f - s);
    }
    float base = scale * Constants::PEEP_SPAWN_SCALE;
    float tension = clock.Tension(Constants::PEEP_SPAWN_TENSION_SCALE);
    DayType today = clock.DayType();
    float hourOfDay = clock.Hour();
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
