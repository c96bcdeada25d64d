/*
 * Drives the player's mixer one buffer at a time and compares the output with values worked out by
 * hand. Most tests build a sample, hand it to the player with a pan or a track number, call Pump
 * and read the left and right values of the returned buffer. Requests made between two pumps shape
 * the next buffer, so the order of these calls is part of what is tested. Retain counts and pool
 * counts show when the player has let go of a sample. The last two tests check pan gains and
 * filter slots without mixing.
 */
#include "MixerTestSupport.h"

#include "audio/ATWKPanInfo.h"
#include "audio/TWKDynamicPanInfo.h"
#include "audio/TWKException.h"
#include "audio/TWKGainFilter.h"
#include "audio/TWKTrack.h"

#include <cmath>

using namespace Tonwerk;

namespace {
const float LeftOnly[2] = {1.0f, 0.0f};
// Values run from 1/1024 to 509/1024: never zero, so a lost frame differs from silence, and small
// enough not to clip at unit gain. The period of 509 does not divide the 1024 frames of a buffer,
// so a slip by a whole buffer shows too: data[0] is 1/1024 but data[1024] is 7/1024.
float Ramp(int i) {
    return static_cast<float>(i % 509 + 1) / 1024.0f;
}
} // namespace

TEST_F(MixerTest, ImmediateSampleStartsAtTheBufferAndIsPooledWhenItEnds) {
    TestSamples& data = Make(1500, Ramp);
    TWKFixedPanInfo pan(LeftOnly);
    player->PlayData(data.get(), &pan, 1.0f);
    EXPECT_EQ(data->RetainCount(), 1);
    auto first = Pump();
    auto second = Pump();
    for (int i = 0; i < Frames; ++i) {
        ASSERT_FLOAT_EQ(Left(first, i), data[i]) << i;
        ASSERT_EQ(Right(first, i), 0.0f) << i;
        // The first buffer takes 1024 of the 1500 frames, which leaves 476 for the second and
        // silence after them.
        ASSERT_FLOAT_EQ(Left(second, i), i < 476 ? data[Frames + i] : 0.0f) << i;
    }
    // The sample is released in the buffer where it runs out, without any call from the test.
    EXPECT_EQ(data->RetainCount(), 0);
    EXPECT_EQ(player->PoolCount(), TWKPlayer::InitialPoolSize);
}

TEST_F(MixerTest, ScheduledSampleStartsAtItsOffsetInTheBufferThatHoldsIt) {
    TestSamples& data = Make(3000, Ramp);
    TWKFixedPanInfo pan(LeftOnly);
    const double at = 1.5 * Buffer;
    ASSERT_TRUE(player->PlayDataScheduled(data.get(), at, &pan, 1.0f).Accepted());
    auto first = Pump();
    for (float v : first) {
        ASSERT_EQ(v, 0.0f);
    }
    // The start lies half a buffer into the second buffer, about frame 512. The test truncates to
    // whole frames so that its expected offset is a frame index.
    const int offset = static_cast<int>(std::trunc((at - Buffer) * Rate));
    auto second = Pump();
    for (int i = 0; i < Frames; ++i) {
        ASSERT_FLOAT_EQ(Left(second, i), i < offset ? 0.0f : data[i - offset]) << i;
    }
    auto third = Pump();
    // The third buffer carries on exactly where the second stopped, with no frame repeated or
    // skipped.
    EXPECT_FLOAT_EQ(Left(third, 0), data[Frames - offset]);
}

TEST_F(MixerTest, ScheduledStartInsideTheCurrentBufferIsRefused) {
    TestSamples& data = Make(100, Ramp);
    TWKFixedPanInfo pan(LeftOnly);
    Pump();
    const double now = output->DspTime();
    // A scheduled start must be at least one whole buffer ahead of the clock. This one is a
    // nanosecond short, so it is refused and the sample is not retained; the one below, exactly
    // one buffer ahead, is accepted.
    ITWKBufferedSampleOptions& refused = player->PlayDataScheduled(data.get(), now + Buffer - 1e-9, &pan, 1.0f);
    EXPECT_FALSE(refused.Accepted());
    refused.SetEnd(10, 5); // no effect, no crash
    EXPECT_EQ(data->RetainCount(), 0);
    EXPECT_TRUE(player->PlayDataScheduled(data.get(), now + TWKInfo::AudioBufferDuration(), &pan, 1.0f).Accepted());
    EXPECT_EQ(data->RetainCount(), 1);
    Pump();
    // The sample starts in the second of these two buffers, so its release can only be seen after
    // both.
    Pump();
    EXPECT_EQ(data->RetainCount(), 0);
}

