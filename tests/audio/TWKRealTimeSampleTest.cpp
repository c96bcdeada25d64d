/*
 * Plays single voices through a player one buffer at a time and compares the left output with the
 * sample data they were made from. Each test builds its data, puts a voice on it with the
 * fixture's pan, starts it and pumps buffers. Stops and fades are requested between pumps, so
 * their effect on the output and the status is checked after a further pump. Ramp data shows which
 * sample was read, while constant data shows the gain alone.
 */
#include "MixerTestSupport.h"

#include "TestSupport.h"

#include "audio/TWKDataAllocator.h"
#include "audio/TWKDynamicPanInfo.h"
#include "audio/TWKRealTimeSample.h"

#include <cmath>

using namespace Tonwerk;

namespace {
// A left gain of exactly 1 lets the tests compare the output with the sample values without
// scaling.
const float LeftOnly[2] = {1.0f, 0.0f};
using Status = ATWKWrappedSample::Status;
} // namespace

class VoiceTest : public MixerTest {
protected:
    // The left channel of the next `buffers` buffers.
    std::vector<float> PumpLeft(int buffers) {
        // Buffers are joined end to end, so index Frames + i is frame i of the second buffer.
        // Index 0 is the first frame after the previous pump, not the start of the voice.
        std::vector<float> left;
        for (int b = 0; b < buffers; ++b) {
            auto out = Pump();
            for (int i = 0; i < Frames; ++i) {
                left.push_back(Left(out, i));
            }
        }
        return left;
    }
    // As a fixture member it outlives the voices, which are locals of the test bodies and are
    // given its address.
    TWKFixedPanInfo pan{LeftOnly};
};

TEST_F(VoiceTest, PitchIsKeptAwayFromZeroButZeroStays) {
    TestSamples& data = Make(10, [](int) { return 0.0f; });
    TWKRealTimeSample voice(data.get(), &pan);
    // The sign must survive the lower limit: -0.004 reads back as -0.01, not 0.01.
    const struct { double set, read; } cases[] = {{0.004, 0.01}, {-0.004, -0.01}, {0.0, 0.0}, {-1.5, -1.5}};
    for (const auto& c : cases) {
        voice.SetPitch(c.set);
        EXPECT_EQ(voice.Pitch(), c.read) << c.set;
    }
}

TEST_F(VoiceTest, PitchedVoiceResamplesAndLoopsBackToItsStart) {
    // Dividing by a power of two keeps every ramp value exact in a float, so an output value times
    // 2048 is the position that was read.
    TestSamples& data = Make(1500, [](int i) { return static_cast<float>(i) / 2048.0f; });
    TWKRealTimeSample voice(data.get(), &pan);
    voice.SetPitch(0.5);
    voice.PlayPanned(1.0f);
    auto left = PumpLeft(1);
    for (int i = 0; i < Frames; ++i) {
        // At pitch 0.5, frame 3 reads position 1.5 and must give 1.5 / 2048, a value between
        // data[1] and data[2].
        ASSERT_NEAR(left[static_cast<std::size_t>(i)], static_cast<float>(i) * 0.5f / 2048.0f, 1e-6f) << i;
    }
    EXPECT_EQ(voice.PlayingStatus(), Status::Playing);

    TWKRealTimeSample looped(data.get(), &pan);
    // Both voices go into the same mix, so the first has to be silent before the looped one can be
    // compared sample by sample.
    voice.FadeOutAndStop(0.0);
    looped.SetLoop(true);
    looped.PlayPanned(1.0f);
    left = PumpLeft(2); // the first voice's fade of 0 s ends it at once
    EXPECT_EQ(voice.PlayingStatus(), Status::ReadyToPlay);
    EXPECT_EQ(looped.PlayingStatus(), Status::Playing);
    // The 1500 samples wrap inside the second buffer: the last sample is followed directly by
    // data[0], with no gap and no repeat.
    EXPECT_FLOAT_EQ(left[1499], data[1499]);
    EXPECT_FLOAT_EQ(left[1500], data[0]);
    EXPECT_FLOAT_EQ(left[1501], data[1]);
    looped.FadeOutAndStop(0.0);
    PumpLeft(1);
    EXPECT_EQ(looped.PlayingStatus(), Status::ReadyToPlay);
}

