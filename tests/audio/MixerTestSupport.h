#pragma once
// A mixer rendered offline: the engine's audio output is an offline backend of 1024-frame stereo buffers at
// 24000 Hz, pumped by hand, with an audio manager (and its default player) over it. Everything is put back
// afterwards.

#include "audio/TWKData.h"
#include "audio/TWKInfo.h"
#include "audio/TWKManager.h"
#include "audio/TWKPlayer.h"
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// A plain float view over samples of its own.
struct TestSamples {
    TestSamples(int count, const std::function<float(int)>& value) : values(static_cast<std::size_t>(count)) {
        for (int i = 0; i < count; ++i) {
            values[static_cast<std::size_t>(i)] = value(i);
        }
        view = std::make_unique<Tonwerk::TWKData>(std::span<float>(values));
    }
    Tonwerk::TWKData* operator->() const { return view.get(); }
    Tonwerk::TWKData* get() const { return view.get(); }
    float operator[](int i) const { return values[static_cast<std::size_t>(i)]; }

    std::vector<float> values;
    std::unique_ptr<Tonwerk::TWKData> view;
};

class MixerTest : public ::testing::Test {
protected:
    static constexpr int Frames = 1024;
    static constexpr double Rate = 24000.0;
    static constexpr double Buffer = Frames / Rate;

    void SetUp() override {
        savedFacts = Tonwerk::TWKInfo::Current();
        Tonwerk::TWKInfo::Restore(Tonwerk::TWKInfo::Facts{});
        savedOutput = Engine::Get().AudioPtr();
        output = std::make_shared<OfflineAudioOutput>(24000, Frames);
        Engine::Get().SetAudio(output);
        Tonwerk::TWKDataAllocator::InitializationSettings settings;
        settings.preAllocatedAudioDuration = 4.0f;
        manager = std::make_unique<Tonwerk::TWKManager>("Audio", settings);
        player = Tonwerk::TWKManager::DefaultPlayer().get();
    }
    void TearDown() override {
        manager.reset();
        samples.clear();
        Engine::Get().SetAudio(savedOutput);
        Tonwerk::TWKInfo::Restore(savedFacts);
    }

    // One buffer, interleaved stereo.
    std::vector<float> Pump() {
        std::vector<float> out(static_cast<std::size_t>(Frames) * 2);
        output->Pump(out.data());
        return out;
    }
    static float Left(const std::vector<float>& out, int frame) { return out[static_cast<std::size_t>(frame) * 2]; }
    static float Right(const std::vector<float>& out, int frame) {
        return out[static_cast<std::size_t>(frame) * 2 + 1];
    }

    // Samples that outlive the player, whatever a test leaves playing.
    TestSamples& Make(int count, const std::function<float(int)>& value) {
        samples.push_back(std::make_unique<TestSamples>(count, value));
        return *samples.back();
    }

    std::shared_ptr<OfflineAudioOutput> output;
    std::vector<std::unique_ptr<TestSamples>> samples;
    std::unique_ptr<Tonwerk::TWKManager> manager;
    Tonwerk::TWKPlayer* player = nullptr;

private:
    Tonwerk::TWKInfo::Facts savedFacts;
    std::shared_ptr<IAudioOutput> savedOutput;
};
