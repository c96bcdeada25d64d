#include "ManagerTestSupport.h"
#include "MixerTestSupport.h"

#include "TestSupport.h"
#include "audio/ATWKPanInfo.h"
#include "audio/TWKEnvelope.h"
#include "audio/TWKException.h"
#include "audio/TWKManager.h"
#include "audio/TWKSampleBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace Tonwerk;

// Adding, naming, removing: a bank without a sound bank reserves its extra capacity on the first sample, names the
// channels of a loaded file, and is no longer loaded once emptied.
TEST(TWKSampleBank, AddsNamesAndEmpties) {
    TestSamples a(10, [](int) { return 0.1f; }), b(10, [](int) { return 0.2f; }), c(10, [](int) { return 0.3f; });
    TestSamples mono(10, [](int) { return 0.4f; });
    TWKSampleBank bank({}, true, 4);
    EXPECT_FALSE(bank.IsLoaded());
    EXPECT_EQ(bank.AllSampleNames(), nullptr);
    bank.AddLoadedFile({a.get(), b.get(), c.get()}, "pad.wav");
    bank.AddLoadedFile({mono.get()}, "hit.ogg");
    EXPECT_EQ(bank.TotalCapacity(), 4);
    ASSERT_NE(bank.AllSampleNames(), nullptr);
    EXPECT_EQ(*bank.AllSampleNames(), (std::vector<std::string>{"pad_0", "pad_1", "pad_2", "hit"}));
    EXPECT_EQ(a->RetainCount(), 1);
    EXPECT_EQ(&bank.GetAudioData("pad_1"), b.get());
    EXPECT_EQ(&bank.GetAudioData(3), mono.get());
    EXPECT_THROW(bank.AddSample(mono.get(), "hit"), std::invalid_argument);
    EXPECT_THROW(bank.GetAudioData("missing"), std::out_of_range);
    bank.RemoveSamples({"pad_0", "pad_1", "pad_2", "hit"});
    EXPECT_FALSE(bank.IsLoaded());
    EXPECT_EQ(bank.AllSampleNames(), nullptr);
    EXPECT_EQ(a->RetainCount(), 0);
}

// Copy and resample into a target: pitch 2 from a 100-sample source into 60 writes 50 and zeroes the last 10.
TEST(TWKSampleBank, FillsCopiesAndResamples) {
    TestSamples source(100, [](int i) { return static_cast<float>(i); });
    TestSamples target(60, [](int) { return 9.0f; });
    TWKSampleBank::FillWithResampledData(*source.get(), *target.get(), 0, 60, 2.0);
    EXPECT_FLOAT_EQ(target.values[10], 20.0f);
    EXPECT_FLOAT_EQ(target.values[49], 98.0f);
    for (int i = 50; i < 60; ++i) {
        EXPECT_EQ(target.values[static_cast<std::size_t>(i)], 0.0f) << i;
    }
    TestSamples shortTarget(20, [](int) { return 9.0f; });
    TWKSampleBank::FillWithSampleData(*source.get(), *shortTarget.get(), 95, 20); // only 5 are left
    EXPECT_FLOAT_EQ(shortTarget.values[4], 99.0f);
    EXPECT_FLOAT_EQ(shortTarget.values[5], 9.0f);
}

