// The headless full-load frame for an instruction profiler: the benchmarks' full-load game (bench/FullLoadGame.h)
// warmed, then BM_FullLoadFrames plays 2,000 frames one by one. Run it under callgrind, which then counts only
// the measured frames (the program turns collection on around them), and divide the count by the frames played
// (they are reported):
//
//   valgrind --tool=callgrind --collect-atstart=no build/bench/bench/bench_frameinstructions
//
// (Built without valgrind's headers it cannot turn collection on: --toggle-collect='ScriptedGame::Frame()' then
// counts the warm-up's frames too.)
// BM_HeldLoadFrames plays 20,000 frames of the held full-load game (the steady state; filter it out under
// callgrind). Natively it reports the frames' wall time and heap allocations too; with QUELMIR_BENCH_ALLOCATION_SITES set it
// also prints the call stacks of the allocations made inside the measured frames, most frequent first.

#include "BenchSupport.h"
#include "FullLoadGame.h"

#include <benchmark/benchmark.h>
#include <execinfo.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT // without valgrind's headers (Debian's valgrind) the frames are only timed
#endif

#include <array>
#include <cstdlib>
#include <map>

namespace {

// The allocation sites seen while recording: a call stack and how often it allocated.
constexpr int StackDepth = 12;
using Stack = std::array<void*, StackDepth>;
std::map<Stack, long long>* sites = nullptr;
bool recording = false;

void RecordSite(std::size_t) {
    if (!recording) {
        return;
    }
    recording = false; // the map's own allocations are not the frame's
    Stack stack{};
    backtrace(stack.data(), StackDepth);
    ++(*sites)[stack];
    recording = true;
}

void PrintSites() {
    std::vector<std::pair<long long, Stack>> sorted;
    for (const auto& [stack, count] : *sites) {
        sorted.emplace_back(count, stack);
    }
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (std::size_t i = 0; i < sorted.size() && i < 20; ++i) {
        std::fprintf(stderr, "%lld allocations at:\n", sorted[i].first);
        char** names = backtrace_symbols(sorted[i].second.data(), StackDepth);
        for (int k = 1; k < StackDepth && names; ++k) {
            std::fprintf(stderr, "    %s\n", names[k]);
        }
        std::free(names);
    }
}

// The frames of `player`, one an iteration, counted (and their allocation sites recorded when asked).
void PlayFrames(benchmark::State& state, ScriptedGame* player, const std::string& error) {
    if (!player) {
        state.SkipWithError(error.c_str());
        return;
    }
    long long frames = 0;
    const bool findSites = std::getenv("QUELMIR_BENCH_ALLOCATION_SITES") != nullptr;
    if (findSites && !sites) {
        sites = new std::map<Stack, long long>();
        Stack warm{};
        backtrace(warm.data(), StackDepth); // loads the unwinder before recording
        allocationHook = RecordSite;
    }
    const long long before = allocations.load();
    for (auto _ : state) {
        CALLGRIND_TOGGLE_COLLECT;
        recording = findSites;
        const bool played = player->Frame();
        recording = false;
        CALLGRIND_TOGGLE_COLLECT;
        if (!played) {
            state.SkipWithError(player->Error().c_str());
            break;
        }
        ++frames;
    }
    if (findSites) {
        PrintSites();
        sites->clear();
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["allocs"] = static_cast<double>(allocations.load() - before);
    AddCounters(state, Measure(*player));
}

void BM_FullLoadFrames(benchmark::State& state) {
    static std::string error;
    static ScriptedGame* player = WarmUp(error).release(); // kept: see bench_simulation
    PlayFrames(state, player, error);
}
BENCHMARK(BM_FullLoadFrames)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The held full-load game's steady state (WarmUpHeld), over 20,000 frames: "allocs" must be 0 there; the sites,
// when asked for, say where any comes from.
void BM_HeldLoadFrames(benchmark::State& state) {
    static std::string error;
    static ScriptedGame* player = WarmUpHeld(error).release(); // kept: see bench_simulation
    PlayFrames(state, player, error);
}
BENCHMARK(BM_HeldLoadFrames)->Iterations(20000)->Unit(benchmark::kMicrosecond);

} // namespace
