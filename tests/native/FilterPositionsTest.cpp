#include "native/QuelmirX.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

struct Filter {
    std::vector<Vector2> grid;
    std::vector<Vector2> dmzs;
    std::vector<Vector2> out;
    std::int32_t count = -5;
    std::int32_t fallback = 77;
    float fallbackDistance = 9.0f;

    explicit Filter(std::vector<Vector2> points) : grid(std::move(points)), out(grid.size()) {}

    void Run(float radius, bool generateFallback, quelmirx::NativeRect spawn = {-1000, -1000, 2000, 2000},
             quelmirx::NativeRect pause = {}, quelmirx::NativeRect clock = {}) {
        quelmirx::filterPositions(out.data(), count, fallback, fallbackDistance, grid.data(),
                                  static_cast<std::int32_t>(grid.size()), dmzs.data(),
                                  static_cast<std::int32_t>(dmzs.size()), radius, 0, generateFallback ? 1 : 0, spawn,
                                  pause, clock);
    }
    std::vector<Vector2> Passed() const { return {out.begin(), out.begin() + count}; }
};

std::vector<Vector2> Row(int n) {
    std::vector<Vector2> points;
    for (int i = 0; i < n; ++i) {
        points.push_back({50.0f * static_cast<float>(i), 0.0f});
    }
    return points;
}

} // namespace

TEST(FilterPositions, KeepsGridOrderInsideTheSpawnAreaOutsideTheCornersAndClearOfCentres) {
    Filter f(Row(10)); // x = 0, 50, ..., 450
    f.dmzs = {{200, 0}};
    // Spawn area x in [0, 400): 400 and 450 out. Pause corner holds 0; clock corner holds 350.
    f.Run(60.0f, false, {0, -10, 400, 20}, {-10, -10, 20, 20}, {340, -10, 20, 20});
    std::vector<Vector2> expected = {{50, 0}, {100, 0}, {300, 0}}; // 150, 200, 250 are within 60 of the centre
    EXPECT_EQ(f.Passed(), expected);
    EXPECT_EQ(f.fallback, -1); // not asked for: no stale fallback survives
    EXPECT_EQ(f.fallbackDistance, 0.0f);

    // A point exactly the radius away passes.
    Filter edge(Row(3));
    edge.dmzs = {{0, 0}};
    edge.Run(50.0f, false);
    EXPECT_EQ(edge.Passed(), (std::vector<Vector2>{{50, 0}, {100, 0}}));
}

TEST(FilterPositions, FallbackIsTheAcceptablePointFarthestFromItsNearestCentre) {
    Filter f(Row(6)); // 0 .. 250
    f.dmzs = {{0, 0}, {250, 0}};
    f.Run(1000.0f, true, {-10, -10, 300, 20}, {}, {});
    EXPECT_EQ(f.count, 0);
    EXPECT_EQ(f.fallback, 2); // 100 and 150 both lie 100 from their nearest centre: the first wins
    EXPECT_FLOAT_EQ(f.fallbackDistance, 100.0f);

    // Points outside the spawn area or in a corner are never the fallback.
    f.Run(1000.0f, true, {-10, -10, 300, 20}, {90, -10, 20, 20}, {140, -10, 20, 20});
    EXPECT_EQ(f.fallback, 1); // 50 and 200 remain, both 50 away
    EXPECT_FLOAT_EQ(f.fallbackDistance, 50.0f);
    f.Run(1000.0f, true, {5000, 5000, 10, 10});
    EXPECT_EQ(f.fallback, -1);

    // Without centres everything passes and the fallback scores the largest float.
    Filter open(Row(2));
    open.Run(100.0f, true);
    EXPECT_EQ(open.count, 2);
    EXPECT_EQ(open.fallbackDistance, std::numeric_limits<float>::max());
}

TEST(FilterPositions, BadCountsAndRadiiFilterNothingUnsafely) {
    Filter f(Row(3));
    f.dmzs = {{0, 0}};
    quelmirx::filterPositions(f.out.data(), f.count, f.fallback, f.fallbackDistance, f.grid.data(), -4, f.dmzs.data(),
                              1, 10.0f, 0, 1, {-1000, -1000, 2000, 2000}, {}, {});
    EXPECT_EQ(f.count, 0);
    EXPECT_EQ(f.fallback, -1);
    quelmirx::filterPositions(f.out.data(), f.count, f.fallback, f.fallbackDistance, f.grid.data(), 3, f.dmzs.data(),
                              -1, 10.0f, 0, 0, {-1000, -1000, 2000, 2000}, {}, {});
    EXPECT_EQ(f.count, 3); // no centres
    f.Run(std::numeric_limits<float>::quiet_NaN(), false);
    EXPECT_EQ(f.count, 3);
    f.Run(-5.0f, false);
    EXPECT_EQ(f.count, 3);
    // A rectangle of negative size is the same rectangle.
    f.Run(0.0f, false, {120, 10, -200, -20});
    EXPECT_EQ(f.Passed(), (std::vector<Vector2>{{0, 0}, {50, 0}, {100, 0}}));
}
