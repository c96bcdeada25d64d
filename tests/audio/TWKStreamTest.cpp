#include "MixerTestSupport.h"

#include "audio/ATWKPanInfo.h"
#include "audio/TWKAudioFile.h"
#include "audio/TWKAudioThreadStream.h"
#include "audio/TWKException.h"
#include "audio/TWKInfo.h"
#include "audio/TWKStreamModules.h"
#include "audio/TWKTrack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <vector>

using namespace Tonwerk;

namespace {

// Records every buffer a stream hands out.
struct Listener final : ITWKAudioThreadStreamClient {
    void HandleAudioThreadStream(const float* data, int offset, bool emptyData, ITWKAudioThreadStream& stream) override {
        const int n = stream.NbOfChannels() * stream.BufferSizePerChannel();
        buffers.emplace_back(data + offset, data + offset + n);
        empty.push_back(emptyData);
    }
    std::vector<std::vector<float>> buffers;
    std::vector<bool> empty;
};

struct Copier final : ATWKChunkCopyClient {
    void HandleAudioDataUpdate() override { ++updates; }
    void HandleNoMoreData() override { ++silences; }
    int updates = 0;
    int silences = 0;
};

} // namespace

class StreamTest : public MixerTest {
protected:
    // A steady tone on the left (0.5) and silence on the right, played for a long while.
    void PlayLeftTone() {
        TestSamples& tone = Make(Frames * 40, [](int i) { return i % 2 == 0 ? 0.5f : 0.25f; });
        pan = std::make_unique<TWKFixedPanInfo>(std::vector<float>{1.0f, 0.0f});
        player->PlayData(tone.get(), pan.get(), 1.0f);
    }
    void TearDown() override {
        player->ClearPlayingSamples();
        Pump();
        MixerTest::TearDown();
    }
    std::unique_ptr<TWKFixedPanInfo> pan;
};

// The player's output as a stream, split into mono streams named after it; a client of the second channel sees
// only the right-hand values.
TEST_F(StreamTest, SplitterGivesOneMonoStreamPerChannel) {
    PlayLeftTone();
    TWKAudioThreadStreamSplitter splitter(player->Stream(), TWKDataAllocationMode::Unmanaged);
    ASSERT_EQ(splitter.NbOfStreams(), 2);
    EXPECT_EQ(splitter.GetAudioThreadStream(1)->StreamName(), player->Stream().StreamName() + " split 1");
    EXPECT_EQ(splitter.GetAudioThreadStream(2), nullptr);
    Listener left, right;
    splitter.GetAudioThreadStream(0)->AddAudioThreadStreamClient(&left);
    splitter.GetAudioThreadStream(1)->AddAudioThreadStreamClient(&right);
    const auto out = Pump();
    ASSERT_EQ(left.buffers.size(), 1u);
    for (int f = 0; f < Frames; ++f) {
        ASSERT_EQ(left.buffers[0][static_cast<std::size_t>(f)], Left(out, f)) << f;
        ASSERT_EQ(right.buffers[0][static_cast<std::size_t>(f)], Right(out, f)) << f;
    }
    splitter.GetAudioThreadStream(0)->RemoveAudioThreadStreamClient(&left);
    splitter.GetAudioThreadStream(1)->RemoveAudioThreadStreamClient(&right);
}

// A recorder armed for 10 ms into a buffer skips that much of it; one armed for a time already past starts at
// the next buffer's first frame. A full cache without a loop ends the recording once.
TEST_F(StreamTest, RecorderStartsOnItsFrameAndEndsWhenFull) {
    PlayLeftTone();
    Pump();
    std::vector<TWKData*> caches = {TWKOwnedData::Make(3000), TWKOwnedData::Make(3000)};
    int ends = 0;
    TWKAudioThreadStreamToCache recorder(player->Stream(), caches,
                                         [&ends](const std::vector<TWKData*>&, bool willLoop) {
                                             EXPECT_FALSE(willLoop);
                                             ++ends;
                                         });
    const double now = output->DspTime();
    recorder.Start(now + 0.010);
    Pump();
    const int skip = static_cast<int>(0.010 * Rate);
    EXPECT_EQ(recorder.Position(), Frames - skip);
    Pump();
    Pump();
    EXPECT_EQ(recorder.Position(), Frames - skip + 2 * Frames);
    Pump();
    EXPECT_EQ(recorder.Position(), 3000);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(recorder.IsRecording());
    EXPECT_FLOAT_EQ((*caches[0])[0], 0.5f); // frame 1024 + 240 of the tone, an even one
    EXPECT_FLOAT_EQ((*caches[0])[1], 0.25f);
    EXPECT_EQ((*caches[1])[100], 0.0f);

    TWKAudioThreadStreamToCache late(player->Stream(), {TWKOwnedData::Make(500), TWKOwnedData::Make(500)});
    late.Start(0.0); // long past
    Pump();
    EXPECT_EQ(late.Position(), 500);
}

