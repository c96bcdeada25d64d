// A second thread mixes (the offline output pumped buffer after buffer, as the device's thread would) while this
// one schedules, plays, fades, stops and pans voices and clears the player. Run under ThreadSanitizer by the
// tsan stage of the test script; here it checks that everything ends pooled and released.
#include "MixerTestSupport.h"

#include "audio/TWKAsyncWavWriter.h"
#include "audio/TWKDynamicPanInfo.h"
#include "audio/TWKGainFilter.h"
#include "audio/TWKRealTimeSample.h"
#include "audio/TWKTrack.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <random>
#include <thread>

using namespace Tonwerk;

class AudioStress : public MixerTest {};

TEST_F(AudioStress, VoicesScheduledAndStoppedWhileTheMixerRuns) {
    constexpr int Voices = 24;
    TestSamples& data = Make(6000, [](int i) { return static_cast<float>((i % 200) - 100) / 400.0f; });
    TestSamples& oneShot = Make(300, [](int) { return 0.1f; });
    // Every fourth voice plays a bank sample's 16-bit values.
    TestSamples16& bank = Make16(5000, [](int i) { return static_cast<std::int16_t>((i % 300) * 20 - 3000); });
    std::vector<std::unique_ptr<TWKDynamicPanInfo>> pans;
    std::vector<std::unique_ptr<TWKRealTimeSample>> voices;
    for (int i = 0; i < Voices; ++i) {
        pans.push_back(std::make_unique<TWKDynamicPanInfo>(TWKPlayer::Default(), true));
        voices.push_back(std::make_unique<TWKRealTimeSample>(i % 4 == 3 ? bank.get() : data.get(), pans.back().get()));
        voices.back()->SetLoop(i % 2 == 0);
        voices.back()->SetPitch(i % 3 == 0 ? 1.0 : (i % 3 == 1 ? -0.75 : 1.25));
    }

    std::atomic<bool> running{true};
    std::atomic<long long> mixed{0};
    std::thread mixer([&] {
        std::vector<float> out(static_cast<std::size_t>(Frames) * 2);
        while (running.load(std::memory_order_acquire)) {
            output->Pump(out.data());
            mixed.fetch_add(1, std::memory_order_relaxed);
        }
    });

    std::mt19937 random(11);
    TWKTrack* track = player->GetTrack(0);
    for (int step = 0; step < 3000; ++step) {
        TWKRealTimeSample& voice = *voices[random() % Voices];
        TWKDynamicPanInfo& pan = *pans[random() % Voices];
        switch (random() % 9) {
        case 0:
            voice.PlayPanned(0.5f);
            break;
        case 1:
            voice.PlayScheduled(output->DspTime() + 2 * Buffer + (random() % 4096) / Rate, 0.5f);
            break;
        case 2:
            voice.FadeOutAndStop((random() % 3) * 0.01);
            break;
        case 3:
            voice.ElegantStop();
            break;
        case 4:
            voice.ScheduleFadeOut(output->DspTime() + (random() % 3) * Buffer, 0.02);
            break;
        case 5:
            pan.SetStereoGains(static_cast<float>(random() % 100) / 100.0f, static_cast<float>(random() % 3) / 2.0f);
            break;
        case 6:
            player->PlayData(oneShot.get(), 0, 1.0f).SetEnd(200, 50);
            break;
        case 7:
            if (random() % 20 == 0) {
                player->ClearPlayingSamples();
            } else if (random() % 20 == 1) {
                // A voice goes while the mixer may be mixing it, and another takes its place.
                const std::size_t k = random() % Voices;
                voices[k] = std::make_unique<TWKRealTimeSample>(k % 4 == 3 ? bank.get() : data.get(), pans[k].get());
            } else if (random() % 20 == 2) {
                // A track comes and goes under the samples playing through it.
                TWKTrack* extra = player->AddTrack();
                player->PlayData(oneShot.get(), extra->TrackNb(), 0.5f);
                voice.PlayThroughTrack(extra->TrackNb(), 0.5f);
                player->DeleteTrack(extra);
            } else if (random() % 10 == 0) {
                // The track's chain changes under the mixer's feet.
                if (!track->FiltersHandler().AddFilter<TWKGainFilter>(static_cast<int>(random() % 12))) {
                    track->FiltersHandler().RemoveFilterAtSlot(static_cast<int>(random() % 12));
                }
            } else {
                track->SetMute(random() % 2 == 0);
            }
            break;
        default:
            player->PlayDataScheduled(oneShot.get(), output->DspTime() + 2 * Buffer, &pan, 0.5f);
            break;
        }
        // Keep both threads going: every few requests wait for the next buffer (a busy machine could otherwise
        // run this loop far ahead of the mixer, with the pool growing all the while).
        if (step % 8 == 0) {
            const long long seen = mixed.load(std::memory_order_relaxed);
            while (mixed.load(std::memory_order_relaxed) == seen) {
                std::this_thread::yield();
            }
        }
    }
    running.store(false, std::memory_order_release);
    mixer.join();
    EXPECT_GE(mixed.load(), 3000 / 8);

    // Wind down on this thread: every voice stops, every scheduled time passes.
    for (auto& voice : voices) {
        voice->FadeOutAndStop(0.0);
    }
    output->PumpUntil(output->DspTime() + 0.5);
    for (auto& voice : voices) {
        voice->FadeOutAndStop(0.0);
    }
    output->PumpUntil(output->DspTime() + 0.2);
    for (auto& voice : voices) {
        EXPECT_EQ(voice->PlayingStatus(), ATWKWrappedSample::Status::ReadyToPlay);
    }
    EXPECT_EQ(player->PoolCount(), player->WrappersCreated());
    EXPECT_EQ(oneShot->RetainCount(), 0);
    EXPECT_EQ(data->RetainCount(), Voices - Voices / 4); // each voice's own read cursor
    EXPECT_EQ(bank.get()->RetainCount(), Voices / 4);
    EXPECT_GT(bank.reads.load(), 0);
    voices.clear();
    EXPECT_EQ(data->RetainCount(), 0);
    EXPECT_EQ(bank.get()->RetainCount(), 0);
}

// A recording fed by a producer far faster than the writer: every frame reaches the file, in order, while the
// two threads share the ring.
TEST(AudioStressRecording, AProducerAheadOfTheWriterLosesNothing) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("quelmir-stress-" + std::to_string(::getpid()) + ".wav")).string();
    const int frames = 1024 * 200 + 77;
    std::vector<float> source(static_cast<std::size_t>(frames) * 2);
    for (std::size_t i = 0; i < source.size(); ++i) {
        source[i] = static_cast<float>(static_cast<int>(i % 65521) - 32760) / 32767.0f;
    }
    {
        TWKAsyncWavWriter writer(path, 2, true);
        writer.PrepareToWrite();
        std::thread producer([&] {
            for (int done = 0; done < frames; done += 700) {
                writer.WriteStreamAsync(source, done * 2, std::min(700, frames - done));
            }
        });
        producer.join();
        EXPECT_TRUE(writer.WaitUntilFinished());
        EXPECT_EQ(writer.WrittenFrames(), frames);
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 44u + source.size() * 2u);
    for (std::size_t i = 0; i < source.size(); i += 97) {
        const auto bits = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[44 + 2 * i]) |
                                                     static_cast<unsigned char>(bytes[45 + 2 * i]) << 8);
        ASSERT_EQ(static_cast<std::int16_t>(bits), TWKAsyncWavWriter::ToInt16(source[i])) << i;
    }
    std::filesystem::remove(path);
}
