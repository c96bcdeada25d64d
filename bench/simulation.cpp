// The whole game's frame at full load: a scripted ZEN game on the benchmark's own map (bench/data/fullload, read
// by the game's reader of user-made maps), played until every station slot is taken, seven lines run six trains
// each and the stations hold about as many passengers as they can, then measured frame by frame. Reports the
// frame's update time (median and 99th percentile), heap allocations per frame in steady state (a replaced
// global operator new), the simulation speed as game time per wall time, the time to save and to resume the
// game (a resume's median and 90th percentile too), and the process's peak resident memory. The frames in which no
// passenger asks for a route are also timed apart: the speed they allow bounds the game's, however cheap the route
// searches became; and what the route questions add to the others bounds it too, however cheap the rest became. The
// game is warmed once and shared by the full-load benchmarks; BM_LondonGameFrame times the lighter game the end-to-end
// tests play, at which the headless player runs, and BM_GameFrameHeldLoad a full-load game whose load no longer rises
// (the steady state of the allocation count).

#include "base/BinaryReader.h"
#include "base/JSON.h"
#include "content/CityDefinition.h"
#include "engine/BoundedFile.h"
#include "engine/Engine.h"
#include "play/ScriptedGame.h"
#include "save/GameArchive.h"
#include "simulation/City.h"
#include "simulation/Clock.h"
#include "simulation/Game.h"
#include "simulation/Station.h"
#include "simulation/network/Line.h"
#include "simulation/routes/AStar.h"

#include "BenchSupport.h"
#include "FullLoadGame.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>
#include <vector>

