// The whole game's frame under load: a scripted ZEN game on the built-in London map with three lines, played
// for some weeks until its stations and lines are busy, then measured frame by frame. Reports the frame's update
// time (median and 99th percentile), heap allocations per frame in steady state (a replaced global operator
// new), the simulation speed as game time per wall time, the time to save and to resume the game, and the
// process's peak resident memory.

#include "app/ScriptedGame.h"
#include "base/BinaryReader.h"
#include "engine/Engine.h"
#include "save/GameArchive.h"
#include "simulation/City.h"
#include "simulation/Game.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sys/resource.h>
#include <vector>

namespace {

// ZEN never ends, so the measured weeks run at whatever load the warm-up reached.
constexpr const char* BenchScript = R"({"city": "london", "mode": "ZEN", "seed": 20260101, "weeks": 1000,
    "offer": ["Locomotive", "Carriage", "Line", "Interchange", "Crossing"],
    "lines": [{"hour": 1, "stations": [1, 2]}, {"hour": 1, "stations": [2, 3]}, {"hour": 30, "stations": [1, 3]}]})";
constexpr int WarmUpWeeks = 3;

using Clock = std::chrono::steady_clock;

double PeakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// A warmed-up game, or nothing (with the reason in `error`).
std::unique_ptr<ScriptedGame> WarmGame(std::string& error) {
    Engine::Get().SetLog(std::make_shared<NullLog>());
    ScriptedGame::LoadContent();
    std::string parseError;
    std::optional<PlayScript> script = PlayScript::Parse(BenchScript, parseError);
    if (!script) {
        error = parseError;
        return nullptr;
    }
    auto player = std::make_unique<ScriptedGame>(*script, [](const std::string&) {});
    if (!player->Start()) {
        error = player->Error();
        return nullptr;
    }
    while (player->Now().hour < WarmUpWeeks * PlayScript::HoursPerWeek && player->Frame()) {
    }
    if (player->Failed()) {
        error = player->Error();
        return nullptr;
    }
    return player;
}

void BM_GameFrame(benchmark::State& state) {
    std::string error;
    std::unique_ptr<ScriptedGame> player = WarmGame(error);
    if (!player) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<double> micros;
    micros.reserve(1 << 20);
    long long frames = 0;
    long long allocating = 0;
    const long long allocationsBefore = allocations.load();
    const float clockBefore = player->GetGame()->GetCity().Clock().Time();
    const auto wallBefore = Clock::now();
    for (auto _ : state) {
        const long long at = allocations.load();
        const auto t0 = Clock::now();
        if (!player->Frame()) {
            state.SkipWithError(player->Error().c_str());
            break;
        }
        const auto t1 = Clock::now();
        allocating += allocations.load() != at ? 1 : 0;
        if (micros.size() < micros.capacity()) {
            micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
        ++frames;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
    const double gameSeconds = player->GetGame()->GetCity().Clock().Time() - clockBefore;
    if (frames == 0 || micros.empty()) {
        return;
    }
    std::sort(micros.begin(), micros.end());
    const ScriptedGame::Snapshot s = player->Now();
    state.counters["median us"] = micros[micros.size() / 2];
    state.counters["p99 us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["allocs/frame"] =
        static_cast<double>(allocations.load() - allocationsBefore) / static_cast<double>(frames);
    state.counters["allocating frames %"] = 100.0 * static_cast<double>(allocating) / static_cast<double>(frames);
    // Clock seconds per wall second; one game hour is 0.83 clock seconds.
    state.counters["game/wall"] = wall > 0.0 ? gameSeconds / wall : 0.0;
    state.counters["stations"] = s.stations;
    state.counters["waiting"] = s.waiting;
    state.counters["lines"] = s.lines;
    state.counters["peak RSS MB"] = PeakResidentMegabytes();
}
BENCHMARK(BM_GameFrame)->Iterations(20000)->Unit(benchmark::kMicrosecond);

// Writing the warmed-up game's record.
void BM_SaveGame(benchmark::State& state) {
    std::string error;
    std::unique_ptr<ScriptedGame> player = WarmGame(error);
    if (!player) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::vector<std::uint8_t> saved = player->Save();
        bytes = saved.size();
        benchmark::DoNotOptimize(saved.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["peak RSS MB"] = PeakResidentMegabytes();
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMicrosecond);

// Reading the record back, and resuming a game from it.
void BM_RestoreGame(benchmark::State& state) {
    std::string error;
    std::unique_ptr<ScriptedGame> player = WarmGame(error);
    if (!player) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::vector<std::uint8_t> saved = player->Save();
    for (auto _ : state) {
        if (state.range(0) == 0) {
            BinaryReader reader(saved);
            std::unique_ptr<GameArchive> archive = GameArchive::FromStream(reader);
            if (!archive) {
                state.SkipWithError("the saved game does not read back");
                break;
            }
            benchmark::DoNotOptimize(archive.get());
        } else if (!player->Restore(saved)) {
            state.SkipWithError(player->Error().c_str());
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(saved.size());
}
BENCHMARK(BM_RestoreGame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