// A callback that runs late finds a scheduled sample due after its time: it starts at the start of that buffer
// instead of at a negative offset (where it was lost for a whole buffer).
TEST_F(MixerTest, LateCallbackStartsAScheduledSampleAtTheStartOfItsBuffer) {
    // The clock is set by hand and the mix callback is ignored, so the test can jump over a buffer
    // and call Mix itself.
    struct LateOutput final : IAudioOutput {
        double now = 0.0;
        int SampleRate() const override { return 24000; }
        double DspTime() const override { return now; }
        bool IsRunning() const override { return true; }
        void SetMixCallback(MixCallback) override {}
    } late;
    auto own = std::make_shared<TWKPlayer>(&late);
    TestSamples& data = Make(3000, Ramp);
    TWKFixedPanInfo pan(LeftOnly);
    ASSERT_TRUE(own->PlayDataScheduled(data.get(), 2 * Buffer, &pan, 1.0f).Accepted());
    late.now = 2.5 * Buffer; // the callback for the buffer at 2 x Buffer never came
    std::vector<float> out(Frames * 2, 0.0f);
    own->Mix(out.data(), Frames, 2);
    // The clock is half a buffer past the due time, yet the sample plays from data[0]: lateness
    // delays it and drops none of its frames.
    EXPECT_FLOAT_EQ(Left(out, 0), data[0]);
    EXPECT_FLOAT_EQ(Left(out, Frames - 1), data[Frames - 1]);
}

TEST_F(MixerTest, SetEndFadesTheLastSamplesAcrossABufferBoundary) {
    TestSamples& data = Make(3000, [](int) { return 1.0f; });
    TWKFixedPanInfo pan(LeftOnly);
    // The end is at frame 2000 and the fade covers the 1000 frames before it. It starts at frame
    // 1000, just before the first buffer ends at 1024, so the fade must keep its position from one
    // buffer to the next; frame 1500 is at 0.5.
    player->PlayData(data.get(), &pan, 1.0f).SetEnd(2000, 1000);
    std::vector<float> left;
    for (int b = 0; b < 3; ++b) {
        auto out = Pump();
        for (int i = 0; i < Frames; ++i) {
            left.push_back(Left(out, i));
        }
    }
    for (int i = 0; i < 3000; ++i) {
        const float expected = i < 1000 ? 1.0f : (i < 2000 ? 1.0f - static_cast<float>(i - 1000) / 1000.0f : 0.0f);
        ASSERT_NEAR(left[static_cast<std::size_t>(i)], expected, 2e-5f) << i;
    }
}

TEST_F(MixerTest, ClearPlayingRampsTheBufferDownAndStopSilences) {
    TestSamples& data = Make(20000, [](int) { return 1.0f; });
    const float both[2] = {1.0f, 1.0f};
    TWKFixedPanInfo pan(both);
    player->PlayData(data.get(), &pan, 1.0f);
    Pump();
    // The clear takes effect in the next buffer, which falls linearly from full level (frame 512
    // is at 0.5). The sample is released once that buffer is mixed.
    player->ClearPlayingSamples();
    auto ramp = Pump();
    for (int i = 0; i < Frames; ++i) {
        ASSERT_NEAR(Left(ramp, i), 1.0f - static_cast<float>(i) / Frames, 1e-4f) << i;
        ASSERT_NEAR(Right(ramp, i), 1.0f - static_cast<float>(i) / Frames, 1e-4f) << i;
    }
    EXPECT_EQ(data->RetainCount(), 0);
    for (float v : Pump()) {
        ASSERT_EQ(v, 0.0f);
    }

    // After Stop, a new play request produces no sound.
    player->Stop();
    player->PlayData(data.get(), &pan, 1.0f);
    for (float v : Pump()) {
        ASSERT_EQ(v, 0.0f);
    }
}

