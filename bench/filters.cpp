// The audio toolkit's per-buffer work: a biquad (and its stereo wrapper) over one 1024-frame buffer, and a
// 1024-point transform of one buffer through the FFT module (window, transform, magnitudes). Each counts the heap
// allocations made inside the timed calls; all should stay 0.
#include "BenchSupport.h"
#include "audio/TWKBiQuad.h"
#include "audio/TWKFFT.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace Tonwerk;

std::vector<float> Noise(std::size_t count) {
    std::vector<float> data(count);
    unsigned seed = 12345;
    for (float& value : data) {
        seed = seed * 1103515245u + 12345u;
        value = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    }
    return data;
}

void BiquadOneBuffer(benchmark::State& state) {
    TWKPeakFilter filter;
    filter.SetParams(1200.0f, 1.5, 6.0f);
    std::vector<float> data = Noise(1024);
    const long long before = allocations.load();
    for (auto _ : state) {
        filter.ProcessChunk(data.data(), 0, 1024, false);
        benchmark::DoNotOptimize(data.data());
    }
    state.counters["allocs"] = static_cast<double>(allocations.load() - before);
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BiquadOneBuffer);

void StereoBiquadOneBuffer(benchmark::State& state) {
    TWKPeakFilter filter;
    filter.SetParams(1200.0f, 1.5, 6.0f);
    auto wrapper = filter.GetMultiChannelWrapper(2);
    std::vector<float> data = Noise(2048);
    const long long before = allocations.load();
    for (auto _ : state) {
        wrapper->ProcessChunk(data.data(), 0, 1024, false);
        benchmark::DoNotOptimize(data.data());
    }
    state.counters["allocs"] = static_cast<double>(allocations.load() - before);
}
BENCHMARK(StereoBiquadOneBuffer);

void FFT1024(benchmark::State& state) {
    FFTModule::Settings settings;
    settings.fftSize = FFTModule::FFTSize::Custom;
    settings.customFftSize = 1024;
    FFTModule module(settings);
    const std::vector<float> source = Noise(1024);
    std::vector<float> data(1024);
    const long long before = allocations.load();
    for (auto _ : state) {
        std::copy(source.begin(), source.end(), data.begin());
        module.RealFFT(data);
        benchmark::DoNotOptimize(data.data());
    }
    state.counters["allocs"] = static_cast<double>(allocations.load() - before);
}
BENCHMARK(FFT1024);

} // namespace
