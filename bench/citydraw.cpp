// A drawn frame of a full city: the benchmarks' full-load game (128 stations, seven lines of six trains, about
// 2,500 passengers, a river with an island, so that the obstacles are drawn too; bench/FullLoadGame.h) shown through
// its city layer on the scene's city stage, as the game controller shows it. BM_CityDrawFrame: on the recording device
// at 1280 x 720, each iteration plays one game frame and then updates and submits the drawing (the framework's update
// and late update, the device's draw list); it reports the CPU time of the drawing part (median and 99th percentile),
// the draw calls of a frame (objects alike drawn together count once) and the heap allocations the drawing makes in a
// steady frame (a replaced global operator new), which must be 0. BM_CityDrawGl: the same game drawn by the real GL
// device on an offscreen OpenGL ES 3 context (this machine's software renderer) at 1280 x 720, each frame read back,
// reported as frames per second, with the drawing thread's own CPU a frame and the draw calls merged across objects
// (and without merging, whose frame must show the same pixels). Each warms a game of its own (the drawing's framework must stand before the game's
// city is made).

#include "BenchFramework.h"
#include "BenchSupport.h"
#include "FullLoadGame.h"

#include "play/PlayDrawing.h"
#include "simulation/GameController.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int Width = 1280;
constexpr int Height = 720;

// The recording device's world: the framework first, then the warmed game on its city stage. Kept for the whole
// run (never destroyed, as the warmed game of bench_simulation).
struct RecordedCity : BenchFramework {
    std::unique_ptr<ScriptedGame> player;
    std::string error;
};

RecordedCity* Recorded() {
    static RecordedCity* world = [] {
        auto* w = new RecordedCity();
        w->player = WarmUp(w->error);
        if (w->player) {
            GameController::ShowCity(*w->player->GetGame(), *w->scene);
            w->Frame();
            w->Frame();
        }
        return w;
    }();
    return world;
}

void BM_CityDrawFrame(benchmark::State& state) {
    RecordedCity* world = Recorded();
    if (!world->player) {
        state.SkipWithError(world->error.c_str());
        return;
    }
    std::vector<double> micros;
    micros.reserve(1 << 16);
    long long drawAllocations = 0;
    long long frames = 0;
    int drawCalls = 0;
    for (auto _ : state) {
        if (!world->player->Frame()) {
            state.SkipWithError(world->player->Error().c_str());
            break;
        }
        const long long before = allocations.load();
        const auto t0 = std::chrono::steady_clock::now();
        world->Frame();
        const auto t1 = std::chrono::steady_clock::now();
        drawAllocations += allocations.load() - before;
        drawCalls = world->device->DrawCallCount();
        if (micros.size() < micros.capacity()) {
            micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
        ++frames;
    }
    if (micros.empty()) {
        return;
    }
    std::sort(micros.begin(), micros.end());
    state.counters["draw median us"] = micros[micros.size() / 2];
    state.counters["draw p99 us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["draw calls"] = drawCalls;
    state.counters["draw allocs/frame"] = static_cast<double>(drawAllocations) / static_cast<double>(frames);
    AddCounters(state, Measure(*world->player));
}
BENCHMARK(BM_CityDrawFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);

void BM_CityDrawGl(benchmark::State& state) {
    static PlayDrawing* drawing = new PlayDrawing(Width, Height);
    if (!drawing->Ok()) {
        state.SkipWithError(drawing->Error().c_str());
        return;
    }
    static std::string error;
    static ScriptedGame* player = WarmUp(error).release();
    if (!player) {
        state.SkipWithError(error.c_str());
        return;
    }
    PngImage image;
    // The same frame with its draws merged across objects and without: the pixels must not differ.
    PngImage merged;
    PngImage unmerged;
    if (!drawing->Draw(*player, image) || !drawing->Redraw(true, merged) || !drawing->Redraw(false, unmerged)) {
        state.SkipWithError("the frame could not be read back");
        return;
    }
    const int unmergedCalls = drawing->DrawCalls();
    int differing = 0;
    for (std::size_t i = 0; i + 3 < merged.rgba.size() && i + 3 < unmerged.rgba.size(); i += 4) {
        differing += std::equal(merged.rgba.begin() + static_cast<std::ptrdiff_t>(i),
                                merged.rgba.begin() + static_cast<std::ptrdiff_t>(i + 3),
                                unmerged.rgba.begin() + static_cast<std::ptrdiff_t>(i))
                         ? 0
                         : 1;
    }
    if (differing != 0) {
        state.SkipWithError("the merged draws show other pixels than the unmerged ones");
        return;
    }
    // Arg 0: the objects' own draws (neighbours alike drawn together only), as before merging; 1: merged.
    drawing->SetMergesAcrossObjects(state.range(0) != 0);
    long long frames = 0;
    double drawSeconds = 0.0;
    double cpuSeconds = 0.0;
    auto threadCpu = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    for (auto _ : state) {
        if (!player->Frame()) {
            state.SkipWithError(player->Error().c_str());
            break;
        }
        const auto t0 = std::chrono::steady_clock::now();
        const double cpu0 = threadCpu();
        if (!drawing->Draw(*player, image)) {
            state.SkipWithError("the frame could not be read back");
            break;
        }
        cpuSeconds += threadCpu() - cpu0;
        drawSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++frames;
    }
    state.counters["frames/s"] = drawSeconds > 0.0 ? static_cast<double>(frames) / drawSeconds : 0.0;
    // The drawing thread's own CPU a frame: the framework's update, the draw list, its submission and the
    // read-back's share (the software renderer's threads are not counted).
    state.counters["main CPU ms/frame"] = frames > 0 ? cpuSeconds * 1e3 / static_cast<double>(frames) : 0.0;
    state.counters["draw calls"] = drawing->DrawCalls();
    state.counters["unmerged draw calls"] = unmergedCalls;
    state.counters["differing pixels"] = differing;
}
BENCHMARK(BM_CityDrawGl)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(120);

} // namespace