TEST_F(MixerTest, MasterGainScalesAndClipCountsTheLastBuffer) {
    // A gain of 2 turns the three values into 0.6, 1.3 and -2.0, so the last two are clipped to 1
    // and -1. Of 1000 frames, 334 have an index divisible by 3, which leaves 666 clipped values;
    // the silent right channel adds none.
    TestSamples& data = Make(1000, [](int i) { return i % 3 == 0 ? 0.3f : (i % 3 == 1 ? 0.65f : -1.0f); });
    TWKFixedPanInfo pan(LeftOnly);
    player->SetGain(2.0f);
    player->PlayData(data.get(), &pan, 1.0f);
    auto out = Pump();
    EXPECT_FLOAT_EQ(Left(out, 0), 0.6f);
    EXPECT_FLOAT_EQ(Left(out, 1), 1.0f);
    EXPECT_FLOAT_EQ(Left(out, 2), -1.0f);
    int clipped = 0;
    for (int i = 0; i < 1000; ++i) {
        clipped += i % 3 != 0 ? 1 : 0;
    }
    EXPECT_EQ(player->NbOfClippedSamples(), clipped);
    Pump(); // an empty buffer passes the gain stage untouched and keeps the count
    EXPECT_EQ(player->NbOfClippedSamples(), clipped);
    player->SetClip(false);
    EXPECT_EQ(player->NbOfClippedSamples(), 0);
}

TEST_F(MixerTest, WrappersComeBackToThePoolAndAreReused) {
    TestSamples& data = Make(10, Ramp);
    TWKFixedPanInfo pan(LeftOnly);
    // Each ten-frame sample ends within one buffer, so the 20 wrappers of a round are back before
    // the next round asks for them. 400 plays therefore create no wrapper beyond the initial pool.
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 20; ++i) {
            player->PlayData(data.get(), &pan, 1.0f);
        }
        Pump();
    }
    EXPECT_EQ(player->WrappersCreated(), TWKPlayer::InitialPoolSize);
    EXPECT_EQ(player->PoolCount(), TWKPlayer::InitialPoolSize);
    EXPECT_EQ(data->RetainCount(), 0);
}

TEST_F(MixerTest, DynamicPanStepsSmallChangesAndRampsLargeOnesOverOneBuffer) {
    TestSamples& data = Make(5 * Frames, [](int) { return 1.0f; });
    TWKDynamicPanInfo pan(TWKPlayer::Default(), true);
    pan.SetStereoGains(1.0f, 1.0f);
    EXPECT_EQ(pan.GetGainForChannel(1), 1.0f);
    player->PlayData(data.get(), &pan, 1.0f);
    auto first = Pump();
    EXPECT_EQ(Left(first, 0), 1.0f);
    // The left change of 0.004 is applied at once, while the right change of 0.5 is spread over
    // the buffer: frame 512 is at 0.75 and the next buffer holds 0.5.
    pan.SetStereoGains(0.996f, 0.5f);
    auto second = Pump();
    auto third = Pump();
    for (int i = 0; i < Frames; ++i) {
        ASSERT_FLOAT_EQ(Left(second, i), 0.996f) << i;
        ASSERT_NEAR(Right(second, i), 1.0f - 0.5f * static_cast<float>(i) / Frames, 1e-4f) << i;
        ASSERT_FLOAT_EQ(Right(third, i), 0.5f) << i;
    }
    pan.SetGainForChannel(1.0f, 5); // beyond the output's channels: nothing
    // A channel the pan does not have reads back as -1, which cannot be mistaken for a silent gain
    // of 0.
    EXPECT_EQ(pan.GetGainForChannel(5), -1.0f);
}

TEST_F(MixerTest, SampleStartingInARampingBufferUsesTheNewGainAtOnce) {
    TestSamples& data = Make(4 * Frames, [](int) { return 1.0f; });
    TWKDynamicPanInfo pan(TWKPlayer::Default(), true);
    pan.SetStereoGains(1.0f, 0.0f);
    // This buffer passes with the gain at 1, so the drop to 0.25 is a large change. A sample that
    // starts in that buffer has no earlier level to glide from and must not begin with the ramp.
    Pump();
    pan.SetStereoGains(0.25f, 0.0f);
    player->PlayData(data.get(), &pan, 1.0f);
    auto out = Pump();
    EXPECT_FLOAT_EQ(Left(out, 0), 0.25f);
    EXPECT_FLOAT_EQ(Left(out, Frames - 1), 0.25f);
    EXPECT_EQ(Right(out, 10), 0.0f);
}

