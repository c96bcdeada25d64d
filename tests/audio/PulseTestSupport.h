#pragma once
// A clock for pulse tests: the engine's audio output is an offline backend pumped by hand, one 1024-frame
// buffer (1024 / 24000 s) at a time, and the pulse latency is the manager's 0.1 s. Everything is put back
// afterwards.

#include "audio/PulseModule.h"
#include "audio/TWKInfo.h"
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// A resource folder named after the running test that holds the build's "core" sample bank (linked from the
// resource root as it stands when this is called, before the caller points the resources at the folder), so that
// an audio hub started over it is pulsed by its master pulse rather than by the fake clock: a bank that does not
// match its table is refused. The caller removes the folder.
inline std::filesystem::path MakeSampleBankFolder(const std::string& prefix) {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        (prefix + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder / "Sounds" / "24000");
    const std::filesystem::path bank = std::filesystem::path("Sounds") / "24000" / "core.raw.bytes";
    std::error_code ec;
    std::filesystem::remove(folder / bank, ec);
    std::filesystem::create_symlink(std::filesystem::path(Engine::Get().GetResources().Root()) / bank, folder / bank);
    return folder;
}

class PulseClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedFacts = Tonwerk::TWKInfo::Current();
        savedRandom = Engine::Get().Random();
        Engine::Get().Random().Seed(7);
        output = std::make_shared<OfflineAudioOutput>(24000, 1024);
        Engine::Get().SetAudio(output);
        Tonwerk::TWKInfo::SetPulseLatency(0.1);
        Tonwerk::TWKInfo::SetSyncDspTime(0.0);
    }
    void TearDown() override {
        Engine::Get().SetAudio(std::make_shared<OfflineAudioOutput>());
        Engine::Get().Random() = savedRandom;
        Tonwerk::TWKInfo::Restore(savedFacts);
    }

    static constexpr double Buffer = 1024.0 / 24000.0;

    // Pumps the offline clock to at least `seconds`, one buffer at a time.
    void PumpTo(double seconds) { output->PumpUntil(seconds); }
    double Now() const { return output->DspTime(); }

    std::shared_ptr<OfflineAudioOutput> output;

private:
    Tonwerk::TWKInfo::Facts savedFacts;
    EngineRandom savedRandom;
};

// Records every pulse it receives: its time, step, the DSP time when it was emitted, and the thread.
struct PulseRecorder : Tonwerk::ITWKPulseClient {
    struct Entry {
        double pulseTime;
        int step;
        double emittedAt;
        bool didChange;
        double duration;
        std::thread::id thread;
    };

    PulseRecorder() { entries.reserve(4096); }

    void OnPulse(const Tonwerk::ITWKPulseInfo& info) override {
        entries.push_back({info.PulseDspTime(), info.StepIndex(), Engine::Get().Audio().DspTime(),
                           info.PulseDidChange(), info.PulseDuration(), std::this_thread::get_id()});
    }
    void PulseStepsDidChange(const std::vector<bool>& newSteps) override {
        stepChanges.push_back(static_cast<int>(newSteps.size()));
    }

    std::vector<Entry> entries;
    std::vector<int> stepChanges;
};
