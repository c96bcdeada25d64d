#include "MixerTestSupport.h"

#include "TestSupport.h"
#include "audio/ATWKPanInfo.h"
#include "audio/TWKAudioBuffer.h"
#include "audio/TWKRealTimeSample.h"

#include <cmath>

using namespace Tonwerk;

namespace {
const float LeftOnly[2] = {1.0f, 0.0f};
const float RightOnly[2] = {0.0f, 1.0f};
using Status = ATWKWrappedSample::Status;

std::int16_t Wave(int i) {
    return static_cast<std::int16_t>(std::lround(20000.0 * std::sin(i * 0.05) + 3000.0 * std::sin(i * 0.71)));
}
} // namespace

class Data16Test : public MixerTest {
protected:
    TWKFixedPanInfo left{LeftOnly};
    TWKFixedPanInfo right{RightOnly};
};

// A bank sample lies among other samples in one 16-bit buffer: a voice reads only its own values, scaled to
// floats, at every pitch, forwards and backwards, exactly as it reads the same values from a float view.
TEST_F(Data16Test, VoiceOnSixteenBitDataSoundsAsOnItsFloatTwin) {
    const struct {
        double pitch;
        bool loop;
    } cases[] = {{1.0, false}, {-1.0, false}, {0.5, false}, {1.37, false}, {-0.6, false}, {0.75, true}, {-1.0, true}};
    for (const auto& c : cases) {
        TestSamples16& data = Make16(2500, Wave);
        TWKRealTimeSample bank(data.get(), &left);
        TWKRealTimeSample twin(data.twin->get(), &right);
        for (TWKRealTimeSample* voice : {&bank, &twin}) {
            voice->SetPitch(c.pitch);
            voice->SetLoop(c.loop);
            voice->PlayPanned(1.0f);
        }
        float loudest = 0.0f;
        for (int b = 0; b < 8; ++b) {
            auto out = Pump();
            for (int i = 0; i < Frames; ++i) {
                ASSERT_EQ(Left(out, i), Right(out, i)) << c.pitch << " buffer " << b << " frame " << i;
                loudest = std::max(loudest, std::abs(Left(out, i)));
            }
        }
        EXPECT_GT(loudest, 0.5f) << c.pitch;
        EXPECT_LT(loudest, 0.75f) << c.pitch; // the neighbours' 30000 never sounds
        EXPECT_GT(data.reads.load(), 0);
        for (TWKRealTimeSample* voice : {&bank, &twin}) {
            voice->FadeOutAndStop(0.0);
        }
        Pump();
        EXPECT_EQ(bank.PlayingStatus(), Status::ReadyToPlay) << c.pitch;
        EXPECT_EQ(data.get()->RetainCount(), 1) << c.pitch; // the voice's own source
    }
}

// Played by the mixer itself (no voice), 16-bit data goes through the processing buffer: through a pan, with an
// end fade, and through a track.
TEST_F(Data16Test, MixerPlaysSixteenBitDataThroughPansFadesAndTracks) {
    TestSamples16& data = Make16(2500, Wave);
    player->PlayData(data.get(), &left, 0.5f).SetEnd(1800, 300);
    player->PlayData(data.twin->get(), &right, 0.5f).SetEnd(1800, 300);
    for (int b = 0; b < 3; ++b) {
        auto out = Pump();
        for (int i = 0; i < Frames; ++i) {
            ASSERT_EQ(Left(out, i), Right(out, i)) << b << " " << i;
        }
        if (b == 0) {
            EXPECT_FLOAT_EQ(Left(out, 100), 0.5f * data.Float(100));
        }
    }
    EXPECT_EQ(data.get()->RetainCount(), 0);

    auto throughTrack = [this](TWKData* view) {
        player->PlayData(view, 0, 0.75f);
        std::vector<float> all;
        for (int b = 0; b < 3; ++b) {
            auto out = Pump();
            all.insert(all.end(), out.begin(), out.end());
        }
        return all;
    };
    const auto fromBank = throughTrack(data.get());
    const auto fromTwin = throughTrack(data.twin->get());
    EXPECT_EQ(fromBank, fromTwin);
    EXPECT_FLOAT_EQ(fromBank[2 * 100], 0.75f * 0.5f * data.Float(100));
}

