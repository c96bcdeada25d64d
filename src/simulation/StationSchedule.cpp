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
        peep = std::make_unique<Peep>(city.Definition().GetTheme(), peepType, city.NextPeepId(), &city.SharedRandom());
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
        float r = city.Game() ? city.Random().Range(0.0f, 1.0f) : city.SharedRandom().Float();
        if (!(hourOfDay < static_cast<float>(row.Hour()))) {
            continue;
        }
        int count = static_cast<int>(whole) + (r < fraction ? 1 : 0);
        for (int i = 0; i < count; ++i) {
            spawns.emplace_back(city, row.Type(), day * 24 + row.Hour() + 2 * i);
        }
    }
}

namespace {

// The pass of one row on one day, as CreateSpawns makes it: `whole` spawns, and one more when the day's draw
// fell below `fraction`, every two hours from absolute hour `first`.
struct RowPass {
    double whole = 0.0;
    float fraction = 0.0f;
    long long first = 0;
};

// Whether a spawn of absolute hour `hour` is still to be announced at clock time `now` (its announcement time
// as PeepSpawn works it out).
bool IsPending(long long hour, float now) {
    return static_cast<float>(hour) * Constants::HOUR_LENGTH > now;
}

// The first spawn of a row's pass that is still pending at `now`: index i of hour first + 2i.
long long FirstPending(long long first, float now) {
    const double hours = static_cast<double>(now) / static_cast<double>(Constants::HOUR_LENGTH);
    long long i = std::max(0LL, static_cast<long long>(std::ceil((hours - static_cast<double>(first)) / 2.0)));
    // The float rounding of the announcement time may put the boundary a step either way.
    while (i > 0 && IsPending(first + 2 * (i - 1), now)) {
        --i;
    }
    while (!IsPending(first + 2 * i, now)) {
        ++i;
    }
    return i;
}

} // namespace

void StationSchedule::RestoreSpawns(City& city, float since, const std::function<float(float)>& scaleAt,
                                    std::vector<PeepSpawn>& spawns) const {
    const Clock& clock = city.Clock();
    const float now = clock.Time();
    // Spawn hours are kept in an int: a clock past them (only a damaged record has one) has nothing to make back.
    constexpr float LastTime = static_cast<float>(std::numeric_limits<int>::max() / 48) * Clock::DAY_LENGTH / 24.0f;
    if (peepSpawnTypes.empty() || !(since <= now) || !(now < LastTime)) {
        return;
    }
    const int today = clock.Day();
    const int firstDay = Clock::GetDayFromTime(std::max(since, Clock::CityStartTime));
    // A day's pass: the rows it made spawns for, at the rates of its clock time (the day's start, or `since` on
    // the first day). The count of a row whose draw is unknown is at most whole + 1.
    Clock past = clock;
    past.SetIsPaused(false);
    auto passOf = [&](int day, std::vector<RowPass>& rows) {
        rows.clear();
        const float at =
            day == firstDay ? std::max(since, Clock::CityStartTime) : static_cast<float>(day) * Clock::DAY_LENGTH;
        past.SetTime(at);
        const auto [base, tension] = TodaysRates(past, scaleAt(at));
        const DayType dayType = past.DayType();
        const float hourOfDay = past.Hour();
        for (const PeepSpawnType& row : peepSpawnTypes) {
            RowPass pass;
            if ((row.Day() & dayType) != DayType{} && hourOfDay < static_cast<float>(row.Hour())) {
                const float b = base * (tension * row.NumSpawns());
                if (b > 0.0f) { // and not NaN
                    pass.whole = std::min(static_cast<double>(std::floor(b)), static_cast<double>(MaxHeldRoom) * 24.0);
                    pass.fraction = b - std::floor(b);
                    pass.first = static_cast<long long>(day) * 24 + row.Hour();
                }
            }
            rows.push_back(pass);
        }
    };
    // The first day whose pass can still hold a pending spawn: a pass's last spawn comes at most its row's hour
    // plus two hours a spawn after its day's start. The rates never were higher than twice today's at the
    // highest tension (the planner's only rise, the first week eases in, and a restart of the week count
    // lowers the tension by less than half), which bounds every earlier pass.
    const float highestTension = 1.0f + (Clock::TENSION_PER_WEEK * static_cast<float>(Clock::TENSION_MAX_WEEK) +
                                         Clock::TENSION_PER_WEEKDAY * 4.0f) *
                                            Constants::PEEP_SPAWN_TENSION_SCALE;
    const float highestBase = 2.0f * std::max(scaleAt(now), 1.0f) * Constants::PEEP_SPAWN_SCALE * highestTension;
    double reach = 0.0; // hours after a day's start
    for (const PeepSpawnType& row : peepSpawnTypes) {
        const double most = std::ceil(static_cast<double>(highestBase) * static_cast<double>(row.NumSpawns()));
        if (most > 0.0) { // and not NaN
            reach = std::max(reach, static_cast<double>(row.Hour()) + 2.0 * most);
        }
    }
    // A pass reaching further back than the room holds gives its spawns to the cap anyway.
    reach = std::min(reach, 2.0 * static_cast<double>(MaxHeldRoom) + 24.0);
    const double nowHour = static_cast<double>(now) / static_cast<double>(Constants::HOUR_LENGTH);
    const int startDay = std::max(firstDay, static_cast<int>(std::floor((nowHour - reach) / 24.0)));
    std::vector<RowPass> rows;
    rows.reserve(peepSpawnTypes.size());
    std::size_t room = MaxHeldRoom;
    for (int day = startDay; day <= today && room > 0; ++day) {
        passOf(day, rows);
        for (std::size_t k = 0; k < rows.size() && room > 0; ++k) {
            const RowPass& pass = rows[k];
            const long long from = FirstPending(pass.first, now);
            const double most = pass.whole + (pass.fraction > 0.0f ? 1.0 : 0.0);
            if (!(most > static_cast<double>(from))) {
                continue;
            }
            const bool extra = pass.fraction > 0.0f && city.SharedRandom().Float() < pass.fraction;
            const auto count = static_cast<long long>(pass.whole) + (extra ? 1 : 0);
            for (long long i = from; i < count && room > 0; ++i, --room) {
                spawns.emplace_back(city, peepSpawnTypes[k].Type(), static_cast<int>(pass.first + 2 * i));
            }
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
    float r = city.SharedRandom().Float(sum);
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