// The nearest note's sample and the shift to reach the note; a stereo 44100-sample file is 344.53 KB.
TEST(TWKSoundBank, NearestNoteAndSizes) {
    const auto saved = TWKInfo::Current();
    auto sound = std::make_shared<TWKSoundBank>();
    sound->Init(TWKInfo::OutputSampleRate());
    EXPECT_THROW(sound->Init(48000), TWKException);
    for (int midi : {60, 64, 67}) {
        sound->AddSample("note" + std::to_string(midi), "", 1, 100, false);
        sound->MutableSampleInfos().back().MidiCode = midi;
    }
    TestSamples s60(10, [](int) { return 0.6f; }), s64(10, [](int) { return 0.64f; }), s67(10, [](int) { return 0.67f; });
    TWKSampleBank bank({sound}, false);
    EXPECT_EQ(bank.SoundBank(), sound.get());
    bank.AddSample(s60.get(), "note60");
    bank.AddSample(s64.get(), "note64");
    bank.AddSample(s67.get(), "note67");
    float shift = 0.0f;
    EXPECT_EQ(&bank.GetClosestSampleForMidiCode(62.5f, shift), s64.get());
    EXPECT_NEAR(shift, std::pow(2.0f, -1.5f / 12.0f), 1e-6f);
    EXPECT_EQ(&bank.GetClosestSampleForMidiCode(70.0f, shift), s67.get());
    EXPECT_EQ(&bank.GetClosestSampleForMidiCode(10.0f, shift), s60.get());
    TWKSampleBank empty;
    EXPECT_THROW(empty.GetClosestSampleForMidiCode(60.0f, shift), std::out_of_range);

    TWKSoundBank stereo;
    stereo.AddSample("pad", "", 2, 44100, false);
    EXPECT_EQ(stereo.HumanReadableUncompressedSize(), "344.53 KB");
    EXPECT_EQ(stereo.SizeOfShortestSample(), 44100);
    TWKInfo::Restore(saved);
}

// A copy once made is reused for the same sample, envelope and pitch; a different pitch, or a second request
// before the first copy was ever filled, makes another. An envelope change refills the copy.
TEST_F(ManagerTest, ProcessedCopiesAreReusedAndRefilled) {
    auto manager = Start("cache");
    TestSamples source(4000, [](int i) { return std::sin(static_cast<float>(i) * 0.05f) * 0.5f; });
    TWKActiveSampleBank bank;
    bank.AddSample(source.get(), "tone");
    TWKEnvelope envelope(2000, 0, 0, 0, false, 0.0f);

    ITWKProcessedSample& first = bank.GetProcessedSample("tone", &envelope, 1.0);
    ITWKProcessedSample& unfilled = bank.GetProcessedSample("tone", &envelope, 1.0);
    EXPECT_NE(&first, &unfilled); // the first one's data was never made: its pitch is still 0
    ASSERT_NE(first.AudioData(), nullptr);
    EXPECT_EQ(first.AudioData()->Count(), 2000);
    EXPECT_EQ(&bank.GetProcessedSample("tone", &envelope, 1.0), &first);
    EXPECT_NE(&bank.GetProcessedSample("tone", &envelope, 1.0000001), &first);
    EXPECT_EQ(bank.Cache()->ChunkCount(*source.get()), 3);

    EXPECT_FLOAT_EQ((*first.AudioData())[100], source.values[100]);
    envelope.SetNormalize(true);
    envelope.SetNormalizeValue(1.0f);
    EXPECT_NEAR((*first.AudioData())[31], source.values[31] * 2.0f, 1e-3f); // refilled, normalised to 1

    // A copy a pattern holds outlives its flush, detached: it plays nothing and goes with its last release.
    first.Retain();
    bank.FlushCacheForEnvelope(&envelope);
    EXPECT_EQ(bank.Cache()->ChunkCount(*source.get()), 0);
    EXPECT_EQ(first.AudioData(), nullptr);
    EXPECT_FALSE(first.Play(nullptr, 0, 1.0f)->Accepted());
    first.Release();
    bank.RemoveSample("tone");
}

// A looped voice with two loops plays its data three times in all.
TEST_F(MixerTest, LoopedSamplePlaysItsLoops) {
    TestSamples& data = Make(Frames, [](int i) { return i == 0 ? 1.0f : 0.0f; }); // one click per pass
    TWKFixedPanInfo pan(std::vector<float>{1.0f, 0.0f});
    TWKLoopedSample voice(data.get(), 2, &pan);
    voice.PlayPanned(player, 1.0f);
    int clicks = 0;
    for (int b = 0; b < 6; ++b) {
        const auto out = Pump();
        for (int f = 0; f < Frames; ++f) {
            clicks += Left(out, f) > 0.5f ? 1 : 0;
        }
    }
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(voice.PlayingStatus(), ATWKWrappedSample::Status::ReadyToPlay);
}
