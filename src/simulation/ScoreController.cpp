#include "simulation/ScoreController.h"

#include "app/Constants.h"
#include "simulation/Clock.h"

#include <algorithm>
#include <cmath>

namespace {

// Room for a busy week of deliveries, so that counting one does not allocate in a steady game.
constexpr std::size_t ReservedDeliveries = 4096;

float WindowLength() {
    return Clock::DAY_LENGTH * static_cast<float>(Constants::ZEN_NUM_DAYS_INCLUDE_IN_ROLLING_AVERAGE);
}

} // namespace

ScoreController::ScoreController(const Clock& c) : clock(c) {
    timedScores.reserve(ReservedDeliveries);
}

ScoreController::ScoreController(const Clock& c, const ScoreState& saved) : ScoreController(c) {
    InitialiseFrom(saved);
}

void ScoreController::InitialiseFrom(const ScoreState& saved) {
    score = saved.score;
    peakRollingScore = saved.peakRollingScore;
    timedScores.assign(saved.timedScores.begin(), saved.timedScores.end());
    rollingScore = -1.0f;
}

void ScoreController::SaveTo(ScoreState& saved) const {
    saved.score = score;
    saved.peakRollingScore = peakRollingScore;
    saved.timedScores = timedScores;
}

void ScoreController::Reset() {
    score = 0;
    peakRollingScore = 0;
    timedScores.clear();
    rollingScore = -1.0f;
}

void ScoreController::IncreaseScore() {
    ++score;
    timedScores.push_back(clock.Time());
    rollingScore = -1.0f;
}

void ScoreController::Update() {
    rollingScore = -1.0f;
    const float oldest = clock.Time() - WindowLength();
    const auto kept = std::find_if(timedScores.begin(), timedScores.end(), [&](float t) { return t >= oldest; });
    timedScores.erase(timedScores.begin(), kept);
    peakRollingScore = std::max(peakRollingScore, static_cast<int>(std::ceil(RollingScore())));
}

float ScoreController::RollingScore() const {
    if (clock.Day() == 0) {
        return static_cast<float>(timedScores.size());
    }
    if (rollingScore >= 0.0f) {
        return rollingScore;
    }
    const float now = clock.Time();
    const float days =
        std::min(now / Clock::DAY_LENGTH, static_cast<float>(Constants::ZEN_NUM_DAYS_INCLUDE_IN_ROLLING_AVERAGE));
    const float windowStart = now - days * Clock::DAY_LENGTH;
    const float span = now - windowStart;
    float boundary = now - Clock::DAY_LENGTH;
    int current = 0;
    int best = 0;
    float sum = 0.0f;
    for (auto it = timedScores.rbegin(); it != timedScores.rend(); ++it) {
        const float t = *it;
        if (!(t >= windowStart)) {
            // Only a restored list not yet trimmed holds such times; walking back day by day to them could take
            // arbitrarily long.
            break;
        }
        if (t > boundary) {
            ++current;
        } else {
            best = std::max(best, current);
            while (t <= boundary) {
                boundary -= Clock::DAY_LENGTH;
            }
            current = 1;
        }
        if (span > 0.0f) {
            sum += 2.0f * (t - windowStart) / span;
        }
    }
    rollingScore = days > 0.0f ? std::min(static_cast<float>(std::max(best, current)), sum / days) : 0.0f;
    return rollingScore;
}

int ScoreController::DiscreteRollingScore() const {
    return static_cast<int>(std::ceil(RollingScore()));
}