TEST_F(Data16Test, SixteenBitViewIsReadThroughItsSourceFromItsOwnOffset) {
    TestSamples16& data = Make16(10, [](int i) { return static_cast<std::int16_t>(1000 * (i + 1)); });
    TWKData& view = *data.get();
    EXPECT_TRUE(view.Is16Bit());
    EXPECT_EQ(view.Count(), 10);
    EXPECT_EQ(view.MemOffset(), 7);
    EXPECT_EQ(view.ParentArray16().size(), data.buffer.size());
    EXPECT_EQ(view.Samples(), nullptr);
    view.Clear(); // float operations do nothing on a 16-bit view
    view.FadeIn(4);
    EXPECT_EQ(data.buffer[7], 1000);

    TestSamples& target = Make(6, [](int) { return -1.0f; });
    TWKDataSource source(&view);
    EXPECT_EQ(view.RetainCount(), 1);
    source.Seek(8);
    EXPECT_EQ(source.GetData(*target.get(), 4, 1, false), 2);
    EXPECT_EQ(source.NextIndex(), 12);
    EXPECT_FLOAT_EQ((*target.get())[1], data.Float(8));
    EXPECT_FLOAT_EQ((*target.get())[2], data.Float(9));
    EXPECT_EQ((*target.get())[3], -1.0f);

    source.Seek(5);
    EXPECT_EQ(source.GetData(*target.get(), 3, 0, true), 3);
    EXPECT_EQ(source.NextIndex(), 2);
    EXPECT_FLOAT_EQ((*target.get())[0], data.Float(4));
    EXPECT_FLOAT_EQ((*target.get())[2], data.Float(2));
    EXPECT_EQ(source.GetData(*target.get(), 3, 0, true), 3);
    EXPECT_FLOAT_EQ((*target.get())[0], data.Float(2));
    EXPECT_FLOAT_EQ((*target.get())[2], data.Float(0));
    EXPECT_EQ(source.NextIndex(), 0);

    bool end = false;
    source.Seek(0);
    EXPECT_EQ(source.GetResampledData(*target.get(), 4, 0, 2.0, end), 4);
    EXPECT_FALSE(end);
    EXPECT_EQ(source.NextIndex(), 8);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ((*target.get())[i], data.Float(2 * i)) << i;
    }
    EXPECT_EQ(source.GetResampledData(*target.get(), 4, 0, 2.0, end), 0);
    EXPECT_TRUE(end);
    source.Dispose();
    EXPECT_EQ(view.RetainCount(), 0);
}

