// The pulse clock's per-frame work: the database's master and static pulses with their ten standard sub-pulses
// (each followed by one client), over the offline audio clock advanced by one 1024-frame buffer per frame.
#include "audio/TWKInfo.h"
#include "engine/Engine.h"
#include "music/AudioDatabase.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct CountingClient : Tonwerk::ITWKPulseClient {
    long long pulses = 0;
    void OnPulse(const Tonwerk::ITWKPulseInfo& info) override { pulses += info.StepIndex() >= 0 ? 1 : 0; }
    void PulseStepsDidChange(const std::vector<bool>&) override {}
};

void PulseFrames(benchmark::State& state) {
    auto output = std::make_shared<OfflineAudioOutput>(24000, 1024);
    Engine::Get().SetAudio(output);
    Tonwerk::TWKInfo::SetPulseLatency(0.1);
    AudioDatabase database;
    CountingClient client;
    database.MasterPulse()->SubscribeToPulse(&client);
    for (int steps : {0, 1, 2, 3, 4, 5, 6, 8, 9, 12}) {
        database.GetPulse(steps)->SubscribeToPulse(&client);
    }
    for (auto _ : state) {
        output->Pump();
        database.UpdatePulses();
    }
    benchmark::DoNotOptimize(client.pulses);
    state.counters["pulses/frame"] =
        benchmark::Counter(static_cast<double>(client.pulses) / static_cast<double>(state.iterations()));
    Engine::Get().SetAudio(std::make_shared<OfflineAudioOutput>());
}
BENCHMARK(PulseFrames);

} // namespace