// Routing a mono stream into a track; a track that has a contributor refuses a second, by its number.
TEST_F(StreamTest, RoutesIntoATrackOnce) {
    for (int i = 0; i < 3; ++i) {
        player->AddTrack();
    }
    TWKTrack* track = player->GetTrack(3);
    ASSERT_NE(track, nullptr);
    TWKAudioThreadStreamSplitter splitter(player->Stream(), TWKDataAllocationMode::Unmanaged);
    TWKAudioThreadStreamToTrack first(*track, *splitter.GetAudioThreadStream(0), true);
    first.Start();
    TWKAudioThreadStreamToTrack second(*track, *splitter.GetAudioThreadStream(1), true);
    try {
        second.Start();
        ADD_FAILURE();
    } catch (const TWKException& e) {
        EXPECT_STREQ(e.what(), "Track 3 already has a contributor.");
    }
    first.Stop();
    EXPECT_NO_THROW(second.Start());
    second.Stop();

    StreamToTrackModule stereo;
    stereo.player = player;
    EXPECT_THROW(stereo.Start(), TWKException); // the player's output has two channels
    EXPECT_FALSE(stereo.IsEnabled());
}

// The hand-over reaches the main thread once per frame; a silent stream reports no more data once.
TEST_F(StreamTest, ChunkCopierReportsSilenceOnce) {
    Copier copier;
    copier.Observe(&player->Stream(), 0);
    for (int i = 0; i < 3; ++i) {
        Pump();
        copier.Update();
    }
    EXPECT_EQ(copier.updates, 0);
    EXPECT_EQ(copier.silences, 0); // silence from the start: already in the silent state
    PlayLeftTone();
    Pump();
    copier.Update();
    EXPECT_EQ(copier.updates, 1);
    EXPECT_FLOAT_EQ(copier.Data()[0], 0.5f);
    player->ClearPlayingSamples();
    for (int i = 0; i < 4; ++i) {
        Pump();
        copier.Update();
    }
    EXPECT_EQ(copier.silences, 1);
    copier.Observe(nullptr);
}

// The player's output recorded to a WAV file from half a second on, for exactly one second, by the background
// writer; the file finishes by itself and reads back as what was played.
TEST_F(StreamTest, PlayerOutputRecordsToAWavFile) {
    const auto folder = std::filesystem::temp_directory_path() / ("quelmir-stream-" + std::to_string(::getpid()));
    PlayLeftTone();
    StreamToWavModule recorder;
    recorder.player = player;
    recorder.SetPath((folder / "take").string() + ".wav", PathRelativeType::Absolute);
    recorder.Start();
    ASSERT_NE(recorder.Stream(), nullptr);
    const double start = output->DspTime() + 0.5;
    recorder.StartWriting(start, static_cast<int>(Rate));
    std::vector<float> played;
    while (output->DspTime() < start + 1.5) {
        const auto out = Pump();
        played.insert(played.end(), out.begin(), out.end());
    }
    EXPECT_FALSE(recorder.IsWriting());
    ASSERT_TRUE(recorder.WaitForFile());
    auto file = ATWKAudioFile::OpenAudioFileAtPath(recorder.AbsolutePath());
    ASSERT_EQ(file->NumFrames(), static_cast<int>(Rate));
    std::vector<float> back(static_cast<std::size_t>(Rate) * 2);
    ASSERT_EQ(file->ReadNextChunk(back.data(), 0, static_cast<int>(Rate)), static_cast<int>(Rate));
    const std::size_t first = static_cast<std::size_t>(0.5 * Rate) * 2;
    for (std::size_t i = 0; i < back.size(); i += 97) {
        ASSERT_NEAR(back[i], played[first + i], 1.0f / 32767.0f) << i;
    }
    std::filesystem::remove_all(folder);
}

namespace {

struct FakeSource final : IEngineAudioSource {
    void SetRenderCallback(RenderCallback value) override { callback = std::move(value); }
    // One rendered buffer of the source, as the audio thread would hand it over.
    std::vector<float> Render(float value) {
        std::vector<float> data(static_cast<std::size_t>(TWKInfo::AudioBufferSizePerChannel() * TWKInfo::NbOfChannels()),
                                value);
        if (callback) {
            callback(data.data(), static_cast<int>(data.size()), TWKInfo::NbOfChannels());
        }
        return data;
    }
    RenderCallback callback;
};

} // namespace

// A source's audio reaches the stream's clients; without play-through the source itself falls silent.
TEST(SourceToStreamModule, OffersTheSourceAsAStream) {
    FakeSource source;
    {
        SourceToStreamModule module(source);
        EXPECT_EQ(module.GetAudioThreadStream(0)->StreamName(), "MicrophoneStream");
        Listener listener;
        module.GetAudioThreadStream(0)->AddAudioThreadStreamClient(&listener);
        const auto silenced = source.Render(0.5f);
        ASSERT_EQ(listener.buffers.size(), 1u);
        EXPECT_EQ(listener.buffers[0][3], 0.5f);
        EXPECT_EQ(silenced[3], 0.0f);
        module.playThrough = true;
        EXPECT_EQ(source.Render(0.25f)[3], 0.25f);
        module.GetAudioThreadStream(0)->RemoveAudioThreadStreamClient(&listener);
    }
    EXPECT_FALSE(source.callback);
}
