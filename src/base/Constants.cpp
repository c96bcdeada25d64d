/*
 * Extends the zen milestone table past its last entry by a formula.
 */
#include "base/Constants.h"

#include <limits>

int Constants::ZenMilestone(int milestoneIndex) {
    const int n = static_cast<int>(ZEN_MILESTONES.size());
    if (milestoneIndex < 0) {
        return ZEN_MILESTONES[0];
    }
    if (milestoneIndex < n) {
        return ZEN_MILESTONES[milestoneIndex];
    }
    // Index 21 gives a = 1 and 150 + 15 = 165; index 22 gives 150 + 30 + 1 = 181.
    long long a = static_cast<long long>(milestoneIndex) - n + 1;
    long long value = ZEN_MILESTONES[n - 1] + 15 * a + a * (a - 1) / 2;
    return value > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(value);
}
