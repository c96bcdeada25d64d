// Reading the built core sample bank at start-up: the time it takes and what it costs in resident memory. The
// peak is the process's high-water mark after the load, taken from a mark reset just before it
// (/proc/self/clear_refs), so "peak MiB over start" is the most the load held at once: one copy of the bank is
// about 100.6 MiB. "resident MiB over start" is what stays once it has loaded.
#include "engine/Engine.h"
#include "music/AudioDatabase.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when it cannot be read.
long long StatusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(in, line)) {
        if (line.compare(0, length, field) == 0 && line.size() > length && line[length] == ':') {
            return std::stoll(line.substr(length + 1));
        }
    }
    return -1;
}

// Sets the high-water mark back to the resident size; false where the kernel does not allow it.
bool ResetPeak() {
    std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f) {
        return false;
    }
    const bool written = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && written;
}

void BM_LoadCoreBank(benchmark::State& state) {
    Engine::Get().SetLog(std::make_shared<NullLog>());
    double peakOver = 0.0;
    double residentOver = 0.0;
    bool loaded = true;
    bool peakKnown = true;
    for (auto _ : state) {
        state.PauseTiming();
        auto database = std::make_unique<AudioDatabase>();
        peakKnown = ResetPeak() && peakKnown;
        const long long before = StatusKiB("VmRSS");
        state.ResumeTiming();
        loaded = database->LoadBanks() && loaded;
        state.PauseTiming();
        peakOver = static_cast<double>(StatusKiB("VmHWM") - before) / 1024.0;
        residentOver = static_cast<double>(StatusKiB("VmRSS") - before) / 1024.0;
        database.reset();
        state.ResumeTiming();
    }
    if (!loaded) {
        state.SkipWithError("the core bank did not load (build the content first)");
    }
    state.counters["peak MiB over start"] = peakKnown ? peakOver : -1.0;
    state.counters["resident MiB over start"] = residentOver;
}
BENCHMARK(BM_LoadCoreBank)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