TEST_F(VoiceTest, BackwardsVoiceStartsAtTheEndAndLoopsThere) {
    TestSamples& data = Make(1500, [](int i) { return static_cast<float>(i) / 2048.0f; });
    TWKRealTimeSample voice(data.get(), &pan);
    voice.SetPitch(-1.0);
    voice.SetLoop(true);
    voice.PlayPanned(1.0f);
    auto left = PumpLeft(2);
    // For 1500 samples the backwards start is Count - 2, and the first frame heard is already one
    // step below it, at 1497.
    EXPECT_EQ(voice.StartPosition(), 1498);
    EXPECT_FLOAT_EQ(left[0], data[1497]);
    EXPECT_FLOAT_EQ(left[1], data[1496]);
    voice.FadeOutAndStop(0.0);
    PumpLeft(1);
    EXPECT_EQ(voice.PlayingStatus(), Status::ReadyToPlay);
}

TEST_F(VoiceTest, ShortVoiceIsEndedByTheMixerWhateverLoopSays) {
    TestSamples& data = Make(600, [](int) { return 0.5f; });
    TWKRealTimeSample voice(data.get(), &pan);
    // The 600 samples end within a single buffer, and such a voice stops there even with looping
    // on, unlike the 1500-sample voices above.
    voice.SetLoop(true);
    voice.PlayPanned(1.0f);
    auto left = PumpLeft(1);
    EXPECT_EQ(voice.PlayingStatus(), Status::ReadyToPlay);
    EXPECT_FLOAT_EQ(left[599], 0.5f);
    EXPECT_EQ(left[600], 0.0f);
    EXPECT_EQ(player->PoolCount(), TWKPlayer::InitialPoolSize);
}

TEST_F(VoiceTest, ScheduledFadeOutFallsFromItsTimeAndEndsWhereItReachesZero) {
    TestSamples& data = Make(48000, [](int) { return 1.0f; });
    TWKRealTimeSample voice(data.get(), &pan);
    voice.PlayPanned(1.0f);
    // Half a buffer past a boundary, so the fade has to begin on a frame inside a buffer. The time
    // is absolute, and k below matches it only if the output's clock reads 0 at the first pump.
    const double start = 2.5 * Buffer;
    voice.ScheduleFadeOut(start, 0.5);
    auto left = PumpLeft(16);
    const int k = static_cast<int>(start * Rate);
    const int end = k + static_cast<int>(0.5 * Rate);
    for (int i = 0; i < static_cast<int>(left.size()); ++i) {
        const float expected = i < k ? 1.0f : (i < end ? 1.0f - static_cast<float>(i - k) / (end - k) : 0.0f);
        // The fade lasts half a second, so at 24000 Hz the gain falls by 1/12000 per frame and the
        // tolerance covers a shift of about 24 frames.
        ASSERT_NEAR(left[static_cast<std::size_t>(i)], expected, 2e-3f) << i;
    }
    EXPECT_EQ(voice.PlayingStatus(), Status::ReadyToPlay);
}

TEST_F(VoiceTest, FadeOutAndStopOnAScheduledVoiceEndsItSilently) {
    TestSamples& data = Make(48000, [](int) { return 1.0f; });
    TWKRealTimeSample voice(data.get(), &pan);
    voice.PlayScheduled(2 * Buffer, 1.0f);
    EXPECT_EQ(voice.PlayingStatus(), Status::Scheduled);
    voice.FadeOutAndStop(0.5);
    // Four buffers run past the scheduled start at two, so silence here shows that the start was
    // cancelled and not merely still to come.
    for (float v : PumpLeft(4)) {
        ASSERT_EQ(v, 0.0f);
    }
    EXPECT_EQ(voice.PlayingStatus(), Status::ReadyToPlay);
}

