#include "simulation/ScoreController.h"

#include "app/Constants.h"
#include "simulation/Clock.h"

#include <algorithm>
#include <cmath>
#include <numeric>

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
    // A record's deliveries are in time order; a damaged one is put in order rather than searched wrongly.
    if (!std::is_sorted(timedScores.begin(), timedScores.end())) {
        std::sort(timedScores.begin(), timedScores.end());
    }
    timeSum = std::accumulate(timedScores.begin(), timedScores.end(), 0.0);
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
    timeSum = 0.0;
    rollingScore = -1.0f;
}

void ScoreController::IncreaseScore() {
    ++score;
    const float now = clock.Time();
    // Kept in time order even if the clock was ever set back.
    timedScores.insert(std::upper_bound(timedScores.begin(), timedScores.end(), now), now);
    timeSum += now;
    rollingScore = -1.0f;
}

void ScoreController::Update() {
    rollingScore = -1.0f;
    const float oldest = clock.Time() - WindowLength();
    const auto kept = std::lower_bound(timedScores.begin(), timedScores.end(), oldest);
    if (kept != timedScores.begin()) {
        // Clock times are floats well inside a double's precision, so the running sum stays exact.
        timeSum -= std::accumulate(timedScores.begin(), kept, 0.0);
        timedScores.erase(timedScores.begin(), kept);
        if (timedScores.empty()) {
            timeSum = 0.0;
        }
    }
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
    // The deliveries are in time order, so each day's count is the distance between two binary searches. Only a
    // restored list not yet trimmed holds times before the window; they are not counted.
    const auto first = std::lower_bound(timedScores.begin(), timedScores.end(), windowStart);
    const auto countAfter = [&](auto from, float bound) {
        return static_cast<int>(timedScores.end() - std::upper_bound(from, timedScores.end(), bound));
    };
    // The busiest of the days counted back from now (the day boundaries stepped back one day at a time).
    const int inWindow = static_cast<int>(timedScores.end() - first);
    int best = 0;
    int newer = 0;
    float boundary = now - Clock::DAY_LENGTH;
    while (newer < inWindow) {
        const int upToBoundary = countAfter(first, boundary);
        best = std::max(best, upToBoundary - newer);
        newer = upToBoundary;
        const float earlier = boundary - Clock::DAY_LENGTH;
        if (!(boundary > windowStart) || !(earlier < boundary)) {
            best = std::max(best, inWindow - newer); // the rest fall in the day before the boundary
            break;
        }
        boundary = earlier;
    }
    // The recency weights, 2 (t - windowStart) / span summed over the window, from the running sum of its times.
    double sum = 0.0;
    if (span > 0.0f) {
        const double times = first == timedScores.begin() ? timeSum : std::accumulate(first, timedScores.end(), 0.0);
        sum = 2.0 * (times - static_cast<double>(inWindow) * windowStart) / span;
    }
    rollingScore = days > 0.0f ? std::min(static_cast<float>(best), static_cast<float>(sum) / days) : 0.0f;
    return rollingScore;
}

int ScoreController::DiscreteRollingScore() const {
    return static_cast<int>(std::ceil(RollingScore()));
}
