#include "simulation/ScoreController.h"

#include "base/Constants.h"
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

// The first place of [from, end) whose time is not `before` (a predicate true of a first part of the sorted list
// and false of the rest, as "below a value" or "not above a value" are): std::partition_point, found by a short
// walk from `hint`, where the same search ended a frame ago, and by a binary search over the side it lies on when
// the walk does not reach it. Either way the answer is the one place the predicate changes at.
template <typename Before>
std::size_t FindFrom(const std::vector<float>& times, std::size_t hint, std::size_t from, Before before) {
    constexpr int MaxWalk = 8;
    const std::size_t end = times.size();
    std::size_t at = std::clamp(hint, from, end);
    for (int step = 0; step < MaxWalk; ++step) {
        if (at > from && !before(times[at - 1])) {
            --at;
        } else if (at < end && before(times[at])) {
            ++at;
        } else {
            return at;
        }
    }
    const auto base = times.begin();
    if (at > from && !before(times[at - 1])) {
        return static_cast<std::size_t>(std::partition_point(base + static_cast<std::ptrdiff_t>(from),
                                                             base + static_cast<std::ptrdiff_t>(at), before) -
                                        base);
    }
    return static_cast<std::size_t>(std::partition_point(base + static_cast<std::ptrdiff_t>(at), times.end(), before) -
                                    base);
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
    kept = 0;
    boundaryHints.fill(0);
    windowHint = 0;
    rollingScore = -1.0f;
}

void ScoreController::SaveTo(ScoreState& saved) const {
    saved.score = score;
    saved.peakRollingScore = peakRollingScore;
    saved.timedScores.assign(timedScores.begin() + static_cast<std::ptrdiff_t>(kept), timedScores.end());
}

void ScoreController::Reset() {
    score = 0;
    peakRollingScore = 0;
    timedScores.clear();
    kept = 0;
    timeSum = 0.0;
    rollingScore = -1.0f;
}

const std::vector<float>& ScoreController::TimedScores() const {
    CloseUp();
    return timedScores;
}

void ScoreController::CloseUp() const {
    if (kept == 0) {
        return;
    }
    timedScores.erase(timedScores.begin(), timedScores.begin() + static_cast<std::ptrdiff_t>(kept));
    for (std::size_t& hint : boundaryHints) {
        hint = hint > kept ? hint - kept : 0;
    }
    windowHint = windowHint > kept ? windowHint - kept : 0;
    kept = 0;
}

void ScoreController::IncreaseScore() {
    ++score;
    const float now = clock.Time();
    // The list takes the room of the deliveries that left the window before it would take the heap.
    if (kept > 0 && timedScores.size() == timedScores.capacity()) {
        CloseUp();
    }
    // Kept in time order even if the clock was ever set back.
    timedScores.insert(
        std::upper_bound(timedScores.begin() + static_cast<std::ptrdiff_t>(kept), timedScores.end(), now), now);
    timeSum += now;
    rollingScore = -1.0f;
}

void ScoreController::Update() {
    rollingScore = -1.0f;
    const float oldest = clock.Time() - WindowLength();
    // std::lower_bound over the kept ones (clock times are never NaN, so the list is sorted): a frame drops few.
    const std::size_t stay = FindFrom(timedScores, kept, kept, [oldest](float time) { return time < oldest; });
    if (stay != kept) {
        // Clock times are floats well inside a double's precision, so the running sum stays exact.
        timeSum -= std::accumulate(timedScores.begin() + static_cast<std::ptrdiff_t>(kept),
                                   timedScores.begin() + static_cast<std::ptrdiff_t>(stay), 0.0);
        kept = stay;
        if (kept == timedScores.size()) {
            timedScores.clear();
            kept = 0;
            timeSum = 0.0;
        }
    }
    peakRollingScore = std::max(peakRollingScore, static_cast<int>(std::ceil(RollingScore())));
}

std::size_t ScoreController::UpperBoundFrom(std::size_t& hint, std::size_t from, float bound) const {
    // std::upper_bound: the first place whose time is above `bound`.
    hint = FindFrom(timedScores, hint, from, [bound](float time) { return !(bound < time); });
    return hint;
}

float ScoreController::RollingScore() const {
    if (clock.Day() == 0) {
        return static_cast<float>(timedScores.size() - kept);
    }
    if (rollingScore >= 0.0f) {
        return rollingScore;
    }
    const float now = clock.Time();
    const float days =
        std::min(now / Clock::DAY_LENGTH, static_cast<float>(Constants::ZEN_NUM_DAYS_INCLUDE_IN_ROLLING_AVERAGE));
    const float windowStart = now - days * Clock::DAY_LENGTH;
    const float span = now - windowStart;
    // The deliveries are in time order, so each day's count is the distance between two searches, each walked
    // from where it ended in the previous frame (UpperBoundFrom). Only a restored list not yet trimmed holds times
    // before the window; they are not counted. The window's start: std::lower_bound over the kept ones, walked.
    const std::size_t end = timedScores.size();
    const std::size_t first =
        FindFrom(timedScores, windowHint, kept, [windowStart](float time) { return time < windowStart; });
    windowHint = first;
    std::size_t boundaryIndex = 0;
    std::size_t spareHint = first;
    const auto countAfter = [&](float bound) {
        std::size_t& hint = boundaryIndex < HintedBoundaries ? boundaryHints[boundaryIndex] : spareHint;
        ++boundaryIndex;
        return static_cast<int>(end - UpperBoundFrom(hint, first, bound));
    };
    // The busiest of the days counted back from now (the day boundaries stepped back one day at a time).
    const int inWindow = static_cast<int>(end - first);
    int best = 0;
    int newer = 0;
    float boundary = now - Clock::DAY_LENGTH;
    while (newer < inWindow) {
        const int upToBoundary = countAfter(boundary);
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
        const double times = first == kept ? timeSum
                                           : std::accumulate(timedScores.begin() + static_cast<std::ptrdiff_t>(first),
                                                             timedScores.end(), 0.0);
        sum = 2.0 * (times - static_cast<double>(inWindow) * windowStart) / span;
    }
    rollingScore = days > 0.0f ? std::min(static_cast<float>(best), static_cast<float>(sum) / days) : 0.0f;
    return rollingScore;
}

int ScoreController::DiscreteRollingScore() const {
    return static_cast<int>(std::ceil(RollingScore()));
}