// A scheduled request the player refuses queues nothing; the voice used to stay Scheduled for ever, deaf to every
// later play request.
TEST_F(VoiceTest, RefusedScheduleLeavesTheVoiceReadyToPlayAgain) {
    TestSamples& data = Make(4000, [](int) { return 1.0f; });
    TWKRealTimeSample voice(data.get(), &pan);
    // Half a buffer ahead is too near for the player to accept, while two buffers ahead is
    // accepted below. The second request then sounds on frame 2 * Frames of the following pumps.
    voice.PlayScheduled(output->DspTime() + 0.5 * Buffer, 1.0f);
    EXPECT_EQ(voice.PlayingStatus(), Status::ReadyToPlay);
    voice.PlayScheduled(output->DspTime() + 2 * Buffer, 1.0f);
    EXPECT_EQ(voice.PlayingStatus(), Status::Scheduled);
    auto left = PumpLeft(3);
    EXPECT_FLOAT_EQ(left[2 * Frames], 1.0f);
    voice.FadeOutAndStop(0.0);
    PumpLeft(1);
}

TEST_F(VoiceTest, ElegantStopFadesOneMoreChunkToZero) {
    TestSamples& data = Make(48000, [](int) { return 1.0f; });
    TWKRealTimeSample voice(data.get(), &pan);
    voice.PlayPanned(1.0f);
    PumpLeft(1);
    voice.ElegantStop();
    auto left = PumpLeft(2);
    for (int i = 0; i < Frames; ++i) {
        // The fade starts at full gain, so there is no step from the buffer before, and it spans
        // exactly one buffer: halfway through the gain is 0.5.
        ASSERT_NEAR(left[static_cast<std::size_t>(i)], 1.0f - static_cast<float>(i) / Frames, 1e-5f) << i;
        ASSERT_EQ(left[static_cast<std::size_t>(Frames + i)], 0.0f) << i;
    }
    EXPECT_EQ(voice.PlayingStatus(), Status::ReadyToPlay);
}

TEST_F(VoiceTest, FadeOutDuringAFadeInStartsFromTheGainReached) {
    TestSamples& data = Make(48000, [](int) { return 1.0f; });
    TWKRealTimeSample voice(data.get(), &pan);
    voice.SetFadesIn(true);
    // A linear fade-in over four buffers reaches 0.25 after one and 0.5 after two. The fade-out
    // must take over at 0.5, so halfway through its single buffer it is at 0.25; starting from 1
    // would make the level jump.
    voice.SetFadeInDuration(4 * Buffer);
    voice.PlayPanned(1.0f);
    auto in = PumpLeft(2);
    EXPECT_NEAR(in[Frames], 0.25f, 1e-3f);
    voice.FadeOutAndStop(Buffer);
    auto out = PumpLeft(2);
    EXPECT_NEAR(out[0], 0.5f, 1e-3f);
    EXPECT_NEAR(out[Frames / 2], 0.25f, 1e-3f);
    EXPECT_EQ(out[Frames], 0.0f);
    EXPECT_EQ(voice.PlayingStatus(), Status::ReadyToPlay);
}

TEST_F(VoiceTest, StopsEarlyEndsALoopAfterItsMaxDuration) {
    TestSamples& data = Make(3000, [](int) { return 1.0f; });
    TWKRealTimeSample voice(data.get(), &pan);
    voice.SetLoop(true);
    voice.SetStopsEarly(true);
    // Four buffers are longer than the 3000 samples, so the voice has to loop before the limit is
    // reached. The output is checked two buffers after the limit, which leaves room for a closing
    // fade.
    voice.SetMaxDuration(4 * Buffer);
    voice.PlayPanned(1.0f);
    auto left = PumpLeft(7);
    EXPECT_EQ(voice.PlayingStatus(), Status::ReadyToPlay);
    EXPECT_EQ(left[6 * Frames], 0.0f);
}