// Bank data comes from a file: a copy that would run past the bank's buffer or the view is cut to what fits and
// logged, and the resampler never reads outside its source, whatever index it is given.
TEST_F(Data16Test, SixteenBitCopiesStayInsideBothArrays) {
    LogCapture log;
    const std::vector<std::int16_t> bank = {32767, -32767, 16384, 0, 100};
    const struct {
        int destinationIndex, sourceIndex, length, copied;
        bool logged;
    } cases[] = {
        {0, 0, 5, 5, false}, {1, 2, 3, 3, false}, {0, 3, 4, 2, true},
        {4, 0, 5, 2, true},  {5, 1, 9, 1, true},  {-1, 0, 2, 0, true},
    };
    for (const auto& c : cases) {
        log->Clear();
        TestSamples& target = Make(6, [](int) { return 9.0f; });
        target->CopyFrom(std::span<const std::int16_t>(bank), c.destinationIndex, c.sourceIndex, c.length);
        int copied = 0;
        for (float v : target.values) {
            copied += v != 9.0f ? 1 : 0;
        }
        EXPECT_EQ(copied, c.copied) << c.destinationIndex << " " << c.sourceIndex << " " << c.length;
        EXPECT_EQ(log->Lines().size(), c.logged ? 1u : 0u) << c.destinationIndex << " " << c.sourceIndex;
        if (c.copied > 0) {
            EXPECT_FLOAT_EQ(target[c.destinationIndex],
                            static_cast<float>(bank[static_cast<std::size_t>(c.sourceIndex)]) / 32767.0f);
        }
    }
    log->Clear();
    TestSamples& target = Make(8, [](int) { return 9.0f; });
    target->CopyFrom(std::span<const std::int16_t>(bank), 4, 3, 4);
    EXPECT_TRUE(log->Contains("TWKData: Caught illegal copy! _parentArray[0 + 4 + 0 -> 4], length = 8. "
                              "sourceArray[3 + 0 -> 4], length = 5."));

    // Resampling over the end: the last pair extrapolates, the view's end holds, both overruns are logged.
    log->Clear();
    const std::vector<std::int16_t> ramp = {0, 100, 200, 300};
    TestSamples& resampled = Make(6, [](int) { return 9.0f; });
    const double next = resampled->ResampleCopyFrom(std::span<const std::int16_t>(ramp), 1.5, 8, 1, 1.0);
    EXPECT_DOUBLE_EQ(next, 6.5);
    const float step = 100.0f / 32767.0f;
    EXPECT_EQ(resampled[0], 9.0f);
    for (int i = 1; i < 6; ++i) {
        EXPECT_NEAR(resampled[i], step * static_cast<float>(i + 0.5), 1e-6f) << i;
    }
    EXPECT_TRUE(log->Contains("TWKData: Caught illegal copy! _parentArray[0 + 1 -> 9], length = 6."));
    EXPECT_TRUE(log->Contains("TWKData: Caught illegal copy! sourceArray[1 -> 6], length = 4."));

    // Before the start, and from sources too short to interpolate.
    resampled->ResampleCopyFrom(std::span<const std::int16_t>(ramp), -2.0, 2, 0, 1.0);
    EXPECT_NEAR(resampled[0], -2.0f * step, 1e-6f);
    resampled->ResampleCopyFrom(std::span<const std::int16_t>(ramp.data(), 1), 0.5, 2, 0, 1.0);
    EXPECT_FLOAT_EQ(resampled[1], 0.0f);
    resampled->ResampleCopyFrom(std::span<const std::int16_t>(), 0.5, 2, 0, 1.0);
    EXPECT_EQ(resampled[0], 0.0f);
}

// The output buffer as a view: captured at the player's next buffer after the component is added, it follows
// every buffer the player finishes, also once the component has removed itself, until the capture is let go.
TEST_F(Data16Test, AudioBufferViewsWhatThePlayerHasJustMixed) {
    GlobalStateGuard guard;
    ASSERT_TRUE(TWKAudioBuffer::ShouldBeAdded());
    TWKAudioBuffer component(TWKPlayer::Default());
    EXPECT_FALSE(TWKAudioBuffer::ShouldBeAdded());
    {
        LogCapture log;
        TWKAudioBuffer second(TWKPlayer::Default());
        EXPECT_TRUE(second.IsDestroyed());
        EXPECT_TRUE(log->Contains("TWKAudioBuffer needs to be added to one TWKPlayer only."));
    }
    EXPECT_EQ(TWKAudioBuffer::AudioBuffer(), nullptr);
    component.Update();
    EXPECT_FALSE(component.IsDestroyed()); // nothing captured yet

    struct Reader final : ITWKPlayerListener {
        std::vector<float> seen;
        void PlayerDidMix() override {
            if (TWKData* buffer = TWKAudioBuffer::AudioBuffer()) {
                seen.assign(buffer->Samples(), buffer->Samples() + buffer->Count());
            }
        }
    } reader;
    player->AddDidMix(&reader);
    TestSamples16& data = Make16(3 * Frames, Wave);
    player->PlayData(data.get(), &left, 1.0f);
    for (int b = 0; b < 3; ++b) {
        const auto out = Pump();
        EXPECT_EQ(reader.seen, out) << b;
        EXPECT_NE(TWKAudioBuffer::AudioBufferPointer(), nullptr);
        component.Update();
        EXPECT_TRUE(component.IsDestroyed());
    }
    player->RemoveDidMix(&reader);
    TWKAudioBuffer::CleanUpStatics();
    EXPECT_TRUE(TWKAudioBuffer::ShouldBeAdded());
    EXPECT_EQ(TWKAudioBuffer::AudioBuffer(), nullptr);
    EXPECT_EQ(TWKAudioBuffer::AudioBufferPointer(), nullptr);
    Pump(); // the player no longer reports to the capture
}
