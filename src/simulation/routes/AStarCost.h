#pragma once
// The cost of reaching a route-search state: the clock seconds from the moment of the search until the passenger
// is there (-1: it cannot get there), and the penalty for the changes of train on the way.

struct AStarCost {
    float time = 0.0f;
    float penalty = 0.0f;

    bool IsInfinite() const { return time < 0.0f; }
    // -1 when unreachable.
    float Total() const { return time == -1.0f ? -1.0f : time + penalty; }
    // Reachable costs compare by their totals; an unreachable cost is greater than every reachable one.
    bool operator<(const AStarCost& other) const {
        if (IsInfinite() || other.IsInfinite()) {
            return !IsInfinite() && other.IsInfinite();
        }
        return Total() < other.Total();
    }
    bool operator>(const AStarCost& other) const { return other < *this; }
};