// The data's owner lets go while the voice plays: the chunk stays the voice's until the voice and the player are
// done with it, and only then goes back to its bin.
TEST_F(VoiceTest, DataReleasedWhilePlayingStaysUntilTheVoiceLetsGo) {
    TWKData* chunk = allocator->GetDataContainer(3000);
    ASSERT_NE(chunk, nullptr);
    // This is the test's own reference. The voice and the player add one each, so giving this one
    // up below leaves two.
    chunk->Retain();
    for (int i = 0; i < 3000; ++i) {
        (*chunk)[i] = 0.25f;
    }
    TWKRealTimeSample voice(chunk, &pan);
    voice.PlayPanned(1.0f);
    PumpLeft(1);
    chunk->Release();
    EXPECT_EQ(chunk->RetainCount(), 2); // the player's and the voice's
    auto left = PumpLeft(2);
    // One buffer was already pumped, so sample n of the data is at index n - Frames here, and
    // index 3000 - Frames is the first frame after the end.
    EXPECT_FLOAT_EQ(left[3000 - Frames - 1], 0.25f);
    EXPECT_EQ(left[3000 - Frames], 0.0f);
    EXPECT_EQ(voice.PlayingStatus(), Status::ReadyToPlay);
    EXPECT_EQ(chunk->RetainCount(), 1);
    // The voice still holds a reference after it has finished, so the allocator must hand out
    // another chunk. Once Dispose drops that last reference, the same chunk comes back.
    EXPECT_NE(allocator->GetDataContainer(3000), chunk);
    voice.Dispose();
    EXPECT_EQ(allocator->GetDataContainer(3000), chunk);
}

TEST_F(VoiceTest, VoiceOnADynamicPanRampsWhenItsGainJumps) {
    TestSamples& data = Make(48000, [](int) { return 1.0f; });
    TWKDynamicPanInfo moving(TWKPlayer::Default(), true);
    moving.SetStereoGains(1.0f, 0.0f);
    TWKRealTimeSample voice(data.get(), &moving);
    // The data is constant, so neither the resampling nor the loop alters the values and the
    // output shows the pan gains alone.
    voice.SetPitch(0.75);
    voice.SetLoop(true);
    voice.PlayPanned(1.0f);
    Pump();
    moving.SetStereoGains(0.0f, 1.0f);
    auto out = Pump();
    // The new gains are approached linearly across one whole buffer: left is down to 0.5 at the
    // middle and right is up to 0.25 at the quarter. The buffer after that holds the new gains
    // exactly.
    EXPECT_NEAR(Left(out, Frames / 2), 0.5f, 1e-3f);
    EXPECT_NEAR(Right(out, Frames / 4), 0.25f, 1e-3f);
    out = Pump();
    EXPECT_EQ(Left(out, 10), 0.0f);
    EXPECT_FLOAT_EQ(Right(out, 10), 1.0f);
    voice.FadeOutAndStop(0.0);
    Pump();
}

namespace {
// y = x * scale + offset, in place: two of them in either order give different results.
struct AffineFilter final : ATWKMonoFilter {
    // With the default scale and offset the filter leaves the data unchanged, so each test sets
    // only the part it needs.
    float scale = 1.0f;
    float offset = 0.0f;
    bool ProcessChunk(float* data, int fromIndex, int length, bool) override {
        for (int i = 0; i < length; ++i) {
            data[fromIndex + i] = data[fromIndex + i] * scale + offset;
        }
        return true;
    }
    bool ProcessChunk(float* data, int fromIndex, int length, int) override {
        // The literal false selects the bool overload; passing an int here would make the method
        // call itself without end.
        return ProcessChunk(data, fromIndex, length, false);
    }
    std::unique_ptr<ATWKMonoFilter> GetMultiChannelWrapper(int) override { return nullptr; }
};
} // namespace

