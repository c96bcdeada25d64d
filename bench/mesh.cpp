// Mesh building: filling and stroking (with the alpha fringe) a path of 1,000 points, as the shape factory and
// the line sprites do, and clipping a filled path to a rectangle.
#include "framework/FDashedBorderBrush.h"
#include "framework/FGeo.h"
#include "framework/FPath.h"
#include "framework/FSolidBrush.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int PathPoints = 1000;

// A closed, wavy ring (concave in places), clockwise.
FPath Ring() {
    FPath path(true);
    for (int i = 0; i < PathPoints; ++i) {
        float a = -2.0f * 3.14159265f * static_cast<float>(i) / PathPoints;
        float r = 500.0f + 40.0f * std::sin(12.0f * a);
        path.AddPoint({r * std::cos(a), r * std::sin(a)});
    }
    return path;
}

// An open meander across the city.
FPath Meander() {
    FPath path(false);
    for (int i = 0; i < PathPoints; ++i) {
        float x = static_cast<float>(i) * 2.0f;
        path.AddPoint({x, 80.0f * std::sin(x / 60.0f)});
    }
    return path;
}

void BM_FillMidpointWithFringe(benchmark::State& state) {
    FPath path = Ring();
    for (auto _ : state) {
        auto geo = path.Fill(FFillType::TriangleFanMidpoint, std::nullopt, true);
        geo->Build();
        benchmark::DoNotOptimize(geo->indices().data());
    }
}
BENCHMARK(BM_FillMidpointWithFringe)->Unit(benchmark::kMillisecond);

void BM_FillConcaveWithFringe(benchmark::State& state) {
    FPath path = Ring();
    for (auto _ : state) {
        auto geo = path.Fill(FFillType::Concave, std::nullopt, true);
        geo->Build();
        benchmark::DoNotOptimize(geo->indices().data());
    }
}
BENCHMARK(BM_FillConcaveWithFringe)->Unit(benchmark::kMillisecond);

void BM_StrokeSolidWithFringe(benchmark::State& state) {
    FPath path = Meander();
    FSolidBrush brush(12.0f, -1.0f, -1.0f);
    const bool indexed = state.range(0) != 0;
    for (auto _ : state) {
        auto geo = path.Stroke(brush, FStrokePosition::CENTER, indexed, 0.0f, std::nullopt, true);
        geo->Build();
        benchmark::DoNotOptimize(geo->indices().data());
    }
}
BENCHMARK(BM_StrokeSolidWithFringe)->Arg(0)->Arg(1)->ArgName("indexed")->Unit(benchmark::kMillisecond);

void BM_StrokeFadedWithFringe(benchmark::State& state) {
    FPath path = Meander();
    FSolidBrush brush(12.0f, 1000.0f, 800.0f);
    for (auto _ : state) {
        auto geo = path.Stroke(brush, FStrokePosition::CENTER, false, 0.0f, std::nullopt, true);
        geo->Build();
        benchmark::DoNotOptimize(geo->indices().data());
    }
}
BENCHMARK(BM_StrokeFadedWithFringe)->Unit(benchmark::kMillisecond);

void BM_StrokeDashedWithFringe(benchmark::State& state) {
    FPath path = Meander();
    FDashedBorderBrush brush(12.0f, 3.0f, 20.0f, 10.0f, -1.0f, -1.0f);
    for (auto _ : state) {
        auto geo = path.Stroke(brush, FStrokePosition::CENTER, false, 0.0f, std::nullopt, true);
        geo->Build();
        benchmark::DoNotOptimize(geo->indices().data());
    }
}
BENCHMARK(BM_StrokeDashedWithFringe)->Unit(benchmark::kMillisecond);

// Clips the filled ring (about 1,000 triangles) to a rectangle across part of it: every triangle is clipped, the
// corners welded and the vertices searched again.
void BM_ClipFilledRing(benchmark::State& state) {
    FPath path = Ring();
    for (auto _ : state) {
        auto geo = path.Fill(FFillType::Concave, Rect(-300.0f, -540.0f, 700.0f, 800.0f), false);
        geo->Build();
        benchmark::DoNotOptimize(geo->indices().data());
    }
}
BENCHMARK(BM_ClipFilledRing)->Unit(benchmark::kMillisecond);

} // namespace
