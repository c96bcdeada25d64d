#pragma once
// A fixture for tests that start audio managers of their own.

#include "MixerTestSupport.h"

#include "audio/TWKManager.h"

// Managers of the test's own over an offline output of 1024-frame buffers at 24000 Hz; the output facts, the
// engine's output and the default player are put back afterwards.
class ManagerTest : public ::testing::Test {
protected:
    static constexpr int Frames = 1024;

    void SetUp() override {
        if (Tonwerk::TWKManager::UniqueInstance()) {
            GTEST_SKIP() << "an audio manager is already running in this process";
        }
        savedFacts = Tonwerk::TWKInfo::Current();
        Tonwerk::TWKInfo::Restore(Tonwerk::TWKInfo::Facts{});
        savedOutput = Engine::Get().AudioPtr();
        savedDefault = Tonwerk::TWKPlayer::Default();
        output = std::make_shared<OfflineAudioOutput>(24000, Frames);
        Engine::Get().SetAudio(output);
        settings.preAllocatedAudioDuration = 2.0f;
        restore = true;
    }
    void TearDown() override {
        if (!restore) {
            return;
        }
        output->SetMixCallback({});
        Tonwerk::TWKPlayer::SetDefault(savedDefault);
        Engine::Get().SetAudio(savedOutput);
        Tonwerk::TWKInfo::Restore(savedFacts);
    }
    std::unique_ptr<Tonwerk::TWKManager> Start(const char* name) { return std::make_unique<Tonwerk::TWKManager>(name, settings); }
    // A retained chunk of the manager's allocator holding `value` everywhere; null without a manager.
    static Tonwerk::TWKData* FilledChunk(int length, float value) {
        Tonwerk::TWKData* chunk = Tonwerk::TWKManager::GetDataContainer(length);
        if (chunk) {
            chunk->Retain();
            for (int i = 0; i < length; ++i) {
                (*chunk)[i] = value;
            }
        }
        return chunk;
    }
    std::vector<float> Pump() {
        std::vector<float> out(static_cast<std::size_t>(Frames) * 2);
        output->Pump(out.data());
        return out;
    }

    std::shared_ptr<OfflineAudioOutput> output;
    Tonwerk::TWKDataAllocator::InitializationSettings settings;

private:
    bool restore = false;
    Tonwerk::TWKInfo::Facts savedFacts;
    std::shared_ptr<IAudioOutput> savedOutput;
    std::shared_ptr<Tonwerk::TWKPlayer> savedDefault;
};

