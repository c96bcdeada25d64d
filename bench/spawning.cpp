// The city's per-frame spawning work on the built-in London map without lines: every station's spawn
// scheduling, daily schedules and appearances, and the planner's boost count, over a headless game, with the
// heap allocations counted per frame. Also the candidate filter that the planner runs per area and placement.

#include "base/Constants.h"
#include "content/CityDefinition.h"
#include "content/ThemeDatabase.h"
#include "engine/Engine.h"
#include "native/QuelmirX.h"
#include "simulation/City.h"
#include "simulation/SpawnController.h"
#include "simulation/Station.h"
#include "simulation/common/IAssetGame.h"
#include "simulation/common/ICityGame.h"
#include "simulation/common/TimeInterval.h"
#include "simulation/common/TimeScale.h"
#include "simulation/network/AssetDatabase.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// A zen game that never ends: stations fill up to their overflow and passengers give up, so the city reaches
// a steady state in which appearances, acceptances and departures keep going.

int ShapeSum(const City& city) {
    int sum = 0;
    for (int slot = 0; slot < City::MAX_STATION_COUNT; ++slot) {
        if (const Station* station = city.GetSlot(slot)) {
            sum += static_cast<int>(station->Type()) * (slot + 1);
        }
    }
    return sum;
}

void BM_SpawningFrame(benchmark::State& state) {
    Engine::Get().SetLog(std::make_shared<NullLog>());
    ThemeDatabase::Instance().Load();
    auto london = CityDefinition::Load("london", false);
    london->SetStartArea(Rect(-0.12f, -0.09f, 0.24f, 0.18f)); // the view's origin as a fraction of the margin
    BenchGame game{BenchRules{.doPeepsExpire = true,
                              .doesServiceAffectSpawns = true,
                              .maxLocomotivesPerRoute = 4,
                              .spawnNewStations = true,
                              .isAutoPassengerSpawningEnabled = true,
                              .passengerSpawnBoost = 0.01f,
                              .doesPeepSpawnScale = true,
                              .zoomStart = 1.35f,
                              .zoomEnd = 0.72f,
                              .zoomEndTime = 1300.0f}};
    Randomator random(20240601u);
    City city(*london, &random, 0, false);
    city.SetGame(&game);
    city.Start(false);
    TimeInterval frame(1.0f / 60.0f, TimeScale::Single);
    // Three game weeks: the early stations are open and full.
    for (int i = 0; i < 3 * 7 * 20 * 60; ++i) {
        city.ScheduleAudioEvents(0.1f);
        city.Update(frame);
    }
    long long frames = 0;
    long long allocating = 0;
    long long allocatingWithoutEvent = 0;
    long long before = allocations.load();
    for (auto _ : state) {
        long long at = allocations.load();
        int peepId = city.PeekNextPeepId();
        int appeared = city.NewPeepCount();
        int waiting = city.PeepCount();
        int day = city.Clock().Day();
        int open = city.StationCount();
        int shapes = ShapeSum(city);
        city.ScheduleAudioEvents(0.1f);
        city.Update(frame);
        bool allocated = allocations.load() != at;
        allocating += allocated ? 1 : 0;
        // A passenger made (when accepted), appearing (its pop) or leaving, or a day's spawn list (a new day,
        // a station opening or changing shape) may allocate; nothing else.
        bool event = city.PeekNextPeepId() != peepId || city.NewPeepCount() != appeared || city.PeepCount() < waiting ||
                     city.Clock().Day() != day || city.StationCount() != open || ShapeSum(city) != shapes;
        allocatingWithoutEvent += allocated && !event ? 1 : 0;
        ++frames;
    }
    long long total = allocations.load() - before;
    state.counters["allocs/frame"] = static_cast<double>(total) / static_cast<double>(frames);
    state.counters["allocating frames %"] = 100.0 * static_cast<double>(allocating) / static_cast<double>(frames);
    state.counters["allocating frames without a passenger or schedule event"] =
        static_cast<double>(allocatingWithoutEvent);
    state.counters["stations"] = city.StationCount();
    state.counters["passengers"] = city.PeepCount();
    city.SetGame(nullptr);
    city.Release();
}
BENCHMARK(BM_SpawningFrame);

void BM_FilterPositions(benchmark::State& state) {
    // A large area's grid against a full city's exclusion centres.
    std::vector<Vector2> grid;
    for (int y = -500; y <= 500; y += 50) {
        for (int x = -800; x <= 800; x += 50) {
            grid.emplace_back(static_cast<float>(x), static_cast<float>(y));
        }
    }
    std::vector<Vector2> dmzs;
    for (int i = 0; i < 128; ++i) {
        dmzs.emplace_back(static_cast<float>((i * 397) % 1600 - 800), static_cast<float>((i * 211) % 1000 - 500));
    }
    std::vector<Vector2> filtered(grid.size());
    std::int32_t count = 0;
    std::int32_t fallback = -1;
    float distance = 0.0f;
    bool generateFallback = state.range(0) != 0;
    for (auto _ : state) {
        quelmirx::filterPositions(filtered.data(), count, fallback, distance, grid.data(),
                                  static_cast<std::int32_t>(grid.size()), dmzs.data(),
                                  static_cast<std::int32_t>(dmzs.size()), 45.0f, 0, generateFallback ? 1 : 0,
                                  {-700, -450, 1400, 900}, {-700, 350, 100, 100}, {500, 350, 200, 100});
        benchmark::DoNotOptimize(count);
    }
    state.counters["grid"] = static_cast<double>(grid.size());
    state.counters["passed"] = count;
}
BENCHMARK(BM_FilterPositions)->Arg(0)->Arg(1);

} // namespace
