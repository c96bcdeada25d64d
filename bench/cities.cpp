// Start-up cost of the built-in cities: reading every city file of the build's resources into definitions, as
// the city database does once at start-up (geometry, areas and hull included), and the hull queries a game
// makes per link.

#include "content/CityDatabase.h"
#include "content/ThemeDatabase.h"
#include "engine/Engine.h"

#include <benchmark/benchmark.h>

namespace {

void Prepare() {
    static bool ready = false;
    if (!ready) {
        Engine::Get().SetLog(std::make_shared<NullLog>());
        ThemeDatabase::Instance().Load();
        ready = true;
    }
}

void BM_LoadEveryBuiltInCity(benchmark::State& state) {
    Prepare();
    int loaded = 0;
    for (auto _ : state) {
        CityDatabase database;
        database.Load(true);
        loaded = static_cast<int>(database.Cities().size());
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["cities"] = loaded;
}
BENCHMARK(BM_LoadEveryBuiltInCity)->Unit(benchmark::kMillisecond);

void BM_LoadLondon(benchmark::State& state) {
    Prepare();
    for (auto _ : state) {
        auto city = CityDefinition::Load("london", false);
        benchmark::DoNotOptimize(city.get());
    }
}
BENCHMARK(BM_LoadLondon)->Unit(benchmark::kMillisecond);

void BM_LondonHullQueries(benchmark::State& state) {
    Prepare();
    auto city = CityDefinition::Load("london", false);
    if (!city) {
        state.SkipWithError("no London city file in the resources");
        return;
    }
    ObstacleHull& hull = *city->GetObstacleHull();
    std::vector<LineSegment> links;
    for (int i = 0; i < 64; ++i) {
        float x = -900.0f + 28.0f * static_cast<float>(i);
        links.emplace_back(Vector2(x, -300.0f), Vector2(x + 120.0f, 300.0f));
    }
    std::size_t crossings = 0;
    for (auto _ : state) {
        for (const LineSegment& link : links) {
            crossings += hull.DoesCross(std::span<const LineSegment>(&link, 1)) ? 1 : 0;
            crossings += hull.IsPointInObstacle(link.Start()) ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(crossings);
    state.SetItemsProcessed(static_cast<long long>(state.iterations()) * 64);
}
BENCHMARK(BM_LondonHullQueries);

} // namespace