TEST_F(VoiceTest, FiltersRunInTheirOrderAndCanBeInsertedAndRemoved) {
    TestSamples& data = Make(4 * Frames, [](int) { return 0.25f; });
    TWKRealTimeSample voice(data.get(), &pan);
    auto* doubled = voice.AddFilter<AffineFilter>();
    doubled->scale = 2.0f;
    auto* raised = voice.AddFilter<AffineFilter>(-5); // held to the front
    raised->offset = 0.125f;
    EXPECT_EQ(voice.GetFilter(0), raised);
    EXPECT_EQ(voice.GetFilter(1), doubled);
    EXPECT_EQ(voice.GetFilter(2), nullptr);
    voice.PlayPanned(1.0f);
    EXPECT_FALSE(voice.RemoveFilter(raised)); // not while playing
    // The order shows in the result: raising first gives 0.75, whereas doubling first would give
    // 0.625.
    EXPECT_FLOAT_EQ(PumpLeft(1)[10], (0.25f + 0.125f) * 2.0f);
    voice.FadeOutAndStop(0.0);
    PumpLeft(1);
    ASSERT_EQ(voice.PlayingStatus(), Status::ReadyToPlay);
    EXPECT_TRUE(voice.RemoveFilter(raised));
    EXPECT_FALSE(voice.RemoveFilter(raised));
    EXPECT_EQ(voice.NbOfFilters(), 1);
    // The first run moved the read position on, so the voice is rewound before it plays again.
    voice.Seek(0);
    voice.PlayPanned(1.0f);
    EXPECT_FLOAT_EQ(PumpLeft(1)[10], 0.5f);
    voice.FadeOutAndStop(0.0);
    PumpLeft(1);
}

TEST_F(VoiceTest, ObsoleteConstructorSaysSoAndPlaysAsTheOther) {
    // The capture has to exist before the voice, because the message is logged by the constructor.
    LogCapture log;
    TestSamples& data = Make(100, [](int) { return 0.5f; });
    TWKRealTimeSample voice(data.get(), &pan, true);
    EXPECT_TRUE(log->Contains("Obsolete ctor: canPitchShift parameter is now obsolete. Please use TWKLoopedSample "
                              "if you need to monitor and smoothly stop playback without pitch shift."));
    voice.PlayPanned(1.0f);
    EXPECT_FLOAT_EQ(PumpLeft(1)[50], 0.5f);
    EXPECT_EQ(voice.PlayingStatus(), Status::ReadyToPlay);
}

// A read position before the start (a negative start or seek) used to read before the data; one past the end read
// backwards past it. Both now read only the data's own samples.
TEST_F(VoiceTest, ReadPositionsOutsideTheDataReadOnlyTheData) {
    // The ramp starts at 1 / 4096 instead of 0, so silence cannot be mistaken for the first
    // sample.
    TestSamples& data = Make(3000, [](int i) { return static_cast<float>(i + 1) / 4096.0f; });
    TWKRealTimeSample voice(data.get(), &pan);
    voice.SetStartPosition(-300);
    voice.PlayPanned(1.0f);
    auto left = PumpLeft(1);
    EXPECT_FLOAT_EQ(left[0], data[0]);
    EXPECT_FLOAT_EQ(left[10], data[10]);
    voice.FadeOutAndStop(0.0);
    PumpLeft(1);

    TestSamples& target = Make(8, [](int) { return 0.0f; });
    TWKDataSource source(data.get());
    source.Seek(-5);
    EXPECT_EQ(source.NextIndex(), 0);
    source.Seek(2998);
    // Only samples 2998 and 2999 are left, so two are delivered, yet the position still advances
    // by the four requested.
    EXPECT_EQ(source.GetData(*target.get(), 4, 0, false), 2);
    EXPECT_EQ(source.NextIndex(), 3002); // past the end, as a short read leaves it
    // Reading backwards from 3002 starts at the last real sample, so the four values come from
    // 2999 down to 2996.
    EXPECT_EQ(source.GetData(*target.get(), 4, 0, true), 4);
    EXPECT_FLOAT_EQ(target[0], data[2999]);
    EXPECT_FLOAT_EQ(target[3], data[2996]);
}
