#pragma once
// A mixer rendered offline: the engine's audio output is an offline backend of 1024-frame stereo buffers at
// 24000 Hz, pumped by hand, mixed by a player of the test's own (with one track, a processing buffer from a small
// allocator) that stands in as the default player. It does not depend on whether an audio manager is left
// running by an earlier test in the process. Everything is put back afterwards.

#include "audio/TWKData.h"
#include "audio/TWKDataAllocator.h"
#include "audio/TWKInfo.h"
#include "audio/TWKPlayer.h"
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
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

// A bank sample of 16-bit values lying in a larger buffer, as the sample banks hold them: `before` values of
// another sample come first and `after` values follow. Its float twin holds the values the mixer should read.
struct TestSamples16 final : Tonwerk::ITWKSampleData16 {
    TestSamples16(int count, const std::function<std::int16_t(int)>& value, int before = 7, int after = 5)
        : offset(before), length(count), buffer(static_cast<std::size_t>(before + count + after), 30000) {
        for (int i = 0; i < count; ++i) {
            buffer[static_cast<std::size_t>(before + i)] = value(i);
        }
        view = std::make_unique<Tonwerk::TWKData>(*this);
        twin = std::make_unique<TestSamples>(count, [this](int i) { return Float(i); });
    }
    std::span<const std::int16_t> SampleBuffer() override {
        reads.fetch_add(1, std::memory_order_relaxed);
        return buffer;
    }
    int SampleBufferOffset() const override { return offset; }
    int Length() const override { return length; }
    Tonwerk::TWKData* get() const { return view.get(); }
    float Float(int i) const {
        return static_cast<float>(buffer[static_cast<std::size_t>(offset + i)]) * (1.0f / 32767.0f);
    }

    int offset;
    int length;
    std::vector<std::int16_t> buffer;
    std::atomic<int> reads{0};
    std::unique_ptr<Tonwerk::TWKData> view;
    std::unique_ptr<TestSamples> twin;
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
        allocator = std::make_unique<Tonwerk::TWKDataAllocator>(settings);
        savedDefault = Tonwerk::TWKPlayer::Default();
        ownPlayer = std::make_shared<Tonwerk::TWKPlayer>(
            output.get(), allocator->GetFixedDataContainer(2 * Frames, "Player Processing Buffer"));
        ownPlayer->AddTrack();
        Tonwerk::TWKPlayer::SetDefault(ownPlayer);
        player = ownPlayer.get();
        output->SetMixCallback([p = player](float* data, int frames, int channels) { p->Mix(data, frames, channels); });
    }
    void TearDown() override {
        output->SetMixCallback({});
        Tonwerk::TWKPlayer::SetDefault(savedDefault);
        ownPlayer.reset();
        samples.clear();
        samples16.clear();
        allocator.reset();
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
    TestSamples16& Make16(int count, const std::function<std::int16_t(int)>& value) {
        samples16.push_back(std::make_unique<TestSamples16>(count, value));
        return *samples16.back();
    }

    std::shared_ptr<OfflineAudioOutput> output;
    std::vector<std::unique_ptr<TestSamples>> samples;
    std::vector<std::unique_ptr<TestSamples16>> samples16;
    std::unique_ptr<Tonwerk::TWKDataAllocator> allocator;
    Tonwerk::TWKPlayer* player = nullptr;

private:
    std::shared_ptr<Tonwerk::TWKPlayer> ownPlayer;
    std::shared_ptr<Tonwerk::TWKPlayer> savedDefault;
    Tonwerk::TWKInfo::Facts savedFacts;
    std::shared_ptr<IAudioOutput> savedOutput;
};