TEST_F(MixerTest, MutedTrackFadesOutOverOneBufferAndBackIn) {
    TestSamples& data = Make(10 * Frames, [](int) { return 1.0f; });
    TWKTrack* track = player->GetTrack(0);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetGainForChannel(0), 0.5f);
    player->PlayData(data.get(), 0, 1.0f);
    auto open = Pump();
    EXPECT_FLOAT_EQ(Left(open, 100), 0.5f);
    // Muting ramps the track's gain from 0.5 to 0 over one buffer, and unmuting mirrors it, so
    // frame 512 is at 0.25 both times. The sample lasts ten buffers and is still playing when the
    // track comes back.
    track->SetMute(true);
    auto fading = Pump();
    auto silent = Pump();
    track->SetMute(false);
    auto back = Pump();
    for (int i = 0; i < Frames; ++i) {
        ASSERT_NEAR(Left(fading, i), 0.5f * (1.0f - static_cast<float>(i) / Frames), 1e-5f) << i;
        ASSERT_EQ(Left(silent, i), 0.0f) << i;
        ASSERT_NEAR(Right(back, i), 0.5f * static_cast<float>(i) / Frames, 1e-5f) << i;
    }
    track->SetStereoPan(0.25f);
    // The pan value is the right channel's share and the left gets the rest: 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(track->GetGainForChannel(0), 0.75f);
    EXPECT_FLOAT_EQ(track->GetGainForChannel(1), 0.25f);
}

TEST_F(MixerTest, TrackBufferStartingLateClearsWhatCameBefore) {
    TestSamples& data = Make(300, [](int) { return 1.0f; });
    TWKTrack* track = player->GetTrack(0);
    Pump();
    player->PlayData(data.get(), 0, 1.0f); // fills the start of the next buffer
    // This sample starts at frame 100 of the buffer after next, while the one above covers frames
    // 0 to 299 of the next. Frame 50 is thus filled in one buffer and must be silent in the
    // following one.
    ASSERT_TRUE(player->PlayDataScheduled(data.get(), output->DspTime() + Buffer + 100 / Rate, 0, 1.0f).Accepted());
    EXPECT_FLOAT_EQ(Left(Pump(), 50), 0.5f);
    auto out = Pump(); // the track buffer still holds the last one's content when this one starts at 100
    EXPECT_EQ(Left(out, 50), 0.0f);
    EXPECT_FLOAT_EQ(Left(out, 150), 0.5f);
    EXPECT_EQ(track->TrackNb(), 0);
}

TEST(TWKFixedPanInfo, GainsAreCheckedAndSetOnce) {
    const float three[3] = {1.0f, 1.0f, 1.0f};
    EXPECT_THROW(TWKFixedPanInfo{three}, TWKException);
    const float stereo[2] = {0.0f, 1.0f};
    TWKFixedPanInfo pan(stereo);
    // A zero gain is not stored, so {0, 1} leaves a single entry, and its ChannelNumber tells
    // which output channel it feeds.
    ASSERT_EQ(pan.Gains().size(), 1u);
    EXPECT_EQ(pan.Gains()[0].ChannelNumber, 1);
    EXPECT_THROW(pan.SetStereoPan(0.25f), TWKException);
    // Built without gains, the object still accepts one setting. The second argument scales both
    // sides: 0.75 * 0.5 = 0.375 and 0.25 * 0.5 = 0.125.
    TWKFixedPanInfo later;
    later.SetStereoPan(0.25f, 0.5f);
    EXPECT_FLOAT_EQ(later.Gains()[0].Gain, 0.375f);
    EXPECT_FLOAT_EQ(later.Gains()[1].Gain, 0.125f);
}

TEST(TWKFiltersHandler, KeepsSlotOrderAndRefusesATakenSlot) {
    TWKFiltersHandler handler(1);
    ASSERT_NE(handler.AddFilter<TWKGainFilter>(5), nullptr);
    // Slot 999 is added before slot 10, so the ordered list below comes from the slot numbers and
    // not from the order of the calls. Removing slot 10 leaves the other filters at their own
    // numbers.
    ASSERT_NE(handler.AddFilter<TWKGainFilter>(999), nullptr);
    ASSERT_NE(handler.AddFilter<TWKGainFilter>(10), nullptr);
    EXPECT_EQ(handler.AddFilter<TWKGainFilter>(10), nullptr);
    EXPECT_EQ(handler.Slots(), (std::vector<int>{5, 10, 999}));
    handler.RemoveFilterAtSlot(10);
    EXPECT_EQ(handler.Slots(), (std::vector<int>{5, 999}));
    EXPECT_EQ(handler.GetFilterAtSlot(10), nullptr);
}
