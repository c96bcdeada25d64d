// Ear clipping and triangle clipping on a 250-point concave outline, and a frame of the tween manager.
#include "engine/TweenManager.h"
#include "math/PlaneGeometry.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// A clockwise (y up) star-like outline: radius alternating between 100 and 70 around the circle.
std::vector<Vector2> Outline(int points) {
    std::vector<Vector2> outline;
    outline.reserve(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i) {
        float angle = -6.2831853f * static_cast<float>(i) / static_cast<float>(points);
        float radius = (i % 2 == 0) ? 100.0f : 70.0f;
        outline.emplace_back(radius * std::cos(angle), radius * std::sin(angle));
    }
    return outline;
}

void EarClipping(benchmark::State& state) {
    const std::vector<Vector2> outline = Outline(static_cast<int>(state.range(0)));
    std::vector<int> indices;
    for (auto _ : state) {
        indices.clear();
        bool ok = Geometry::TriangulateConcavePath(outline, indices);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(indices.data());
    }
    state.counters["triangles"] = static_cast<double>(indices.size() / 3);
}
BENCHMARK(EarClipping)->Arg(250)->Unit(benchmark::kMillisecond);

// Clips every triangle of the triangulated outline to a rectangle over part of it, welding as it goes.
void TriangleClipping(benchmark::State& state) {
    const std::vector<Vector2> outline = Outline(static_cast<int>(state.range(0)));
    std::vector<int> indices;
    Geometry::TriangulateConcavePath(outline, indices);
    const Rect clip(-60.0f, -80.0f, 140.0f, 120.0f);
    std::vector<Vector2> clipped;
    for (auto _ : state) {
        clipped.clear();
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
            Geometry::ClipTriangle(outline[static_cast<std::size_t>(indices[i])],
                                   outline[static_cast<std::size_t>(indices[i + 1])],
                                   outline[static_cast<std::size_t>(indices[i + 2])], clip, clipped);
        }
        benchmark::DoNotOptimize(clipped.data());
    }
    state.counters["points"] = static_cast<double>(clipped.size());
}
BENCHMARK(TriangleClipping)->Arg(250)->Unit(benchmark::kMillisecond);

// One frame of 500 running property tweens (none finishing).
void TweenFrame(benchmark::State& state) {
    TweenManager manager;
    auto target = std::make_shared<float>(0.0f);
    float* value = target.get();
    for (int i = 0; i < 500; ++i) {
        manager.To(1e9f, TweenConfig()
                             .SetTarget(target)
                             .FloatProp([value] { return *value; }, [value](float v) { *value = v; }, 1.0f)
                             .SetEaseType(EaseType::ElasticOut));
    }
    for (auto _ : state) {
        manager.Update(1.0f / 60.0f);
        benchmark::DoNotOptimize(*value);
    }
}
BENCHMARK(TweenFrame);

} // namespace