namespace {

double PeakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// The one warmed game, or null with the reason in `error`. Kept for the whole run (never destroyed: the driver
// puts engine state back when it goes, which must not happen during static destruction).
ScriptedGame* WarmGame(std::string& error) {
    static std::string warmError;
    static ScriptedGame* warm = WarmUp(warmError).release();
    error = warmError;
    return warm;
}

// Frames of `player` timed one by one: the update's median and 99th percentile, the heap allocations made inside
// the frames (their number, per frame, and the share of frames that made any), and the game time that passed per
// wall time.
void TimeFrames(benchmark::State& state, ScriptedGame& player) {
    std::vector<double> micros;
    micros.reserve(1 << 20);
    // The frames in which no passenger asked for a route: what the rest of the game costs on its own.
    double quietMicros = 0.0;
    long long quietFrames = 0;
    const AStar& routes = *player.RouteSearch();
    long long frames = 0;
    long long allocating = 0;
    long long frameAllocations = 0; // inside the frames only, not the benchmark library's own
    const float clockBefore = player.GetGame()->GetCity().Clock().Time();
    const auto wallBefore = Clock::now();
    for (auto _ : state) {
        const long long at = allocations.load();
        const std::uint64_t asked = routes.QuestionsAsked();
        const auto t0 = Clock::now();
        if (!player.Frame()) {
            state.SkipWithError(player.Error().c_str());
            break;
        }
        const auto t1 = Clock::now();
        const long long made = allocations.load() - at;
        frameAllocations += made;
        allocating += made != 0 ? 1 : 0;
        const double took = std::chrono::duration<double, std::micro>(t1 - t0).count();
        if (micros.size() < micros.capacity()) {
            micros.push_back(took);
        }
        if (routes.QuestionsAsked() == asked) {
            quietMicros += took;
            ++quietFrames;
        }
        ++frames;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
    const double gameSeconds = player.GetGame()->GetCity().Clock().Time() - clockBefore;
    if (frames == 0 || micros.empty()) {
        return;
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median us"] = micros[micros.size() / 2];
    state.counters["p99 us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["allocs"] = static_cast<double>(frameAllocations);
    state.counters["allocs/frame"] = static_cast<double>(frameAllocations) / static_cast<double>(frames);
    state.counters["allocating frames %"] = 100.0 * static_cast<double>(allocating) / static_cast<double>(frames);
    // Clock seconds per wall second; one game hour is 0.83 clock seconds.
    state.counters["game/wall"] = wall > 0.0 ? gameSeconds / wall : 0.0;
    // The share of frames with route questions, and the mean of the others with the speed it alone would allow:
    // a bound on the speed whatever the route searches cost.
    state.counters["routing frames %"] =
        100.0 * static_cast<double>(frames - quietFrames) / static_cast<double>(frames);
    if (quietFrames > 0) {
        const double quietMean = quietMicros / static_cast<double>(quietFrames);
        state.counters["no-route mean us"] = quietMean;
        state.counters["no-route game/wall"] = gameSeconds / static_cast<double>(frames) / (quietMean * 1e-6);
        // What the route questions add over a quiet frame, summed over the routing frames: the speed it alone
        // would allow bounds the game's too, however cheap the rest of the frame became.
        double routingMicros = 0.0;
        for (double took : micros) {
            routingMicros += took;
        }
        routingMicros -= quietMean * static_cast<double>(micros.size());
        if (routingMicros > 0.0) {
            state.counters["routing-only game/wall"] =
                gameSeconds * static_cast<double>(micros.size()) / static_cast<double>(frames) / (routingMicros * 1e-6);
        }
    }
    AddCounters(state, Measure(player));
    state.counters["peak RSS MB"] = PeakResidentMegabytes();
}

// TimeFrames on the game `source` gives, or the reason it gives none.
void TimeGameFrames(benchmark::State& state, ScriptedGame* (*source)(std::string&)) {
    std::string error;
    ScriptedGame* player = source(error);
    if (!player) {
        state.SkipWithError(error.c_str());
        return;
    }
    TimeFrames(state, *player);
}

void BM_GameFrame(benchmark::State& state) {
    TimeGameFrames(state, WarmGame);
}

// Repeated on the same game: the first block still sees buffers grow to their high-water marks, the later ones
// what the still rising load grows (BM_GameFrameHeldLoad shows the steady state).
BENCHMARK(BM_GameFrame)->Iterations(20000)->Repetitions(3)->Unit(benchmark::kMicrosecond);

// The same frame in the game the end-to-end tests play: ZEN on the built-in London map with three lines, played
// for three weeks first (about 35 stations and 200 passengers). This is the speed at which the headless player
// runs its scripts.
void BM_LondonGameFrame(benchmark::State& state) {
    Engine::Get().SetLog(std::make_shared<NullLog>());
    ScriptedGame::LoadContent();
    PlayScript script;
    script.city = "london";
    script.mode = GameMode::ZEN;
    script.seed = Seed;
    script.weeks = PlayScript::MaxWeeks;
    script.offerPreference = {AssetType::Locomotive, AssetType::Carriage, AssetType::Line, AssetType::Interchange,
                              AssetType::Crossing};
    script.lines = {{1, {{1, ""}, {2, ""}}}, {1, {{2, ""}, {3, ""}}}, {30, {{1, ""}, {3, ""}}}};
    ScriptedGame player(script, nullptr);
    if (!player.Start()) {
        state.SkipWithError(player.Error().c_str());
        return;
    }
    while (player.Now().hour < 3 * PlayScript::HoursPerWeek && player.Frame()) {
    }
    if (player.Failed()) {
        state.SkipWithError(player.Error().c_str());
        return;
    }
    TimeFrames(state, player);
}
BENCHMARK(BM_LondonGameFrame)->Iterations(20000)->Unit(benchmark::kMicrosecond);

// Writing the warmed-up game's record.
void BM_SaveGame(benchmark::State& state) {
    std::string error;
    ScriptedGame* player = WarmGame(error);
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
    if (bytes == 0) {
        state.SkipWithError("the warmed game cannot be saved");
        return;
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    AddCounters(state, Measure(*player));
    state.counters["peak RSS MB"] = PeakResidentMegabytes();
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMicrosecond);

// Reading the record back (0), and resuming a game from it (1).
void BM_RestoreGame(benchmark::State& state) {
    std::string error;
    ScriptedGame* player = WarmGame(error);
    if (!player) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::vector<std::uint8_t> saved = player->Save();
    const CityDefinition& city = player->GetGame()->GetCity().Definition();
    if (saved.empty()) {
        state.SkipWithError("the warmed game cannot be saved");
        return;
    }
    // Each one timed too: on a shared machine the mean moves with the neighbours' load, the median much less.
    std::vector<double> micros;
    micros.reserve(1 << 16);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (state.range(0) == 0) {
            BinaryReader reader(saved);
            // The record names the benchmark's map, which no city database holds.
            std::unique_ptr<GameArchive> archive =
                GameArchive::FromStream(reader, [&city](std::string_view id) -> const CityDefinition* {
                    return id == city.Id() ? &city : nullptr;
                });
            if (!archive) {
                state.SkipWithError("the saved game does not read back");
                break;
            }
            benchmark::DoNotOptimize(archive.get());
        } else if (!player->Restore(saved)) {
            state.SkipWithError(player->Error().c_str());
            break;
        }
        if (micros.size() < micros.capacity()) {
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        }
    }
    if (!micros.empty()) {
        std::sort(micros.begin(), micros.end());
        state.counters["median us"] = micros[micros.size() / 2];
        state.counters["p90 us"] = micros[std::min(micros.size() - 1, micros.size() * 9 / 10)];
    }
    state.counters["bytes"] = static_cast<double>(saved.size());
    AddCounters(state, Measure(*player));
    state.counters["peak RSS MB"] = PeakResidentMegabytes();
}
BENCHMARK(BM_RestoreGame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A second full-load game, whose load is then held (WarmUpHeld). Made after the shared game and never destroyed,
// like it (it is the last benchmark, so that no game starts under it).
ScriptedGame* HeldGame(std::string& error) {
    static std::string heldError;
    static ScriptedGame* held = [] {
        std::string reason;
        if (!WarmGame(reason)) {
            heldError = reason;
            return static_cast<ScriptedGame*>(nullptr);
        }
        std::unique_ptr<ScriptedGame> player = WarmUpHeld(heldError);
        if (!player) {
            return static_cast<ScriptedGame*>(nullptr);
        }
        return player.release();
    }();
    error = heldError;
    return held;
}

void BM_GameFrameHeldLoad(benchmark::State& state) {
    TimeGameFrames(state, HeldGame);
}
BENCHMARK(BM_GameFrameHeldLoad)->Iterations(20000)->Repetitions(3)->Unit(benchmark::kMicrosecond);

} // namespace
