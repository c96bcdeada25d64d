// The mixer's callback at full load: one 1024-frame stereo buffer with 64 playing voices (pitched, looped, each
// on a dynamic pan whose gains move every buffer, half of them by ramps), through the default player's gain and
// clip stage. Also counts, in the steady state, the heap allocations made during the callbacks and the times an
// audio-thread lock had to wait; both should stay 0. The benchmark's thread is the audio thread here, so the
// allocations counted around each callback are the audio thread's. MixerCallbackBankSamples plays the same from a
// bank sample's 16-bit values, converted chunk by chunk as the game's bank voices play them.
#include "BenchSupport.h"
#include "audio/TWKDynamicPanInfo.h"
#include "audio/TWKInfo.h"
#include "audio/TWKManager.h"
#include "audio/TWKPlayer.h"
#include "audio/TWKRealTimeSample.h"
#include "engine/Engine.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace Tonwerk;

// 16-bit values standing for one sample of a bank.
struct BankSample final : ITWKSampleData16 {
    explicit BankSample(const std::vector<float>& values) : buffer(values.size()) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            buffer[i] = static_cast<std::int16_t>(std::lround(values[i] * 32767.0f));
        }
    }
    std::span<const std::int16_t> SampleBuffer() override { return buffer; }
    int SampleBufferOffset() const override { return 0; }
    int Length() const override { return static_cast<int>(buffer.size()); }
    std::vector<std::int16_t> buffer;
};

void RunMixer(benchmark::State& state, bool bankData) {
    const int voiceCount = static_cast<int>(state.range(0));
    auto output = std::make_shared<OfflineAudioOutput>(24000, 1024);
    Engine::Get().SetAudio(output);
    long long buffers = 0;
    long long allocated = 0;
    long long waits = 0;
    {
        TWKManager manager("Bench");
        std::vector<float> samples(48000);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            samples[i] = 0.2f * std::sin(static_cast<float>(i) * 0.05f);
        }
        BankSample bank(samples);
        TWKData floatData{std::span<float>(samples)};
        TWKData bankView(bank);
        TWKData& data = bankData ? bankView : floatData;
        std::vector<std::unique_ptr<TWKDynamicPanInfo>> pans;
        std::vector<std::unique_ptr<TWKRealTimeSample>> voices;
        for (int i = 0; i < voiceCount; ++i) {
            pans.push_back(std::make_unique<TWKDynamicPanInfo>(TWKManager::DefaultPlayer(), true));
            pans.back()->SetStereoGains(0.5f, 0.5f);
            voices.push_back(std::make_unique<TWKRealTimeSample>(&data, pans.back().get()));
            voices.back()->SetLoop(true);
            voices.back()->SetPitch(0.5 + 0.015625 * i);
            voices.back()->PlayPanned(0.25f);
        }
        std::vector<float> out(2048);
        output->Pump(out.data()); // every voice's first chunk
        const long long waitsBefore = TWKPlayer::AudioThreadLockWaits();
        int turn = 0;
        for (auto _ : state) {
            // The main thread's share of a frame: half of the pans step, the other half jump (and ramp).
            ++turn;
            for (int i = 0; i < voiceCount; ++i) {
                const float pan = (i % 2 == 0) ? 0.5f + 0.001f * static_cast<float>(turn % 3)
                                               : static_cast<float>((turn + i) % 5) / 4.0f;
                pans[static_cast<std::size_t>(i)]->SetStereoGains(1.0f - pan, pan);
            }
            const long long before = allocations.load(std::memory_order_relaxed);
            output->Pump(out.data());
            allocated += allocations.load(std::memory_order_relaxed) - before;
            benchmark::DoNotOptimize(out.data());
            ++buffers;
        }
        waits = TWKPlayer::AudioThreadLockWaits() - waitsBefore;
        for (auto& voice : voices) {
            voice->FadeOutAndStop(0.0);
        }
        output->Pump(out.data());
        voices.clear();
    }
    Engine::Get().SetAudio(std::make_shared<OfflineAudioOutput>());
    state.counters["voices"] = voiceCount;
    state.counters["allocs/buffer"] = benchmark::Counter(static_cast<double>(allocated) / static_cast<double>(buffers));
    state.counters["lock waits"] = static_cast<double>(waits);
}
void MixerCallback(benchmark::State& state) {
    RunMixer(state, false);
}
void MixerCallbackBankSamples(benchmark::State& state) {
    RunMixer(state, true);
}
BENCHMARK(MixerCallback)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(MixerCallbackBankSamples)->Arg(64)->Unit(benchmark::kMicrosecond);

} // namespace
