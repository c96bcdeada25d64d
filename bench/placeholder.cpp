/*
 * Times one Veldra::FormatV call that formats an integer and a float.
 */
#include "app/Format.h"

#include <benchmark/benchmark.h>

static void FormatLine(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(Veldra::FormatV("RAM: {0}MiB at {1:N2}", 123, 4.5f));
    }
}
BENCHMARK(FormatLine);
